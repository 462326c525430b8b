// The Lottie reader's top level: compositions, layers, assets, masks, fonts and text.
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QUrl>

#include "editor/core/io/lottie/lottie_format.hpp"
#include "editor/core/io/lottie/lottie_importer_state.hpp"
#include "editor/core/io/lottie/mask_outlines.hpp"
#include "editor/core/io/svg/parse_color.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/assets/custom_font_database.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/modifiers/repeater.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"
#include "editor/core/model/shapes/text/font_face.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "editor/core/utils/resource_limits.hpp"
#include "editor/core/utils/resource_policy.hpp"

namespace kelvane::io::lottie::detail {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

QString tr_format(const char* text)
{
    return QCoreApplication::translate("LottieFormat", text);
}

template <class T>
T* append(LottieImporterState::ShapeList& shapes, model::Document* document, int index = -1)
{
    return static_cast<T*>(shapes.insert(std::make_unique<T>(document), index));
}

/**
 * The weight a font entry's "fWeight" gives, as a CSS font-weight: a number from 1 to 1000
 * (written as a number or as text), "normal" or "bold"; 0 for none of these, an empty text
 * included, when the style's name alone gives the weight.
 */
int css_weight(const QJsonValue& value)
{
    double weight = 0;
    if ( value.isDouble() )
    {
        weight = value.toDouble();
    }
    else
    {
        const QString text = value.toString().trimmed().toLower();
        if ( text == QLatin1String("normal") )
            return 400;
        if ( text == QLatin1String("bold") )
            return 700;
        weight = text.toDouble();
    }
    return weight >= 1 && weight <= 1000 ? int(std::lround(weight)) : 0;
}

/// The face a text is drawn in for a font entry's family, style and weight (0 for none).
QString entry_face(const QString& family, const QString& style, int weight)
{
    // A slant asked of a family that neither the system nor the file has is named as such a
    // family offers it: the name alone ("Italic") is none of its styles, and was lost.
    const model::FaceTraits traits = model::FaceTraits::from_style_name(style);
    if ( weight == 0 && traits.slant != QFont::StyleNormal &&
         QFontDatabase::styles(family).isEmpty() &&
         !model::CustomFontDatabase::instance().aliases().contains(family) )
        return model::style_for(family, traits);
    if ( weight == 0 )
        return model::face_named_or_nearest(family, style);
    if ( QFontDatabase::styles(family).contains(style) &&
         QFontDatabase::weight(family, style) == weight )
        return style;
    model::FaceTraits wanted = traits;
    wanted.weight = weight;
    return model::style_for(family, wanted);
}

/// The name of a Lottie blend mode ("bm"), or its number for one the format does not name.
QString blend_mode_name(int mode)
{
    static const char* const names[] = {
        "normal",      "multiply",   "screen",     "overlay",    "darken",     "lighten",
        "color dodge", "color burn", "hard light", "soft light", "difference", "exclusion",
        "hue",         "saturation", "color",      "luminosity", "add",        "hard mix"};
    if ( mode >= 0 && mode < int(std::size(names)) )
        return QString::fromLatin1(names[mode]);
    return QString::number(mode);
}

/// Whether an effect of a layer changes how the players draw it: the controls that only
/// expressions read (a group of them is type 5) draw nothing, nor does an effect turned off.
bool effect_draws(const QJsonObject& effect)
{
    const QJsonValue enabled = effect[QLatin1String("en")];
    return effect[QLatin1String("ty")].toInt() >= 20 &&
           (enabled.isBool() ? enabled.toBool() : enabled.toInt(1) != 0);
}

/// Takes an array out of its object, which then no longer keeps it alive.
QJsonArray take_array(QJsonObject& object, const char* key)
{
    return object.take(QLatin1String(key)).toArray();
}

/// Whether an intersecting mask keeps, at full strength, the inside of an outline that goes
/// round once: what it leaves is the same as what the outside of it takes away.
bool cuts_by_outside(const QJsonObject& mask)
{
    // Keyframes, or a value other than a plain number, are no full strength to rely on.
    const QJsonValue opacity = mask[QLatin1String("o")].toObject()[QLatin1String("k")];
    if ( !(opacity.isUndefined() || (opacity.isDouble() && opacity.toDouble() == 100)) ||
         LottieImporterState::nonzero(mask[QLatin1String("x")].toObject()) )
        return false;
    return goes_round_once(mask[QLatin1String("pt")].toObject());
}

/// A rectangle round all that still outlines, unexpanded, can show, wide enough that no pixel
/// on its edge touches them at any size they are drawn at; none when one moves or grows.
std::optional<QRectF> room_around(const std::vector<QJsonObject>& masks)
{
    if ( masks.empty() )
        return std::nullopt;
    QPointF low(qInf(), qInf());
    QPointF high(-qInf(), -qInf());
    for ( const QJsonObject& mask : masks )
    {
        const std::vector<QPointF> controls = still_outline_controls(mask);
        if ( controls.empty() || LottieImporterState::nonzero(mask[QLatin1String("x")].toObject()) )
            return std::nullopt;
        for ( const QPointF& point : controls )
        {
            low = QPointF(std::min(low.x(), point.x()), std::min(low.y(), point.y()));
            high = QPointF(std::max(high.x(), point.x()), std::max(high.y(), point.y()));
        }
    }
    const double margin = 1 + std::max(high.x() - low.x(), high.y() - low.y()) / 2;
    return QRectF(low, high).adjusted(-margin, -margin, margin, margin);
}

} // namespace

