#include "editor/core/model/shapes/layer.hpp"

#include <limits>
#include <optional>
#include <set>
#include <vector>

#include <QPaintDevice>

#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/rasterizer/device_reach.hpp"
#include "editor/core/model/shapes/opacity_layer.hpp"
#include "editor/core/model/shapes/shape_operator.hpp"
#include "editor/core/model/rasterizer/path_rasterizer.hpp"
#include "editor/core/utils/resource_limits.hpp"
#include "editor/core/model/theme_icon.hpp"

namespace kelvane::model {

namespace {

/**
 * Whether target is met walking up from node, through tree parents and parent layers
 * alike: transforms and group colours follow both, so a parent inside the layer loops as
 * surely as a parent that names the layer back. A walk that runs out of steps counts as met.
 */
bool reaches(const VisualNode* node, const VisualNode* target)
{
    std::vector<const VisualNode*> pending{node};
    std::set<const VisualNode*> seen;
    while ( !pending.empty() )
    {
        const VisualNode* current = pending.back();
        pending.pop_back();
        if ( current == target )
            return true;
        if ( !seen.insert(current).second )
            continue;
        if ( seen.size() > std::size_t(utils::limits::max_ancestor_steps) )
            return true;
        if ( VisualNode* parent = current->docnode_visual_parent() )
            pending.push_back(parent);
        if ( VisualNode* group = current->docnode_group_parent() )
            pending.push_back(group);
    }
    return false;
}

} // namespace

Layer::ChildLayerIterator::ChildLayerIterator(const ShapeListProperty* list, const Layer* parent,
                                              int index)
    : list(list), parent_layer(parent), index(index)
{}

void Layer::ChildLayerIterator::find_first()
{
    while ( index < list->size() && list->at(index)->docnode_group_parent() != parent_layer )
        index++;
}

ShapeElement* Layer::ChildLayerIterator::operator*() const
{
    return list->at(index);
}

ShapeElement* Layer::ChildLayerIterator::operator->() const
{
    return list->at(index);
}

Layer::ChildLayerIterator& Layer::ChildLayerIterator::operator++()
{
    index++;
    find_first();
    return *this;
}

Layer::Layer(Document* document) : Group(document) {}

QString Layer::type_name_human() const
{
    return tr("Layer");
}

QIcon Layer::static_tree_icon()
{
    return theme_icon(QStringLiteral("folder"));
}

QIcon Layer::tree_icon() const
{
    if ( mask->mask.get() != MaskSettings::NoMask )
        return theme_icon(QStringLiteral("path-clip-edit"));
    return static_tree_icon();
}

bool Layer::is_top_level() const
{
    return qobject_cast<Composition*>(docnode_parent()) != nullptr;
}

bool Layer::is_valid_parent(DocumentNode* node) const
{
    if ( !node )
        return true;
    if ( !is_top_level() )
        return false;
    auto layer = qobject_cast<Layer*>(node);
    if ( !layer )
        return false;
    return !reaches(layer, this);
}

bool Layer::is_ancestor_of(const Layer* other) const
{
    // A chain longer than the layers of the document can only be a loop made by a file;
    // the bound keeps such a loop from hanging the walk.
    int steps = 0;
    for ( const Layer* layer = other; layer; layer = layer->parent.get() )
    {
        if ( layer == this )
            return true;
        if ( ++steps > utils::limits::max_ancestor_steps )
            return true;
    }
    return false;
}

std::vector<DocumentNode*> Layer::valid_parents() const
{
    std::vector<DocumentNode*> result{nullptr};
    ShapeListProperty* list = owner();
    if ( !is_top_level() || !list )
        return result;
    for ( ShapeElement* element : *list )
    {
        auto layer = qobject_cast<Layer*>(element);
        if ( layer && !reaches(layer, this) )
            result.push_back(layer);
    }
    return result;
}

VisualNode* Layer::docnode_group_parent() const
{
    return parent.get();
}

int Layer::docnode_group_child_count() const
{
    ShapeListProperty* list = owner();
    if ( !list )
        return 0;
    int count = 0;
    for ( ShapeElement* element : *list )
        if ( element->docnode_group_parent() == this )
            count++;
    return count;
}

VisualNode* Layer::docnode_group_child(int index) const
{
    ShapeListProperty* list = owner();
    if ( !list )
        return nullptr;
    ChildLayerIterator it(list, this, 0);
    it.find_first();
    for ( int i = 0; i < index && !it.at_end(); i++ )
        ++it;
    // Past the last group child there is nothing to answer with.
    return it.at_end() ? nullptr : *it;
}

void Layer::on_parent_changed_ref()
{
    docnode_on_update_group();
}

bool Layer::shows_geometry(FrameTime time) const
{
    return render.get() && animation->time_visible(time);
}

QPainterPath Layer::to_painter_path_impl(FrameTime time) const
{
    if ( !shows_geometry(time) )
        return {};
    return Group::to_painter_path_impl(time);
}

QPainterPath Layer::to_clip(FrameTime time) const
{
    if ( !shows_geometry(time) )
        return {};
    if ( mask->mask.get() == MaskSettings::NoMask || shapes.size() < 2 || mask->inverted.get() )
        return Group::to_clip(time);
    // A masked layer clips only where its mask and the rest of it both do.
    QPainterPath rest;
    for ( int i = 1; i < shapes.size(); i++ )
    {
        // As a group's outline: what its stylers and groups draw, up to the first modifier.
        const NodeKind kind = shapes[i]->node_kind();
        if ( kind == NodeKind::Group || ShapeOperator::is_styler(shapes[i]) )
            rest.addPath(shapes[i]->to_clip(time));
        if ( kind == NodeKind::Modifier )
            break;
    }
    rest.setFillRule(Qt::WindingFill);
    QPainterPath masked = rest;
    if ( shapes[0]->visible.get() )
    {
        // Outlines for clipping fill by winding, as paint_masked clips by them.
        QPainterPath mask_clip = shapes[0]->to_clip(time);
        mask_clip.setFillRule(Qt::WindingFill);
        masked = rest.intersected(mask_clip);
    }
    return local_transform_matrix(time).map(masked);
}

void Layer::paint(QPainter* painter, FrameTime time, PaintMode mode, Modifier* modifier) const
{
    if ( !visible.get() )
        return;
    if ( mode == Render && !render.get() )
        return;
    if ( !animation->time_visible(time) )
        return;

    // A layer never hands the modifier it was given on to its children.
    (void)modifier;
    if ( mask->mask.get() == MaskSettings::NoMask )
        Group::paint(painter, time, mode, nullptr);
    else
        paint_masked(painter, time, mode);
}

namespace {

/// Whether a mask lies within the coordinates its coverage can be painted in. The rasterizer
/// fills in fixed point: a mask far larger than any device (a clip made to cover everything,
/// say) would paint nothing, so its outline clips instead.
bool mask_in_reach(const QPainter* painter, const std::optional<QRectF>& covered)
{
    constexpr double mask_reach = 32768;
    return !covered || mapped_within_reach(painter->deviceTransform(), *covered, mask_reach);
}

/**
 * Whether the path clipper may take the outline of a mask, drawn on this painter: it lies
 * within the device's reach, or it is finite and has few elements (a rectangle made to cover
 * everything, say). The clipper recurses over a far outline of many points deeply enough to
 * overflow the stack, and takes minutes over it before that.
 */
bool subtractable(const QPainter* painter, const QPainterPath& outline)
{
    constexpr int far_elements = 64;
    const QTransform& device = painter->deviceTransform();
    const QRectF bounds = outline.controlPointRect();
    return mapped_within_reach(device, bounds) ||
           (mapped_within_reach(device, bounds, std::numeric_limits<double>::max()) &&
            outline.elementCount() <= far_elements);
}

} // namespace

void Layer::paint_masked(QPainter* painter, FrameTime time, PaintMode mode) const
{
    if ( shapes.size() < 2 )
        return;

    painter->save();
    painter->setTransform(group_transform_matrix(time), true);
    if ( !paints_finitely(painter) )
        return painter->restore();

    ShapeElement* mask_child = shapes[0];
    const bool masking = mask_child->visible.get();
    const bool inverted = masking && mask->inverted.get();
    // An inverted mask shows the children everywhere in the composition the mask leaves
    // uncovered, and nowhere outside it. Set through a scope, so that the fills under it
    // still paint directly.
    std::optional<ClipScope> canvas_scope;
    if ( inverted )
        canvas_scope.emplace(painter, canvas_area(painter, time));

    on_paint(painter, time, mode, nullptr);

    const auto children = masked_children();
    const auto paint_children = [&](QPainter* target) {
        for ( ShapeElement* child : children )
            child->paint(target, time, mode, nullptr);
    };
    const auto paint_mask = [&](QPainter* target) { paint_mask_coverage(target, time); };
    if ( !masking )
    {
        if ( painter->opacity() < 1 &&
             more_than_one_paints({children.data(), std::size_t(children.size())}, time) )
            paint_as_one_layer(painter, painted_area(time), paint_children);
        else
            paint_children(painter);
    }
    else if ( const std::optional<QRectF> covered = mask_area(time);
              !mask_in_reach(painter, covered) ||
              !paint_through_mask(painter, masked_area(time, covered, inverted), inverted,
                                  paint_children, paint_mask) )
    {
        // Where the device's pixels cannot be reached, the mask's outline clips instead. An
        // inverted outline the path clipper cannot take leaves out what it masks.
        QPainterPath outline = mask_child->to_clip(time);
        outline.setFillRule(Qt::WindingFill);
        if ( !inverted || subtractable(painter, outline) )
        {
            ClipScope outline_scope(
                painter,
                inverted ? canvas_area(painter, time)
                               .subtracted(within_device_reach(painter->deviceTransform(), outline))
                         : outline);
            paint_children(painter);
        }
        else
        {
            warn_out_of_reach(QStringLiteral("A mask"));
        }
    }
    canvas_scope.reset();
    painter->restore();
}

QPainterPath Layer::canvas_area(const QPainter* painter, FrameTime time) const
{
    QPainterPath area;
    if ( Composition* comp = owner_composition() )
    {
        // Through the layers this one sits in too, so a nested inverted mask still starts
        // from the whole composition.
        area.addPolygon(transform_matrix(time).inverted().map(QPolygonF(comp->rect())));
    }
    else if ( QPaintDevice* device = painter->device() )
    {
        // Outside a composition the whole paint device stands for the canvas.
        area.addPolygon(painter->transform().inverted().map(
            QPolygonF(QRectF(0, 0, device->width(), device->height()))));
    }
    return area;
}

void Layer::paint_mask_coverage(QPainter* painter, FrameTime time) const
{
    ShapeElement* mask_child = shapes[0];
    // A bare shape paints nothing of itself: as a mask it covers the area its outline
    // encloses, wholly.
    if ( mask_child->node_kind() == NodeKind::Shape )
    {
        QPainterPath outline = mask_child->to_clip(time);
        outline.setFillRule(Qt::WindingFill);
        painter->fillPath(outline, Qt::black);
        return;
    }
    // Painted as for output, so that a mask out of its frame range or kept out of renders
    // covers nothing on the canvas either, as its outline is then empty.
    mask_child->paint(painter, time, Render, nullptr);
}

std::optional<QRectF> Layer::mask_area(FrameTime time) const
{
    ShapeElement* mask_child = shapes[0];
    if ( const std::optional<QRectF> covered = mask_child->painted_area(time) )
        return mask_child->local_transform_matrix(time).mapRect(*covered);
    return std::nullopt;
}

std::optional<QRectF> Layer::masked_area(FrameTime time, const std::optional<QRectF>& covered,
                                         bool inverted) const
{
    // Nothing shows outside what the mask covers, which is also quicker to tell than what
    // all the children paint. Inverted, the children bound what shows.
    return inverted ? painted_area(time) : covered;
}

QVarLengthArray<ShapeElement*, 8> Layer::masked_children() const
{
    QVarLengthArray<ShapeElement*, 8> children;
    for ( int i = 1; i < shapes.size(); i++ )
    {
        // Plain shapes paint nothing themselves: the stylers beside them draw them.
        if ( shapes[i]->node_kind() != NodeKind::Shape )
            children.push_back(shapes[i]);
        if ( is_modifier(shapes[i]) )
            break;
    }
    return children;
}

std::unique_ptr<ShapeElement> Layer::to_path() const
{
    auto layer = std::make_unique<Layer>(document());
    convert_into(layer.get());
    return layer;
}

} // namespace kelvane::model

KELVANE_OBJECT_REGISTER(kelvane::model::Layer)
