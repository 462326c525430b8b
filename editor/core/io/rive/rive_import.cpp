// Builds a document from the records of a Rive file: one composition per artboard, shown
// by one pre-composition layer each in a main composition.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include <QCoreApplication>
#include <QVector2D>

#include "editor/core/io/base.hpp"
#include "editor/core/io/left_out.hpp"
#include "editor/core/io/rive/import_left_out.hpp"
#include "editor/core/io/rive/rive_loader.hpp"
#include "editor/core/model/animation/animated_property.hpp"
#include "editor/core/model/animation/transform.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"

namespace kelvane::io::rive {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("RiveLoader", text);
}

bool derives(const Object* object, TypeId id)
{
    for ( const ObjectDefinition* def : object->type->definitions )
        if ( def->type_id == id )
            return true;
    return false;
}

/// True when a record takes a component id in its artboard. A record of a type known nowhere
/// counts when it has a parent: the key of a component's parent means the same in every type.
bool counts_as_component(const Object& object)
{
    if ( object.type )
        return derives(&object, TypeId::Component);
    return std::find(object.skipped_keys.begin(), object.skipped_keys.end(), 5) !=
           object.skipped_keys.end();
}

/// The type a record is drawn as: its own, or for a type newer than the table's the nearest
/// base that the import draws (a layout as a node, a newer nested artboard as a nested one).
TypeId drawn_as(const Object* object)
{
    static const std::set<TypeId> drawn{
        TypeId::Node,       TypeId::Shape,          TypeId::Ellipse,        TypeId::Rectangle,
        TypeId::Triangle,   TypeId::PointsPath,     TypeId::Fill,           TypeId::Stroke,
        TypeId::Star,       TypeId::Polygon,        TypeId::Image,          TypeId::NestedArtboard,
        TypeId::SolidColor, TypeId::LinearGradient, TypeId::RadialGradient, TypeId::GradientStop,
    };
    if ( object->type->id <= last_full_type )
        return object->type->id;
    for ( const ObjectDefinition* def : object->type->definitions )
        if ( drawn.count(def->type_id) )
            return def->type_id;
    return object->type->id;
}

/// The first layer of a state machine, as far as its entry needs it.
struct StateMachineEntry
{
    std::size_t layers = 0;
    std::vector<const Object*> states;
    long long entry_to = -1;
};

struct Artboard
{
    Object* object = nullptr;
    std::size_t first = 0;
    /// The records the file counts as components, by id: the artboard itself first.
    std::vector<Object*> components;
    std::vector<const Object*> animations;
    /// The last keyframe of each animation, for those without a duration.
    std::vector<unsigned long long> last_keyframe;
    std::vector<StateMachineEntry> machines;
    /// The linear animation the composition's timeline shows.
    std::size_t shown = 0;
    model::Composition* composition = nullptr;
    double width = -1;
    double height = -1;

    /// The animation the default state machine enters first, else the first animation.
    void choose_animation();
};

void Artboard::choose_animation()
{
    shown = 0;
    if ( machines.empty() )
        return;
    auto machine = object->get<unsigned long long>(QStringLiteral("defaultStateMachineId"), 0);
    const StateMachineEntry& entry = machines[machine < machines.size() ? std::size_t(machine) : 0];
    if ( entry.entry_to < 0 || std::size_t(entry.entry_to) >= entry.states.size() )
        return;
    const Object* state = entry.states[std::size_t(entry.entry_to)];
    if ( state->type->id != TypeId::AnimationState )
        return;
    auto id = state->get<unsigned long long>(QStringLiteral("animationId"), animations.size());
    if ( id < animations.size() )
        shown = std::size_t(id);
}

struct LoadContext
{
    /// Shape trees deeper than this are cut: a hostile file could otherwise exhaust the stack.
    static constexpr int max_depth = 256;

    model::Document* document = nullptr;
    ImportExport* format = nullptr;
    std::vector<Object> objects;
    std::vector<Artboard> artboards;
    /// One entry per asset record in file order; null for kinds other than images.
    std::vector<model::Bitmap*> assets;
    std::map<const Object*, std::size_t> artboard_of;
    /// The artboard being built, whose components ids name.
    const Artboard* building = nullptr;
    /// Every clipping shape of the file, and those that became masks.
    std::vector<const Object*> clips;
    std::set<const Object*> clips_kept;
    /// Above 0 while a clip's source is read: its outlines only, without paints or clips.
    int in_mask = 0;
    /// How many more records clip sources may read: a hostile file could make every one
    /// of many clipping shapes read the same large source again.
    std::size_t mask_budget = 0;
    /// Set once a clip source was cut short for the budget.
    bool mask_cut = false;

    void warning(const QString& text)
    {
        if ( format )
            format->warning(text);
    }
    void error(const QString& text)
    {
        if ( format )
            format->error(text);
    }

    void place();
    void build();
    void load_children(Object* parent, model::ObjectListProperty<model::ShapeElement>& shapes,
                       int depth);
    /// Masks holder's contents by each of its clipping shapes; returns where the contents go,
    /// and adds to depth the levels of masks around them.
    model::ObjectListProperty<model::ShapeElement>* load_clips(Object* holder, model::Group* group,
                                                               int& depth);
    /// The outlines a clipping shape clips by, as a mask of the holder's contents.
    std::unique_ptr<model::Group> clip_mask(Object* holder, const Object* clip, int depth);
    /// The records from holder down to object, holder left out; none when object is not below it.
    std::optional<std::vector<Object*>> path_below(const Object* holder, Object* object) const;
    std::unique_ptr<model::ShapeElement> load_shape(Object* object, int depth);
    /// Position, rotation and scale; with a box, the origin fractions of the box become the
    /// anchor point.
    void load_transform(Object* object, model::Transform* transform, const QRectF& box = {});
    /// A path's own transform and origin around its shape, centred on (0, 0) in box.
    std::unique_ptr<model::Group> path_group(Object* object, const QRectF& box);
    /// The timeline of the artboard being built: nodes become layers that last all of it.
    float layer_last_frame = -1;
    /// What the file holds that the import leaves out, said once per kind.
    LeftOut left_out{[this](const QString& text) { warning(text); }};
    void tell_left_out(const char* text)
    {
        if ( text )
            left_out.tell(tr(text));
    }
    /// Tells the keyframes of object that the shown animation loses.
    void tell_keys_left_out(const Object& object);
    math::bezier::Point load_vertex(Object* vertex);
    void load_styler(Object* object, model::Styler* styler);
    void load_color(Object* paint, model::Styler* styler);
    model::Gradient* load_gradient(Object* object, model::Gradient::GradientType type);
    /// True when artboard index reaches target through nested artboards, itself included.
    bool reaches(std::size_t index, std::size_t target, std::set<std::size_t>& seen);
    /// reaches, once per pair: a hostile file may hold many nested artboards.
    bool reaches_cached(std::size_t index, std::size_t target)
    {
        auto key = std::make_pair(index, target);
        auto found = reach_cache.find(key);
        if ( found != reach_cache.end() )
            return found->second;
        std::set<std::size_t> seen;
        return reach_cache[key] = reaches(index, target, seen);
    }
    std::map<std::pair<std::size_t, std::size_t>, bool> reach_cache;
};