LottieImporterState::LottieImporterState(model::Document* document, LottieFormat* format,
                                         const QString& base_dir)
    : document(document), format(format), base_dir(base_dir)
{}

void LottieImporterState::load(QJsonObject owned)
{
    // The arrays come out of the tree so that what reads them holds the only references,
    // and each layer, asset and shape is freed once read. Everything else reads through a
    // const view: the non-const subscript would add each key it looks up.
    QJsonArray layers = take_array(owned, "layers");
    QJsonArray assets = take_array(owned, "assets");
    const QJsonObject& json = owned;
    if ( json.contains(QLatin1String("v")) )
    {
        const QStringList parts = json[QLatin1String("v")].toString().split('.');
        if ( parts.size() == 3 )
            for ( int i = 0; i < 3; i++ )
                version[i] = parts[i].toInt();
    }
    load_meta(json[QLatin1String("meta")]);

    main = document->assets()->add_comp_no_undo();

    std::vector<std::pair<QJsonObject, model::Composition*>> precomps;
    for ( const QJsonValue& value : std::as_const(assets) )
    {
        const QJsonObject asset = value.toObject();
        if ( asset.contains(QLatin1String("e")) && asset.contains(QLatin1String("p")) &&
             asset.contains(QLatin1String("w")) )
            load_asset_bitmap(asset);
        else if ( asset.contains(QLatin1String("layers")) )
            precomps.emplace_back(asset, load_asset_precomp(asset));
    }
    assets = QJsonArray();

    load_fonts(json[QLatin1String("fonts")].toObject()[QLatin1String("list")].toArray());
    const QJsonValue chars = json[QLatin1String("chars")];
    glyphs_listed = chars.isArray() || chars.isObject();
    has_glyphs = !chars.toArray().isEmpty();
    if ( !json[QLatin1String("markers")].toArray().isEmpty() )
        warning_once(tr("Markers are not supported, left out"), {});
    load_composition(json, std::move(layers), main);
    for ( auto& [asset, comp] : precomps )
    {
        QJsonObject precomp = std::exchange(asset, {});
        QJsonArray precomp_layers = take_array(precomp, "layers");
        load_composition(precomp, std::move(precomp_layers), comp);
    }
}

void LottieImporterState::load_meta(const QJsonValue& meta)
{
    if ( !meta.isObject() )
        return;
    const QJsonObject json = meta.toObject();
    auto& info = document->info();
    info.author = json[QLatin1String("a")].toString();
    info.description = json[QLatin1String("d")].toString();
    for ( const QJsonValue& keyword : json[QLatin1String("k")].toArray() )
        info.keywords.push_back(keyword.toString());
}

namespace {

/// Whether two neighbouring copies of a repeater overlap at a frame, by their bounds.
bool copies_overlap(const model::Repeater* repeater, model::FrameTime t)
{
    math::bezier::MultiBezier one_copy;
    for ( model::ShapeElement* element : repeater->affected() )
        element->add_shapes(t, one_copy, QTransform());
    const QRectF bounds = one_copy.bounding_box();
    const int copies = std::min(repeater->copies.get_at(t), 64);
    const double offset = repeater->offset.get_at(t);
    for ( int i = 0; i + 1 < copies; i++ )
    {
        const QRectF overlap =
            repeater->copy_matrix(t, offset + i)
                .mapRect(bounds)
                .intersected(repeater->copy_matrix(t, offset + i + 1).mapRect(bounds));
        if ( overlap.width() > 0.5 && overlap.height() > 0.5 )
            return true;
    }
    return false;
}

} // namespace

void LottieImporterState::load_composition(const QJsonObject& json, QJsonArray layers,
                                           model::Composition* comp)
{
    composition = comp;
    invalid_indices.clear();
    layer_indices.clear();
    deferred.clear();
    mask_layer = nullptr;
    matte_sources.clear();
    hidden_mattes.clear();
    matte_wrappers.clear();

    if ( comp != main )
    {
        comp->width.set(main->width.get());
        comp->height.set(main->height.get());
        comp->fps.set(main->fps.get());
        comp->animation->first_frame.set(main->animation->first_frame.get());
        comp->animation->last_frame.set(main->animation->last_frame.get());
    }
    if ( json.contains(QLatin1String("fr")) )
        comp->fps.set(float(json[QLatin1String("fr")].toDouble()));
    if ( json.contains(QLatin1String("w")) )
        comp->width.set(json[QLatin1String("w")].toInt());
    if ( json.contains(QLatin1String("h")) )
        comp->height.set(json[QLatin1String("h")].toInt());
    comp->animation->first_frame.set(float(json[QLatin1String("ip")].toDouble()));
    comp->animation->last_frame.set(float(json[QLatin1String("op")].toDouble()));

    load_basic(json, comp);
    if ( comp->name.get().isEmpty() )
        document->set_best_name(comp, {});

    std::set<int> referenced;
    for ( const QJsonValue& layer : std::as_const(layers) )
        if ( layer.toObject().contains(QLatin1String("parent")) )
            referenced.insert(layer.toObject().value(QLatin1String("parent")).toInt());
    placed_precomps.clear();
    for ( const QJsonValue& layer : std::as_const(layers) )
        create_layer(layer.toObject(), referenced);
    // The deferred layers are left holding their trees alone.
    layers = QJsonArray();
    // Only once placed can a layer tell that its composition would show itself.
    for ( const auto& [precomp, layer_json] : std::exchange(placed_precomps, {}) )
    {
        if ( precomp->composition.get() && !precomp->is_valid_precomp(precomp->composition.get()) )
        {
            warning(tr("Composition %1 would show itself, left out")
                        .arg(layer_json[QLatin1String("refId")].toString()),
                    layer_json);
            precomp->composition.set_ref(nullptr);
        }
    }

    auto pending = std::move(deferred);
    deferred.clear();
    matte_followers.clear();
    matted_parents.clear();
    for ( auto& [object, layer_json] : pending )
        load_layer(std::exchange(layer_json, {}), static_cast<model::Layer*>(object));
    mask_layer = nullptr;
    place_matted_parents();
    move_matte_opacities();

    // lottie-web paints the first copy of a repeater composited above on top, the model the
    // last: that shows where copies overlap, which is told.
    for ( const auto& [repeater, layer_json] : std::exchange(stacked_above, {}) )
        if ( copies_overlap(repeater, composition->animation->first_frame.get()) )
            warning_once(tr("Repeater composite above is not supported, later copies drawn on top"),
                         layer_json);

    for ( const auto& [matte, followed] : std::exchange(matte_followers, {}) )
    {
        auto wrapper = static_cast<model::Layer*>(matte->docnode_parent());
        const int index = wrapper->shapes.find_index(matte);
        std::unique_ptr<model::ShapeElement> taken = wrapper->shapes.remove(index);
        auto follow = std::make_unique<model::Group>(document);
        follow->transform->assign_from(followed->transform.get());
        follow->shapes.insert(std::move(taken), 0);
        document->set_best_name(follow.get(), matte->name.get());
        wrapper->shapes.insert(std::move(follow), index);
    }
}

