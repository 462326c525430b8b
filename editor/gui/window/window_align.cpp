/*
 * Lines up the selected nodes on one axis, against an edge or the middle of the composition or of
 * the box around the selection. A first pass measures the nodes in document coordinates and
 * records a reference point for each one that has an area. The target point can only be chosen
 * after that pass, since it may depend on the joint box. A second pass then moves each recorded
 * node until its point reaches the target, inside one undo macro.
 */
#include "editor/gui/window/kelvane_window_private.hpp"

#include "editor/core/command/undo_macro_guard.hpp"
#include "editor/core/model/animation/transform.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/sub_object_property.hpp"

namespace kelvane::gui {

namespace {

/// One node being aligned: document coordinates to its own, and its reference point.
struct AlignRecord
{
    model::VisualNode* node;
    QTransform to_local;
    QPointF point;
};

bool has_area(const QRectF& rect)
{
    return rect.width() > 0 && rect.height() > 0;
}

// With Begin, the node's far edge meets the target's near edge: for a target at x 0 and a node
// spanning 10 to 30, the point is 30, so the node ends up spanning -20 to 0.
AlignPosition outside_edge(AlignPosition position)
{
    return position == AlignPosition::Begin ? AlignPosition::End : AlignPosition::Begin;
}

/// Moves a path by moving its points and their tangents.
void move_path(model::Path* path, const QPointF& offset)
{
    math::bezier::Bezier bezier = path->shape.get();
    for ( math::bezier::Point& point : bezier )
    {
        point.pos += offset;
        // Tangents are stored as positions, not relative to the point, so they shift with it or
        // the curve would change shape.
        point.tan_in += offset;
        point.tan_out += offset;
    }
    path->shape.set_undoable(QVariant::fromValue(bezier), true);
}

void move_node(const AlignRecord& record, const QPointF& target)
{
    model::VisualNode* node = record.node;
    QPointF local_target = record.to_local.map(target);
    QPointF local_point = record.to_local.map(record.point);
    // Subtracting two mapped points cancels the matrix's translation, which mapping the bare
    // difference would add in.
    QPointF offset = local_target - local_point;

    if ( auto path = qobject_cast<model::Path*>(node) )
    {
        move_path(path, offset);
        return;
    }

    if ( model::BaseProperty* property = node->get_property(QStringLiteral("transform")) )
    {
        // The transform's position lives in the parent's coordinates.
        auto sub = dynamic_cast<model::SubObjectPropertyBase*>(property);
        auto transform = sub ? qobject_cast<model::Transform*>(sub->sub_object()) : nullptr;
        if ( !transform )
            return;
        // Mapping both points again turns the local offset into the parent's: at a scale of 2, a
        // local offset of 5 moves the position by 10.
        QTransform local = node->local_transform_matrix(node->time());
        QPointF parent_offset = local.map(local_target) - local.map(local_point);
        transform->position.set_undoable(
            QVariant::fromValue(transform->position.get() + parent_offset), true);
        return;
    }

    if ( model::BaseProperty* position = node->get_property(QStringLiteral("position")) )
        position->set_undoable(QVariant::fromValue(position->value().toPointF() + offset), true);
}

} // namespace

QPointF KelvaneWindow::Private::align_point(const QRectF& rect, AlignDirection direction,
                                            AlignPosition position)
{
    auto along = [&](qreal start, qreal size) {
        switch ( position )
        {
            case AlignPosition::Begin:
                return start;
            case AlignPosition::Center:
                return start + size * 0.5;
            case AlignPosition::End:
                break;
        }
        return start + size;
    };

    // The other axis gets the rectangle's middle, a filler that align() replaces with each node's
    // own coordinate.
    if ( direction == AlignDirection::Horizontal )
        return {along(rect.x(), rect.width()), rect.y() + rect.height() * 0.5};
    return {rect.x() + rect.width() * 0.5, along(rect.y(), rect.height())};
}

void KelvaneWindow::Private::align(AlignDirection direction, AlignPosition position, bool outside)
{
    std::vector<model::VisualNode*> selection = parent->cleaned_selection();
    if ( selection.empty() || !current_document )
        return;

    AlignPosition node_edge = outside ? outside_edge(position) : position;

    std::vector<AlignRecord> records;
    QRectF selection_box;
    for ( model::VisualNode* node : selection )
    {
        model::FrameTime t = node->time();
        QRectF rect = node->local_bounding_rect(t);
        // Nodes without an area (straight lines) neither move nor count.
        if ( !has_area(rect) )
            continue;
        QTransform matrix = node->transform_matrix(t);
        // For a rotated node this is the upright box enclosing it, so its visible extent is what
        // gets aligned.
        QRectF box = matrix.mapRect(rect);
        records.push_back({node, matrix.inverted(), align_point(box, direction, node_edge)});
        selection_box = has_area(selection_box) ? selection_box.united(box) : box;
    }

    // Nothing with an area: nothing moves and no step is left.
    if ( records.empty() )
        return;

    QPointF target;
    bool to_canvas = (action_align_to_canvas && action_align_to_canvas->isChecked()) ||
                     (action_align_to_canvas_group && action_align_to_canvas_group->isChecked());
    // Without a composition, the selection box serves as the target even when a canvas action is
    // checked.
    if ( to_canvas && comp )
    {
        target =
            align_point(QRectF(0, 0, comp->width.get(), comp->height.get()), direction, position);
        if ( action_align_to_canvas_group && action_align_to_canvas_group->isChecked() )
        {
            // Every node moves by the same amount: the selection keeps its layout.
            QPointF group_point = align_point(selection_box, direction, node_edge);
            for ( AlignRecord& record : records )
                record.point = group_point;
        }
    }
    else
    {
        target = align_point(selection_box, direction, position);
    }

    command::UndoMacroGuard macro(KelvaneWindow::tr("Align Selection"), current_document.get());
    for ( const AlignRecord& record : records )
    {
        // Keeping the node's own coordinate on the other axis makes the document offset there
        // zero.
        QPointF node_target = direction == AlignDirection::Horizontal
                                  ? QPointF(target.x(), record.point.y())
                                  : QPointF(record.point.x(), target.y());
        move_node(record, node_target);
    }
}

} // namespace kelvane::gui