void LoadContext::place()
{
    std::size_t boards = 0;
    for ( const Object& object : objects )
        if ( object.type && object.type->id == TypeId::Artboard )
            ++boards;
    artboards.reserve(boards);
    Artboard* current = nullptr;
    Object* keyed_object = nullptr;
    PropertyAnimation* keyed_property = nullptr;
    const Object* last_state = nullptr;
    // Keyed data of a record this editor cannot read (an object of an unknown type) is left
    // out quietly: the record itself was already reported.
    bool unknown_target = false;
    bool skipped_property = false;
    // Objects whose parent is not there, and the parent id the first one names.
    unsigned long long orphans = 0;
    unsigned long long first_orphan = 0;
    for ( std::size_t i = 0; i < objects.size(); i++ )
    {
        Object* object = &objects[i];
        if ( !object->type )
        {
            // An asset of a kind this editor does not know (a font, a sound) still takes its
            // place in the asset list, so that images after it keep their index and its
            // contents are not taken for a picture.
            const bool asset_keys =
                std::any_of(object->skipped_keys.begin(), object->skipped_keys.end(),
                            [](unsigned long long key) { return key == 203 || key == 204; });
            const bool contents_follow = i + 1 < objects.size() && objects[i + 1].type &&
                                         objects[i + 1].type->id == TypeId::FileAssetContents;
            if ( asset_keys || contents_follow )
                assets.push_back(nullptr);
            continue;
        }
        const TypeId type = object->type->id;
        // A clipping shape is told only where it cannot become a mask.
        if ( type == TypeId::ClippingShape )
            clips.push_back(object);
        else
            tell_left_out(left_out_message(object->type));
        if ( type == TypeId::Artboard )
        {
            Artboard board;
            board.object = object;
            board.first = i;
            // Only components take ids: animations, keyframes and the like between them do not.
            board.components.push_back(object);
            for ( std::size_t j = i + 1;
                  j < objects.size() &&
                  !(objects[j].type && objects[j].type->id == TypeId::Artboard);
                  j++ )
                if ( counts_as_component(objects[j]) )
                    board.components.push_back(&objects[j]);
            board.composition = document->assets()->add_comp_no_undo();
            board.width = object->get<float>(QStringLiteral("width"), 0);
            board.height = object->get<float>(QStringLiteral("height"), 0);
            artboard_of[object] = artboards.size();
            artboards.push_back(board);
            current = &artboards.back();
        }
        else if ( type == TypeId::KeyedObject )
        {
            keyed_property = nullptr;
            keyed_object = nullptr;
            unknown_target = false;
            skipped_property = false;
            if ( !current )
            {
                warning(tr("Unexpected Keyed Object"));
                continue;
            }
            auto id = object->get<unsigned long long>(QStringLiteral("objectId"),
                                                      current->components.size());
            if ( id < current->components.size() && current->components[id]->type )
                keyed_object = current->components[id];
            else if ( id < current->components.size() )
                unknown_target = true;
            else
                warning(tr("Invalid Keyed Object id %1").arg(id));
        }
        else if ( type == TypeId::KeyedProperty )
        {
            keyed_property = nullptr;
            if ( !keyed_object )
            {
                if ( !unknown_target )
                    warning(tr("Unexpected Keyed Property"));
                continue;
            }
            auto key = object->get<unsigned long long>(QStringLiteral("propertyKey"), 0);
            auto found = keyed_object->type->property_from_key.find(key);
            skipped_property = found == keyed_object->type->property_from_key.end();
            if ( skipped_property )
            {
                // Its keyframes go with it, without a message each. A newer type is known
                // without its own properties: their keys are no news.
                if ( keyed_object->type->id <= last_full_type )
                    warning(tr("Unknown Keyed Property id %1").arg(key));
                continue;
            }
            keyed_object->animations.push_back(
                {found->second,
                 {},
                 current->animations.empty() ? 0 : current->animations.size() - 1});
            keyed_property = &keyed_object->animations.back();
        }
        else if ( type == TypeId::LinearAnimation )
        {
            if ( !current )
                warning(tr("Unexpected Animation"));
            else
            {
                current->animations.push_back(object);
                current->last_keyframe.push_back(0);
            }
        }
        else if ( type == TypeId::StateMachine )
        {
            if ( current )
                current->machines.emplace_back();
        }
        else if ( type == TypeId::StateMachineLayer )
        {
            if ( current && !current->machines.empty() )
                current->machines.back().layers++;
        }
        else if ( derives(object, TypeId::LayerState) || type == TypeId::StateTransition )
        {
            // Only the first layer's entry decides what plays first.
            if ( !current || current->machines.empty() || current->machines.back().layers != 1 )
                continue;
            StateMachineEntry& machine = current->machines.back();
            if ( type != TypeId::StateTransition )
            {
                machine.states.push_back(object);
                last_state = object;
            }
            else if ( last_state && last_state->type->id == TypeId::EntryState &&
                      machine.entry_to < 0 )
            {
                machine.entry_to =
                    (long long)(object->get<unsigned long long>(QStringLiteral("stateToId"), 0) &
                                0x7fffffff);
            }
        }
        else if ( type == TypeId::ImageAsset )
        {
            // The name is only a label: nothing is ever looked up on disk from a file.
            auto bitmap = std::make_unique<model::Bitmap>(document);
            bitmap->name.set(object->get<QString>(QStringLiteral("name"), {}));
            assets.push_back(document->assets()->images()->values.insert(std::move(bitmap), -1));
        }
        else if ( type == TypeId::FileAssetContents )
        {
            const QByteArray bytes = object->get<QByteArray>(QStringLiteral("bytes"), {});
            if ( assets.empty() )
                warning(tr("Unexpected Asset Contents"));
            else if ( !bytes.isEmpty() && assets.back() && !assets.back()->from_raw_data(bytes) )
                warning(tr("Invalid Image Data"));
        }
        else if ( derives(object, TypeId::Asset) )
        {
            assets.push_back(nullptr);
        }
        else if ( derives(object, TypeId::KeyFrame) )
        {
            if ( !keyed_property || !current )
            {
                if ( !unknown_target && !skipped_property )
                    warning(tr("Unexpected Keyframe"));
            }
            else
            {
                // A newer kind of keyframe is known without its value: it marks the time only.
                if ( object->type->id <= last_full_type )
                    keyed_property->keyframes.push_back(object);
                if ( !current->last_keyframe.empty() )
                    current->last_keyframe.back() =
                        std::max(current->last_keyframe.back(),
                                 object->get<unsigned long long>(QStringLiteral("frame"), 0));
            }
        }
        else if ( object->has(QStringLiteral("parentId")) )
        {
            unsigned long long id = object->get<unsigned long long>(QStringLiteral("parentId"), 0);
            if ( current && id < current->components.size() )
                current->components[id]->children.push_back(object);
            else if ( orphans++ == 0 )
                first_orphan = id;
        }
    }
    // Said once, however many objects it concerns: a broken file may hold thousands.
    if ( orphans == 1 )
        warning(tr("Could not find parent with id %1").arg(first_orphan));
    else if ( orphans > 1 )
        warning(tr("Could not find parent with id %1 (%2 objects in all)")
                    .arg(first_orphan)
                    .arg(orphans));

    // A composition has one timeline: the keyframes of the other animations are left out.
    for ( std::size_t b = 0; b < artboards.size(); b++ )
    {
        Artboard& board = artboards[b];
        board.choose_animation();
        const std::size_t end = b + 1 < artboards.size() ? artboards[b + 1].first : objects.size();
        for ( std::size_t i = board.first; i < end; i++ )
        {
            auto& animations = objects[i].animations;
            animations.erase(std::remove_if(animations.begin(), animations.end(),
                                            [&board](const PropertyAnimation& anim) {
                                                return anim.animation != board.shown;
                                            }),
                             animations.end());
            tell_keys_left_out(objects[i]);
        }
    }
}

