/*
 * Turns drags on a node's eleven canvas handles into commands that change its anchor, position,
 * rotation and scale. Each move reaches a drag_ slot, which works out a value and pushes it
 * uncommitted; on release the matching commit_ slot pushes the current value again as committed.
 * Position and rotation drags need their _start slot first, as it records what the drag is
 * measured against. Model signals come back through update_transform and update_handles, which
 * refresh the cached matrix and box that later drags read and then end in update_offshoots.
 */
#include "transform_graphics_item.hpp"

#include <cmath>
#include <optional>

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionGraphicsItem>
#include <QVector2D>

#include "canvas.hpp"
#include "editor/app/update_batch.hpp"
#include "editor/core/command/animation_commands.hpp"
#include "editor/core/model/animation/transform.hpp"
#include "editor/core/model/visual_node.hpp"
#include "move_handle.hpp"
#include "outline_pen.hpp"

namespace kelvane::gui::graphics {

using DragSlot = void (TransformGraphicsItem::*)(const QPointF&, Qt::KeyboardModifiers);

namespace {

using Index = TransformGraphicsItem::HandleIndex;

// Rows follow the order of HandleIndex, since the table is read by that index. Opposite corners
// share a diagonal: top left and bottom right use DiagonalDown, the other two DiagonalUp.
constexpr TransformGraphicsItem::HandleLook handle_looks[TransformGraphicsItem::HandleCount] = {
    {MoveHandle::Any, MoveHandle::DiagonalCross, 16},
    {MoveHandle::Rotate, MoveHandle::Circle, 6},
    {MoveHandle::Any, MoveHandle::Cross, 6},
    {MoveHandle::DiagonalDown, MoveHandle::Square, 6},
    {MoveHandle::DiagonalUp, MoveHandle::Square, 6},
    {MoveHandle::DiagonalDown, MoveHandle::Square, 6},
    {MoveHandle::DiagonalUp, MoveHandle::Square, 6},
    {MoveHandle::Vertical, MoveHandle::Diamond, 8},
    {MoveHandle::Vertical, MoveHandle::Diamond, 8},
    {MoveHandle::Horizontal, MoveHandle::Diamond, 8},
    {MoveHandle::Horizontal, MoveHandle::Diamond, 8},
};

// Also indexed by HandleIndex. An array given fewer entries than HandleCount would still compile
// and end in a null slot, so the enum and both tables have to change together.
constexpr DragSlot handle_drags[TransformGraphicsItem::HandleCount] = {
    &TransformGraphicsItem::drag_a,   &TransformGraphicsItem::drag_rot,
    &TransformGraphicsItem::drag_pos, &TransformGraphicsItem::drag_tl,
    &TransformGraphicsItem::drag_tr,  &TransformGraphicsItem::drag_br,
    &TransformGraphicsItem::drag_bl,  &TransformGraphicsItem::drag_t,
    &TransformGraphicsItem::drag_b,   &TransformGraphicsItem::drag_l,
    &TransformGraphicsItem::drag_r,
};

} // namespace

const TransformGraphicsItem::HandleLook& TransformGraphicsItem::handle_look(HandleIndex index)
{
    // The index is not checked and must be below HandleCount.
    return handle_looks[index];
}

// Rot shares its place with Top, and Pos with Left; only handle_offset keeps these pairs apart on
// screen. For a box at (10, 20) sized 100 by 50, Right lands at (110, 45) and both Rot and Top at
// (60, 20).
QPointF TransformGraphicsItem::handle_place(HandleIndex index, const QRectF& box,
                                            const QPointF& anchor)
{
    const double x = box.x(), y = box.y(), w = box.width(), h = box.height();
    switch ( index )
    {
        case Anchor:
            return anchor;
        case Rot:
            return {x + w / 2, y};
        case Pos:
            return {x, y + h / 2};
        case TopLeft:
            return {x, y};
        case TopRight:
            return {x + w, y};
        case BottomRight:
            return {x + w, y + h};
        case BottomLeft:
            return {x, y + h};
        case Top:
            return {x + w / 2, y};
        case Bottom:
            return {x + w / 2, y + h};
        case Left:
            return {x, y + h / 2};
        case Right:
            return {x + w, y + h / 2};
        case HandleCount:
            break;
    }
    return {};
}

// Only the direction is taken from to_screen, so the offset has the same length at every zoom.
QPointF TransformGraphicsItem::handle_offset(HandleIndex index, const QTransform& to_screen)
{
    if ( index != Pos && index != Rot )
        return {};
    // The direction of the node's x axis on screen; translations play no part.
    const double angle = std::atan2(to_screen.m12(), to_screen.m11());
    // Pos lies half a turn from the x axis and Rot a quarter turn back from it. Unturned, that
    // gives (-48, 0) and (0, -48). With the node turned 90 degrees, m11 is 0 and m12 is 1, so Pos
    // goes to (0, -48) and Rot to (48, 0).
    const double turned = index == Pos ? angle - 3.141592653589793 : angle - 1.5707963267948966;
    // Kept to a 1024th of a pixel: the same turn seen through transforms that differ by
    // rounding gives the same offset, and a straight one stays exactly straight.
    auto snapped = [](double v) { return std::round(v * 1024) / 1024; };
    return {snapped(offshoot_length * std::cos(turned)),
            snapped(offshoot_length * std::sin(turned))};
}

class TransformGraphicsItem::Private
{
public:
    struct Handle
    {
        MoveHandle* handle;
        DragSlot drag;
    };