void LottieImporterState::move_matte_opacities()
{
    // A matte layer's own opacity shows the layer it mattes as faded: the masked layer takes
    // it, where it also fades the export's null layer (an inverted matte keeps its own, as
    // it shows more through a fainter matte).
    for ( model::Layer* wrapper : std::exchange(matte_wrappers, {}) )
    {
        if ( wrapper->mask->inverted.get() || wrapper->shapes.empty() )
            continue;
        model::ShapeElement* source = wrapper->shapes[0];
        auto group = qobject_cast<model::Group*>(source);
        while ( group && !qobject_cast<model::Layer*>(group) && !group->shapes.empty() )
            group = qobject_cast<model::Group*>(group->shapes[0]);
        auto matte = qobject_cast<model::Layer*>(group);
        if ( !matte || (!matte->opacity.animated() && matte->opacity.get() == 1.f) )
            continue;
        wrapper->opacity.assign_from(&matte->opacity);
        matte->opacity.clear_keyframes();
        matte->opacity.set(1.f);
    }
}

void LottieImporterState::place_matted_parents()
{
    // A matte and the layer it mattes share a masked layer, which can follow one parent:
    // where every layer in it names the same one it follows that. Otherwise each keeps its
    // own, through groups that copy the transforms of its parent chain, so a matte stays
    // put while the layer it mattes moves with its parent, and the other way round.
    std::vector<model::Layer*> wrappers;
    for ( const MattedParent& matted : matted_parents )
    {
        auto wrapper = static_cast<model::Layer*>(matted.layer->docnode_parent());
        if ( std::find(wrappers.begin(), wrappers.end(), wrapper) == wrappers.end() )
            wrappers.push_back(wrapper);
    }
    for ( model::Layer* wrapper : wrappers )
    {
        std::vector<const MattedParent*> parented;
        for ( const MattedParent& matted : matted_parents )
            if ( matted.layer->docnode_parent() == wrapper )
                parented.push_back(&matted);
        // The matte and the layer it mattes, less a matte that follows that layer.
        int inner_layers = 0;
        for ( model::ShapeElement* shape : wrapper->shapes )
            if ( std::none_of(matte_followers.begin(), matte_followers.end(),
                              [shape](const auto& follow) { return follow.first == shape; }) )
                inner_layers++;
        const bool shared =
            int(parented.size()) == inner_layers &&
            std::all_of(parented.begin(), parented.end(), [&](const MattedParent* matted) {
                return matted->parent == parented[0]->parent;
            });
        if ( shared )
        {
            if ( !wrapper->parent.set(parented[0]->parent) )
                warning(tr("Invalid parent layer %1")
                            .arg(parented[0]->json[QLatin1String("parent")].toInt()),
                        parented[0]->json);
            continue;
        }
        for ( const MattedParent* matted : parented )
        {
            const int index = wrapper->shapes.find_index(matted->layer);
            std::unique_ptr<model::ShapeElement> inner = wrapper->shapes.remove(index);
            model::Layer* ancestor = matted->parent;
            for ( int steps = 0; ancestor && steps < utils::limits::max_ancestor_steps; steps++ )
            {
                auto follow = std::make_unique<model::Group>(document);
                follow->transform->assign_from(ancestor->transform.get());
                follow->shapes.insert(std::move(inner), 0);
                document->set_best_name(follow.get(), ancestor->name.get());
                inner = std::move(follow);
                ancestor = ancestor->is_top_level()
                               ? ancestor->parent.get()
                               : qobject_cast<model::Layer*>(ancestor->docnode_parent());
            }
            wrapper->shapes.insert(std::move(inner), index);
        }
    }
    matted_parents.clear();
}