void LoadContext::tell_keys_left_out(const Object& object)
{
    if ( object.animations.empty() )
        return;
    if ( derives(&object, TypeId::PathVertex) )
        tell_left_out(QT_TRANSLATE_NOOP(
            "RiveLoader",
            "Path point animation is not imported; the paths keep their first shape"));
    else if ( derives(&object, TypeId::GradientStop) )
        tell_left_out(QT_TRANSLATE_NOOP("RiveLoader",
                                        "Gradient stop animation is not imported; the stops "
                                        "keep their first colours and places"));
    // Between keyframes the model's values change evenly: a hold or a curve up to the next
    // keyframe is lost. Rive's own default is a hold.
    for ( const PropertyAnimation& anim : object.animations )
    {
        unsigned long long last = 0;
        for ( const Object* keyframe : anim.keyframes )
            last = std::max(last, keyframe->get<unsigned long long>(QStringLiteral("frame"), 0));
        for ( const Object* keyframe : anim.keyframes )
            if ( keyframe->get<unsigned long long>(QStringLiteral("frame"), 0) < last &&
                 keyframe->get<unsigned long long>(QStringLiteral("interpolationType"), 0) != 1 )
                tell_left_out(QT_TRANSLATE_NOOP(
                    "RiveLoader",
                    "Keyframe easing is not imported; values change evenly between keyframes"));
    }
}

/// Keyframes of Rive properties that make one model value: one entry per frame at which
/// any of them is keyed. A name without keyframes gives its static value at every frame, a
/// keyed one its value at that frame, held outside its own keyframes and linear between.
std::vector<std::pair<double, std::vector<double>>>
joined(const Object* object, const std::vector<QString>& names, const std::vector<double>& statics)
{
    std::vector<const PropertyAnimation*> tracks;
    std::set<double> frames;
    for ( const QString& name : names )
    {
        const PropertyAnimation* found = nullptr;
        for ( const PropertyAnimation& anim : object->animations )
            if ( anim.property->name == name && !anim.keyframes.empty() )
                found = &anim;
        tracks.push_back(found);
        if ( found )
            for ( const Object* kf : found->keyframes )
                frames.insert(double(kf->get<unsigned long long>(QStringLiteral("frame"), 0)));
    }

    const auto value_at = [](const PropertyAnimation* track, double frame) {
        const Object* before = nullptr;
        const Object* after = nullptr;
        for ( const Object* kf : track->keyframes )
        {
            const double t = double(kf->get<unsigned long long>(QStringLiteral("frame"), 0));
            if ( t <= frame && (!before || t >= double(before->get<unsigned long long>(
                                                    QStringLiteral("frame"), 0))) )
                before = kf;
            if ( t >= frame && (!after || t < double(after->get<unsigned long long>(
                                                  QStringLiteral("frame"), 0))) )
                after = kf;
        }
        if ( !before )
            before = after;
        if ( !after )
            after = before;
        const double t0 = double(before->get<unsigned long long>(QStringLiteral("frame"), 0));
        const double t1 = double(after->get<unsigned long long>(QStringLiteral("frame"), 0));
        const double v0 = before->get<float>(QStringLiteral("value"), 0);
        const double v1 = after->get<float>(QStringLiteral("value"), 0);
        return t1 > t0 ? v0 + (v1 - v0) * (frame - t0) / (t1 - t0) : v0;
    };

    std::vector<std::pair<double, std::vector<double>>> result;
    for ( double frame : frames )
    {
        std::vector<double> values;
        for ( std::size_t i = 0; i < names.size(); i++ )
            values.push_back(tracks[i] ? value_at(tracks[i], frame) : statics[i]);
        result.emplace_back(frame, std::move(values));
    }
    return result;
}

