#pragma once

#include <unordered_map>
#include <vector>

#include <QString>

namespace kelvane::io::rive {

/// How a property value is laid out in a file.
enum class PropertyType
{
    VarUint = 0,
    Bool = 1,
    String = 2,
    Bytes = 3,
    Float = 4,
    Color = 5,
};

QString property_type_to_string(PropertyType type);

/// Type keys as written in files. 0 in ObjectDefinition::extends means "no base".
enum class TypeId : qint32
{
    Artboard = 1,
    Node = 2,
    Shape = 3,
    Ellipse = 4,
    StraightVertex = 5,
    CubicDetachedVertex = 6,
    Rectangle = 7,
    Triangle = 8,
    Component = 10,
    ContainerComponent = 11,
    Path = 12,
    Drawable = 13,
    PathVertex = 14,
    ParametricPath = 15,
    PointsPath = 16,
    RadialGradient = 17,
    SolidColor = 18,
    GradientStop = 19,
    Fill = 20,
    ShapePaint = 21,
    LinearGradient = 22,
    Backboard = 23,
    Stroke = 24,
    KeyedObject = 25,
    KeyedProperty = 26,
    Animation = 27,
    CubicInterpolator = 28,
    KeyFrame = 29,
    KeyFrameDouble = 30,
    LinearAnimation = 31,
    CubicAsymmetricVertex = 34,
    CubicMirroredVertex = 35,
    CubicVertex = 36,
    KeyFrameColor = 37,
    TransformComponent = 38,
    SkeletalComponent = 39,
    Bone = 40,
    RootBone = 41,
    ClippingShape = 42,
    Skin = 43,
    Tendon = 44,
    Weight = 45,
    CubicWeight = 46,
    TrimPath = 47,
    DrawTarget = 48,
    DrawRules = 49,
    KeyFrameId = 50,
    Polygon = 51,
    Star = 52,
    StateMachine = 53,
    StateMachineComponent = 54,
    StateMachineInput = 55,
    StateMachineNumber = 56,
    StateMachineLayer = 57,
    StateMachineTrigger = 58,
    StateMachineBool = 59,
    LayerState = 60,
    AnimationState = 61,
    AnyState = 62,
    EntryState = 63,
    ExitState = 64,
    StateTransition = 65,
    StateMachineLayerComponent = 66,
    TransitionCondition = 67,
    TransitionTriggerCondition = 68,
    TransitionValueCondition = 69,
    TransitionNumberCondition = 70,
    TransitionBoolCondition = 71,
    BlendState = 72,
    BlendStateDirect = 73,
    BlendAnimation = 74,
    BlendAnimation1D = 75,
    BlendState1D = 76,
    BlendAnimationDirect = 77,
    BlendStateTransition = 78,
    Constraint = 79,
    TargetedConstraint = 80,
    IKConstraint = 81,
    DistanceConstraint = 82,
    TransformConstraint = 83,
    KeyFrameBool = 84,
    TransformComponentConstraint = 85,
    TransformComponentConstraintY = 86,
    TranslationConstraint = 87,
    ScaleConstraint = 88,
    RotationConstraint = 89,
    TransformSpaceConstraint = 90,
    WorldTransformComponent = 91,
    NestedArtboard = 92,
    NestedAnimation = 93,
    NestedStateMachine = 95,
    NestedSimpleAnimation = 96,
    NestedLinearAnimation = 97,
    NestedRemapAnimation = 98,
    Asset = 99,
    Image = 100,
    Folder = 102,
    FileAsset = 103,
    DrawableAsset = 104,
    ImageAsset = 105,
    FileAssetContents = 106,
    Vertex = 107,
    MeshVertex = 108,
    Mesh = 109,
    Text = 110,
    ContourMeshVertex = 111,
    ForcedEdge = 112,
    TextRun = 113,
    StateMachineListener = 114,
    ListenerTriggerChange = 115,
    ListenerInputChange = 116,
    ListenerBoolChange = 117,
    ListenerNumberChange = 118,
    LayeredAsset = 119,
    LayerImageAsset = 120,
    NestedInput = 121,
    NestedTrigger = 122,
    NestedBool = 123,
    NestedNumber = 124,
    ListenerAction = 125,
    ListenerAlignTarget = 126,
};

struct Property
{
    QString name;
    unsigned long long id;
    PropertyType type;
};

/// One type with its own properties only; the chain is resolved by TypeSystem.
struct ObjectDefinition
{
    QString name;
    TypeId type_id;
    TypeId extends;
    std::vector<Property> properties;
};

struct TypeIdHash
{
    std::size_t operator()(TypeId id) const noexcept { return std::hash<qint32>()(qint32(id)); }
};

/// The last type key of the types this editor reads with their properties.
constexpr TypeId last_full_type = TypeId::ListenerAlignTarget;

/// Types newer than last_full_type, known only by their base: a record of one takes its
/// place among the components of an artboard as the file counts them, and one built on a
/// type this editor reads can be read as that type.
std::vector<ObjectDefinition> newer_definitions();

/// Every type the editor knows, built when a Rive file is first read or written.
const std::unordered_map<TypeId, ObjectDefinition, TypeIdHash>& defined_objects();

/// The field type of every property key of every known type. A key names one property
/// wherever it appears, so a record can be read past a key that its own type lacks.
const std::unordered_map<unsigned long long, PropertyType>& property_types_by_key();

} // namespace kelvane::io::rive
