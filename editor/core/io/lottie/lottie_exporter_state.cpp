#include "editor/core/io/lottie/lottie_exporter_state.hpp"

#include <cmath>
#include <utility>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGradientStops>
#include <QMetaObject>

#include "editor/app/info/app_info.hpp"
#include "editor/core/io/info_left_out.hpp"
#include "editor/core/io/lottie/cbor_write_json.hpp"
#include "editor/core/io/lottie/lottie_format.hpp"
#include "editor/core/io/split_keyframes.hpp"
#include "editor/core/math/bezier/bezier.hpp"
#include "editor/core/model/animation/join_animatables.hpp"
#include "editor/core/model/animation/transform.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/modifiers/repeater.hpp"
#include "editor/core/model/shapes/modifiers/zig_zag.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/styler.hpp"
#include "editor/core/model/random_id.hpp"
#include "editor/core/model/sub_object_property.hpp"
#include "editor/core/utils/resource_limits.hpp"

namespace kelvane::io::lottie::detail {

namespace {

QString tr_format(const char* text)
{
    return QCoreApplication::translate("LottieFormat", text);
}

/// Whether any value of object, its sub-objects or the shapes of its groups is keyframed.
bool keyframed(const model::Object* object)
{
    for ( const model::BaseProperty* property : object->properties() )
    {
        if ( auto animatable = dynamic_cast<const model::AnimatableBase*>(property) )
        {
            if ( animatable->animated() )
                return true;
        }
        else if ( auto sub = dynamic_cast<const model::SubObjectPropertyBase*>(property) )
        {
            if ( keyframed(sub->sub_object()) )
                return true;
        }
    }
    if ( auto group = qobject_cast<const model::Group*>(object) )
        for ( const model::ShapeElement* child : group->shapes )
            if ( keyframed(child) )
                return true;
    return false;
}

/// The outline of a text laid along its path as it lies at the text's time, one path a
/// glyph contour, built outside the document as TextShape::to_path builds its outline.
std::unique_ptr<model::ShapeElement> outline_along_path(const model::TextShape* text)
{
    auto group = std::make_unique<model::Group>(nullptr);
    group->name.set(text->name.get());
    group->visible.set(text->visible.get());
    math::bezier::MultiBezier outline;
    text->add_shapes(text->time(), outline, QTransform());
    for ( const math::bezier::Bezier& contour : outline.beziers() )
    {
        auto path = std::make_unique<model::Path>(nullptr);
        path->shape.set(contour);
        group->shapes.insert(std::move(path), -1);
    }
    return group;
}

} // namespace

LottieExporterState::LottieExporterState(LottieFormat* format, model::Composition* composition,
                                         bool strip, bool strip_raster, const QVariantMap& settings,
                                         const QString& output_file)
    : format(format), composition(composition), document(composition->document()), strip(strip),
      strip_raster(strip_raster), auto_embed(settings.value(QStringLiteral("auto_embed")).toBool()),
      old_kf(settings.value(QStringLiteral("old_kf")).toBool()),
      left_out([format](const QString& text) { format->warning(text); }),
      written_otherwise([format](const QString& text) { format->information(text); })
{
    if ( !output_file.isEmpty() )
        output_folder = QFileInfo(QFileInfo(output_file).absolutePath()).canonicalFilePath();
}

QCborMap LottieExporterState::to_json()
{
    QCborMap json;
    json[QLatin1String("v")] = QStringLiteral("5.7.1");
    convert_animation_container(composition->animation.get(), json);
    convert_object_basic(composition, json);
    json[QLatin1String("assets")] = convert_assets(composition);
    convert_composition(composition, json);
    if ( !strip )
        convert_meta(json);
    else
        tell_info_left_out(left_out, document);
    return json;
}

QCborValue LottieExporterState::branch(const QCborMap& json) const
{
    if ( !prewrite )
        return json;
    return cbor_prewritten_json(json, *prewrite);
}

int LottieExporterState::layer_index(const model::DocumentNode* node)
{
    if ( !node )
        return -1;
    const QUuid uuid = node->uuid.get();
    auto it = layer_indices.find(uuid);
    if ( it == layer_indices.end() )
        it = layer_indices.insert(uuid, int(layer_indices.size()));
    return *it;
}

void LottieExporterState::convert_meta(QCborMap& output)
{
    QCborMap meta;
    meta[QLatin1String("g")] = AppInfo::instance().name() + ' ' + AppInfo::instance().version();
    const auto& info = document->info();
    if ( !info.description.isEmpty() )
        meta[QLatin1String("d")] = info.description;
    if ( !info.author.isEmpty() )
        meta[QLatin1String("a")] = info.author;
    if ( !info.keywords.isEmpty() )
    {
        QCborArray keywords;
        for ( const QString& keyword : info.keywords )
            keywords.append(keyword);
        meta[QLatin1String("k")] = keywords;
    }
    output[QLatin1String("meta")] = meta;
}

void LottieExporterState::convert_composition(model::Composition* comp, QCborMap& output)
{
    QCborArray layers;
    const auto outer_written = std::exchange(written_indices, {});
    const auto outer_named = std::exchange(named_parents, {});
    for ( model::ShapeElement* element : comp->shapes )
        convert_layer(layer_type(element), element, layers, nullptr, {});
    write_missing_parents(layers, comp);
    written_indices = outer_written;
    named_parents = outer_named;
    output[QLatin1String("layers")] = layers;
}

void LottieExporterState::write_layer(QCborArray& layers, const QCborMap& json)
{
    written_indices.insert(json.value(QLatin1String("ind")).toInteger());
    layers.prepend(branch(json));
}

void LottieExporterState::write_missing_parents(QCborArray& layers, model::Composition* comp)
{
    // A layer drawn as shapes of another (one a matted layer follows its parents through)
    // has no index in the list: its children would name one no layer has. A null layer
    // stands for it and for each group around it, each following the next, so that they
    // move as it does.
    for ( std::size_t i = 0; i < named_parents.size(); i++ )
    {
        model::Group* node = named_parents[i];
        for ( int steps = 0; node && steps < utils::limits::max_ancestor_steps; steps++ )
        {
            const qint64 index = layer_index(node);
            if ( written_indices.count(index) )
                break;
            auto holder = qobject_cast<model::Group*>(node->docnode_parent());
            auto layer = qobject_cast<model::Layer*>(node);
            model::Group* next = holder ? holder : layer ? layer->parent.get() : nullptr;
            QCborMap json;
            json[QLatin1String("ddd")] = 0;
            json[QLatin1String("ty")] = 3;
            json[QLatin1String("ind")] = index;
            json[QLatin1String("st")] = 0;
            json[QLatin1String("nm")] = node->name.get();
            convert_animation_container(comp->animation.get(), json);
            QCborMap transform;
            convert_transform(node->transform.get(), nullptr, transform);
            json[QLatin1String("ks")] = transform;
            if ( next )
                json[QLatin1String("parent")] = layer_index(next);
            write_layer(layers, json);
            node = next;
        }
    }
}

LottieExporterState::LayerType LottieExporterState::layer_type(const model::ShapeElement* node)
{
    if ( qobject_cast<const model::Layer*>(node) )
        return RegularLayer;
    if ( qobject_cast<const model::Image*>(node) )
        return ImageLayer;
    if ( qobject_cast<const model::PreCompLayer*>(node) )
        return CompositionLayer;
    return NotLayer;
}

namespace {

/// The elements of a shape list from an index on.
std::vector<model::ShapeElement*>
elements(const model::ObjectListProperty<model::ShapeElement>& shapes, int from)
{
    std::vector<model::ShapeElement*> out;
    for ( int i = from; i < shapes.size(); i++ )
        out.push_back(shapes[i]);
    return out;
}

/// Whether a transform stays the identity at every frame.
bool identity_transform(const model::Transform* transform)
{
    for ( const model::BaseProperty* property : transform->properties() )
        if ( auto animated = dynamic_cast<const model::AnimatableBase*>(property) )
            if ( animated->keyframe_count() > 0 )
                return false;
    return transform->transform_matrix(0, false).isIdentity();
}

/// A fill that covers wholly wherever it paints, as a Lottie mask at full opacity does.
bool opaque_fill(const model::Fill* fill)
{
    return !fill->use.get() && fill->opacity.keyframe_count() == 0 && fill->opacity.get() == 1 &&
           fill->color.keyframe_count() == 0 && fill->color.get().alpha() == 255;
}

/// An outline of a mask, or what lies outside it within a rectangle round the rest.
struct MaskPath
{
    model::Path* path;
    bool outside;
};

/// The outline of a group that covers what lies outside it within a rectangle: an opaque
/// even-odd fill over the rectangle and the outline alone, as the reader makes of a mask
/// that intersects.
model::Path* outside_outline(const model::Group* group)
{
    std::vector<model::ShapeElement*> shown;
    for ( model::ShapeElement* child : group->shapes )
        if ( child->visible.get() )
            shown.push_back(child);
    auto fill = shown.size() == 3 ? qobject_cast<model::Fill*>(shown[0]) : nullptr;
    if ( !fill || fill->fill_rule.get() != model::Fill::EvenOdd || !opaque_fill(fill) )
        return nullptr;
    auto path = qobject_cast<model::Path*>(shown[1]);
    auto rect = qobject_cast<model::Rect*>(shown[2]);
    if ( !path || !rect || !rect->geometry_still() || rect->rounded.get() != 0 )
        return nullptr;
    return path;
}

/// The outlines a mask child is made of: a bare path, or groups that stay in place holding
/// paths after an opaque fill (a group without a fill has no area, so it clips everything
/// away; a translucent or graded fill covers only partly, which a track matte keeps).
bool collect_mask_paths(model::ShapeElement* element, std::vector<MaskPath>& paths,
                        bool filled = true)
{
    if ( !element->visible.get() )
        return true;
    if ( auto path = qobject_cast<model::Path*>(element) )
    {
        if ( !filled )
            return false;
        paths.push_back({path, false});
        return true;
    }
    auto group = qobject_cast<model::Group*>(element);
    if ( !group || qobject_cast<model::Layer*>(element) ||
         !identity_transform(group->transform.get()) || group->opacity.keyframe_count() > 0 ||
         group->opacity.get() != 1 )
        return false;
    if ( model::Path* outside = outside_outline(group) )
    {
        paths.push_back({outside, true});
        return true;
    }
    bool fill_seen = false;
    for ( model::ShapeElement* child : group->shapes )
    {
        if ( auto fill = qobject_cast<model::Fill*>(child) )
        {
            if ( fill->visible.get() && !opaque_fill(fill) )
                return false;
            fill_seen = fill_seen || fill->visible.get();
        }
        else if ( !collect_mask_paths(child, paths, fill_seen) )
            return false;
    }
    return true;
}

/// Whether a layer inside a masked layer only passes its content on: it stays in place,
/// fully opaque and shown for as long as the layer around it.
bool transparent_layer(const model::Layer* inner, const model::Layer* outer)
{
    return inner->visible.get() && inner->render.get() && !inner->parent.get() &&
           identity_transform(inner->transform.get()) && inner->opacity.keyframe_count() == 0 &&
           inner->opacity.get() == 1 &&
           inner->animation->first_frame.get() <= outer->animation->first_frame.get() &&
           inner->animation->last_frame.get() >= outer->animation->last_frame.get();
}

/// Whether any child of a layer is drawn as a layer of its own.
bool has_layers(const model::Layer* layer)
{
    for ( const model::ShapeElement* child : layer->shapes )
        if ( qobject_cast<const model::Layer*>(child) || qobject_cast<const model::Image*>(child) ||
             qobject_cast<const model::PreCompLayer*>(child) )
            return true;
    return false;
}

} // namespace

QCborMap LottieExporterState::convert_layer(LayerType type, model::ShapeElement* node,
                                            QCborArray& layers, model::Layer* parent,
                                            const QCborMap& matte)
{
    auto layer = qobject_cast<model::Layer*>(node);
    if ( !node->visible.get() || (layer && !layer->render.get()) )
    {
        if ( layer )
            convert_undrawn_parents(layer, layers, parent);
        return {};
    }

    QCborMap json = convert_single_layer(type, node, layers, parent, false);
    if ( !matte.isEmpty() )
    {
        // The matte belongs to the masked layer: an inverted mask is an inverted matte.
        const qint64 index = matte.value(QLatin1String("ind")).toInteger();
        json[QLatin1String("tt")] = inverted_mattes.count(index) ? 2 : 1;
        // A null layer's parenting does not hide its children outside its time: they are
        // shown for no longer than the layer holding them.
        if ( parent )
        {
            const double first = parent->animation->first_frame.get();
            const double last = parent->animation->last_frame.get();
            json[QLatin1String("ip")] =
                std::max(json.value(QLatin1String("ip")).toDouble(first), first);
            json[QLatin1String("op")] =
                std::min(json.value(QLatin1String("op")).toDouble(last), last);
        }
        write_layer(layers, json);
        // Every copy gets an index of its own: rlottie draws none of the layers of a file
        // in which two copies share one.
        QCborMap copy = matte;
        if ( !matte_indices.insert(index).second )
        {
            const int fresh = int(layer_indices.size());
            layer_indices.insert(model::random_uuid(), fresh);
            copy[QLatin1String("ind")] = fresh;
        }
        write_layer(layers, copy);
    }
    else
    {
        write_layer(layers, json);
    }
    return json;
}

QCborMap LottieExporterState::convert_single_layer(LayerType type, model::ShapeElement* node,
                                                   QCborArray& layers, model::Layer* parent,
                                                   bool force_shapes, const QCborMap& handed_matte)
{
    switch ( type )
    {
        case ImageLayer:
            return convert_image_layer(static_cast<model::Image*>(node), parent);
        case CompositionLayer:
            return convert_precomp_layer(static_cast<model::PreCompLayer*>(node), parent);
        case NotLayer:
            return wrap_layer_shape(node, parent);
        case RegularLayer:
            break;
    }

    auto layer = static_cast<model::Layer*>(node);
    QCborMap json = layer_head(layer, parent);
    if ( layer->shapes.empty() )
        return json;

    // A mask layer's own children are drawn as shapes; elsewhere the children are
    // classified so that layers, images and pre-compositions become layers of their own.
    std::vector<LayerType> types;
    bool all_shapes = true;
    for ( model::ShapeElement* child : layer->shapes )
    {
        types.push_back(layer_type(child));
        if ( types.back() != NotLayer )
            all_shapes = false;
    }
    if ( force_shapes )
        all_shapes = true;

    const bool masked = layer->mask->mask.get() != model::MaskSettings::NoMask;
    if ( all_shapes && !masked )
    {
        json[QLatin1String("ty")] = 4;
        json[QLatin1String("shapes")] = convert_shapes(layer->shapes, false);
        return json;
    }

    // Outlines as the mask of shapes are written as Lottie masks, which every player draws
    // (and which nest, as mattes cannot); anything else becomes a track matte.
    if ( masked && !force_shapes )
    {
        QCborArray masks;
        std::vector<model::ShapeElement*> content;
        if ( fold_masks(layer, masks, content) )
        {
            json[QLatin1String("ty")] = 4;
            json[QLatin1String("hasMask")] = true;
            json[QLatin1String("masksProperties")] = masks;
            json[QLatin1String("shapes")] = convert_shapes(content, false);
            return json;
        }
    }

    // A layer that only carries its layers' placement and timing under a matte hands that
    // matte on to what it holds.
    QCborMap matte = handed_matte;
    int first = 0;
    if ( masked )
    {
        model::ShapeElement* mask = layer->shapes[0];
        if ( mask->visible.get() )
        {
            matte = convert_single_layer(types[0], mask, layers, layer, true);
            if ( !matte.isEmpty() )
            {
                matte[QLatin1String("td")] = 1;
                if ( layer->mask->inverted.get() )
                    inverted_mattes.insert(matte.value(QLatin1String("ind")).toInteger());
                // A parent hands on no opacity in Lottie: a masked layer's own fades what
                // shows through its matte, so the matte layer carries it where it has none.
                auto mask_layer = qobject_cast<model::Layer*>(mask);
                const auto faded = [](const model::Layer* faded_layer) {
                    return faded_layer->opacity.animated() || faded_layer->opacity.get() != 1.f;
                };
                if ( !layer->mask->inverted.get() && faded(layer) && mask_layer &&
                     !faded(mask_layer) )
                {
                    QCborMap ks = matte.value(QLatin1String("ks")).toMap();
                    ks[QLatin1String("o")] = convert_animated(&layer->opacity, FloatMult(100));
                    matte[QLatin1String("ks")] = ks;
                }
            }
        }
        first = 1;
    }
    for ( int i = first; i < layer->shapes.size(); i++ )
    {
        // A matte over a null layer would clip nothing: one that only passes its layers on
        // (as the inside of an imported masked layer does) hands the matte to each of them.
        auto inner = qobject_cast<model::Layer*>(layer->shapes[i]);
        if ( !matte.isEmpty() && inner && types[i] == RegularLayer &&
             inner->mask->mask.get() == model::MaskSettings::NoMask && has_layers(inner) )
        {
            // One that others follow must stay, or they would name an index no layer has.
            if ( transparent_layer(inner, layer) && !places_others(inner) )
            {
                for ( model::ShapeElement* child : inner->shapes )
                    convert_layer(layer_type(child), child, layers, layer, matte);
                continue;
            }
            // One that moves them or shows them for less time stays as the null layer they
            // are parented to, and the matte goes on to each of them.
            if ( inner->visible.get() && inner->render.get() &&
                 inner->opacity.keyframe_count() == 0 && inner->opacity.get() == 1 )
            {
                write_layer(layers,
                            convert_single_layer(RegularLayer, inner, layers, layer, false, matte));
                continue;
            }
        }
        convert_layer(types[i], layer->shapes[i], layers, layer, matte);
    }
    return json;
}

bool LottieExporterState::fold_masks(model::Layer* layer, QCborArray& masks,
                                     std::vector<model::ShapeElement*>& content)
{
    std::vector<MaskPath> paths;
    if ( layer->shapes.size() < 2 || !collect_mask_paths(layer->shapes[0], paths) || paths.empty() )
        return false;
    // Lottie masks combine one after the other: the first layer of masks unites its outlines
    // (an inverted one takes each away from the whole), a nested one can only intersect, or
    // take each of its outlines away in turn, which takes away their union. Taking away what
    // lies outside an outline, inside a layer of masks, intersects with it.
    const bool nested = !masks.isEmpty();
    const bool inverted = layer->mask->inverted.get();
    if ( nested && paths.size() > 1 && !inverted )
        return false;
    const char* mode = nested ? (inverted ? "s" : "i") : (inverted ? "s" : "a");
    QCborArray combined = masks;
    for ( const auto& [path, outside] : paths )
    {
        if ( outside && !(nested && inverted) )
            return false;
        QCborMap mask;
        mask[QLatin1String("nm")] = path->name.get();
        mask[QLatin1String("mode")] = QString::fromLatin1(outside ? "i" : mode);
        mask[QLatin1String("inv")] = false;
        mask[QLatin1String("pt")] = convert_animated(&path->shape, {});
        mask[QLatin1String("o")] = fake_animated(100);
        mask[QLatin1String("x")] = fake_animated(0);
        combined.append(mask);
    }

    std::vector<model::ShapeElement*> rest = elements(layer->shapes, 1);
    bool all_shapes = true;
    for ( model::ShapeElement* child : rest )
        if ( layer_type(child) != NotLayer )
            all_shapes = false;
    if ( !all_shapes )
    {
        auto inner = rest.size() == 1 ? qobject_cast<model::Layer*>(rest[0]) : nullptr;
        if ( !inner || !transparent_layer(inner, layer) || places_others(inner) )
            return false;
        if ( inner->mask->mask.get() != model::MaskSettings::NoMask )
        {
            if ( !fold_masks(inner, combined, content) )
                return false;
            masks = combined;
            return true;
        }
        rest = elements(inner->shapes, 0);
        for ( model::ShapeElement* child : rest )
            if ( layer_type(child) != NotLayer )
                return false;
    }
    masks = combined;
    content = rest;
    return true;
}

QCborMap LottieExporterState::layer_head(model::Layer* layer, model::Layer* parent)
{
    model::Layer* parent_layer = parent ? parent : layer->parent.get();
    const int parent_index = layer_index(parent_layer);

    QCborMap json;
    json[QLatin1String("ddd")] = 0;
    json[QLatin1String("ty")] = 3;
    json[QLatin1String("ind")] = layer_index(layer);
    json[QLatin1String("st")] = 0;
    convert_animation_container(layer->animation.get(), json);
    convert_object_properties(layer, fields[QStringLiteral("DocumentNode")], json);
    convert_object_properties(layer, fields[QStringLiteral("__Layer__")], json);
    QCborMap transform;
    convert_transform(layer->transform.get(), &layer->opacity, transform);
    json[QLatin1String("ks")] = transform;
    if ( parent_index != -1 )
        json[QLatin1String("parent")] = parent_index;
    if ( !parent && parent_layer )
        named_parents.push_back(parent_layer);
    return json;
}

namespace {

void gather_parents(const model::ObjectListProperty<model::ShapeElement>& shapes,
                    std::set<const model::Layer*>& parents)
{
    for ( const model::ShapeElement* element : shapes )
        if ( auto layer = qobject_cast<const model::Layer*>(element) )
        {
            if ( const model::Layer* parent = layer->parent.get() )
                parents.insert(parent);
            gather_parents(layer->shapes, parents);
        }
}

} // namespace

bool LottieExporterState::places_others(const model::Layer* layer)
{
    if ( !parents_in_use )
    {
        parents_in_use.emplace();
        for ( const model::Composition* comp : document->assets()->compositions()->values )
            gather_parents(comp->shapes, *parents_in_use);
    }
    if ( parents_in_use->count(layer) )
        return true;
    for ( const model::ShapeElement* element : layer->shapes )
        if ( auto inner = qobject_cast<const model::Layer*>(element) )
            if ( places_others(inner) )
                return true;
    return false;
}

void LottieExporterState::convert_undrawn_parents(model::Layer* layer, QCborArray& layers,
                                                  model::Layer* parent)
{
    // A layer that is not drawn still places the layers parented to it: it stays as a null
    // layer, which draws nothing, or they would name an index no layer has.
    if ( !places_others(layer) )
        return;
    write_layer(layers, layer_head(layer, parent));
    for ( model::ShapeElement* element : layer->shapes )
        if ( auto inner = qobject_cast<model::Layer*>(element) )
            convert_undrawn_parents(inner, layers, layer);
}

QCborMap LottieExporterState::wrap_layer_shape(model::ShapeElement* shape, model::Layer* parent)
{
    QCborMap json;
    json[QLatin1String("ddd")] = 0;
    json[QLatin1String("ty")] = 4;
    if ( parent )
    {
        convert_animation_container(parent->animation.get(), json);
        json[QLatin1String("parent")] = layer_index(parent);
    }
    else
    {
        convert_animation_container(composition->animation.get(), json);
    }
    json[QLatin1String("ind")] = layer_index(shape);
    json[QLatin1String("st")] = 0;

    if ( auto group = qobject_cast<model::Group*>(shape) )
    {
        QCborMap transform;
        convert_transform(group->transform.get(), &group->opacity, transform);
        json[QLatin1String("ks")] = transform;
        json[QLatin1String("ao")] = int(group->auto_orient.get());
        json[QLatin1String("shapes")] = convert_shapes(group->shapes, false);
    }
    else
    {
        model::Transform identity(nullptr);
        QCborMap transform;
        convert_transform(&identity, nullptr, transform);
        json[QLatin1String("ks")] = transform;
        json[QLatin1String("shapes")] = QCborArray{convert_shape(shape, false)};
    }
    return json;
}

void LottieExporterState::convert_fake_layer(model::DocumentNode* node, model::Layer* parent,
                                             QCborMap& output)
{
    output[QLatin1String("ddd")] = 0;
    if ( !strip )
    {
        output[QLatin1String("nm")] = node->name.get();
        output[QLatin1String("mn")] = node->uuid.get().toString();
    }
    if ( parent )
    {
        convert_animation_container(parent->animation.get(), output);
        output[QLatin1String("parent")] = layer_index(parent);
    }
    else
    {
        convert_animation_container(composition->animation.get(), output);
    }
    output[QLatin1String("ind")] = layer_index(node);
}

QCborMap LottieExporterState::convert_image_layer(model::Image* image, model::Layer* parent)
{
    QCborMap json;
    convert_fake_layer(image, parent, json);
    if ( !strip_raster )
        json[QLatin1String("ty")] = 2;
    json[QLatin1String("ind")] = layer_index(image);
    json[QLatin1String("st")] = 0;
    QCborMap transform;
    convert_object_basic(image->transform.get(), transform);
    transform[QLatin1String("o")] = fake_animated(100);
    json[QLatin1String("ks")] = transform;
    if ( !strip_raster && image->image.get() )
        json[QLatin1String("refId")] = image->image.get()->uuid.get().toString();
    return json;
}

QCborMap LottieExporterState::convert_precomp_layer(model::PreCompLayer* layer,
                                                    model::Layer* parent)
{
    QCborMap json;
    json[QLatin1String("ty")] = 0;
    convert_fake_layer(layer, parent, json);
    json[QLatin1String("ind")] = layer_index(layer);
    json[QLatin1String("st")] = double(layer->timing->start_time.get());
    json[QLatin1String("sr")] = double(layer->timing->stretch.get());
    QCborMap transform;
    convert_transform(layer->transform.get(), &layer->opacity, transform);
    json[QLatin1String("ks")] = transform;
    if ( layer->composition.get() )
        json[QLatin1String("refId")] = layer->composition.get()->uuid.get().toString();
    json[QLatin1String("w")] = layer->size.get().width();
    json[QLatin1String("h")] = layer->size.get().height();
    return json;
}

QCborArray
LottieExporterState::convert_shapes(const model::ObjectListProperty<model::ShapeElement>& shapes,
                                    bool force_hidden)
{
    return convert_shapes(elements(shapes, 0), force_hidden);
}

QCborArray LottieExporterState::convert_shapes(const std::vector<model::ShapeElement*>& shapes,
                                               bool force_hidden)
{
    QCborArray json;
    for ( model::ShapeElement* shape : shapes )
    {
        if ( qobject_cast<model::Image*>(shape) )
        {
            left_out.tell(tr_format(
                "Images cannot be grouped with other shapes, they must be inside a layer"));
            continue;
        }
        if ( qobject_cast<model::PreCompLayer*>(shape) )
        {
            left_out.tell(tr_format("Composition layers cannot be grouped with other shapes, "
                                    "they must be inside a layer"));
            continue;
        }
        if ( strip && !shape->visible.get() )
            continue;
        json.prepend(branch(convert_shape(shape, force_hidden)));
    }
    return json;
}

QCborMap LottieExporterState::convert_shape(model::ShapeElement* shape, bool force_hidden)
{
    if ( auto text = qobject_cast<model::TextShape*>(shape) )
    {
        // Built outside the document: a tree made in it would tell the document (and the
        // views following it, on another thread while a worker saves) of every node.
        std::unique_ptr<model::ShapeElement> path;
        if ( model::ShapeElement* followed = text->path.get() )
        {
            // Lottie lays text along a mask of its layer only; the outline keeps the drawing.
            if ( text->path_offset.animated() || keyframed(followed) )
                left_out.tell(tr_format("Text along a path is written as it lies at the "
                                        "current frame: its movement along the path is lost"));
            path = outline_along_path(text);
        }
        else
            path = text->to_path(nullptr);
        if ( !path )
            return {};
        return convert_shape(path.get(), force_hidden || !text->visible.get());
    }

    QCborMap json;
    json[QLatin1String("ty")] = shape_types.value(shape->type_name());
    if ( force_hidden || !shape->visible.get() )
        json[QLatin1String("hd")] = true;
    convert_object_basic(shape, json);

    if ( auto group = qobject_cast<model::Group*>(shape) )
    {
        // A group has no mask: the mask of a layer met here is not drawn as a shape either.
        int first = 0;
        if ( auto layer = qobject_cast<model::Layer*>(group) )
        {
            written_otherwise.tell(tr_format("Lottie only supports layers in the top level"));
            if ( layer->mask->mask.get() != model::MaskSettings::NoMask && !layer->shapes.empty() )
            {
                left_out.tell(tr_format("Lottie only supports masks of layers in the top level: "
                                        "masks of layers inside groups are left out"));
                first = 1;
            }
        }
        else if ( group->auto_orient.get() )
        {
            written_otherwise.tell(
                tr_format("Lottie only supports auto-orient layers in the top level"));
        }
        QCborArray items =
            convert_shapes(elements(group->shapes, first), force_hidden || !group->visible.get());
        QCborMap transform;
        transform[QLatin1String("ty")] = QStringLiteral("tr");
        convert_transform(group->transform.get(), &group->opacity, transform);
        items.append(transform);
        json[QLatin1String("it")] = items;
    }
    else if ( auto styler = qobject_cast<model::Styler*>(shape) )
    {
        convert_styler(styler, json);
    }
    else if ( auto star = qobject_cast<model::PolyStar*>(shape) )
    {
        if ( star->type.get() == model::PolyStar::Polygon )
        {
            json.remove(QLatin1String("is"));
            json.remove(QLatin1String("ir"));
        }
    }
    else if ( auto repeater = qobject_cast<model::Repeater*>(shape) )
    {
        QCborMap transform;
        convert_transform(repeater->transform.get(), nullptr, transform);
        transform.remove(QLatin1String("o"));
        transform[QLatin1String("so")] = convert_animated(&repeater->start_opacity, FloatMult(100));
        transform[QLatin1String("eo")] = convert_animated(&repeater->end_opacity, FloatMult(100));
        json[QLatin1String("m")] = 1;
        json[QLatin1String("tr")] = transform;
    }
    else if ( auto zig_zag = qobject_cast<model::ZigZag*>(shape) )
    {
        // The players read the points as corners (1) or smooth (2), the codes of the style.
        json[QLatin1String("pt")] = fake_animated(int(zig_zag->style.get()));
    }
    return json;
}

namespace {

/// Where a focal point lies as Lottie says it: its distance from the centre in percent of the
/// radius, and its angle in degrees from the line from the centre to the end point.
std::pair<double, double> highlight_length_angle(const QPointF& start, const QPointF& end,
                                                 const QPointF& focal)
{
    const QPointF radius = end - start;
    const QPointF offset = focal - start;
    const double length = std::hypot(radius.x(), radius.y());
    if ( length == 0 || offset.isNull() )
        return {0, 0};
    const double angle = std::atan2(offset.y(), offset.x()) - std::atan2(radius.y(), radius.x());
    return {std::hypot(offset.x(), offset.y()) / length * 100, angle * 180 / M_PI};
}

} // namespace

void LottieExporterState::convert_highlight(model::Gradient* gradient, QCborMap& output)
{
    if ( gradient->type.get() != model::Gradient::Radial )
    {
        output[QLatin1String("h")] = fake_animated(0);
        output[QLatin1String("a")] = fake_animated(0);
        return;
    }
    // Only the points that move are joined, so that a still one adds no keyframes of its own.
    const std::vector<model::AnimatableBase*> points{&gradient->start_point, &gradient->end_point,
                                                     &gradient->highlight};
    std::vector<const model::AnimatableBase*> joined;
    for ( model::AnimatableBase* point : points )
        if ( point->animated() )
            joined.push_back(point);
    const auto part = [&](bool angle) -> QCborMap {
        if ( joined.empty() )
        {
            const auto [length, turn] = highlight_length_angle(
                gradient->start_point.get(), gradient->end_point.get(), gradient->highlight.get());
            return fake_animated(angle ? turn : length);
        }
        model::JoinedAnimatable value(joined, [&, angle](const QVariantList& values) {
            QPointF at[3];
            for ( std::size_t i = 0, j = 0; i < points.size(); i++ )
                at[i] =
                    points[i]->animated() ? values[j++].toPointF() : points[i]->value().toPointF();
            const auto [length, turn] = highlight_length_angle(at[0], at[1], at[2]);
            return QVariant::fromValue(float(angle ? turn : length));
        });
        return convert_animated(&value, {});
    };
    output[QLatin1String("h")] = part(false);
    output[QLatin1String("a")] = part(true);
}

void LottieExporterState::convert_styler(model::Styler* styler, QCborMap& output)
{
    model::BrushStyle* brush = styler->use.get();
    auto gradient = qobject_cast<model::Gradient*>(brush);
    if ( gradient && gradient->colors.get() )
    {
        // Written as it is, for our reader; players know only linear and radial gradients.
        if ( gradient->type.get() == model::Gradient::Conical )
            left_out.tell(tr_format("Lottie players have no conical gradients: they draw them "
                                    "otherwise"));
        convert_object_basic(gradient, output);
        output[QLatin1String("ty")] = styler->type_name() != QLatin1String("Fill")
                                          ? QStringLiteral("gs")
                                          : QStringLiteral("gf");
        convert_highlight(gradient, output);
        model::GradientColors* colors = gradient->colors.get();
        QCborMap stops;
        stops[QLatin1String("p")] = colors->colors.get().size();
        stops[QLatin1String("k")] = convert_animated(&colors->colors, {});
        output[QLatin1String("g")] = stops;
        return;
    }

    model::AnimatableBase* color = &styler->color;
    if ( auto named = qobject_cast<model::NamedColor*>(brush) )
        color = &named->color;
    output[QLatin1String("c")] = convert_animated(color, {});
    // A side without keyframes joins as its constant value, so that its default easing is
    // not averaged into the easing of the side that animates.
    const QColor color_value = color->value().value<QColor>();
    const float opacity_value = styler->opacity.get();
    std::vector<const model::AnimatableBase*> joined;
    if ( color->animated() || !styler->opacity.animated() )
        joined.push_back(color);
    if ( styler->opacity.animated() )
        joined.push_back(&styler->opacity);
    const bool has_color = joined[0] == color;
    model::JoinedAnimatable opacity(joined, [=](const QVariantList& values) {
        const double alpha = has_color ? values[0].value<QColor>().alphaF() : color_value.alphaF();
        const float factor =
            joined.back() == &styler->opacity ? values.back().toFloat() : opacity_value;
        return QVariant::fromValue(float(alpha * factor * 100));
    });
    output[QLatin1String("o")] = convert_animated(&opacity, {});
}

QCborArray LottieExporterState::convert_assets(model::Composition* exported)
{
    QCborArray json;
    model::Assets* assets = document->assets();
    if ( !strip_raster )
    {
        for ( model::Bitmap* bitmap : assets->images()->values )
            json.append(convert_bitmat(bitmap, auto_embed));
    }

    for ( model::Composition* comp : assets->compositions()->values )
    {
        if ( comp == exported )
            continue;
        QCborMap asset;
        convert_object_basic(comp, asset);
        asset[QLatin1String("id")] = comp->uuid.get().toString();
        convert_composition(comp, asset);
        json.append(asset);
    }
    return json;
}

QCborMap LottieExporterState::convert_bitmat(model::Bitmap* bitmap, bool embed)
{
    QCborMap json;
    convert_object_basic(bitmap, json);
    json[QLatin1String("id")] = bitmap->uuid.get().toString();
    // Embedded from the bitmap's bytes as they would be stored: embedding the bitmap itself
    // (or a copy of it in the document) would change the document and its undo history.
    const QUrl data_url = bitmap->embedded() ? bitmap->to_url()
                          : embed            ? bitmap->embedded_url()
                                             : QUrl();
    const bool embedded = bitmap->embedded() || !data_url.isEmpty();
    json[QLatin1String("e")] = int(embedded);
    if ( embedded )
    {
        json[QLatin1String("u")] = QString();
        json[QLatin1String("p")] = data_url.toString();
    }
    else if ( bitmap->filename.get().isEmpty() && !bitmap->url.get().isEmpty() )
    {
        // An image linked by address keeps its address, split as players join it again.
        const QString address = bitmap->to_url().toString();
        const qsizetype file = address.lastIndexOf(u'/') + 1;
        json[QLatin1String("u")] = address.left(file);
        json[QLatin1String("p")] = address.mid(file);
    }
    else
    {
        const QFileInfo info = bitmap->file_info();
        json[QLatin1String("u")] = image_folder(info);
        json[QLatin1String("p")] = info.fileName();
    }
    return json;
}

QString LottieExporterState::image_folder(const QFileInfo& image) const
{
    // Players join the JSON file's folder, "u" and "p" as they stand, and importers read only
    // inside that folder: a relative "u" is the one every reader finds, wherever the files
    // move together. Canonical paths, so a link in either path does not hide that the image
    // is inside.
    if ( !output_folder.isEmpty() )
    {
        const QString folder = QFileInfo(image.absolutePath()).canonicalFilePath();
        if ( !folder.isEmpty() )
        {
            const QString relative = QDir(output_folder).relativeFilePath(folder);
            if ( relative == QLatin1String(".") )
                return {};
            if ( QDir::isRelativePath(relative) && relative != QLatin1String("..") &&
                 !relative.startsWith(QLatin1String("../")) )
                return relative + QLatin1Char('/');
        }
    }
    return image.absolutePath() + QLatin1Char('/');
}

void LottieExporterState::convert_object_basic(model::Object* object, QCborMap& output)
{
    convert_object_from_meta(object, object->metaObject(), output);
}

void LottieExporterState::convert_object_from_meta(model::Object* object, const QMetaObject* meta,
                                                   QCborMap& output)
{
    if ( const QMetaObject* super = meta->superClass() )
        convert_object_from_meta(object, super, output);
    if ( const QList<FieldInfo>* rows = class_fields(meta) )
        convert_object_properties(object, *rows, output);
}

const QList<FieldInfo>* LottieExporterState::class_fields(const QMetaObject* meta)
{
    auto found = fields_by_class.find(meta);
    if ( found == fields_by_class.end() )
    {
        auto it = fields.find(model::detail::naked_type_name(meta));
        found = fields_by_class.emplace(meta, it != fields.end() ? &*it : nullptr).first;
    }
    return found->second;
}

void LottieExporterState::convert_object_properties(model::Object* object,
                                                    const QList<FieldInfo>& rows, QCborMap& output)
{
    for ( const FieldInfo& row : rows )
    {
        if ( row.mode != Auto || (strip && !row.essential) )
            continue;
        model::BaseProperty* property = object->get_property(row.name);
        if ( !property )
        {
            logger.log(row.name + QStringLiteral(" is not a property"), app::log::Warning);
            continue;
        }
        if ( property->traits().has(model::PropertyTraits::Animated) )
        {
            output[row.lottie] = convert_animated(
                static_cast<model::AnimatableBase*>(dynamic_cast<model::AnimatableBase*>(property)),
                row.transform);
        }
        else
        {
            QVariant value = property->value();
            if ( !row.transform.empty() )
                value = row.transform.to_lottie(value, 0);
            output[row.lottie] = value_from_variant(value);
        }
    }
}

void LottieExporterState::convert_transform(model::Transform* transform,
                                            model::AnimatableBase* opacity, QCborMap& output)
{
    convert_object_basic(transform, output);
    if ( opacity )
        output[QLatin1String("o")] = convert_animated(opacity, FloatMult(100));
    else
        output[QLatin1String("o")] = fake_animated(100);
}

void LottieExporterState::convert_animation_container(model::AnimationContainer* animation,
                                                      QCborMap& output)
{
    output[QLatin1String("ip")] = double(animation->first_frame.get());
    output[QLatin1String("op")] = double(animation->last_frame.get());
}

QCborMap LottieExporterState::convert_animated(model::AnimatableBase* property,
                                               const TransformFunc& transform)
{
    if ( !property )
        return fake_animated({});
    if ( property->keyframe_count() < 2 )
    {
        QVariant value = property->value();
        if ( !transform.empty() )
            value = transform.to_lottie(value, 0);
        return fake_animated(value_from_variant(value));
    }

    const bool position = property->traits().type == model::PropertyTraits::Point;
    auto keyframes = split_keyframes(property);
    QCborArray array;
    QCborMap previous;
    for ( std::size_t i = 0; i < keyframes.size(); i++ )
    {
        const model::KeyframeBase* keyframe = keyframes[i].get();
        QVariant value = keyframe->value();
        if ( !transform.empty() )
            value = transform.to_lottie(value, keyframe->time());
        QCborValue start = value_from_variant(value);
        if ( !start.isArray() )
            start = QCborArray{start};

        auto point_keyframe =
            position ? dynamic_cast<const model::Keyframe<QPointF>*>(keyframe) : nullptr;
        if ( i > 0 )
        {
            if ( old_kf )
                previous[QLatin1String("e")] = start;
            if ( point_keyframe )
                previous[QLatin1String("ti")] =
                    point_to_lottie(point_keyframe->point().tan_in - point_keyframe->point().pos);
            array.append(previous);
        }

        previous = QCborMap();
        previous[QLatin1String("t")] = double(keyframe->time());
        previous[QLatin1String("s")] = start;
        if ( i + 1 < keyframes.size() )
        {
            const model::KeyframeTransition& transition = keyframe->transition();
            if ( transition.hold() )
            {
                previous[QLatin1String("h")] = 1;
            }
            else
            {
                previous[QLatin1String("h")] = 0;
                previous[QLatin1String("o")] = keyframe_bezier_handle(transition.before());
                previous[QLatin1String("i")] = keyframe_bezier_handle(transition.after());
            }
        }
        if ( point_keyframe )
            previous[QLatin1String("to")] =
                point_to_lottie(point_keyframe->point().tan_out - point_keyframe->point().pos);
    }
    if ( position )
        previous.remove(QLatin1String("to"));
    array.append(previous);

    QCborMap json;
    json[QLatin1String("a")] = 1;
    json[QLatin1String("k")] = array;
    return json;
}

QCborValue LottieExporterState::value_from_variant(const QVariant& value)
{
    const QMetaType type = value.metaType();
    if ( type == QMetaType::fromType<QUuid>() )
        return value.toUuid().toString();
    if ( type == QMetaType::fromType<QColor>() )
    {
        QColor color = value.value<QColor>().toRgb();
        return QCborArray{color.redF(), color.greenF(), color.blueF()};
    }
    if ( type == QMetaType::fromType<QVector2D>() )
    {
        QVector2D vector = value.value<QVector2D>();
        return QCborArray{double(vector.x() * 100), double(vector.y() * 100)};
    }
    if ( type == QMetaType::fromType<QSizeF>() )
    {
        QSizeF size = value.toSizeF();
        return QCborArray{size.width(), size.height()};
    }
    if ( type == QMetaType::fromType<QPointF>() )
        return point_to_lottie(value.toPointF());
    if ( type == QMetaType::fromType<math::bezier::Bezier>() )
    {
        const auto bezier = value.value<math::bezier::Bezier>();
        QCborArray vertices, in, out;
        for ( const math::bezier::Point& point : bezier )
        {
            vertices.append(point_to_lottie(point.pos));
            in.append(point_to_lottie(point.tan_in - point.pos));
            out.append(point_to_lottie(point.tan_out - point.pos));
        }
        QCborMap json;
        json[QLatin1String("c")] = bezier.closed();
        json[QLatin1String("v")] = vertices;
        json[QLatin1String("i")] = in;
        json[QLatin1String("o")] = out;
        return json;
    }
    if ( type == QMetaType::fromType<math::bezier::Point>() )
        return point_to_lottie(value.value<math::bezier::Point>().pos);
    if ( type == QMetaType::fromType<QGradientStops>() )
    {
        const auto stops = value.value<QGradientStops>();
        QCborArray json;
        bool alpha = false;
        for ( const auto& stop : stops )
        {
            json.append(stop.first);
            json.append(stop.second.redF());
            json.append(stop.second.greenF());
            json.append(stop.second.blueF());
            if ( stop.second.alpha() != 0 )
                alpha = true;
        }
        if ( alpha )
        {
            for ( const auto& stop : stops )
            {
                json.append(stop.first);
                json.append(stop.second.alphaF());
            }
        }
        return json;
    }
    if ( type.id() > 0xFFFF && value.canConvert<int>() )
        return value.toInt();
    return QCborValue::fromVariant(value);
}

QCborArray LottieExporterState::point_to_lottie(const QPointF& point)
{
    return QCborArray{point.x(), point.y()};
}

QCborMap LottieExporterState::fake_animated(const QCborValue& value)
{
    // A copy of a map with both keys costs a fraction of adding them one by one.
    static const QCborMap shape = [] {
        QCborMap json;
        json[QLatin1String("a")] = 0;
        json[QLatin1String("k")] = QCborValue();
        return json;
    }();
    QCborMap json = shape;
    json[QLatin1String("k")] = value;
    return json;
}

QCborMap LottieExporterState::keyframe_bezier_handle(const QPointF& point)
{
    QCborMap json;
    json[QLatin1String("x")] = QCborArray{point.x()};
    json[QLatin1String("y")] = QCborArray{point.y()};
    return json;
}

} // namespace kelvane::io::lottie::detail