/// Sets the model property from the joined Rive properties: a plain value, or keyframes.
template <class T, class Build>
void load_joined(const Object* object, model::AnimatedProperty<T>& property,
                 const std::vector<QString>& names, const std::vector<double>& defaults,
                 Build build)
{
    std::vector<double> statics;
    for ( std::size_t i = 0; i < names.size(); i++ )
        statics.push_back(object->get<float>(names[i], float(defaults[i])));
    property.set(build(statics));
    for ( const auto& [frame, values] : joined(object, names, statics) )
        property.set_keyframe(frame, build(values));
}

void LoadContext::load_transform(Object* object, model::Transform* transform, const QRectF& box)
{
    if ( !box.isNull() && object->type->property(QStringLiteral("originX")) )
    {
        const double ox = object->get<float>(QStringLiteral("originX"), 0.5);
        const double oy = object->get<float>(QStringLiteral("originY"), 0.5);
        transform->anchor_point.set(
            QPointF(box.x() + box.width() * ox, box.y() + box.height() * oy));
    }
    load_joined(object, transform->position, {QStringLiteral("x"), QStringLiteral("y")}, {0, 0},
                [](const std::vector<double>& v) { return QPointF(v[0], v[1]); });
    load_joined(object, transform->scale, {QStringLiteral("scaleX"), QStringLiteral("scaleY")},
                {1, 1},
                [](const std::vector<double>& v) { return QVector2D(float(v[0]), float(v[1])); });
    // Rive rotations are radians, the model's degrees.
    load_joined(object, transform->rotation, {QStringLiteral("rotation")}, {0},
                [](const std::vector<double>& v) { return float(v[0] * 180 / M_PI); });
}

math::bezier::Point LoadContext::load_vertex(Object* vertex)
{
    const QPointF pos(vertex->get<float>(QStringLiteral("x"), 0),
                      vertex->get<float>(QStringLiteral("y"), 0));
    math::bezier::Point point(pos);
    const auto handle = [&pos](double angle, double length) {
        return pos + QPointF(std::cos(angle) * length, std::sin(angle) * length);
    };
    const auto get = [vertex](const char* name) {
        return double(vertex->get<float>(QString::fromLatin1(name), 0));
    };
    switch ( vertex->type->id )
    {
        case TypeId::CubicDetachedVertex:
            point.tan_in = handle(get("inRotation"), get("inDistance"));
            point.tan_out = handle(get("outRotation"), get("outDistance"));
            break;
        case TypeId::CubicAsymmetricVertex:
            point.type = math::bezier::Smooth;
            point.tan_out = handle(get("rotation"), get("outDistance"));
            point.tan_in = handle(get("rotation") + M_PI, get("inDistance"));
            break;
        case TypeId::CubicMirroredVertex:
            point.type = math::bezier::Symmetrical;
            point.tan_out = handle(get("rotation"), get("distance"));
            point.tan_in = handle(get("rotation") + M_PI, get("distance"));
            break;
        default:
            break;
    }
    return point;
}

/// The keyframes of one Rive property of an object, in file order; null when it has none.
const PropertyAnimation* track_of(const Object* object, const QString& name)
{
    const PropertyAnimation* found = nullptr;
    for ( const PropertyAnimation& anim : object->animations )
        if ( anim.property->name == name && !anim.keyframes.empty() )
            found = &anim;
    return found;
}

void LoadContext::load_color(Object* paint, model::Styler* styler)
{
    // A solid colour without a value of its own is Rive's grey.
    styler->color.set(paint->get<QColor>(QStringLiteral("colorValue"), QColor(0x74, 0x74, 0x74)));
    const PropertyAnimation* track = track_of(paint, QStringLiteral("colorValue"));
    // A single keyframe still sets the colour the animation shows throughout.
    if ( !track )
        return;
    for ( const Object* keyframe : track->keyframes )
    {
        const QColor value = keyframe->get<QColor>(QStringLiteral("value"), QColor());
        if ( value.isValid() )
            styler->color.set_keyframe(
                double(keyframe->get<unsigned long long>(QStringLiteral("frame"), 0)), value);
    }
}

void LoadContext::load_styler(Object* object, model::Styler* styler)
{
    styler->visible.set(object->get<unsigned long long>(QStringLiteral("isVisible"), 1) != 0);
    load_joined(object, styler->opacity, {QStringLiteral("opacity")}, {1},
                [](const std::vector<double>& v) { return float(std::clamp(v[0], 0.0, 1.0)); });
    // A later paint overrides an earlier one; without any the styler keeps its own colour.
    for ( Object* child : object->children )
    {
        if ( child->type->id == TypeId::SolidColor )
        {
            load_color(child, styler);
            styler->use.set(nullptr);
        }
        else if ( child->type->id == TypeId::LinearGradient )
            styler->use.set(load_gradient(child, model::Gradient::Linear));
        else if ( child->type->id == TypeId::RadialGradient )
            styler->use.set(load_gradient(child, model::Gradient::Radial));
    }
}

