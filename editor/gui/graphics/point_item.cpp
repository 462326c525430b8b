/*
 * Keeps a path vertex and its two tangents in step with the three handles that show them. A drag
 * arrives in a slot, which updates the stored point, moves the handles that depend on it and emits
 * modified with commit false; the end of the drag emits it again with commit true. Changes made
 * from code go through set_point, which places the handles without a signal, so modify and
 * set_point_type add one themselves. Whether a tangent handle shows depends on stored flags and on
 * the node's selection.
 */
#include "point_item.hpp"

#include <cmath>

#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include "bezier_item.hpp"
#include "editor/core/math/math.hpp"
#include "move_handle.hpp"

namespace kelvane::gui::graphics {

using math::bezier::Point;
using math::bezier::PointType;

class PointItem::Private
{
public:
    std::unique_ptr<MoveHandle> node;
    std::unique_ptr<MoveHandle> tan_in;
    std::unique_ptr<MoveHandle> tan_out;
    int index;
    Point point;
    // Set only through set_has_tan_in and set_has_tan_out. The show flags below differ: set_point
    // recomputes them from the point each time.
    bool has_tan_in = true;
    bool has_tan_out = true;
    bool show_tan_in = true;
    bool show_tan_out = true;

    // All three conditions must hold, so a point set while its node is unselected keeps both
    // tangents hidden.
    void refresh_tangent_visibility()
    {
        const bool selected = node->isSelected();
        tan_in->setVisible(has_tan_in && show_tan_in && selected);
        tan_out->setVisible(has_tan_out && show_tan_out && selected);
    }

    /// Where the other tangent goes when one tangent of a Smooth or Symmetrical vertex moves.
    QPointF follow(const QPointF& dragged, const QPointF& other) const
    {
        const QPointF pos = point.pos;
        // A mirror image through the vertex: with the vertex at (10, 10), a drag to (13, 14) puts
        // the other tangent at (7, 6).
        if ( point.type == math::bezier::Symmetrical )
            return 2 * pos - dragged;
        if ( point.type == math::bezier::Smooth )
        {
            // The other arm keeps its length and only turns to face away from the dragged one.
            // With the vertex at (0, 0), a drag to (3, 0) takes the other tangent from (0, 5) to
            // (-5, 0). An other tangent of zero length stays on the vertex.
            const QPointF arm = dragged - pos;
            const QPointF other_arm = other - pos;
            const double length = std::hypot(other_arm.x(), other_arm.y());
            const double theta = std::atan2(arm.y(), arm.x()) + 3.141592653589793;
            return pos + length * QPointF(std::cos(theta), std::sin(theta));
        }
        return other;
    }

