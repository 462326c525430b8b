/*
 * Turns a parsed After Effects project into document objects in three passes: empty compositions,
 * then assets, then the layers of each composition. The passes share maps keyed by item id, which
 * hold the bitmaps, colours, compositions and sizes that layers look up through their source id.
 * Each layer gets its transform first, then its content by source or type, and last its masks as a
 * clip group. The maps hold plain pointers, while the document's lists own the objects.
 */
#include "editor/core/io/aep/aep_loader.hpp"

#include <algorithm>

#include <QUrl>

#include "editor/core/io/aep/import_left_out.hpp"
#include "editor/core/io/aep/property_conversion.hpp"
#include "editor/core/io/aep/shape_factory.hpp"
#include "editor/core/io/aep/transform_loader.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/modifiers/offset_path.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/utils/resource_policy.hpp"

namespace kelvane::io::aep {

using namespace detail;

namespace {

// Indexed by label number. Entry 0 is fully transparent, the same value that numbers outside the
// table get.
constexpr QRgb label_colors[17] = {
    0x00000000, 0xffb4393b, 0xffe2d759, 0xffabcbc8, 0xffe5bcca, 0xffa9aac9,
    0xffe5c19f, 0xffb4c7b4, 0xff687fdd, 0xff4ea350, 0xff8d3299, 0xffe79228,
    0xff7e442c, 0xfff371d5, 0xff43a2a4, 0xffa7967a, 0xff203f1f,
};

/// Labels outside the table have no colour.
QColor label_color(int index)
{
    // fromRgba keeps the alpha of the entry; building a QColor straight from a QRgb would ignore
    // it and make 0 opaque black.
    return QColor::fromRgba(index >= 0 && index < 17 ? label_colors[index] : 0);
}

} // namespace

// Both names go in with one arg() call, so a "%2" inside a match name is not taken for a
// placeholder.
void unknown_mn(ImportExport* io, const QString& object_match_name,
                const QString& property_match_name)
{
    report(io, app::log::Info,
           AepFormat::tr("Unknown property \"%1\" of \"%2\"")
               .arg(property_match_name, object_match_name));
}

void AepLoader::warning(const QString& text)
{
    report(io, app::log::Warning, text);
}

// Reduces a recorded path to a file name and looks it up beside the project; an empty result means
// not found. "C:\shots\a.png" becomes "C:/shots/a.png", then "/shots/a.png", then "a.png". The
// scheme test asks for more than one letter because the drive "C:" parses as a scheme of one.
QString AepLoader::resolve_footage(const QString& recorded, const QDir& asset_path)
{
    QString path = recorded;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A share or a URL would reach out of the machine as soon as the picture is loaded.
    if ( path.startsWith(QLatin1String("//")) || QUrl(path).scheme().size() > 1 )
        return {};
    // The recorded path names a place on the machine that made the project; only the file
    // of the same name beside the project is looked for.
    if ( path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter() )
        path = path.mid(2);
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole string. That is why the
    // drive is cut off first: "C:a.png" has no slash to cut at.
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if ( name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") )
        return {};
    // Links resolved: a link beside the project may point anywhere on the machine.
    const auto resolved = utils::ResourcePolicy::inside(asset_path.absolutePath()).resolve(name);
    return resolved.ok() ? resolved.path : QString();
}

// The order matters. All compositions exist before any layer is loaded, so a layer can refer to
// one that comes later in the project, and the assets fill the maps that layers read.
void AepLoader::load_project()
{
    for ( const Composition* comp : project.compositions )
        get_comp(comp->id);

    // The item table has no order of its own; ids in ascending order keep the document's
    // image and colour lists the same on every load.
    std::vector<const FolderItem*> items;
    for ( const auto& [id, item] : project.assets )
        items.push_back(item);
    std::sort(items.begin(), items.end(),
              [](const FolderItem* a, const FolderItem* b) { return a->id < b->id; });
    for ( const FolderItem* item : items )
        load_asset(item);

    for ( const Composition* comp : project.compositions )
        load_comp(*comp);
}

// Returns the one composition for an id, creating it on first use. The reference is into the map,
// so assigning to it stores the new composition. Id 0 returns null before the map is touched.
model::Composition* AepLoader::get_comp(quint32 id)
{
    if ( id == 0 )
        return nullptr;
    model::Composition*& comp = comps[id];
    if ( !comp )
        comp = document->assets()->add_comp_no_undo();
    return comp;
}

// Registers one item under its id. The casts rely on type() naming the actual class; folders and
// other kinds fall to the default and add nothing.
void AepLoader::load_asset(const FolderItem* item)
{
    switch ( item->type() )
    {
        case FolderItem::Asset:
        {
            const auto* file = static_cast<const FileAsset*>(item);
            auto bitmap = std::make_unique<model::Bitmap>(document);
            // A missing file still gives a bitmap, with its name but no filename, so layers that
            // use it find their source.
            QString found = resolve_footage(file->path.filePath(), asset_path);
            if ( !found.isEmpty() )
                bitmap->filename.set(found);
            else
                warning(AepFormat::tr("External asset not found: %1").arg(file->path.filePath()));
            bitmap->name.set(item->name);
            // The plain pointer is stored before the move below empties the unique_ptr; the image
            // list then owns the bitmap.
            bitmaps[item->id] = bitmap.get();
            document->assets()->images()->values.insert(std::move(bitmap));
            // The size comes from the project, not the picture, so it is known even when the file
            // was not found.
            asset_size[item->id] = QPointF(file->width, file->height);
            break;
        }
        case FolderItem::Solid:
        {
            const auto* solid = static_cast<const Solid*>(item);
            auto color = std::make_unique<model::NamedColor>(document);
            color->color.set(solid->color);
            color->name.set(item->name);
            // Keeps the solid beside the colour because asset_layer needs its width and height for
            // the rectangle.
            colors[item->id] = {color.get(), solid};
            document->assets()->colors()->values.insert(std::move(color));
            asset_size[item->id] = QPointF(solid->width, solid->height);
            break;
        }
        case FolderItem::Composition:
        {
            const auto* comp = static_cast<const Composition*>(item);
            model::Composition* target = get_comp(item->id);
            // Id 0 means "no item" to the layers that refer to compositions.
            if ( !target )
                break;
            asset_size[item->id] = QPointF(comp->width, comp->height);
            target->width.set(int(comp->width));
            target->height.set(int(comp->height));
            target->name.set(item->name);
            break;
        }
        default:
            break;
    }
}

// Fills in a composition that load_project has already created, then its layers, and links parents
// last.
void AepLoader::load_comp(const Composition& comp)
{
    model::Composition* target = get_comp(comp.id);
    if ( !target )
    {
        warning(AepFormat::tr("Composition \"%1\" skipped: its id is 0").arg(comp.name));
        return;
    }
    target->name.set(comp.name);
    target->width.set(int(comp.width));
    target->height.set(int(comp.height));
    // A frame rate of 0 is refused by the composition, which keeps its default.
    target->fps.set(float(comp.framerate));
    target->animation->first_frame.set(float(comp.in_time));
    target->animation->last_frame.set(float(comp.out_time));
    target->group_color.set(label_color(comp.label_color));

    // Made anew for each composition, so layer ids are looked up among the layers of this
    // composition alone.
    CompData data;
    data.composition = target;
    for ( const auto& layer : comp.layers )
        if ( layer )
            load_layer(*layer, data);

    // Done after the loop because a layer may name a parent that comes later. An id that matches
    // no layer leaves the parent unset.
    for ( const PendingParent& pending : data.pending_parents )
    {
        auto it = data.layers.find(pending.parent_id);
        if ( it != data.layers.end() )
            pending.layer->parent.set(it->second);
    }
}

// Creates one layer, registers it for parent links and fills it. The layer is inserted into the
// composition before it is filled, so target stays valid through the list's ownership.
void AepLoader::load_layer(const Layer& layer, CompData& data)
{
    auto owned = std::make_unique<model::Layer>(document);
    model::Layer* target = owned.get();
    // Index 0 puts each layer ahead of those before it, which reverses the order: A, B, C in the
    // project end up as C, B, A.
    data.composition->shapes.insert(std::move(owned), 0);
    data.layers[layer.id] = target;
    if ( layer.parent_id != 0 )
        data.pending_parents.push_back({target, layer.parent_id});

    target->name.set(layer.name);
    target->render.set(!layer.guide);
    target->animation->first_frame.set(float(layer.in_time));
    target->animation->last_frame.set(float(layer.out_time));
    target->visible.set(layer.properties.visible);
    target->group_color.set(label_color(layer.label_color));
    // The centre is set first as a default, such as (960, 540) for 1920 x 1080; load_transform
    // comes after it so that recorded values can replace it.
    target->transform->position.set(
        QPointF(data.composition->width.get() / 2.0, data.composition->height.get() / 2.0));

    // Stays (1, 1) for null layers and for those without a known source. A source of 200 x 100
    // gives an anchor default of (100, 50) and a scale of (200, 100).
    QPointF anchor_scale(1, 1);
    auto size = asset_size.find(layer.source_id);
    if ( size != asset_size.end() && !layer.null_layer )
    {
        target->transform->anchor_point.set(size->second * 0.5);
        anchor_scale = size->second;
    }
    load_transform(io, target->transform.get(),
                   layer.properties[QStringLiteral("ADBE Transform Group")], &target->opacity,
                   anchor_scale, false);
    target->auto_orient.set(layer.auto_orient);
    // A null layer has its transform and is already in data.layers, so it can serve as a parent,
    // but it gets no content and no masks.
    if ( layer.null_layer )
        return;
    tell_layer_left_out(io, layer);

    // The source decides first; the layer type matters only when there is none.
    if ( layer.source_id != 0 )
        asset_layer(target, layer);
    else if ( layer.layer_type == 4 )
        shape_layer(target, layer);
    // Text layers (type 3) stay empty: their documents give no shapes.

    load_masks(target, layer);
}

void AepLoader::shape_layer(model::Layer* target, const Layer& layer)
{
    load_shape_list(io, document, layer.properties[QStringLiteral("ADBE Root Vectors Group")],
                    target->shapes);
}

// Looks the source up among bitmaps, then compositions, then solids, and adds the matching shapes.
// An id found in none gives a warning and leaves the layer without content.
void AepLoader::asset_layer(model::Layer* target, const Layer& layer)
{
    // Only fills in an empty name, so a name recorded for the layer itself wins over that of its
    // source.
    auto set_name = [target](const QString& name) {
        if ( target->name.get().isEmpty() )
            target->name.set(name);
    };
    if ( auto bitmap = bitmaps.find(layer.source_id); bitmap != bitmaps.end() )
    {
        auto image = std::make_unique<model::Image>(document);
        image->image.set(bitmap->second);
        image->name.set(bitmap->second->name.get());
        set_name(image->name.get());
        target->shapes.insert(std::move(image));
    }
    else if ( auto comp = comps.find(layer.source_id); comp != comps.end() )
    {
        auto precomp = std::make_unique<model::PreCompLayer>(document);
        precomp->timing->start_time.set(float(layer.start_time));
        precomp->timing->stretch.set(float(layer.time_stretch));
        precomp->composition.set(comp->second);
        precomp->name.set(comp->second->name.get());
        precomp->size.set(QSizeF(comp->second->width.get(), comp->second->height.get()));
        set_name(precomp->name.get());
        target->shapes.insert(std::move(precomp));
    }
    else if ( auto color = colors.find(layer.source_id); color != colors.end() )
    {
        auto fill = std::make_unique<model::Fill>(document);
        // The fill gets the colour value and also a link to the named colour it came from.
        fill->color.set(color->second.asset->color.get());
        fill->use.set(color->second.asset);
        target->shapes.insert(std::move(fill));
        auto rect = std::make_unique<model::Rect>(document);
        int width = color->second.solid->width;
        int height = color->second.solid->height;
        rect->size.set(QSizeF(width, height));
        // Half the size, so that the rectangle starts at the layer's origin: 200 x 100 is placed
        // at (100, 50).
        rect->position.set(QPointF(width / 2, height / 2));
        target->shapes.insert(std::move(rect));
        set_name(color->second.asset->name.get());
    }
    else
    {
        warning(AepFormat::tr("Unknown asset type for %1")
                    .arg(layer.name.isEmpty() ? QStringLiteral("Layer") : layer.name));
    }
}

// Collects the masks that take part in clipping, in project order. Those with mode 0 are dropped,
// while an atom whose value is not a mask object is kept. The pointers refer into the parade,
// which has to outlive them.
std::vector<const PropertyBase*> AepLoader::drawn_masks(const PropertyBase& parade)
{
    std::vector<const PropertyBase*> masks;
    for ( const PropertyPair* atom = parade.begin(); atom != parade.end(); ++atom )
        if ( atom->match_name == QLatin1String("ADBE Mask Atom") && atom->value &&
             !(as_mask(*atom->value) && as_mask(*atom->value)->mode == 0) )
            masks.push_back(atom->value.get());
    return masks;
}

// Puts the drawn masks into one group that clips the layer by alpha. A layer without a mask parade
// yields a plain base property here and is left alone.
void AepLoader::load_masks(model::Layer* target, const Layer& layer)
{
    const PropertyBase& parade = layer.properties[QStringLiteral("ADBE Mask Parade")];
    if ( parade.class_type() == PropertyBase::PropertyBaseType )
        return;
    const std::vector<const PropertyBase*> masks = drawn_masks(parade);
    // Masks that shape nothing, or none at all, leave the layer as it is, not hidden under
    // an empty clip.
    if ( masks.empty() )
        return;
    tell_masks_left_out(io, masks);
    target->mask->mask.set(model::MaskSettings::Alpha);
    // One inverted mask alone shows the layer outside it.
    target->mask->inverted.set(masks.size() == 1 && as_mask(*masks[0]) &&
                               as_mask(*masks[0])->inverted);
    auto clip_owned = std::make_unique<model::Group>(document);
    model::Group* clip = clip_owned.get();
    document->set_best_name(clip, QObject::tr("Clip"));
    // The content is already in the list, so index 0 puts the clip ahead of it. The list owns the
    // group from here on, and clip stays valid for the loop.
    target->shapes.insert(std::move(clip_owned), 0);
    for ( const PropertyBase* mask : masks )
        clip->shapes.insert(load_mask(*mask));
}

// Builds a group of a fill, an optional offset and the path, in that order. A part that the mask
// lacks is skipped, so the group may hold just the fill.
std::unique_ptr<model::Group> AepLoader::load_mask(const PropertyBase& mask)
{
    auto group = std::make_unique<model::Group>(document);

    auto fill = std::make_unique<model::Fill>(document);
    // Fully opaque, so without a recorded opacity the mask lets the layer through at full
    // strength.
    fill->color.set(QColor(255, 255, 255, 255));
    document->set_best_name(fill.get());
    // Opacity is recorded in percent and divided by 100: 50 becomes 0.5.
    if ( const PropertyPair* opacity = mask.get_pair(QStringLiteral("ADBE Mask Opacity"));
         opacity && opacity->value )
        load_property_check(io, fill->opacity, *opacity->value, opacity->match_name,
                            &convert_divide<100, double>);
    group->shapes.insert(std::move(fill));

    if ( const PropertyPair* offset = mask.get_pair(QStringLiteral("ADBE Mask Offset"));
         offset && offset->value )
    {
        auto path = std::make_unique<model::OffsetPath>(document);
        document->set_best_name(path.get());
        load_property_check(io, path->amount, *offset->value, offset->match_name,
                            DefaultConverter<float>());
        group->shapes.insert(std::move(path));
    }
    if ( const PropertyPair* shape = mask.get_pair(QStringLiteral("ADBE Mask Shape"));
         shape && shape->value )
    {
        auto path = std::make_unique<model::Path>(document);
        document->set_best_name(path.get());
        load_property_check(io, path->shape, *shape->value, shape->match_name,
                            DefaultConverter<math::bezier::Bezier>());
        // Set for each mask path whatever the loaded shape says, since a mask works by the area it
        // encloses.
        path->closed.set(true);
        group->shapes.insert(std::move(path));
    }
    return group;
}

} // namespace kelvane::io::aep