model::Gradient* LoadContext::load_gradient(Object* object, model::Gradient::GradientType type)
{
    const QString name = object->get<QString>(QStringLiteral("name"), {});
    auto colors = std::make_unique<model::GradientColors>(document);
    colors->name.set(name);
    // Stops keep the file's order; a stop without a colour stays without one.
    // The gradient's own opacity fades each of its stops.
    const double fade =
        std::clamp(double(object->get<float>(QStringLiteral("opacity"), 1)), 0.0, 1.0);
    QGradientStops stops;
    for ( Object* child : object->children )
    {
        if ( child->type->id != TypeId::GradientStop )
            continue;
        QColor color = child->get<QColor>(QStringLiteral("colorValue"), QColor());
        if ( color.isValid() )
            color.setAlphaF(float(color.alphaF() * fade));
        stops.push_back({child->get<float>(QStringLiteral("position"), 0), color});
    }
    colors->colors.set(stops);
    model::GradientColors* raw_colors =
        document->assets()->gradient_colors()->values.insert(std::move(colors), -1);

    auto gradient = std::make_unique<model::Gradient>(document);
    gradient->name.set(name);
    gradient->colors.set(raw_colors);
    gradient->type.set(type);
    const auto point = [](const std::vector<double>& v) { return QPointF(v[0], v[1]); };
    load_joined(object, gradient->start_point, {QStringLiteral("startX"), QStringLiteral("startY")},
                {0, 0}, point);
    load_joined(object, gradient->end_point, {QStringLiteral("endX"), QStringLiteral("endY")},
                {0, 0}, point);
    // A Rive radial gradient has no focal point of its own: it spreads from its centre.
    if ( type == model::Gradient::Radial )
        load_joined(object, gradient->highlight,
                    {QStringLiteral("startX"), QStringLiteral("startY")}, {0, 0}, point);
    return document->assets()->gradients()->values.insert(std::move(gradient), -1);
}

std::unique_ptr<model::Group> LoadContext::path_group(Object* object, const QRectF& box)
{
    auto group = std::make_unique<model::Group>(document);
    load_transform(object, group->transform.get(), box);
    load_joined(object, group->opacity, {QStringLiteral("opacity")}, {1},
                [](const std::vector<double>& v) { return float(v[0]); });
    return group;
}

bool LoadContext::reaches(std::size_t index, std::size_t target, std::set<std::size_t>& seen)
{
    // Walked with a list of its own rather than recursion: a file can chain many artboards.
    std::vector<std::size_t> todo{index};
    while ( !todo.empty() )
    {
        const std::size_t board = todo.back();
        todo.pop_back();
        if ( board == target )
            return true;
        if ( !seen.insert(board).second )
            continue;
        for ( std::size_t i = artboards[board].first + 1; i < objects.size(); i++ )
        {
            if ( objects[i].type && objects[i].type->id == TypeId::Artboard )
                break;
            if ( !objects[i].type || drawn_as(&objects[i]) != TypeId::NestedArtboard )
                continue;
            auto next =
                objects[i].get<unsigned long long>(QStringLiteral("artboardId"), artboards.size());
            if ( next < artboards.size() )
                todo.push_back(std::size_t(next));
        }
    }
    return false;
}

