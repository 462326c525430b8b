/*
 * Holds the built-in schema of Rive records: for a type key, the type's name, the key of its base
 * and the properties it adds itself. build_table() merges the rows written here with those of
 * newer_definitions(), and defined_objects() keeps the merged map for the rest of the run.
 * property_types_by_key() is derived from that map and answers by property key alone, whatever
 * type the key belongs to. Both maps are built on first call and are constant afterwards, which
 * matters because TypeSystem and the objects hold pointers into the first one.
 */
#include "editor/core/io/rive/type_table.hpp"

namespace kelvane::io::rive {

// Gives a short label for a kind of value. The kind tells how a value is stored, not what it
// means, so properties of quite different use share a label: width, rotation and opacity are all
// "float". The spelling is not uniform, "VarUint" beside lower-case "bool" and "string", so code
// that compares these labels must match the case exactly.
QString property_type_to_string(PropertyType type)
{
    // There is no default branch on purpose of checking: compilers that warn about unhandled
    // enumerators can then point here when a kind is added to PropertyType.
    switch ( type )
    {
        // Covers several uses in the table: references to other records (parentId, objectId),
        // counts (points), times (frame, duration) and choices from a list (cap, join,
        // blendModeValue). Which one applies follows from the property, never from this kind.
        case PropertyType::VarUint: return QStringLiteral("VarUint");
        // A property's name does not settle its kind. NestedBool's nestedValue is a Bool, while
        // the value of ListenerBoolChange is declared as VarUint, so the table has to be
        // consulted.
        case PropertyType::Bool: return QStringLiteral("bool");
        case PropertyType::String: return QStringLiteral("string");
        case PropertyType::Bytes: return QStringLiteral("bytes");
        case PropertyType::Float: return QStringLiteral("float");
        case PropertyType::Color: return QStringLiteral("color");
    }
    // Reached only with a number that matches no enumerator, for instance one cast from an
    // integer; the cases above return for the kinds they name. It also gives the function a result
    // on that path, since running off the end of a function that returns a QString is undefined
    // behaviour.
    return QStringLiteral("?");
}

namespace {

// Merges the two lists of definitions into one map by type key. Inheritance is left unresolved: an
// entry lists just the properties its type introduces, and TypeSystem::gather_definitions()
// follows the extends keys later. A base may therefore stand below the types that use it, as with
// Artboard, the first row, whose base 91 comes much further down. It must be in one of the two
// lists, though, or get_type() returns null for every type derived from it.
std::unordered_map<TypeId, ObjectDefinition, TypeIdHash> build_table()
{
    // A row reads: name, type key, key of the base (0 for a root), then the properties as name,
    // property key and kind. Artboard extends 91, WorldTransformComponent, which extends 11,
    // ContainerComponent, which extends 10, Component, which is a root. Resolved, Artboard has 11
    // properties: name and parentId from Component, none from ContainerComponent, opacity from
    // WorldTransformComponent and its own eight. The chain of bases must end at 0 and never return
    // to a type already on it, since the walk has no other stop.
    const std::vector<ObjectDefinition> rows = {
        {QStringLiteral("Artboard"), TypeId::Artboard, TypeId(91), {{QStringLiteral("clip"), 196, PropertyType::Bool}, {QStringLiteral("width"), 7, PropertyType::Float}, {QStringLiteral("height"), 8, PropertyType::Float}, {QStringLiteral("x"), 9, PropertyType::Float}, {QStringLiteral("y"), 10, PropertyType::Float}, {QStringLiteral("originX"), 11, PropertyType::Float}, {QStringLiteral("originY"), 12, PropertyType::Float}, {QStringLiteral("defaultStateMachineId"), 236, PropertyType::VarUint}}},
        {QStringLiteral("Node"), TypeId::Node, TypeId(38), {{QStringLiteral("x"), 13, PropertyType::Float}, {QStringLiteral("y"), 14, PropertyType::Float}}},
        {QStringLiteral("Shape"), TypeId::Shape, TypeId(13), {}},
        {QStringLiteral("Ellipse"), TypeId::Ellipse, TypeId(15), {}},
        {QStringLiteral("StraightVertex"), TypeId::StraightVertex, TypeId(14), {{QStringLiteral("radius"), 26, PropertyType::Float}}},
        {QStringLiteral("CubicDetachedVertex"), TypeId::CubicDetachedVertex, TypeId(36), {{QStringLiteral("inRotation"), 84, PropertyType::Float}, {QStringLiteral("inDistance"), 85, PropertyType::Float}, {QStringLiteral("outRotation"), 86, PropertyType::Float}, {QStringLiteral("outDistance"), 87, PropertyType::Float}}},
        {QStringLiteral("Rectangle"), TypeId::Rectangle, TypeId(15), {{QStringLiteral("linkCornerRadius"), 164, PropertyType::Bool}, {QStringLiteral("cornerRadiusTL"), 31, PropertyType::Float}, {QStringLiteral("cornerRadiusTR"), 161, PropertyType::Float}, {QStringLiteral("cornerRadiusBL"), 162, PropertyType::Float}, {QStringLiteral("cornerRadiusBR"), 163, PropertyType::Float}}},
        {QStringLiteral("Triangle"), TypeId::Triangle, TypeId(15), {}},
        {QStringLiteral("Component"), TypeId::Component, TypeId(0), {{QStringLiteral("name"), 4, PropertyType::String}, {QStringLiteral("parentId"), 5, PropertyType::VarUint}}},
        {QStringLiteral("ContainerComponent"), TypeId::ContainerComponent, TypeId(10), {}},
        {QStringLiteral("Path"), TypeId::Path, TypeId(2), {{QStringLiteral("pathFlags"), 128, PropertyType::VarUint}}},
        {QStringLiteral("Drawable"), TypeId::Drawable, TypeId(2), {{QStringLiteral("blendModeValue"), 23, PropertyType::VarUint}, {QStringLiteral("drawableFlags"), 129, PropertyType::VarUint}}},
        {QStringLiteral("PathVertex"), TypeId::PathVertex, TypeId(107), {}},
        {QStringLiteral("ParametricPath"), TypeId::ParametricPath, TypeId(12), {{QStringLiteral("width"), 20, PropertyType::Float}, {QStringLiteral("height"), 21, PropertyType::Float}, {QStringLiteral("originX"), 123, PropertyType::Float}, {QStringLiteral("originY"), 124, PropertyType::Float}}},
        {QStringLiteral("PointsPath"), TypeId::PointsPath, TypeId(12), {{QStringLiteral("isClosed"), 32, PropertyType::Bool}}},
        {QStringLiteral("RadialGradient"), TypeId::RadialGradient, TypeId(22), {}},
        {QStringLiteral("SolidColor"), TypeId::SolidColor, TypeId(10), {{QStringLiteral("colorValue"), 37, PropertyType::Color}}},
        {QStringLiteral("GradientStop"), TypeId::GradientStop, TypeId(10), {{QStringLiteral("colorValue"), 38, PropertyType::Color}, {QStringLiteral("position"), 39, PropertyType::Float}}},
        {QStringLiteral("Fill"), TypeId::Fill, TypeId(21), {{QStringLiteral("fillRule"), 40, PropertyType::VarUint}}},
        {QStringLiteral("ShapePaint"), TypeId::ShapePaint, TypeId(11), {{QStringLiteral("isVisible"), 41, PropertyType::Bool}}},
        {QStringLiteral("LinearGradient"), TypeId::LinearGradient, TypeId(11), {{QStringLiteral("startX"), 42, PropertyType::Float}, {QStringLiteral("startY"), 33, PropertyType::Float}, {QStringLiteral("endX"), 34, PropertyType::Float}, {QStringLiteral("endY"), 35, PropertyType::Float}, {QStringLiteral("opacity"), 46, PropertyType::Float}}},
        {QStringLiteral("Backboard"), TypeId::Backboard, TypeId(0), {}},
        {QStringLiteral("Stroke"), TypeId::Stroke, TypeId(21), {{QStringLiteral("thickness"), 47, PropertyType::Float}, {QStringLiteral("cap"), 48, PropertyType::VarUint}, {QStringLiteral("join"), 49, PropertyType::VarUint}, {QStringLiteral("transformAffectsStroke"), 50, PropertyType::Bool}}},
        {QStringLiteral("KeyedObject"), TypeId::KeyedObject, TypeId(0), {{QStringLiteral("objectId"), 51, PropertyType::VarUint}}},
        {QStringLiteral("KeyedProperty"), TypeId::KeyedProperty, TypeId(0), {{QStringLiteral("propertyKey"), 53, PropertyType::VarUint}}},
        {QStringLiteral("Animation"), TypeId::Animation, TypeId(0), {{QStringLiteral("name"), 55, PropertyType::String}}},
        {QStringLiteral("CubicInterpolator"), TypeId::CubicInterpolator, TypeId(0), {{QStringLiteral("x1"), 63, PropertyType::Float}, {QStringLiteral("y1"), 64, PropertyType::Float}, {QStringLiteral("x2"), 65, PropertyType::Float}, {QStringLiteral("y2"), 66, PropertyType::Float}}},
        {QStringLiteral("KeyFrame"), TypeId::KeyFrame, TypeId(0), {{QStringLiteral("frame"), 67, PropertyType::VarUint}, {QStringLiteral("interpolationType"), 68, PropertyType::VarUint}, {QStringLiteral("interpolatorId"), 69, PropertyType::VarUint}}},
        {QStringLiteral("KeyFrameDouble"), TypeId::KeyFrameDouble, TypeId(29), {{QStringLiteral("value"), 70, PropertyType::Float}}},
        {QStringLiteral("LinearAnimation"), TypeId::LinearAnimation, TypeId(27), {{QStringLiteral("fps"), 56, PropertyType::VarUint}, {QStringLiteral("duration"), 57, PropertyType::VarUint}, {QStringLiteral("speed"), 58, PropertyType::Float}, {QStringLiteral("loopValue"), 59, PropertyType::VarUint}, {QStringLiteral("workStart"), 60, PropertyType::VarUint}, {QStringLiteral("workEnd"), 61, PropertyType::VarUint}, {QStringLiteral("enableWorkArea"), 62, PropertyType::Bool}}},
        {QStringLiteral("CubicAsymmetricVertex"), TypeId::CubicAsymmetricVertex, TypeId(36), {{QStringLiteral("rotation"), 79, PropertyType::Float}, {QStringLiteral("inDistance"), 80, PropertyType::Float}, {QStringLiteral("outDistance"), 81, PropertyType::Float}}},
        {QStringLiteral("CubicMirroredVertex"), TypeId::CubicMirroredVertex, TypeId(36), {{QStringLiteral("rotation"), 82, PropertyType::Float}, {QStringLiteral("distance"), 83, PropertyType::Float}}},
        {QStringLiteral("CubicVertex"), TypeId::CubicVertex, TypeId(14), {}},
        {QStringLiteral("KeyFrameColor"), TypeId::KeyFrameColor, TypeId(29), {{QStringLiteral("value"), 88, PropertyType::Color}}},
        {QStringLiteral("TransformComponent"), TypeId::TransformComponent, TypeId(91), {{QStringLiteral("rotation"), 15, PropertyType::Float}, {QStringLiteral("scaleX"), 16, PropertyType::Float}, {QStringLiteral("scaleY"), 17, PropertyType::Float}}},
        {QStringLiteral("SkeletalComponent"), TypeId::SkeletalComponent, TypeId(38), {}},
        {QStringLiteral("Bone"), TypeId::Bone, TypeId(39), {{QStringLiteral("length"), 89, PropertyType::Float}}},
        {QStringLiteral("RootBone"), TypeId::RootBone, TypeId(40), {{QStringLiteral("x"), 90, PropertyType::Float}, {QStringLiteral("y"), 91, PropertyType::Float}}},
        {QStringLiteral("ClippingShape"), TypeId::ClippingShape, TypeId(10), {{QStringLiteral("sourceId"), 92, PropertyType::VarUint}, {QStringLiteral("fillRule"), 93, PropertyType::VarUint}, {QStringLiteral("isVisible"), 94, PropertyType::Bool}}},
        {QStringLiteral("Skin"), TypeId::Skin, TypeId(11), {{QStringLiteral("xx"), 104, PropertyType::Float}, {QStringLiteral("yx"), 105, PropertyType::Float}, {QStringLiteral("xy"), 106, PropertyType::Float}, {QStringLiteral("yy"), 107, PropertyType::Float}, {QStringLiteral("tx"), 108, PropertyType::Float}, {QStringLiteral("ty"), 109, PropertyType::Float}}},
        {QStringLiteral("Tendon"), TypeId::Tendon, TypeId(10), {{QStringLiteral("boneId"), 95, PropertyType::VarUint}, {QStringLiteral("xx"), 96, PropertyType::Float}, {QStringLiteral("yx"), 97, PropertyType::Float}, {QStringLiteral("xy"), 98, PropertyType::Float}, {QStringLiteral("yy"), 99, PropertyType::Float}, {QStringLiteral("tx"), 100, PropertyType::Float}, {QStringLiteral("ty"), 101, PropertyType::Float}}},
        {QStringLiteral("Weight"), TypeId::Weight, TypeId(10), {{QStringLiteral("values"), 102, PropertyType::VarUint}, {QStringLiteral("indices"), 103, PropertyType::VarUint}}},
        {QStringLiteral("CubicWeight"), TypeId::CubicWeight, TypeId(45), {{QStringLiteral("inValues"), 110, PropertyType::VarUint}, {QStringLiteral("inIndices"), 111, PropertyType::VarUint}, {QStringLiteral("outValues"), 112, PropertyType::VarUint}, {QStringLiteral("outIndices"), 113, PropertyType::VarUint}}},
        {QStringLiteral("TrimPath"), TypeId::TrimPath, TypeId(10), {{QStringLiteral("start"), 114, PropertyType::Float}, {QStringLiteral("end"), 115, PropertyType::Float}, {QStringLiteral("offset"), 116, PropertyType::Float}, {QStringLiteral("modeValue"), 117, PropertyType::VarUint}}},
        {QStringLiteral("DrawTarget"), TypeId::DrawTarget, TypeId(10), {{QStringLiteral("drawableId"), 119, PropertyType::VarUint}, {QStringLiteral("placementValue"), 120, PropertyType::VarUint}}},
        {QStringLiteral("DrawRules"), TypeId::DrawRules, TypeId(11), {{QStringLiteral("drawTargetId"), 121, PropertyType::VarUint}}},
        {QStringLiteral("KeyFrameId"), TypeId::KeyFrameId, TypeId(29), {{QStringLiteral("value"), 122, PropertyType::VarUint}}},
        {QStringLiteral("Polygon"), TypeId::Polygon, TypeId(15), {{QStringLiteral("points"), 125, PropertyType::VarUint}, {QStringLiteral("cornerRadius"), 126, PropertyType::Float}}},
        {QStringLiteral("Star"), TypeId::Star, TypeId(51), {{QStringLiteral("innerRadius"), 127, PropertyType::Float}}},
        {QStringLiteral("StateMachine"), TypeId::StateMachine, TypeId(27), {}},
        {QStringLiteral("StateMachineComponent"), TypeId::StateMachineComponent, TypeId(0), {{QStringLiteral("name"), 138, PropertyType::String}}},
        {QStringLiteral("StateMachineInput"), TypeId::StateMachineInput, TypeId(54), {}},
        {QStringLiteral("StateMachineNumber"), TypeId::StateMachineNumber, TypeId(55), {{QStringLiteral("value"), 140, PropertyType::Float}}},
        {QStringLiteral("StateMachineLayer"), TypeId::StateMachineLayer, TypeId(54), {}},
        {QStringLiteral("StateMachineTrigger"), TypeId::StateMachineTrigger, TypeId(55), {}},
        {QStringLiteral("StateMachineBool"), TypeId::StateMachineBool, TypeId(55), {{QStringLiteral("value"), 141, PropertyType::Bool}}},
        {QStringLiteral("LayerState"), TypeId::LayerState, TypeId(66), {}},
        {QStringLiteral("AnimationState"), TypeId::AnimationState, TypeId(60), {{QStringLiteral("animationId"), 149, PropertyType::VarUint}}},
        {QStringLiteral("AnyState"), TypeId::AnyState, TypeId(60), {}},
        {QStringLiteral("EntryState"), TypeId::EntryState, TypeId(60), {}},
        {QStringLiteral("ExitState"), TypeId::ExitState, TypeId(60), {}},
        {QStringLiteral("StateTransition"), TypeId::StateTransition, TypeId(66), {{QStringLiteral("stateToId"), 151, PropertyType::VarUint}, {QStringLiteral("flags"), 152, PropertyType::VarUint}, {QStringLiteral("duration"), 158, PropertyType::VarUint}, {QStringLiteral("exitTime"), 160, PropertyType::VarUint}}},
        {QStringLiteral("StateMachineLayerComponent"), TypeId::StateMachineLayerComponent, TypeId(0), {}},
        {QStringLiteral("TransitionCondition"), TypeId::TransitionCondition, TypeId(0), {{QStringLiteral("inputId"), 155, PropertyType::VarUint}}},
        {QStringLiteral("TransitionTriggerCondition"), TypeId::TransitionTriggerCondition, TypeId(67), {}},
        {QStringLiteral("TransitionValueCondition"), TypeId::TransitionValueCondition, TypeId(67), {{QStringLiteral("opValue"), 156, PropertyType::VarUint}}},
        {QStringLiteral("TransitionNumberCondition"), TypeId::TransitionNumberCondition, TypeId(69), {{QStringLiteral("value"), 157, PropertyType::Float}}},
        {QStringLiteral("TransitionBoolCondition"), TypeId::TransitionBoolCondition, TypeId(69), {}},
        {QStringLiteral("BlendState"), TypeId::BlendState, TypeId(60), {}},
        {QStringLiteral("BlendStateDirect"), TypeId::BlendStateDirect, TypeId(72), {}},
        {QStringLiteral("BlendAnimation"), TypeId::BlendAnimation, TypeId(0), {{QStringLiteral("animationId"), 165, PropertyType::VarUint}}},
        {QStringLiteral("BlendAnimation1D"), TypeId::BlendAnimation1D, TypeId(74), {{QStringLiteral("value"), 166, PropertyType::Float}}},
        {QStringLiteral("BlendState1D"), TypeId::BlendState1D, TypeId(72), {{QStringLiteral("inputId"), 167, PropertyType::VarUint}}},
        {QStringLiteral("BlendAnimationDirect"), TypeId::BlendAnimationDirect, TypeId(74), {{QStringLiteral("inputId"), 168, PropertyType::VarUint}}},
        {QStringLiteral("BlendStateTransition"), TypeId::BlendStateTransition, TypeId(65), {{QStringLiteral("exitBlendAnimationId"), 171, PropertyType::VarUint}}},
        {QStringLiteral("Constraint"), TypeId::Constraint, TypeId(10), {{QStringLiteral("strength"), 172, PropertyType::Float}}},
        {QStringLiteral("TargetedConstraint"), TypeId::TargetedConstraint, TypeId(79), {{QStringLiteral("targetId"), 173, PropertyType::VarUint}}},
        {QStringLiteral("IKConstraint"), TypeId::IKConstraint, TypeId(80), {{QStringLiteral("invertDirection"), 174, PropertyType::Bool}, {QStringLiteral("parentBoneCount"), 175, PropertyType::VarUint}}},
        {QStringLiteral("DistanceConstraint"), TypeId::DistanceConstraint, TypeId(80), {{QStringLiteral("distance"), 177, PropertyType::Float}, {QStringLiteral("modeValue"), 178, PropertyType::VarUint}}},
        {QStringLiteral("TransformConstraint"), TypeId::TransformConstraint, TypeId(90), {}},
        {QStringLiteral("KeyFrameBool"), TypeId::KeyFrameBool, TypeId(29), {{QStringLiteral("value"), 181, PropertyType::Bool}}},
        {QStringLiteral("TransformComponentConstraint"), TypeId::TransformComponentConstraint, TypeId(90), {{QStringLiteral("minMaxSpaceValue"), 195, PropertyType::VarUint}, {QStringLiteral("copyFactor"), 182, PropertyType::Float}, {QStringLiteral("minValue"), 183, PropertyType::Float}, {QStringLiteral("maxValue"), 184, PropertyType::Float}, {QStringLiteral("offset"), 188, PropertyType::Bool}, {QStringLiteral("doesCopy"), 189, PropertyType::Bool}, {QStringLiteral("min"), 190, PropertyType::Bool}, {QStringLiteral("max"), 191, PropertyType::Bool}}},
        {QStringLiteral("TransformComponentConstraintY"), TypeId::TransformComponentConstraintY, TypeId(85), {{QStringLiteral("copyFactorY"), 185, PropertyType::Float}, {QStringLiteral("minValueY"), 186, PropertyType::Float}, {QStringLiteral("maxValueY"), 187, PropertyType::Float}, {QStringLiteral("doesCopyY"), 192, PropertyType::Bool}, {QStringLiteral("minY"), 193, PropertyType::Bool}, {QStringLiteral("maxY"), 194, PropertyType::Bool}}},
        {QStringLiteral("TranslationConstraint"), TypeId::TranslationConstraint, TypeId(86), {}},
        {QStringLiteral("ScaleConstraint"), TypeId::ScaleConstraint, TypeId(86), {}},
        {QStringLiteral("RotationConstraint"), TypeId::RotationConstraint, TypeId(85), {}},
        {QStringLiteral("TransformSpaceConstraint"), TypeId::TransformSpaceConstraint, TypeId(80), {{QStringLiteral("sourceSpaceValue"), 179, PropertyType::VarUint}, {QStringLiteral("destSpaceValue"), 180, PropertyType::VarUint}}},
        {QStringLiteral("WorldTransformComponent"), TypeId::WorldTransformComponent, TypeId(11), {{QStringLiteral("opacity"), 18, PropertyType::Float}}},
        {QStringLiteral("NestedArtboard"), TypeId::NestedArtboard, TypeId(13), {{QStringLiteral("artboardId"), 197, PropertyType::VarUint}}},
        {QStringLiteral("NestedAnimation"), TypeId::NestedAnimation, TypeId(11), {{QStringLiteral("animationId"), 198, PropertyType::VarUint}}},
        {QStringLiteral("NestedStateMachine"), TypeId::NestedStateMachine, TypeId(93), {}},
        {QStringLiteral("NestedSimpleAnimation"), TypeId::NestedSimpleAnimation, TypeId(97), {{QStringLiteral("speed"), 199, PropertyType::Float}, {QStringLiteral("isPlaying"), 201, PropertyType::Bool}}},
        {QStringLiteral("NestedLinearAnimation"), TypeId::NestedLinearAnimation, TypeId(93), {{QStringLiteral("mix"), 200, PropertyType::Float}}},
        {QStringLiteral("NestedRemapAnimation"), TypeId::NestedRemapAnimation, TypeId(97), {{QStringLiteral("time"), 202, PropertyType::Float}}},
        {QStringLiteral("Asset"), TypeId::Asset, TypeId(0), {{QStringLiteral("name"), 203, PropertyType::String}}},
        {QStringLiteral("Image"), TypeId::Image, TypeId(13), {{QStringLiteral("assetId"), 206, PropertyType::VarUint}}},
        {QStringLiteral("Folder"), TypeId::Folder, TypeId(99), {}},
        {QStringLiteral("FileAsset"), TypeId::FileAsset, TypeId(99), {{QStringLiteral("assetId"), 204, PropertyType::VarUint}}},
        {QStringLiteral("DrawableAsset"), TypeId::DrawableAsset, TypeId(103), {{QStringLiteral("height"), 207, PropertyType::Float}, {QStringLiteral("width"), 208, PropertyType::Float}}},
        {QStringLiteral("ImageAsset"), TypeId::ImageAsset, TypeId(104), {}},
        {QStringLiteral("FileAssetContents"), TypeId::FileAssetContents, TypeId(0), {{QStringLiteral("bytes"), 212, PropertyType::Bytes}}},
        {QStringLiteral("Vertex"), TypeId::Vertex, TypeId(11), {{QStringLiteral("x"), 24, PropertyType::Float}, {QStringLiteral("y"), 25, PropertyType::Float}}},
        {QStringLiteral("MeshVertex"), TypeId::MeshVertex, TypeId(107), {{QStringLiteral("u"), 215, PropertyType::Float}, {QStringLiteral("v"), 216, PropertyType::Float}}},
        {QStringLiteral("Mesh"), TypeId::Mesh, TypeId(11), {{QStringLiteral("triangleIndexBytes"), 223, PropertyType::Bytes}}},
        {QStringLiteral("Text"), TypeId::Text, TypeId(2), {{QStringLiteral("value"), 218, PropertyType::String}}},
        {QStringLiteral("ContourMeshVertex"), TypeId::ContourMeshVertex, TypeId(108), {}},
        {QStringLiteral("ForcedEdge"), TypeId::ForcedEdge, TypeId(10), {{QStringLiteral("fromId"), 219, PropertyType::VarUint}, {QStringLiteral("toId"), 220, PropertyType::VarUint}}},
        {QStringLiteral("TextRun"), TypeId::TextRun, TypeId(13), {{QStringLiteral("pointSize"), 221, PropertyType::Float}, {QStringLiteral("textLength"), 222, PropertyType::VarUint}}},
        {QStringLiteral("StateMachineListener"), TypeId::StateMachineListener, TypeId(54), {{QStringLiteral("targetId"), 224, PropertyType::VarUint}, {QStringLiteral("listenerTypeValue"), 225, PropertyType::VarUint}}},
        {QStringLiteral("ListenerTriggerChange"), TypeId::ListenerTriggerChange, TypeId(116), {}},
        {QStringLiteral("ListenerInputChange"), TypeId::ListenerInputChange, TypeId(125), {{QStringLiteral("inputId"), 227, PropertyType::VarUint}}},
        {QStringLiteral("ListenerBoolChange"), TypeId::ListenerBoolChange, TypeId(116), {{QStringLiteral("value"), 228, PropertyType::VarUint}}},
        {QStringLiteral("ListenerNumberChange"), TypeId::ListenerNumberChange, TypeId(116), {{QStringLiteral("value"), 229, PropertyType::Float}}},
        {QStringLiteral("LayeredAsset"), TypeId::LayeredAsset, TypeId(104), {}},
        {QStringLiteral("LayerImageAsset"), TypeId::LayerImageAsset, TypeId(105), {{QStringLiteral("layer"), 233, PropertyType::VarUint}, {QStringLiteral("x"), 234, PropertyType::Float}, {QStringLiteral("y"), 235, PropertyType::Float}}},
        {QStringLiteral("NestedInput"), TypeId::NestedInput, TypeId(10), {{QStringLiteral("inputId"), 237, PropertyType::VarUint}}},
        {QStringLiteral("NestedTrigger"), TypeId::NestedTrigger, TypeId(121), {}},
        {QStringLiteral("NestedBool"), TypeId::NestedBool, TypeId(121), {{QStringLiteral("nestedValue"), 238, PropertyType::Bool}}},
        {QStringLiteral("NestedNumber"), TypeId::NestedNumber, TypeId(121), {{QStringLiteral("nestedValue"), 239, PropertyType::Float}}},
        {QStringLiteral("ListenerAction"), TypeId::ListenerAction, TypeId(0), {}},
        {QStringLiteral("ListenerAlignTarget"), TypeId::ListenerAlignTarget, TypeId(125), {{QStringLiteral("targetId"), 240, PropertyType::VarUint}}},
    };
    // Keyed by type key because that is how records and the extends links refer to types. The map
    // gives no useful order when iterated, so anything that needs the order of inheritance has to
    // take it from ObjectType, which builds it by walking the bases.
    std::unordered_map<TypeId, ObjectDefinition, TypeIdHash> table;
    // These go in first and so take precedence over the newer definitions below. The rows are
    // const, so each is copied, names and property lists included; that cost is paid once per run.
    // If a type key stood twice in the list, the earlier row would stay and the later one would be
    // dropped without a message.
    for ( const auto& row : rows )
        table.emplace(row.type_id, row);
    // Only adds types the rows above do not have, because emplace leaves an existing entry alone
    // and its result is not looked at. A second definition of Fill given there would be ignored,
    // and Fill would keep fillRule as its one own property; to change a type listed above, edit
    // its row above. The reference is not const so that std::move can hand over the strings and
    // lists instead of copying them. std::move is just a cast, so type_id can still be read in the
    // same call.
    for ( auto& row : newer_definitions() )
        table.emplace(row.type_id, std::move(row));
    // Handed over by value to the static in defined_objects(). Pointers to definitions and
    // properties are taken from that static, after this function has returned, so the hand-over
    // cannot leave any of them dangling.
    return table;
}

} // namespace

// Returns the same map on each call, and callers rely on that identity as well as on the contents.
// Object keeps its values under the address of a Property, and ObjectType keeps pointers to
// definitions and properties, so two TypeSystem instances agree on what "width" of a Rectangle is
// because both point into this map. Returning a copy, or changing the map after it is built, would
// leave those pointers dangling or make lookups miss. The language has concurrent first callers
// wait until the static is ready.
const std::unordered_map<TypeId, ObjectDefinition, TypeIdHash>& defined_objects()
{
    // Built on first use: most runs of the program never see a Rive file.
    static const std::unordered_map<TypeId, ObjectDefinition, TypeIdHash> table = build_table();
    return table;
}

// Tells the kind of a value from its property key when the type at hand does not define that key,
// or is itself unknown. The key has to be the number, as names repeat with different kinds: value
// is a Float under key 70 in KeyFrameDouble, a Color under 88 in KeyFrameColor, a VarUint under
// 122 in KeyFrameId and a Bool under 181 in KeyFrameBool. A key that no definition mentions is
// absent from the map, so look it up with find() and handle the miss.
const std::unordered_map<unsigned long long, PropertyType>& property_types_by_key()
{
    // The lambda runs once, on the first call, and its result stays for the rest of the run. That
    // first call also builds the table of definitions if nothing has asked for it yet. The
    // dependency must stay one-way: if building that table ever called this function, the
    // initialisation of a static would re-enter itself, which is undefined behaviour.
    static const std::unordered_map<unsigned long long, PropertyType> keys = [] {
        // Holds copies of the kinds, not pointers into the definitions, and says nothing about
        // which type a key came from. Code that needs the name or the owner of a property has to
        // go through ObjectType::property_from_key.
        std::unordered_map<unsigned long long, PropertyType> out;
        // Own properties suffice here, without following the bases, because the loop visits the
        // bases as definitions of their own: parentId is entered once, from Component, and not
        // again for the types derived from it. The order of the visits is unspecified and emplace
        // keeps the first entry for a key, so a property key must have the same kind wherever it
        // is defined. With two kinds for one key, the one that won could differ between standard
        // libraries.
        for ( const auto& [id, definition] : defined_objects() )
            for ( const Property& prop : definition.properties )
                out.emplace(prop.id, prop.type);
        // Returned by value, so the static takes over the finished map and no reference to the
        // local one survives.
        return out;
    }();
    // Later calls cost no more than the check that the static is ready.
    return keys;
}

} // namespace kelvane::io::rive