    // Runs while the item's d is still being set up, so nothing here may call an item method that
    // reads d.
    Private(TransformGraphicsItem* item, model::Transform* transform, model::VisualNode* node)
        : transform(transform), node(node), item(item)
    {
        for ( int i = 0; i < HandleCount; i++ )
        {
            const HandleLook& look = handle_looks[i];
            auto handle = new MoveHandle(item, look.direction, look.shape, look.radius, true);
            handles[i] = Handle{handle, handle_drags[i]};
            if ( i == Anchor )
                handle->set_associated_properties({&transform->anchor_point, &transform->position});
            else if ( i == Rot )
                handle->set_associated_property(&transform->rotation);
            else if ( i == Pos )
                handle->set_associated_property(&transform->position);
            else
                handle->set_associated_properties({&transform->position, &transform->scale});
        }
        // The same offsets handle_offset gives for an identity transform, used until
        // update_offshoots first runs.
        handles[Pos].handle->set_offset(QPointF(-offshoot_length, 0));
        handles[Rot].handle->set_offset(QPointF(0, -offshoot_length));
    }

    QPointF place(Index index) const
    {
        return handle_place(index, box, transform->anchor_point.get());
    }

    // Shared by the position, rotation and scale edits, which change one property each; an anchor
    // drag changes two and builds its own command. The property's current value goes in as the old
    // one. Moves pass commit as false, releases as true.
    void push_command(model::AnimatableBase& property, const QVariant& value, bool commit)
    {
        transform->push_command(new command::SetMultipleAnimated(
            property.name(), {&property}, {property.value()}, {value}, commit));
    }

    /**
     * One scale component that moves the edge at coordinate edge to the dragged coordinate
     * with the anchor fixed; nothing when the edge sits on the anchor. Zero would collapse the
     * node, so it becomes a hundredth on the side of the drag.
     */
    static std::optional<float> scale_component(double scale, double edge, double anchor,
                                                double dragged)
    {
        // The ratio multiplies the current scale because the dragged point is measured in the
        // node's own coordinates. With scale 1, edge 100 and anchor 50, a drag to 75 gives 1 * 25
        // / 50 = 0.5; a drag to 25 crosses the anchor and gives -0.5, which mirrors the node.
        const double d0 = edge - anchor;
        if ( d0 == 0 )
            return std::nullopt;
        double result = scale * (dragged - anchor) / d0;
        // Also reached when the current scale is already zero, which multiplying alone could never
        // leave.
        if ( result == 0 )
            result = dragged >= anchor ? 0.01 : -0.01;
        return float(result);
    }

    // Solves one axis and writes the other back as it was. The edge is an x coordinate when
    // horizontal is true, otherwise a y coordinate.
    void drag_side(bool horizontal, double edge, const QPointF& p)
    {
        const QVector2D scale = transform->scale.get();
        const QPointF anchor = transform->anchor_point.get();
        std::optional<float> component = horizontal
                                             ? scale_component(scale.x(), edge, anchor.x(), p.x())
                                             : scale_component(scale.y(), edge, anchor.y(), p.y());
        if ( !component )
            return;
        QVector2D value = scale;
        if ( horizontal )
            value.setX(*component);
        else
            value.setY(*component);
        push_command(transform->scale, QVariant::fromValue(value), false);
    }