void LottieImporterState::create_layer(const QJsonObject& json, const std::set<int>& referenced)
{
    tell_left_out_of_layer(json);
    const int index = json[QLatin1String("ind")].toInt();
    if ( !json[QLatin1String("ty")].isDouble() )
    {
        warning(tr("Missing layer type for %1").arg(index), json);
        invalid_indices.insert(index);
        return;
    }
    const int type = json[QLatin1String("ty")].toInt();

    std::unique_ptr<model::ShapeElement> created;
    model::Layer* layer = nullptr;
    if ( type == 0 )
    {
        std::unique_ptr<model::PreCompLayer> precomp = load_precomp_layer(json);
        placed_precomps.emplace_back(precomp.get(), json);
        const float last = composition->animation->last_frame.get();
        const bool direct = !json.contains(QLatin1String("parent")) && !referenced.count(index) &&
                            json[QLatin1String("masksProperties")].toArray().isEmpty() &&
                            json[QLatin1String("ip")].toDouble() == 0 &&
                            json[QLatin1String("op")].toDouble(last) == double(last);
        if ( direct )
        {
            created = std::move(precomp);
        }
        else
        {
            auto wrapper = std::make_unique<model::Layer>(document);
            current_node = wrapper.get();
            wrapper->name.set(precomp->name.get());
            wrapper->shapes.insert(std::move(precomp), 0);
            layer = wrapper.get();
            created = std::move(wrapper);
        }
    }
    else
    {
        auto new_layer = std::make_unique<model::Layer>(document);
        layer = new_layer.get();
        created = std::move(new_layer);
    }
    if ( layer )
    {
        layer_indices[index] = layer;
        deferred.emplace_back(layer, json);
    }

    // A track matte source ("td") is drawn only through the layer it mattes: both go into a
    // masked layer, the matte first, instead of the matte showing as a layer of its own.
    // "tt" 1 and 2 are alpha and inverted alpha; 3 and 4 the same by luminance, which the
    // model's masks do not have: those draw by alpha, with a word. The matte is the layer
    // just above, or the one "tp" names, which need not be adjacent.
    const int matte_type = json[QLatin1String("tt")].toInt();
    model::Layer* matte = mask_layer;
    if ( matte_type != 0 && json.contains(QLatin1String("tp")) )
    {
        const int source = json[QLatin1String("tp")].toInt();
        auto found = matte_sources.find(source);
        matte = found != matte_sources.end() ? found->second : nullptr;
        if ( !matte )
            warning_once(
                tr("Matte layer %1 is not a free matte above, drawn without a matte").arg(source),
                json);
        matte_sources.erase(source);
        // The matted layer keeps its own place among the layers, under those between.
        if ( matte && matte != mask_layer )
            composition->shapes.insert(
                composition->shapes.remove(composition->shapes.find_index(matte)), 0);
    }
    if ( matte && matte_type != 0 )
    {
        matte->shapes.insert(std::move(created), 1);
        matte->mask->mask.set(model::MaskSettings::Alpha);
        matte->mask->inverted.set(matte_type == 2 || matte_type == 4);
        if ( matte_type == 3 || matte_type == 4 )
            warning_once(tr("Luma mattes are not supported, drawn as alpha mattes"), json);
        // A hidden matte layer mattes by nothing: the players show none of the layer it
        // mattes, or all of it when inverted, where the model would leave the matte out.
        if ( hidden_mattes.count(matte) && !matte->mask->inverted.get() )
            matte->visible.set(false);
        matte_wrappers.push_back(matte);
        if ( matte == mask_layer )
            std::erase_if(matte_sources,
                          [matte](const auto& source) { return source.second == matte; });
        mask_layer = nullptr;
        return;
    }
    mask_layer = nullptr;
    if ( json[QLatin1String("td")].toInt() != 0 )
    {
        auto wrapper = std::make_unique<model::Layer>(document);
        wrapper->animation->first_frame.set(composition->animation->first_frame.get());
        wrapper->animation->last_frame.set(composition->animation->last_frame.get());
        wrapper->mask->mask.set(model::MaskSettings::Alpha);
        wrapper->shapes.insert(std::move(created), 0);
        mask_layer = static_cast<model::Layer*>(composition->shapes.insert(std::move(wrapper), 0));
        document->set_best_name(mask_layer, tr("Matte"));
        matte_sources[index] = mask_layer;
        if ( json[QLatin1String("hd")].toBool() )
            hidden_mattes.insert(mask_layer);
        return;
    }
    composition->shapes.insert(std::move(created), 0);
}

