#include "editor/core/model/shapes/painted_boxes.hpp"

#include <vector>

#include <QPainter>

#include "editor/core/model/rasterizer/device_reach.hpp"
#include "editor/core/model/visual_node.hpp"
#include "editor/core/utils/resource_limits.hpp"

namespace kelvane::model {

namespace {

thread_local PaintArea* current_area = nullptr;

/// Past what the painter's antialiasing reaches beyond a box, in device pixels.
constexpr double antialias_margin = 2;

/// More rectangles than this in an exposed region are taken as their bounds.
constexpr int max_rects = 16;

/// The rectangle's bounds through the matrix, where both are finite and the matrix keeps lines
/// parallel (a projection may take a box round through infinity). Measured for every group,
/// so no corner is mapped where the matrix moves nothing.
std::optional<QRectF> mapped_box(const QTransform& matrix, const QRectF& rect)
{
    const QTransform::TransformationType type = matrix.type();
    if ( type == QTransform::TxProject )
        return std::nullopt;
    const QRectF mapped = type == QTransform::TxNone ? rect : matrix.mapRect(rect);
    if ( !within_reach(mapped) )
        return std::nullopt;
    return mapped;
}

} // namespace

void PaintedBoxes::clear()
{
    // Told of every change of every node: the buckets of an empty map are not wiped again.
    if ( !known.empty() )
        known = {};
}

void PaintedBoxes::forget_up(const VisualNode* node)
{
    if ( known.empty() || !node )
        return;
    known.erase(node);
    // A box is measured with those of all the groups below it, so above a group that has
    // none, no box is told either: the walk up ends there.
    for ( const VisualNode* at = node->docnode_visual_parent(); at && known.erase(at);
          at = at->docnode_visual_parent() )
        ;
}

void PaintedBoxes::forget_below(const VisualNode* node)
{
    if ( known.empty() || !node )
        return;
    std::vector<const VisualNode*> pending{node};
    while ( !pending.empty() )
    {
        const VisualNode* at = pending.back();
        pending.pop_back();
        known.erase(at);
        for ( int i = 0, count = at->docnode_child_count(); i < count; i++ )
            if ( const VisualNode* child = at->docnode_visual_child(i) )
                pending.push_back(child);
    }
}

std::optional<QRectF> PaintedBoxes::box(const VisualNode* group, FrameTime t)
{
    return box_within(group, t, 0);
}

std::optional<QRectF> PaintedBoxes::box_within(const VisualNode* group, FrameTime t, int depth)
{
    if ( auto found = known.find(group); found != known.end() && found->second.time == t )
        return found->second.box;
    // Deeper groups are painted without a look at their box: measuring each one's would walk
    // all those below it again.
    std::optional<QRectF> box;
    if ( depth < utils::limits::max_depth )
        box = measure(group, t, depth);
    known.insert_or_assign(group, Known{t, box});
    return box;
}

std::optional<QRectF> PaintedBoxes::measure(const VisualNode* group, FrameTime t, int depth)
{
    // A group paints nothing of its own: what its groups and stylers paint, through its matrix
    // and, where it masks, inside or outside its mask, which is one of its children.
    QRectF area;
    for ( int i = 0, count = group->docnode_child_count(); i < count; i++ )
    {
        const VisualNode* child = group->docnode_visual_child(i);
        if ( !child )
            return std::nullopt;
        std::optional<QRectF> painted;
        switch ( child->node_kind() )
        {
            case VisualNode::NodeKind::Shape:
                // Drawn by the stylers that take it in.
                continue;
            case VisualNode::NodeKind::Group:
                painted = box_within(child, t, depth + 1);
                break;
            default:
                if ( !child->paints_within_area() )
                    return std::nullopt;
                // A stroke of no width, say, which the importers add to many groups.
                if ( child->paints_nothing(t) )
                    continue;
                if ( const std::optional<QRectF> own = child->painted_area(t) )
                    painted = mapped_box(child->group_transform_matrix(t), *own);
                break;
        }
        if ( !painted )
            return std::nullopt;
        area |= *painted;
    }
    return mapped_box(group->group_transform_matrix(t), area);
}

PaintArea::PaintArea(const QPainter* painter, FrameTime time, const QRegion& device_area,
                     PaintedBoxes& boxes)
    : painter(device_area.isEmpty() ? nullptr : painter), time(time), boxes(boxes),
      enclosing(current_area)
{
    if ( device_area.rectCount() > max_rects )
        rects.push_back(QRectF(device_area.boundingRect()));
    else
        for ( const QRect& rect : device_area )
            rects.push_back(QRectF(rect));
    current_area = this;
}

PaintArea::~PaintArea()
{
    current_area = enclosing;
}

bool PaintArea::passes_by(const VisualNode* child, const QPainter* painter, FrameTime t,
                          const Modifier* modifier)
{
    const PaintArea* area = current_area;
    // A modifier paints what it makes of the group, which its box does not hold. A node's box
    // is kept for its own time only, where every change of its values is told.
    if ( !area || area->painter != painter || modifier ||
         child->node_kind() != VisualNode::NodeKind::Group || !(t == area->time) ||
         !(child->time() == t) )
        return false;
    const std::optional<QRectF> box = area->boxes.box(child, t);
    return box && !box->isNull() && area->outside(*box, painter);
}

bool PaintArea::outside(const QRectF& box, const QPainter* on) const
{
    const std::optional<QRectF> device = mapped_box(on->deviceTransform(), box);
    if ( !device )
        return false;
    const QRectF reach =
        device->adjusted(-antialias_margin, -antialias_margin, antialias_margin, antialias_margin);
    for ( const QRectF& rect : rects )
        if ( reach.intersects(rect) )
            return false;
    return true;
}

} // namespace kelvane::model