    // Each axis is solved on its own around the anchor, so it is the anchor and not the opposite
    // corner that stays put. For a 100 by 50 box at the origin with anchor (50, 25) and scale (1,
    // 1), dragging the top left corner to (25, 0) gives -25 / -50 = 0.5 across and -25 / -25 = 1
    // down.
    void drag_corner(double edge_x, double edge_y, const QPointF& p,
                     Qt::KeyboardModifiers modifiers)
    {
        const QVector2D scale = transform->scale.get();
        const QPointF anchor = transform->anchor_point.get();
        std::optional<float> sy = scale_component(scale.y(), edge_y, anchor.y(), p.y());
        std::optional<float> sx = scale_component(scale.x(), edge_x, anchor.x(), p.x());
        // An axis whose edge sits on the anchor keeps its current scale; the move is dropped only
        // when both axes are like that.
        if ( !sx && !sy )
            return;
        QVector2D value(sx.value_or(scale.x()), sy.value_or(scale.y()));
        // Control gives both axes the mean of the two results, so (2, 1) becomes (1.5, 1.5) and
        // earlier uneven proportions are lost.
        if ( modifiers & Qt::ControlModifier )
        {
            const float mean = (value.x() + value.y()) * 0.5f;
            value = QVector2D(mean, mean);
        }
        push_command(transform->scale, QVariant::fromValue(value), false);
    }