void LottieImporterState::load_layer(QJsonObject owned, model::Layer* layer)
{
    // The shapes are most of a layer's tree; held apart from the layer's own fields, which
    // the warnings keep naming, each is freed once read.
    const qint64 piece = owned.take(LottiePieces::shapes_key()).toInteger(-1);
    const bool has_shapes = owned.contains(QLatin1String("shapes"));
    QJsonArray shapes = take_array(owned, "shapes");
    const QJsonObject& json = owned;
    current_node = layer;
    current_layer = layer;
    current_layer_json = json;

    if ( json.contains(QLatin1String("parent")) )
    {
        const int parent = json[QLatin1String("parent")].toInt();
        if ( invalid_indices.count(parent) )
        {
            warning(tr("Cannot use %1 as parent as it couldn't be loaded").arg(parent), json);
        }
        else if ( !layer_indices.contains(parent) )
        {
            warning(tr("Invalid parent layer %1").arg(parent), json);
        }
        else
        {
            model::Layer* target = layer;
            model::Layer* found = layer_indices[parent];
            auto outer = qobject_cast<model::Layer*>(layer->docnode_parent());
            if ( outer && outer->mask->mask.get() != model::MaskSettings::NoMask )
                target = outer;
            // A matte that follows the layer it mattes: both sit in the matte's masked
            // layer, which cannot follow its own content; the matte takes the content's
            // transform instead, once every layer is loaded.
            if ( target != layer && found->docnode_parent() == target )
                matte_followers.emplace_back(layer, found);
            else if ( target != layer )
                matted_parents.push_back({layer, found, json});
            else if ( !target->parent.set(found) )
                warning(tr("Invalid parent layer %1").arg(parent), json);
        }
    }

    if ( !json.contains(QLatin1String("ip")) && !json.contains(QLatin1String("op")) )
    {
        if ( model::Composition* owner = layer->owner_composition() )
        {
            layer->animation->first_frame.set(owner->animation->first_frame.get());
            layer->animation->last_frame.set(owner->animation->last_frame.get());
        }
    }
    else
    {
        layer->animation->first_frame.set(float(json[QLatin1String("ip")].toDouble()));
        layer->animation->last_frame.set(float(json[QLatin1String("op")].toDouble()));
    }

    if ( !layer->shapes.empty() )
    {
        // The wrapper stands for the pre-composition layer: it takes its transform, so that
        // the layers parented to it follow it, and its masks, which are in its own space.
        const QJsonArray masks = json[QLatin1String("masksProperties")].toArray();
        auto precomp = qobject_cast<model::PreCompLayer*>(layer->shapes[0]);
        if ( precomp )
        {
            layer->transform->assign_from(precomp->transform.get());
            const model::Transform identity(document);
            precomp->transform->assign_from(&identity);
        }
        if ( precomp && !masks.isEmpty() )
        {
            std::unique_ptr<model::ShapeElement> taken = layer->shapes.remove(0);
            load_masks(layer, masks, json)->shapes.insert(std::move(taken), -1);
        }
        return;
    }

    UnconsumedKeys unconsumed(json);
    if ( has_shapes )
        unconsumed.insert(QStringLiteral("shapes"));
    unconsumed.erase(QLatin1String("ind"));
    load_properties(layer, fields[QStringLiteral("DocumentNode")], unconsumed);
    load_properties(layer, fields[QStringLiteral("__Layer__")], unconsumed);
    load_transform(json[QLatin1String("ks")].toObject(), layer->transform.get(), &layer->opacity);
    load_visibility(layer, json);

    unconsumed.erase(QLatin1String("hasMask"));
    unconsumed.erase(QLatin1String("masksProperties"));
    model::Layer* content = layer;
    const QJsonArray masks = json[QLatin1String("masksProperties")].toArray();
    if ( !masks.isEmpty() )
        content = load_masks(layer, masks, json);

    const int type = json.contains(QLatin1String("ty")) ? json[QLatin1String("ty")].toInt() : -1;
    if ( type < 0 || type > 5 )
    {
        QString name = json[QLatin1String("ty")].toVariant().toString();
        name = unsupported_layers.value(type, name);
        warning(tr("Unsupported layer of type %1").arg(name), json);
    }
    else if ( type == 1 )
    {
        for ( const char* key : {"sw", "sh", "sc"} )
            unconsumed.erase(QLatin1String(key));
        auto fill = append<model::Fill>(content->shapes, document);
        // The players draw nothing for a colour they cannot read; neither do we.
        QColor color = svg::parse_color(json[QLatin1String("sc")].toString());
        if ( !color.isValid() )
        {
            warning(tr("Unreadable colour \"%1\", drawn transparent")
                        .arg(json[QLatin1String("sc")].toVariant().toString()),
                    json);
            color = QColor(0, 0, 0, 0);
        }
        fill->color.set(color);
        auto rect = append<model::Rect>(content->shapes, document);
        const double width = json[QLatin1String("sw")].toDouble();
        const double height = json[QLatin1String("sh")].toDouble();
        rect->size.set(QSizeF(width, height));
        rect->position.set(QPointF(width / 2, height / 2));
    }
    else if ( type == 2 )
    {
        auto image = append<model::Image>(content->shapes, document);
        current_node = image;
        image->image.set(bitmap_ids.value(json[QLatin1String("refId")].toString()));
        unconsumed.erase(QLatin1String("refId"));
    }
    else if ( type == 4 )
    {
        unconsumed.erase(QLatin1String("shapes"));
        if ( pieces && piece >= 0 && std::size_t(piece) < pieces->shapes.size() )
            load_shapes(content->shapes, pieces->shapes[std::size_t(piece)]);
        else
            load_shapes(content->shapes, std::move(shapes));
    }
    else if ( type == 5 )
    {
        unconsumed.erase(QLatin1String("t"));
        load_text_layer(content->shapes, json[QLatin1String("t")].toObject());
    }
    load_basic_check(unconsumed);
}