std::unique_ptr<model::ShapeElement> LoadContext::load_shape(Object* object, int depth)
{
    const QString name = object->get<QString>(QStringLiteral("name"), {});
    const TypeId type = drawn_as(object);
    std::unique_ptr<model::ShapeElement> result;
    if ( is_text(object->type) )
        return result;
    if ( in_mask )
    {
        if ( mask_budget == 0 )
        {
            mask_cut = true;
            return result;
        }
        --mask_budget;
    }

    if ( type == TypeId::Node || type == TypeId::Shape )
    {
        std::unique_ptr<model::Group> group;
        if ( type == TypeId::Node )
        {
            auto layer = std::make_unique<model::Layer>(document);
            layer->animation->last_frame.set(layer_last_frame);
            group = std::move(layer);
        }
        else
            group = std::make_unique<model::Group>(document);
        load_transform(object, group->transform.get());
        load_joined(object, group->opacity, {QStringLiteral("opacity")}, {1},
                    [](const std::vector<double>& v) { return float(v[0]); });
        int contents_depth = depth;
        model::ObjectListProperty<model::ShapeElement>* contents =
            load_clips(object, group.get(), contents_depth);
        load_children(object, *contents, contents_depth + 1);
        result = std::move(group);
    }
    else if ( type == TypeId::Ellipse || type == TypeId::Rectangle )
    {
        // The shape sits centred on (0, 0) in a group that carries its own transform, so
        // that its rotation, scale and origin apply as they do in Rive.
        const double w = object->get<float>(QStringLiteral("width"), 0);
        const double h = object->get<float>(QStringLiteral("height"), 0);
        auto group = path_group(object, QRectF(-w / 2, -h / 2, w, h));
        const auto size = [](const std::vector<double>& v) { return QSizeF(v[0], v[1]); };
        if ( type == TypeId::Ellipse )
        {
            auto ellipse = std::make_unique<model::Ellipse>(document);
            load_joined(object, ellipse->size, {QStringLiteral("width"), QStringLiteral("height")},
                        {0, 0}, size);
            ellipse->name.set(name);
            group->shapes.insert(std::move(ellipse), -1);
        }
        else
        {
            auto rect = std::make_unique<model::Rect>(document);
            load_joined(object, rect->size, {QStringLiteral("width"), QStringLiteral("height")},
                        {0, 0}, size);
            // Linked corners, as Rive has them unless told otherwise, all take the top left
            // one's radius; others make one rounding for all four corners, their mean in
            // single precision.
            if ( object->get<bool>(QStringLiteral("linkCornerRadius"), true) )
            {
                load_joined(
                    object, rect->rounded, {QStringLiteral("cornerRadiusTL")}, {0},
                    [](const std::vector<double>& v) { return std::max(0.f, float(v[0])); });
            }
            else
            {
                const float corner = object->get<float>(QStringLiteral("cornerRadiusTL"), 0);
                for ( const char* other : {"cornerRadiusTR", "cornerRadiusBL", "cornerRadiusBR"} )
                    if ( object->get<float>(QString::fromLatin1(other), 0) != corner )
                        tell_left_out(QT_TRANSLATE_NOOP(
                            "RiveLoader", "Rectangles with corners of different radii are not "
                                          "imported as such; every corner takes their mean"));
                load_joined(object, rect->rounded,
                            {QStringLiteral("cornerRadiusTL"), QStringLiteral("cornerRadiusBL"),
                             QStringLiteral("cornerRadiusBR"), QStringLiteral("cornerRadiusTR")},
                            {0, 0, 0, 0}, [](const std::vector<double>& v) {
                                return std::max(
                                    0.f,
                                    (float(v[0]) + float(v[1]) + float(v[2]) + float(v[3])) / 4);
                            });
            }
            rect->name.set(name);
            group->shapes.insert(std::move(rect), -1);
        }
        result = std::move(group);
    }
    else if ( type == TypeId::Fill )
    {
        auto fill = std::make_unique<model::Fill>(document);
        load_styler(object, fill.get());
        fill->fill_rule.set(object->get<unsigned long long>(QStringLiteral("fillRule"), 0) == 1
                                ? model::Fill::EvenOdd
                                : model::Fill::NonZero);
        result = std::move(fill);
    }
    else if ( type == TypeId::Stroke )
    {
        auto stroke = std::make_unique<model::Stroke>(document);
        load_styler(object, stroke.get());
        load_joined(object, stroke->width, {QStringLiteral("thickness")}, {0},
                    [](const std::vector<double>& v) { return float(std::max(0.0, v[0])); });
        // Rive's own defaults are butt caps and miter joins, not the model's round ones.
        static const model::Stroke::Cap caps[] = {model::Stroke::ButtCap, model::Stroke::RoundCap,
                                                  model::Stroke::SquareCap};
        static const model::Stroke::Join joins[] = {
            model::Stroke::MiterJoin, model::Stroke::RoundJoin, model::Stroke::BevelJoin};
        stroke->cap.set(caps[std::min<unsigned long long>(
            object->get<unsigned long long>(QStringLiteral("cap"), 0), 2)]);
        stroke->join.set(joins[std::min<unsigned long long>(
            object->get<unsigned long long>(QStringLiteral("join"), 0), 2)]);
        stroke->miter_limit.set(4);
        if ( !object->get<bool>(QStringLiteral("transformAffectsStroke"), true) )
            tell_left_out(QT_TRANSLATE_NOOP(
                "RiveLoader", "Strokes that keep their width when scaled are not imported; they "
                              "scale with their shapes"));
        result = std::move(stroke);
    }
    else if ( type == TypeId::Triangle )
    {
        // The triangle's own origin places it: a group at its position holding the outline,
        // apex on top.
        const double w = object->get<float>(QStringLiteral("width"), 0);
        const double h = object->get<float>(QStringLiteral("height"), 0);
        auto group = path_group(object, QRectF(-w / 2, -h / 2, w, h));
        auto path = std::make_unique<model::Path>(document);
        path->name.set(name);
        path->closed.set(true);
        load_joined(object, path->shape, {QStringLiteral("width"), QStringLiteral("height")},
                    {0, 0}, [](const std::vector<double>& v) {
                        const double w = v[0] / 2, h = v[1] / 2;
                        return math::bezier::Bezier(
                            QList<math::bezier::Point>{math::bezier::Point(QPointF(-w, h)),
                                                       math::bezier::Point(QPointF(0, -h)),
                                                       math::bezier::Point(QPointF(w, h))},
                            true);
                    });
        group->shapes.insert(std::move(path), -1);
        result = std::move(group);
    }
    else if ( type == TypeId::PointsPath )
    {
        auto path = std::make_unique<model::Path>(document);
        math::bezier::Bezier bezier;
        for ( Object* vertex : object->children )
        {
            if ( !derives(vertex, TypeId::PathVertex) )
                continue;
            bezier.points().push_back(load_vertex(vertex));
            if ( vertex->type->id == TypeId::StraightVertex &&
                 vertex->get<float>(QStringLiteral("radius"), 0) > 0 )
                tell_left_out(QT_TRANSLATE_NOOP(
                    "RiveLoader", "Rounded path corners are not imported; the corners are sharp"));
        }
        const bool closed = object->get<unsigned long long>(QStringLiteral("isClosed"), 0) != 0;
        bezier.set_closed(closed);
        path->shape.set(bezier);
        path->closed.set(closed);
        path->name.set(name);
        auto group = path_group(object, {});
        group->shapes.insert(std::move(path), -1);
        result = std::move(group);
    }
    else if ( type == TypeId::Star || type == TypeId::Polygon )
    {
        // A star of radius 100 in a group whose scale gives it the Rive shape's width and
        // height, so that a star of unequal sides keeps its shape.
        auto group = path_group(object, QRectF(-100, -100, 200, 200));
        load_children(object, group->shapes, depth + 1);
        load_joined(object, group->transform->scale,
                    {QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("scaleX"),
                     QStringLiteral("scaleY")},
                    {0, 0, 1, 1}, [](const std::vector<double>& v) {
                        return QVector2D(float(v[0] / 200 * v[2]), float(v[1] / 200 * v[3]));
                    });
        if ( object->get<float>(QStringLiteral("cornerRadius"), 0) > 0 )
            tell_left_out(QT_TRANSLATE_NOOP(
                "RiveLoader",
                "Rounded corners of stars and polygons are not imported; the corners are sharp"));
        auto star = std::make_unique<model::PolyStar>(document);
        star->name.set(name);
        star->type.set(type == TypeId::Star ? model::PolyStar::Star : model::PolyStar::Polygon);
        star->outer_radius.set(100);
        // A polygon has no inner radius: the default fraction gives 50.
        load_joined(object, star->inner_radius, {QStringLiteral("innerRadius")}, {0.5},
                    [](const std::vector<double>& v) { return float(std::max(0.0, v[0] * 100)); });
        load_joined(object, star->points, {QStringLiteral("points")}, {5},
                    [](const std::vector<double>& v) {
                        return int(std::clamp(v[0], 0.0, double(model::PolyStar::max_points)));
                    });
        group->shapes.insert(std::move(star), -1);
        result = std::move(group);
    }
    else if ( type == TypeId::Image )
    {
        auto image = std::make_unique<model::Image>(document);
        auto index = object->get<unsigned long long>(QStringLiteral("assetId"), assets.size());
        if ( index < assets.size() && assets[index] )
        {
            image->image.set(assets[index]);
            // Rive places the picture's centre where the image is.
            const QSize size = assets[index]->size();
            if ( size.isValid() )
                image->transform->anchor_point.set(
                    QPointF(size.width() * 0.5, size.height() * 0.5));
        }
        load_transform(object, image->transform.get());
        result = std::move(image);
    }
    else if ( type == TypeId::NestedArtboard )
    {
        auto layer = std::make_unique<model::PreCompLayer>(document);
        load_transform(object, layer->transform.get());
        layer->opacity.set(object->get<float>(QStringLiteral("opacity"), 1));
        auto id = object->get<unsigned long long>(QStringLiteral("artboardId"), artboards.size());
        if ( id < artboards.size() )
        {
            layer->size.set(QSizeF(artboards[id].width, artboards[id].height));
            layer->composition.set(artboards[id].composition);
        }
        result = std::move(layer);
    }

    if ( result )
        result->name.set(name);
    return result;
}