    /**
     * One tangent dragged to p; the other follows by the vertex's type and the modifiers.
     * Returns the new (dragged, other) pair.
     */
    std::pair<QPointF, QPointF> drag_tangent(QPointF p, const QPointF& old_dragged,
                                             const QPointF& other, MoveHandle* handle,
                                             Qt::KeyboardModifiers mods) const
    {
        const QPointF pos = point.pos;
        auto angle = [&pos](const QPointF& q) {
            return std::atan2(q.y() - pos.y(), q.x() - pos.x());
        };

        // Shift turns both tangents of a corner as one rigid piece. This case returns before the
        // Control test, so Control has no effect when both keys are held on a corner.
        if ( point.type == math::bezier::Corner && (mods & Qt::ShiftModifier) )
        {
            // The angle between the arms is kept: a drag from 0 to 30 degrees with the other arm
            // at 90 gives 30 - (0 - 90) = 120 degrees. The other arm keeps its length, whatever
            // the dragged one does.
            const double a1 = angle(old_dragged), a2 = angle(other), a3 = angle(p);
            const QPointF other_arm = other - pos;
            const double length = std::hypot(other_arm.x(), other_arm.y());
            const double turned = a3 - (a1 - a2);
            return {p, pos + length * QPointF(std::cos(turned), std::sin(turned))};
        }

        // Control holds the tangent to its old direction, so only its length changes: with the
        // vertex at (0, 0) and the tangent at (4, 0), a drag to (3, 3) gives (3, 0).
        if ( mods & Qt::ControlModifier )
        {
            // A tangent lying on its vertex has no direction to keep: it stays as it is.
            if ( old_dragged == pos )
                p = old_dragged;
            else
                p = math::line_closest_point(pos, old_dragged, p);
            // The callers move only the other handle, so the dragged one must be put on the
            // constrained point here.
            handle->setPos(p);
        }
        // follow must see p after the constraint, or the other tangent would line up with the
        // mouse instead of the handle.
        return {p, follow(p, other)};
    }
};

namespace {

std::pair<MoveHandle::Shape, double> node_look(PointType type)
{
    // The node's shape tells the user its type. Corner takes the default, the same look the
    // constructor gives a new node.
    switch ( type )
    {
        case math::bezier::Smooth:
            return {MoveHandle::Square, 6};
        case math::bezier::Symmetrical:
            return {MoveHandle::Circle, 7};
        default:
            return {MoveHandle::Diamond, 8};
    }
}

} // namespace

PointItem::PointItem(int index, const Point& point, QGraphicsItem* parent,
                     model::AnimatableBase* property)
    : QGraphicsObject(parent), d(std::make_unique<Private>())
{
    d->node = std::make_unique<MoveHandle>(this, MoveHandle::Any, MoveHandle::Diamond, 8, false);
    d->tan_in = std::make_unique<MoveHandle>(this, MoveHandle::Any, MoveHandle::Circle, 6, false);
    d->tan_out = std::make_unique<MoveHandle>(this, MoveHandle::Any, MoveHandle::Circle, 6, false);
    d->index = index;
    d->point = point;

    connect(d->node.get(), &MoveHandle::dragged, this, &PointItem::pos_dragged);
    connect(d->tan_in.get(), &MoveHandle::dragged, this, &PointItem::tan_in_dragged);
    connect(d->tan_out.get(), &MoveHandle::dragged, this, &PointItem::tan_out_dragged);
    // The end of a drag on any of the three handles leads to the same commit, which sends the
    // whole point.
    for ( MoveHandle* handle : {d->node.get(), d->tan_in.get(), d->tan_out.get()} )
    {
        connect(handle, &MoveHandle::drag_finished, this, &PointItem::on_commit);
        handle->set_associated_property(property);
    }
    d->node->set_role(MoveHandle::Vertex);
    d->tan_in->set_role(MoveHandle::Tangent);
    d->tan_out->set_role(MoveHandle::Tangent);
    // Comes last because it uses all three handles; it also replaces the node's initial shape with
    // the one for the point's type.
    set_point(point);
}

PointItem::~PointItem()
{
    // The handles go before the graphics item base is destroyed, which deletes the child items it
    // still has.
    d->tan_out.reset();
    d->tan_in.reset();
    d->node.reset();
}

const Point& PointItem::point() const
{
    return d->point;
}

int PointItem::index() const
{
    return d->index;
}

void PointItem::set_index(int index)
{
    d->index = index;
}

BezierItem* PointItem::parent_editor() const
{
    // The cast is unchecked, so this may be called only when the parent is a BezierItem or null.
    return static_cast<BezierItem*>(parentItem());
}

MoveHandle* PointItem::node_handle() const
{
    return d->node.get();
}

MoveHandle* PointItem::tan_in_handle() const
{
    return d->tan_in.get();
}

MoveHandle* PointItem::tan_out_handle() const
{
    return d->tan_out.get();
}

void PointItem::set_point(const Point& point)
{
    // boundingRect is computed from the handles' positions, so the scene has to be told before
    // they move.
    prepareGeometryChange();
    d->point = point;
    d->node->setPos(point.pos);
    d->tan_in->setPos(point.tan_in);
    d->tan_out->setPos(point.tan_out);
    // Reads d->point, so the new point must be stored first. A tangent lying on its vertex would
    // cover the node handle and is not shown.
    d->show_tan_in = !tan_in_empty();
    d->show_tan_out = !tan_out_empty();
    d->refresh_tangent_visibility();
    auto look = node_look(point.type);
    d->node->change_shape(look.first, look.second);
}

void PointItem::modify(const Point& point, const QString& name)
{
    set_point(point);
    on_modified(true, name);
}

void PointItem::set_point_type(PointType type)
{
    // Edits a copy, so that the stored point and the handles change together in set_point.
    Point point = d->point;
    point.type = type;
    point.adjust_handles_from_type();
    set_point(point);
    on_modified(true);
}

void PointItem::show_tan_in(bool show)
{
    // Acts at once, without looking at the node's selection. The choice lasts until the next
    // set_point, which works the flag out again.
    d->show_tan_in = show && d->has_tan_in;
    d->tan_in->setVisible(d->show_tan_in);
    update();
}

void PointItem::show_tan_out(bool show)
{
    d->show_tan_out = show && d->has_tan_out;
    d->tan_out->setVisible(d->show_tan_out);
    update();
}

void PointItem::set_has_tan_in(bool has)
{
    d->has_tan_in = has;
    d->tan_in->setVisible(has && d->show_tan_in && !tan_in_empty() && d->node->isSelected());
    update();
}

void PointItem::set_has_tan_out(bool has)
{
    d->has_tan_out = has;
    d->tan_out->setVisible(has && d->show_tan_out && !tan_out_empty() && d->node->isSelected());
    update();
}

bool PointItem::tan_in_empty() const
{
    // There is no separate mark for a missing tangent: one that coincides with the vertex counts
    // as empty, which is how remove_tangent leaves it.
    return d->point.tan_in == d->point.pos;
}

bool PointItem::tan_out_empty() const
{
    return d->point.tan_out == d->point.pos;
}

void PointItem::set_selected(bool selected)
{
    d->node->setSelected(selected);
    if ( selected )
    {
        d->tan_in->setVisible(d->show_tan_in && d->has_tan_in);
        d->tan_out->setVisible(d->show_tan_out && d->has_tan_out);
    }
    else
    {
        d->tan_in->setVisible(false);
        d->tan_out->setVisible(false);
    }
    update();
}

void PointItem::remove_tangent(MoveHandle* handle)
{
    // The tangents of a symmetrical vertex mirror each other, so one cannot be removed alone.
    if ( d->point.type == math::bezier::Symmetrical )
        return;
    if ( handle == d->tan_in.get() )
        d->point.tan_in = d->point.pos;
    else if ( handle == d->tan_out.get() )
        d->point.tan_out = d->point.pos;
    else
        return;
    handle->setPos(d->point.pos);
    handle->setVisible(false);
    on_modified(true, tr("Remove node tangent"));
    update();
}

void PointItem::tan_in_dragged(const QPointF& p, Qt::KeyboardModifiers mods)
{
    // Both old tangents are passed before either is overwritten, since the result may depend on
    // the old angle between them.
    auto moved = d->drag_tangent(p, d->point.tan_in, d->point.tan_out, d->tan_in.get(), mods);
    prepareGeometryChange();
    d->point.tan_in = moved.first;
    d->point.tan_out = moved.second;
    d->tan_out->setPos(moved.second);
    on_modified(false);
}

void PointItem::tan_out_dragged(const QPointF& p, Qt::KeyboardModifiers mods)
{
    auto moved = d->drag_tangent(p, d->point.tan_out, d->point.tan_in, d->tan_out.get(), mods);
    prepareGeometryChange();
    d->point.tan_out = moved.first;
    d->point.tan_in = moved.second;
    d->tan_in->setPos(moved.second);
    on_modified(false);
}

void PointItem::pos_dragged(const QPointF& p)
{
    prepareGeometryChange();
    // The tangents are absolute positions, so they take the same shift as the vertex: a move from
    // (10, 10) to (15, 10) takes a tangent at (12, 14) to (17, 14).
    const QPointF delta = p - d->point.pos;
    d->point.tan_in += delta;
    d->point.tan_out += delta;
    d->point.pos = p;
    d->tan_in->setPos(d->point.tan_in);
    d->tan_out->setPos(d->point.tan_out);
    on_modified(false);
}

void PointItem::on_modified(bool commit, const QString& name)
{
    // The index tells the receiver which vertex changed, so set_index must be called when the
    // vertex's place in the path changes.
    emit modified(d->index, d->point, commit, name);
}

void PointItem::on_commit()
{
    on_modified(true);
}

// The tangents can lie in any order, hence normalized: corners (10, 0) and (0, 5) give a 10 by 5
// rectangle at (0, 0). The margin of 2 leaves room for the line's width.
QRectF PointItem::boundingRect() const
{
    // Widened to the node and the handles, so everything paint draws repaints.
    return QRectF(d->tan_in->pos(), d->tan_out->pos())
        .normalized()
        .united(QRectF(d->node->pos(), QSizeF(0, 0)))
        .adjusted(-2, -2, 2, 2);
}

void PointItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    // Runs from one tangent through the node to the other, leaving out hidden ones. With both
    // hidden a single point remains and nothing is drawn.
    QPolygonF line;
    if ( d->tan_in->isVisible() )
        line << d->tan_in->pos();
    line << d->node->pos();
    if ( d->tan_out->isVisible() )
        line << d->tan_out->pos();
    if ( line.size() < 2 )
        return;
    QPen pen(option->palette.color(QPalette::Current, QPalette::Highlight), 2, Qt::SolidLine,
             Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    painter->save();
    painter->setPen(pen);
    painter->drawPolyline(line);
    painter->restore();
}

} // namespace kelvane::gui::graphics