void LottieImporterState::load_asset_bitmap(const QJsonObject& asset)
{
    auto bitmap =
        document->assets()->images()->values.insert(std::make_unique<model::Bitmap>(document));
    const QString id = asset[QLatin1String("id")].toString();
    if ( bitmap_ids.contains(id) )
        format->warning(tr_format("Duplicate Bitmap ID: %1").arg(id));
    bitmap_ids[id] = bitmap;
    if ( asset.contains(QLatin1String("nm")) )
        bitmap->name.set(asset[QLatin1String("nm")].toString());

    const QString path = asset[QLatin1String("p")].toString();
    if ( asset[QLatin1String("e")].toInt() != 0 )
    {
        const QUrl url(path, QUrl::TolerantMode);
        if ( url.scheme() == QLatin1String("data") )
            bitmap->from_url(url);
        else
            link_remote_image(bitmap, url);
        return;
    }

    const QString folder = asset[QLatin1String("u")].toString();
    if ( folder.contains(QLatin1String("://")) )
    {
        link_remote_image(bitmap, QUrl(folder + path, QUrl::TolerantMode));
        return;
    }
    load_image_file(bitmap, folder, path);
}

void LottieImporterState::link_remote_image(model::Bitmap* bitmap, const QUrl& url)
{
    // Opening a file never fetches from the network: a web address stays the image's link,
    // fetched once the user asks for it; anything else is only recorded.
    if ( utils::ResourcePolicy::is_remote(url) )
        bitmap->url.set(url.toString());
    else
        document->add_pending_image(bitmap->name.get(), url);
}

void LottieImporterState::load_image_file(model::Bitmap* bitmap, const QString& folder,
                                          const QString& file)
{
    // Paths resolve against the Lottie file's own folder, and only files inside it are read:
    // a file names its images, it does not get to read anything else on the machine.
    const QString relative = QDir(folder).filePath(file);
    if ( !base_dir.isEmpty() )
    {
        const auto resolved = utils::ResourcePolicy::inside(base_dir).resolve(relative);
        if ( resolved.ok() )
        {
            bitmap->from_file(resolved.path);
            return;
        }
        format->warning(tr_format("Image %1 was not loaded: %2").arg(relative, resolved.refusal));
    }
    const QString absolute = base_dir.isEmpty() ? relative : QDir(base_dir).filePath(relative);
    document->add_pending_image(bitmap->name.get(), QUrl::fromLocalFile(QDir::cleanPath(absolute)));
}

model::Composition* LottieImporterState::load_asset_precomp(QJsonObject asset)
{
    model::Composition* comp = document->assets()->add_comp_no_undo();
    const QString id = asset[QLatin1String("id")].toString();
    if ( precomp_ids.contains(id) )
        format->warning(tr_format("Duplicate Composition ID: %1").arg(id));
    precomp_ids[id] = comp;
    comp->name.set(id);
    return comp;
}

std::unique_ptr<model::PreCompLayer>
LottieImporterState::load_precomp_layer(const QJsonObject& json)
{
    UnconsumedKeys unconsumed(json);
    auto layer = std::make_unique<model::PreCompLayer>(document);
    current_node = layer.get();
    // Its transform's warnings name it.
    current_layer_json = json;
    load_visibility(layer.get(), json);
    layer->timing->start_time.set(float(json[QLatin1String("st")].toDouble()));
    // The model's timing moves and stretches a composition's time but cannot remap it.
    if ( json.contains(QLatin1String("tm")) )
        warning_once(tr("Time remapping is not supported, drawn at the layer's own time"), json);
    const float stretch = float(json[QLatin1String("sr")].toDouble(1));
    if ( layer->timing->validate_stretch(stretch) )
        layer->timing->stretch.set(stretch);
    for ( const FieldInfo& row : fields[QStringLiteral("__Layer__")] )
        unconsumed.erase(row.key());
    // What exporters write, beside the table's spelling; the wrapper layer reads the masks.
    unconsumed.erase(QLatin1String("hasMask"));
    load_class_rows(layer.get(), unconsumed);

    if ( model::Composition* comp = precomp_ids.value(json[QLatin1String("refId")].toString()) )
    {
        layer->composition.set(comp);
        if ( !json.contains(QLatin1String("nm")) )
            layer->name.set(comp->name.get());
    }
    unconsumed.erase(QLatin1String("w"));
    unconsumed.erase(QLatin1String("h"));
    layer->size.set(QSizeF(json[QLatin1String("w")].toInt(), json[QLatin1String("h")].toInt()));
    load_transform(json[QLatin1String("ks")].toObject(), layer->transform.get(), &layer->opacity);
    load_basic_check(unconsumed);
    return layer;
}