    // This pointer and node turn null when their object is deleted, which can happen while the
    // handles still exist; the slots that use them test both first.
    QPointer<model::Transform> transform;
    QPointer<model::VisualNode> node;
    Handle handles[HandleCount];
    // The node's local bounds as of the last update_handles; the resize drags take their edges
    // from it.
    QRectF box;
    // Maps the node's local coordinates to those its position is given in. It has to follow each
    // property change at once, as drag_a depends on it within a single move.
    QTransform matrix;
    QTransform inverse;
    // The pointer at the press, in the parent's coordinates. Like parent_inverse and
    // drag_start_position, it is set by drag_pos_start and stays fixed for the whole drag.
    QPointF drag_start_point;
    QTransform parent_inverse;
    QPointF drag_start_position;
    /// The turn under way: scene points into the coordinates the rotation acts in, the
    /// pivot there, the pointer's last angle around it and how far it has turned since the
    /// press (past half a turn too), and the rotation at the press.
    QTransform rot_scene_to_parent;
    bool rot_measurable = false;
    QPointF rot_pivot;
    double rot_last_angle = 0;
    double rot_turned = 0;
    double rot_start = 0;
    TransformGraphicsItem* item;
    // Null until find_canvas meets a Canvas, and null again if that view is deleted; the offshoots
    // then follow the scene transform alone.
    QPointer<Canvas> canvas;
};

// Wires two paths: signals from the node and its transform refresh the cached geometry, and
// signals from the handles write to the model. A drag's own changes come back along the first path
// as well.
TransformGraphicsItem::TransformGraphicsItem(model::Transform* transform, model::VisualNode* target,
                                             QGraphicsItem* parent)
    : QGraphicsObject(parent), d(std::make_unique<Private>(this, transform, target))
{
    // A group's box is a walk over its children: a batch adding or removing many of them
    // places the handles once.
    connect(target, &model::VisualNode::bounding_rect_changed, this,
            [this] { app::UpdateBatch::run(this, 0, [this] { update_handles(); }); });
    connect(target, &model::VisualNode::transform_matrix_changed, this,
            &TransformGraphicsItem::update_offshoots);
    connect(transform, &model::Object::property_changed, this,
            &TransformGraphicsItem::update_transform);
    // No signal has arrived yet, so the cached matrix, the box and the handle places are filled
    // directly.
    update_transform();
    update_handles();

    for ( const Private::Handle& record : d->handles )
        connect(record.handle, &MoveHandle::dragged, this, record.drag);
    connect(d->handles[Anchor].handle, &MoveHandle::drag_finished, this,
            &TransformGraphicsItem::commit_anchor);
    connect(d->handles[Rot].handle, &MoveHandle::drag_starting, this,
            &TransformGraphicsItem::drag_rot_start);
    connect(d->handles[Rot].handle, &MoveHandle::drag_finished, this,
            &TransformGraphicsItem::commit_rot);
    connect(d->handles[Pos].handle, &MoveHandle::drag_starting, this,
            &TransformGraphicsItem::drag_pos_start);
    connect(d->handles[Pos].handle, &MoveHandle::drag_finished, this,
            &TransformGraphicsItem::commit_pos);
    // Relies on the enum order: everything from TopLeft up to HandleCount is a resize handle, so a
    // handle of another kind belongs before TopLeft.
    for ( int i = TopLeft; i < HandleCount; i++ )
        connect(d->handles[i].handle, &MoveHandle::drag_finished, this,
                &TransformGraphicsItem::commit_scale);
}

// Defined where Private is complete, as unique_ptr needs the full type to delete it.
TransformGraphicsItem::~TransformGraphicsItem() = default;

MoveHandle* TransformGraphicsItem::handle(HandleIndex index) const
{
    return d->handles[index].handle;
}

void TransformGraphicsItem::set_transform_matrix(const QTransform& t)
{
    setTransform(t);
}

void TransformGraphicsItem::update_transform()
{
    if ( !d->transform || !d->node )
        return;
    d->matrix = d->transform->transform_matrix(d->transform->time(), false);
    d->inverse = d->matrix.inverted();
    update_offshoots();
}

void TransformGraphicsItem::update_handles()
{
    if ( !d->transform || !d->node )
        return;
    // Must come before the box changes: boundingRect is computed from it, and the scene needs
    // notice while the old area still holds.
    prepareGeometryChange();
    d->box = d->node->local_bounding_rect(d->node->time());
    for ( int i = 0; i < HandleCount; i++ )
        d->handles[i].handle->setPos(d->place(HandleIndex(i)));
    update_offshoots();
}

void TransformGraphicsItem::update_offshoots()
{
    // The box's own area does not depend on where the handles are drawn.
    if ( !d->transform || !d->node )
        return;
    // A changed anchor point arrives through update_transform, which does not run update_handles,
    // so its handle is moved here.
    d->handles[Anchor].handle->setPos(d->place(Anchor));

    QTransform to_screen = sceneTransform();
    // Qt applies the left factor first: item to scene, then scene to view.
    if ( d->canvas )
        to_screen = to_screen * d->canvas->transform();
    d->handles[Pos].handle->set_offset(handle_offset(Pos, to_screen));
    d->handles[Rot].handle->set_offset(handle_offset(Rot, to_screen));
}

// Moves the anchor to p and shifts the position so that the node stays where it is drawn. At scale
// 2, unrotated and with position (0, 0), moving the anchor from (0, 0) to (10, 0) would send the
// node's origin to (-20, 0), so the position becomes (20, 0).
void TransformGraphicsItem::drag_a(const QPointF& p, Qt::KeyboardModifiers)
{
    if ( !d->transform || !d->node )
        return;
    const QPointF before = d->matrix.map(QPointF(0, 0));
    const QPointF old_anchor = d->transform->anchor_point.get();
    // Try the anchor at p to see where the node's origin would go, then put it back.
    d->transform->anchor_point.set(p);
    // Works only because set() leads through property_changed to update_transform, which rebuilds
    // the matrix before this line. Otherwise both points would be equal and the node would jump.
    const QPointF after = d->matrix.map(QPointF(0, 0));
    d->transform->anchor_point.set(old_anchor);
    const QPointF position = d->transform->position.get() + (before - after);
    d->transform->push_command(new command::SetMultipleAnimated(
        tr("Drag anchor point"), {&d->transform->anchor_point, &d->transform->position}, {},
        {QVariant::fromValue(p), QVariant::fromValue(position)}, false));
}

// The last drag_a has already stored both values, so the release pushes them unchanged, under the
// same name and property list, with commit set.
void TransformGraphicsItem::commit_anchor()
{
    if ( !d->transform || !d->node )
        return;
    d->transform->push_command(new command::SetMultipleAnimated(
        tr("Drag anchor point"), {&d->transform->anchor_point, &d->transform->position}, {},
        {d->transform->anchor_point.value(), d->transform->position.value()}, true));
}

void TransformGraphicsItem::drag_pos_start(const QPointF& p)
{
    if ( !d->transform || !d->node )
        return;
    // The position is given in the parent's coordinates, so the pointer is taken from item to
    // scene to parent; without a parent, scene coordinates serve as they are.
    model::VisualNode* parent = d->node->docnode_fuzzy_parent();
    const QTransform parent_matrix =
        parent ? parent->transform_matrix(d->node->time()) : QTransform();
    d->parent_inverse = parent_matrix.inverted();
    d->drag_start_point = d->parent_inverse.map(mapToScene(p));
    d->drag_start_position = d->transform->position.get();
}

void TransformGraphicsItem::drag_pos(const QPointF& p, Qt::KeyboardModifiers modifiers)
{
    if ( !d->transform || !d->node )
        return;
    // Measured from the press and not from the last move, so rounding does not add up and letting
    // go of Control brings back the full movement.
    QPointF delta = d->parent_inverse.map(mapToScene(p)) - d->drag_start_point;
    if ( modifiers & Qt::ControlModifier )
    {
        // Keeps the larger movement along the parent's axes: (30, -12) becomes (30, 0), and a tie
        // keeps x.
        if ( std::abs(delta.y()) > std::abs(delta.x()) )
            delta.setX(0);
        else
            delta.setY(0);
    }
    d->push_command(d->transform->position, QVariant::fromValue(d->drag_start_position + delta),
                    false);
}

void TransformGraphicsItem::commit_pos()
{
    if ( !d->transform || !d->node )
        return;
    d->push_command(d->transform->position, d->transform->position.value(), true);
}

void TransformGraphicsItem::drag_rot_start(const QPointF&)
{
    if ( !d->transform || !d->node )
        return;
    // The handle is drawn away from the box and the pointer may grab it anywhere: the turn
    // is measured at the pointer, around the point the node turns around (its anchor, which
    // the matrix puts at the position), in the coordinates the rotation acts in.
    bool invertible = false;
    const QTransform scene_to_local = sceneTransform().inverted(&invertible);
    // A node scaled flat has no inverse; drag_rot then ignores the whole turn.
    d->rot_measurable = invertible;
    // Goes from the scene back to the node, then through the node's own matrix. Where the item's
    // scene transform is that matrix followed by the parents', the node's part cancels out, and
    // what is left does not turn with the node.
    d->rot_scene_to_parent = scene_to_local * d->matrix;
    d->rot_pivot = d->matrix.map(d->transform->anchor_point.get());
    const QPointF arm =
        d->rot_scene_to_parent.map(d->handles[Rot].handle->pointer_scene_pos()) - d->rot_pivot;
    d->rot_last_angle = std::atan2(arm.y(), arm.x());
    d->rot_turned = 0;
    d->rot_start = d->transform->rotation.get();
}

void TransformGraphicsItem::drag_rot(const QPointF&, Qt::KeyboardModifiers modifiers)
{
    if ( !d->transform || !d->node || !d->rot_measurable )
        return;
    const QPointF arm =
        d->rot_scene_to_parent.map(d->handles[Rot].handle->pointer_scene_pos()) - d->rot_pivot;
    // On the pivot the pointer has no angle; the last one is kept and the next move is measured
    // from it.
    if ( arm.isNull() )
        return;
    // Summed move by move, so that the pointer can go round more than once.
    const double angle = std::atan2(arm.y(), arm.x());
    // The remainder lies within half a turn either way, so crossing the seam of atan2 is not taken
    // for a turn back: from 170 to -170 degrees the difference is -340, and 20 is added.
    d->rot_turned += std::remainder(angle - d->rot_last_angle, 2 * 3.141592653589793);
    d->rot_last_angle = angle;
    double degrees = d->rot_start + d->rot_turned * 57.29577951308232;
    if ( modifiers & Qt::ControlModifier )
    {
        // Rounds the whole rotation, not just the turn, to a multiple of 15. The cast cuts toward
        // zero, hence the signed half: 52 gives k = 3.47, then 3, then 45, and -52 gives -45. The
        // free angle stays in rot_turned, so letting go of Control returns to it.
        const double k = degrees / 15;
        degrees = 15 * double(long(k + (k < 0 ? -0.5 : 0.5)));
    }
    d->push_command(d->transform->rotation, QVariant::fromValue(float(degrees)), false);
}

void TransformGraphicsItem::commit_rot()
{
    if ( !d->transform || !d->node )
        return;
    d->push_command(d->transform->rotation, d->transform->rotation.value(), true);
}

// The four corner slots differ only in the corner they pass on, which must be the one handle_place
// gives their handle; with another, the scale would jump at the first move.
void TransformGraphicsItem::drag_tl(const QPointF& p, Qt::KeyboardModifiers modifiers)
{
    if ( !d->transform || !d->node )
        return;
    d->drag_corner(d->box.x(), d->box.y(), p, modifiers);
}

void TransformGraphicsItem::drag_tr(const QPointF& p, Qt::KeyboardModifiers modifiers)
{
    if ( !d->transform || !d->node )
        return;
    d->drag_corner(d->box.x() + d->box.width(), d->box.y(), p, modifiers);
}

void TransformGraphicsItem::drag_br(const QPointF& p, Qt::KeyboardModifiers modifiers)
{
    if ( !d->transform || !d->node )
        return;
    d->drag_corner(d->box.x() + d->box.width(), d->box.y() + d->box.height(), p, modifiers);
}

void TransformGraphicsItem::drag_bl(const QPointF& p, Qt::KeyboardModifiers modifiers)
{
    if ( !d->transform || !d->node )
        return;
    d->drag_corner(d->box.x(), d->box.y() + d->box.height(), p, modifiers);
}

// Side slots pass the single coordinate their edge has and ignore the modifiers, so Control
// changes nothing here.
void TransformGraphicsItem::drag_t(const QPointF& p, Qt::KeyboardModifiers)
{
    if ( !d->transform || !d->node )
        return;
    d->drag_side(false, d->box.y(), p);
}

void TransformGraphicsItem::drag_b(const QPointF& p, Qt::KeyboardModifiers)
{
    if ( !d->transform || !d->node )
        return;
    d->drag_side(false, d->box.y() + d->box.height(), p);
}

void TransformGraphicsItem::drag_l(const QPointF& p, Qt::KeyboardModifiers)
{
    if ( !d->transform || !d->node )
        return;
    d->drag_side(true, d->box.x(), p);
}

void TransformGraphicsItem::drag_r(const QPointF& p, Qt::KeyboardModifiers)
{
    if ( !d->transform || !d->node )
        return;
    d->drag_side(true, d->box.x() + d->box.width(), p);
}

// Ends a drag of any of the eight resize handles, as they all change the scale alone.
void TransformGraphicsItem::commit_scale()
{
    if ( !d->transform || !d->node )
        return;
    d->push_command(d->transform->scale, d->transform->scale.value(), true);
}

// Grows the box up and, while the position handle is shown, to the left, widening it by as much so
// that the right and bottom edges stay put. A 100 by 50 box at the origin gives (-48, -48) sized
// 148 by 98, or (0, -48) sized 100 by 98 with that handle hidden.
QRectF TransformGraphicsItem::boundingRect() const
{
    const QRectF& box = d->box;
    const bool pos_shown = d->handles[Pos].handle->isVisible();
    const double reach = offshoot_length;
    return QRectF(pos_shown ? box.x() - reach : box.x(), box.y() - reach,
                  pos_shown ? box.width() + reach : box.width(), box.height() + reach);
}

void TransformGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
                                  QWidget*)
{
    // Tries again here because the item may have joined its scene before the scene had a view.
    find_canvas();
    painter->save();
    painter->setPen(outline_pen(option->palette));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(d->box);
    painter->restore();
}

void TransformGraphicsItem::find_canvas()
{
    // Leaving early while a canvas is held also keeps its rotated signal from being connected
    // twice.
    if ( d->canvas || !scene() || scene()->views().empty() )
        return;
    if ( auto canvas = qobject_cast<Canvas*>(scene()->views().front()) )
    {
        d->canvas = canvas;
        connect(canvas, &Canvas::rotated, this, &TransformGraphicsItem::update_offshoots);
        update_offshoots();
    }
}

QVariant TransformGraphicsItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // The canvas is taken as soon as the item is in its scene: an editor made for a press on
    // a turned canvas has its offshoots where they are drawn before it is ever painted.
    if ( change == ItemSceneHasChanged )
    {
        find_canvas();
        // Needed even after find_canvas, which updates the offshoots only when it takes a new
        // canvas.
        update_offshoots();
    }
    return QGraphicsObject::itemChange(change, value);
}

} // namespace kelvane::gui::graphics