std::optional<std::vector<Object*>> LoadContext::path_below(const Object* holder,
                                                            Object* object) const
{
    std::vector<Object*> chain;
    while ( object != holder )
    {
        // Bounded, since a broken file may make its parents a loop.
        if ( chain.size() > building->components.size() ||
             !object->has(QStringLiteral("parentId")) )
            return std::nullopt;
        chain.push_back(object);
        auto id = object->get<unsigned long long>(QStringLiteral("parentId"), 0);
        if ( id >= building->components.size() )
            return std::nullopt;
        object = building->components[id];
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

std::unique_ptr<model::Group> LoadContext::clip_mask(Object* holder, const Object* clip, int depth)
{
    auto id =
        clip->get<unsigned long long>(QStringLiteral("sourceId"), building->components.size());
    Object* source = id < building->components.size() ? building->components[id] : nullptr;
    // Rive clips by the shapes below the source, the holder's own left out: a source that
    // is the holder or lies outside it has no place in the holder's mask.
    const auto chain =
        source && source->type && source != holder ? path_below(holder, source) : std::nullopt;
    if ( !chain || depth + int(chain->size()) > max_depth )
        return nullptr;

    // The mask covers the outlines wholly, by the clip's fill rule, whatever their paints.
    auto mask = std::make_unique<model::Group>(document);
    auto fill = std::make_unique<model::Fill>(document);
    fill->color.set(QColor(0, 0, 0));
    fill->fill_rule.set(clip->get<unsigned long long>(QStringLiteral("fillRule"), 0) == 1
                            ? model::Fill::EvenOdd
                            : model::Fill::NonZero);
    mask->shapes.insert(std::move(fill), -1);
    // The nodes between the holder and the source move the outlines as they move the source.
    model::Group* inner = mask.get();
    for ( std::size_t i = 0; i + 1 < chain->size(); i++ )
    {
        auto step = std::make_unique<model::Group>(document);
        load_transform((*chain)[i], step->transform.get());
        inner = static_cast<model::Group*>(inner->shapes.insert(std::move(step), -1));
    }
    ++in_mask;
    std::unique_ptr<model::ShapeElement> outlines = load_shape(source, depth + int(chain->size()));
    --in_mask;
    // A source cut short would clip by part of its outlines: no mask rather than a wrong one.
    if ( mask_cut )
        return nullptr;
    if ( outlines )
        inner->shapes.insert(std::move(outlines), -1);
    return mask;
}

model::ObjectListProperty<model::ShapeElement>*
LoadContext::load_clips(Object* holder, model::Group* group, int& depth)
{
    model::ObjectListProperty<model::ShapeElement>* contents = &group->shapes;
    if ( in_mask )
        return contents;
    for ( const Object* child : holder->children )
    {
        if ( child->type->id != TypeId::ClippingShape )
            continue;
        clips_kept.insert(child);
        // A hidden clipping shape clips nothing.
        if ( child->get<unsigned long long>(QStringLiteral("isVisible"), 1) == 0 )
            continue;
        // Each mask puts two levels around the contents.
        std::unique_ptr<model::Group> mask =
            depth + 2 < max_depth ? clip_mask(holder, child, depth + 2) : nullptr;
        if ( !mask )
        {
            clips_kept.erase(child);
            continue;
        }
        // A layer whose first child masks the rest: the mask, then a group of the contents.
        auto layer = std::make_unique<model::Layer>(document);
        layer->animation->last_frame.set(layer_last_frame);
        layer->mask->mask.set(model::MaskSettings::Alpha);
        layer->shapes.insert(std::move(mask), -1);
        auto* masked = layer->shapes.insert(std::make_unique<model::Group>(document), -1);
        contents->insert(std::move(layer), -1);
        contents = &static_cast<model::Group*>(masked)->shapes;
        depth += 2;
    }
    return contents;
}

void LoadContext::load_children(Object* parent,
                                model::ObjectListProperty<model::ShapeElement>& shapes, int depth)
{
    if ( depth > max_depth )
    {
        error(tr("Shapes nested too deeply"));
        return;
    }
    std::vector<std::unique_ptr<model::ShapeElement>> pending;
    for ( Object* child : parent->children )
    {
        if ( child == parent )
        {
            error(tr("Parent circular reference detected"));
            continue;
        }
        // A newer container drawn as a node (a layout) fills and strokes its own box, which
        // is left out with the layout.
        if ( parent->type->id > last_full_type && drawn_as(parent) == TypeId::Node &&
             derives(child, TypeId::ShapePaint) )
            continue;
        // A clip's source clips by its outlines, not by what it paints.
        if ( in_mask && derives(child, TypeId::ShapePaint) )
            continue;
        if ( drawn_as(child) == TypeId::NestedArtboard )
        {
            // A nested artboard that shows its own artboard, directly or through others,
            // would never end; it is refused.
            auto owner = artboard_of.find(parent);
            for ( std::size_t i = 0; i < artboards.size() && owner == artboard_of.end(); i++ )
                if ( child >= artboards[i].object &&
                     (i + 1 == artboards.size() || child < artboards[i + 1].object) )
                    owner = artboard_of.find(artboards[i].object);
            auto target =
                child->get<unsigned long long>(QStringLiteral("artboardId"), artboards.size());
            if ( owner != artboard_of.end() && target < artboards.size() &&
                 reaches_cached(std::size_t(target), owner->second) )
            {
                error(tr("Nested artboard %1 shows itself").arg(target));
                continue;
            }
        }
        std::unique_ptr<model::ShapeElement> shape = load_shape(child, depth);
        if ( !shape )
            continue;
        if ( derives(child, TypeId::Node) )
            pending.push_back(std::move(shape));
        else
            shapes.insert(std::move(shape), -1);
    }
    for ( auto it = pending.rbegin(); it != pending.rend(); ++it )
        shapes.insert(std::move(*it), -1);
}

void LoadContext::build()
{
    model::Composition* main = document->assets()->compositions()->values[0];
    for ( Artboard& board : artboards )
    {
        building = &board;
        model::Composition* comp = board.composition;
        comp->name.set(board.object->get<QString>(QStringLiteral("name"), {}));
        if ( board.width > 0 && board.height > 0 )
        {
            comp->width.set(int(std::lround(board.width)));
            comp->height.set(int(std::lround(board.height)));
        }

        // The timeline of the animation shown; without one the artboard keeps one second,
        // since a last frame of -1 shows nothing.
        const Object* animation =
            board.animations.empty() ? nullptr : board.animations[board.shown];
        if ( animation )
        {
            // A speed plays the same frames at another rate.
            const double speed = animation->get<float>(QStringLiteral("speed"), 1);
            const double fps = double(std::clamp<unsigned long long>(
                animation->get<unsigned long long>(QStringLiteral("fps"), 60), 1, 1000));
            comp->fps.set(float(speed > 0 ? std::clamp(fps * speed, 1.0, 1000.0) : fps));
            if ( !(speed > 0) )
                tell_left_out(QT_TRANSLATE_NOOP(
                    "RiveLoader", "Animations played backwards or stopped (a speed of 0 or "
                                  "less) are not imported; they play forwards"));
            if ( animation->get<unsigned long long>(QStringLiteral("loopValue"), 0) == 2 )
                tell_left_out(QT_TRANSLATE_NOOP(
                    "RiveLoader", "Ping-pong loops are not imported; the animation plays "
                                  "forwards only"));
        }
        unsigned long long frames =
            animation ? animation->get<unsigned long long>(QStringLiteral("duration"), 0) : 0;
        if ( animation && !frames )
            frames = board.last_keyframe[board.shown];
        comp->animation->last_frame.set(frames ? float(frames) : comp->fps.get());
        // A work area is what plays.
        if ( animation &&
             animation->get<unsigned long long>(QStringLiteral("enableWorkArea"), 0) != 0 )
        {
            const auto start = animation->get<unsigned long long>(QStringLiteral("workStart"), 0);
            const auto end = animation->get<unsigned long long>(QStringLiteral("workEnd"), 0);
            if ( end > start )
            {
                comp->animation->last_frame.set(float(end));
                comp->animation->first_frame.set(float(start));
            }
        }

        layer_last_frame = comp->animation->last_frame.get();

        // The artboard's own paints fill its box under everything else.
        std::vector<Object*> paints, content;
        for ( Object* child : board.object->children )
            (derives(child, TypeId::ShapePaint) ? paints : content).push_back(child);
        board.object->children = content;

        // The origin is where the children's (0, 0) sits, as fractions of the artboard.
        const QPointF origin(board.object->get<float>(QStringLiteral("originX"), 0) * board.width,
                             board.object->get<float>(QStringLiteral("originY"), 0) * board.height);
        if ( origin.isNull() )
        {
            load_children(board.object, comp->shapes, 0);
        }
        else
        {
            auto group = std::make_unique<model::Group>(document);
            group->transform->position.set(origin);
            load_children(board.object, group->shapes, 1);
            comp->shapes.insert(std::move(group), -1);
        }

        if ( !paints.empty() )
        {
            auto background = std::make_unique<model::Group>(document);
            background->name.set(tr("Background"));
            for ( Object* paint : paints )
                if ( auto styler = load_shape(paint, 1) )
                    background->shapes.insert(std::move(styler), -1);
            auto box = std::make_unique<model::Rect>(document);
            box->position.set(QPointF(board.width / 2, board.height / 2));
            box->size.set(QSizeF(board.width, board.height));
            background->shapes.insert(std::move(box), -1);
            // The first shape of a list is drawn first, under the others.
            comp->shapes.insert(std::move(background), 0);
        }
        board.object->children.insert(board.object->children.end(), paints.begin(), paints.end());
    }

    building = nullptr;
    for ( const Object* clip : clips )
        if ( !clips_kept.count(clip) )
            tell_left_out(left_out_message(clip->type));

    // The main composition shows the first artboard, as a player does; every artboard
    // stays a composition of its own.
    if ( artboards.empty() )
        return;
    const Artboard& first = artboards[0];
    if ( first.width > 0 && first.height > 0 )
    {
        main->width.set(int(std::lround(first.width)));
        main->height.set(int(std::lround(first.height)));
    }
    main->fps.set(first.composition->fps.get());
    main->animation->last_frame.set(first.composition->animation->last_frame.get());
    main->animation->first_frame.set(first.composition->animation->first_frame.get());
    auto layer = std::make_unique<model::PreCompLayer>(document);
    layer->name.set(first.composition->name.get());
    layer->size.set(QSizeF(std::lround(first.width), std::lround(first.height)));
    layer->opacity.set(first.object->get<float>(QStringLiteral("opacity"), 1));
    layer->composition.set(first.composition);
    main->shapes.insert(std::move(layer), -1);
}

} // namespace

bool RiveLoader::load_document(model::Document* document)
{
    if ( stream.has_error() )
        return false;

    LoadContext context;
    context.document = document;
    context.format = format;
    document->assets()->add_comp_no_undo();
    // Typeless records stay as placeholders: one that has a parent takes a component id, so
    // dropping it would shift every id after it.
    while ( !stream.has_error() && !stream.eof() )
        context.objects.push_back(read_object());
    context.mask_budget = context.objects.size();
    context.place();
    context.build();
    return true;
}

} // namespace kelvane::io::rive