model::Layer* LottieImporterState::load_masks(model::Layer* layer, const QJsonArray& masks,
                                              const QJsonObject& layer_json)
{
    // Masks combine in order, each with what the ones before left: adds unite, subtracts
    // take away, intersects keep the overlap. The model clips a layer to the union of its
    // mask child, inverted or not; a layer inside it clips again. So a run of plain adds is
    // one clip, and each subtract or intersect after it one more masked layer inside.
    std::vector<MaskStep> steps;
    // An inverted step right inside a plain one shows only within that one's outlines: in a
    // rectangle round them, what lies outside an outline that goes round once is what an
    // intersection with it takes away, so a row of intersections joins that step's one
    // inverted clip too.
    const auto push_step = [&steps](const QJsonObject& mask, bool inverted, bool outside) {
        MaskStep step{{mask}, {outside}, inverted, {}};
        if ( inverted && !steps.empty() && !steps.back().inverted )
            step.around = room_around(steps.back().masks);
        steps.push_back(std::move(step));
    };
    bool approximated = false;
    for ( const QJsonValue& value : masks )
    {
        const QJsonObject mask = value.toObject();
        QString mode = mask[QLatin1String("mode")].toString(QStringLiteral("a"));
        const bool inverted = mask[QLatin1String("inv")].toBool();
        if ( mode == QLatin1String("n") )
            continue;
        if ( mode != QLatin1String("a") && mode != QLatin1String("s") &&
             mode != QLatin1String("i") )
        {
            warning_once(tr("Mask mode %1 is not supported, drawn as add").arg(mode), layer_json);
            mode = QStringLiteral("a");
        }
        if ( LottieImporterState::nonzero(mask[QLatin1String("x")].toObject()) )
            warning_once(tr("Mask expansion is not supported, drawn as a stroke around the mask"),
                         layer_json);
        if ( LottieImporterState::nonzero(mask[QLatin1String("f")].toObject()) )
            warning_once(tr("Mask feather is not supported, drawn with a hard edge"), layer_json);

        const bool takes_away = mode == QLatin1String("s") ? !inverted : inverted;
        if ( steps.empty() )
        {
            push_step(mask, takes_away, false);
        }
        else if ( mode == QLatin1String("a") )
        {
            // A union after an intersection, or with an inverted mask, has no nesting.
            if ( steps.size() > 1 || steps[0].inverted || inverted )
                approximated = true;
            steps.back().add(mask, false);
        }
        else if ( takes_away && steps.back().inverted )
        {
            // Masks that take away what they cover, one after the other, leave the product of
            // what each leaves: what one inverted clip of them all leaves, as they paint over
            // each other. One clip for the row, rather than a layer inside a layer for each.
            steps.back().add(mask, false);
        }
        else if ( !takes_away && cuts_by_outside(mask) )
        {
            if ( steps.back().inverted && steps.back().around )
                steps.back().add(mask, true);
            else if ( !steps.back().inverted && room_around(steps.back().masks) )
                push_step(mask, true, true);
            else
                push_step(mask, takes_away, false);
        }
        else
        {
            push_step(mask, takes_away, false);
        }
    }
    if ( approximated )
        warning_once(
            tr("These masks cannot be combined exactly, later additive masks join the one before"),
            layer_json);

    // Each step's layer goes inside the one before: a change tells every layer around the
    // one it happens in, and deep inside thousands of them each value read would tell them
    // all. In one batch, each hears of them once.
    const model::VisualNode::BoundsBatch batch;
    model::Layer* current = layer;
    for ( const MaskStep& step : steps )
    {
        load_mask_step(current, step);
        auto inner = std::make_unique<model::Layer>(document);
        inner->name.set(layer->name.get());
        inner->animation->first_frame.set(layer->animation->first_frame.get());
        inner->animation->last_frame.set(layer->animation->last_frame.get());
        current = static_cast<model::Layer*>(current->shapes.insert(std::move(inner), -1));
    }
    return current;
}

void LottieImporterState::load_mask_step(model::Layer* masked, const MaskStep& step)
{
    masked->mask->mask.set(model::MaskSettings::Alpha);
    masked->mask->inverted.set(step.inverted);
    auto clip = append<model::Group>(masked->shapes, document);
    current_node = clip;
    document->set_best_name(clip, tr("Clip"));

    const auto load = [&](std::size_t index, model::Group* group) {
        load_mask(step.masks[index], group);
        if ( step.outside[index] )
            load_outside(*step.around, group);
    };
    if ( step.masks.size() == 1 )
        return load(0, clip);
    for ( std::size_t index = 0; index < step.masks.size(); index++ )
    {
        auto group = append<model::Group>(clip->shapes, document);
        current_node = group;
        document->set_best_name(group, tr("Clip"));
        load(index, group);
    }
}

void LottieImporterState::load_outside(const QRectF& around, model::Group* group)
{
    // The fill of a mask comes first in its group: by the even-odd rule, over the rectangle
    // and the outline, it covers the rectangle outside the outline.
    static_cast<model::Fill*>(group->shapes[0])->fill_rule.set(model::Fill::EvenOdd);
    auto rect = append<model::Rect>(group->shapes, document);
    current_node = rect;
    document->set_best_name(rect, {});
    rect->position.set(around.center());
    rect->size.set(around.size());
}

void LottieImporterState::load_mask(const QJsonObject& json, model::Group* group)
{
    auto fill = append<model::Fill>(group->shapes, document);
    current_node = fill;
    fill->color.set(QColor(255, 255, 255));
    document->set_best_name(fill, {});
    load_animated(&fill->opacity, json[QLatin1String("o")], FloatMult(100));

    const QJsonObject expand = json[QLatin1String("x")].toObject();
    if ( animated(expand) || expand[QLatin1String("k")].toDouble() != 0 )
    {
        auto stroke = append<model::Stroke>(group->shapes, document);
        current_node = stroke;
        stroke->color.set(QColor(255, 255, 255));
        load_animated(&stroke->opacity, json[QLatin1String("o")], FloatMult(100));
        document->set_best_name(stroke, {});
        // The outline grows by the expansion on each side: a stroke twice as wide.
        load_animated(&stroke->width, json[QLatin1String("x")], FloatMult(0.5));
    }

    auto path = append<model::Path>(group->shapes, document);
    current_node = path;
    document->set_best_name(path, {});
    load_animated(&path->shape, json[QLatin1String("pt")], {});
}

void LottieImporterState::warning_once(const QString& message, const QJsonObject& layer_json)
{
    if ( !warned.insert(message).second )
        return;
    if ( layer_json.isEmpty() || layer_json.contains(QLatin1String("nm")) )
        warning(message, layer_json);
    else
        warning(tr("Layer %1: ").arg(layer_json[QLatin1String("ind")].toInt()) + message,
                layer_json);
}

void LottieImporterState::tell_blend_mode(const QJsonObject& json, const QJsonObject& layer_json)
{
    const int mode = json[QLatin1String("bm")].toInt();
    if ( mode != 0 )
        warning_once(
            tr("Blend mode %1 is not supported, drawn as normal").arg(blend_mode_name(mode)),
            layer_json);
}

void LottieImporterState::tell_left_out_of_layer(const QJsonObject& json)
{
    // What a hidden layer would draw otherwise is never seen.
    if ( json[QLatin1String("hd")].toBool() )
        return;
    tell_blend_mode(json, json);
    for ( const QJsonValue& value : json[QLatin1String("ef")].toArray() )
    {
        const QJsonObject effect = value.toObject();
        if ( !effect_draws(effect) )
            continue;
        QString name = effect[QLatin1String("nm")].toString();
        if ( name.isEmpty() )
            name = effect[QLatin1String("ty")].toVariant().toString();
        warning_once(tr("Effect %1 is not supported, drawn without it").arg(name), json);
    }
    const QJsonObject text = json[QLatin1String("t")].toObject();
    if ( has_glyphs && json[QLatin1String("ty")].toInt() == 5 )
        warning_once(tr("The file's own glyph shapes are not used, text is drawn in the font "
                        "it names"),
                     json);
    if ( !text[QLatin1String("a")].toArray().isEmpty() )
        warning_once(tr("Text animators are not supported, drawn without them"), json);
    if ( text[QLatin1String("p")].toObject().contains(QLatin1String("m")) )
        warning_once(tr("Text along a mask is not supported, drawn on a line"), json);
}

void LottieImporterState::tell_left_out_of_shape(const QJsonObject& json)
{
    if ( json[QLatin1String("hd")].toBool() )
        return;
    tell_blend_mode(json, current_layer_json);
    if ( json[QLatin1String("ty")].toString() == QLatin1String("st") &&
         !json[QLatin1String("d")].toArray().isEmpty() )
        warning_once(tr("Dashed strokes are not supported, drawn solid"), current_layer_json);
}

void LottieImporterState::load_fonts(const QJsonArray& list)
{
    for ( const QJsonValue& value : list )
    {
        const QJsonObject json = value.toObject();
        FontInfo info{
            json[QLatin1String("fName")].toString(), json[QLatin1String("fFamily")].toString(),
            json[QLatin1String("fStyle")].toString(), css_weight(json[QLatin1String("fWeight")])};
        fonts[info.name] = info;
        bool fetched = false;
        if ( json.contains(QLatin1String("origin")) )
        {
            const int origin = json[QLatin1String("origin")].toInt();
            fetched = origin == 1 || origin == 3;
        }
        else if ( json.contains(QLatin1String("fOrigin")) )
        {
            const QString origin = json[QLatin1String("fOrigin")].toString();
            fetched = origin.startsWith('g') || origin.startsWith('p');
        }
        if ( fetched )
            document->add_pending_asset(
                info.family, QUrl(json[QLatin1String("fPath")].toString(), QUrl::TolerantMode));
    }
}

void LottieImporterState::load_text_layer(ShapeList& shapes, const QJsonObject& text)
{
    const QJsonArray keyframes = text[QLatin1String("d")].toObject()[QLatin1String("k")].toArray();
    const model::KeyframeTransition hold(QPointF(0, 0), QPointF(0, 0), true);
    model::Group* previous = nullptr;
    auto hold_keyframe = [&hold](model::Group* group, double time, float value) {
        if ( auto keyframe = group->opacity.set_keyframe(time, value) )
            keyframe->set_transition(hold);
    };

    for ( const QJsonValue& value : keyframes )
    {
        const QJsonObject keyframe = value.toObject();
        const double time = keyframe[QLatin1String("t")].toDouble();
        const QJsonObject doc = keyframe[QLatin1String("s")].toObject();

        auto group = std::make_unique<model::Group>(document);
        if ( time > 0 )
            hold_keyframe(group.get(), 0, 0);
        hold_keyframe(group.get(), time, 1);
        if ( previous )
            hold_keyframe(previous, time, 0);

        auto fill = append<model::Fill>(group->shapes, document);
        QColor color;
        if ( !compound_value_color(doc[QLatin1String("fc")], color) )
            color = QColor();
        fill->color.set(color);

        auto shape = std::make_unique<model::TextShape>(document);
        current_node = shape.get();
        const QString font_name = doc[QLatin1String("f")].toString();
        QString family = font_name;
        QString style = QStringLiteral("Regular");
        int weight = 0;
        if ( fonts.contains(font_name) )
        {
            family = fonts[font_name].family;
            style = fonts[font_name].style;
            weight = fonts[font_name].weight;
        }
        shape->font->family.set(family);
        shape->font->style.set(entry_face(family, style, weight));
        // A text document's size is in pixels, as the players draw it; the font's is in
        // points, 72 an inch against the canvas's 96 pixels.
        shape->font->size.set(float(doc[QLatin1String("s")].toDouble() * 72. / 96.));
        shape->text.set(doc[QLatin1String("t")].toString().replace(QChar(0x0d), QChar(0x0a)));
        // An empty glyph list has no shape for any character: the players draw no text.
        if ( glyphs_listed && !has_glyphs )
            shape->visible.set(false);
        group->shapes.insert(std::move(shape), -1);

        previous = static_cast<model::Group*>(shapes.insert(std::move(group), -1));
    }
}

} // namespace kelvane::io::lottie::detail
