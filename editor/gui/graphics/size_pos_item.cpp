/*
 * Turns drags of two opposite corner handles into undoable changes of a size and a centre
 * position. A drag step adjusts the pointer position, updates rect and calls push(false); the end
 * of the drag calls push(true) with the last rect. When either property changes, on_prop_changed()
 * rebuilds rect from the stored values and moves both handles, so edits made elsewhere show up
 * too. on_drag_start() has to come before a drag with Ctrl, because snapping uses the corners it
 * saves.
 */
#include "size_pos_item.hpp"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include "editor/core/command/animation_commands.hpp"
#include "editor/core/math/math.hpp"
#include "editor/core/model/document/document.hpp"
#include "move_handle.hpp"
#include "outline_pen.hpp"

namespace kelvane::gui::graphics {

// Only size's object is connected and receives the commands, so position is expected to belong to
// that same object.
SizePosItem::SizePosItem(model::AnimatedProperty<QSizeF>* size,
                         model::AnimatedProperty<QPointF>* position, QGraphicsItem* parent)
    : QGraphicsObject(parent), size(size), position(position),
      tl(new MoveHandle(this, MoveHandle::Any, MoveHandle::Square, 6, false)),
      br(new MoveHandle(this, MoveHandle::Any, MoveHandle::Square, 6, false))
{
    for ( MoveHandle* handle : {tl, br} )
    {
        handle->set_associated_properties({size, position});
        connect(handle, &MoveHandle::drag_starting, this, &SizePosItem::on_drag_start);
        connect(handle, &MoveHandle::drag_finished, this, &SizePosItem::on_commit);
    }
    connect(tl, &MoveHandle::dragged, this, &SizePosItem::on_drag_tl);
    connect(br, &MoveHandle::dragged, this, &SizePosItem::on_drag_br);
    connect(size->object(), &model::Object::property_changed, this, &SizePosItem::on_prop_changed);
    on_prop_changed(size);
}

void SizePosItem::on_prop_changed(const model::BaseProperty* property)
{
    if ( !size || !position || (property != size && property != position) )
        return;
    // boundingRect() returns rect, so the scene has to be told before it changes. A 40 by 20 size
    // at (100, 50) puts the handles at (80, 40) and (120, 60).
    prepareGeometryChange();
    const QSizeF s = size->get();
    rect = box(s, position->get());
    tl->setPos(rect.topLeft());
    br->setPos(rect.topLeft() + QPointF(s.width(), s.height()));
}

void SizePosItem::on_drag_start()
{
    start_tl = tl->pos();
    start_br = br->pos();
}

// Takes the nearest of three places for p: level with reference, straight above or below it, or on
// the starting diagonal. With corners (0, 0) and (100, 100), reference (100, 100) and p (130,
// 104), the squared distances are 16, 900 and 338, so (130, 100) wins and only the width changes.
QPointF SizePosItem::snapped(const QPointF& p, const QPointF& reference) const
{
    auto distance = [&p](const QPointF& q) { return QPointF::dotProduct(q - p, q - p); };
    QPointF best(p.x(), reference.y());
    for ( QPointF candidate :
          {QPointF(reference.x(), p.y()), math::line_closest_point(start_tl, start_br, p)} )
        if ( distance(candidate) < distance(best) )
            best = candidate;
    return best;
}

void SizePosItem::on_drag_br(QPointF p, Qt::KeyboardModifiers modifiers)
{
    // Two equal starting corners define no diagonal to snap to.
    if ( (modifiers & Qt::ControlModifier) && start_tl != start_br )
        p = snapped(p, start_br);
    // Stopping at the top-left corner keeps width and height from going below zero while that
    // corner stays fixed.
    p.setX(std::max(p.x(), rect.left()));
    p.setY(std::max(p.y(), rect.top()));
    if ( modifiers & Qt::ShiftModifier )
    {
        // Mirrors p through the centre to get the other corner: a 100 by 60 box at (0, 0) with p
        // at (120, 70) becomes 140 by 80 at (-20, -10).
        const QPointF c = rect.center();
        const double left = 2 * c.x() - p.x();
        const double top = 2 * c.y() - p.y();
        rect = QRectF(left, top, p.x() - left, p.y() - top);
    }
    else
    {
        rect.setWidth(p.x() - rect.left());
        rect.setHeight(p.y() - rect.top());
    }
    push(false);
}

void SizePosItem::on_drag_tl(QPointF p, Qt::KeyboardModifiers modifiers)
{
    if ( (modifiers & Qt::ControlModifier) && start_tl != start_br )
        p = snapped(p, start_tl);
    p.setX(std::min(p.x(), rect.left() + rect.width()));
    p.setY(std::min(p.y(), rect.top() + rect.height()));
    if ( modifiers & Qt::ShiftModifier )
    {
        const QPointF c = rect.center();
        rect = QRectF(p.x(), p.y(), 2 * (c.x() - p.x()), 2 * (c.y() - p.y()));
    }
    else
    {
        // The bottom-right corner stays.
        rect.setLeft(p.x());
        rect.setTop(p.y());
    }
    push(false);
}

void SizePosItem::on_commit()
{
    push(true);
}

bool SizePosItem::previous_command_is_ours() const
{
    model::Document* document = size ? size->object()->document() : nullptr;
    if ( !document )
        return false;
    QUndoStack& stack = document->undo_stack();
    // Even the very first command on the stack counts: the drag that made it must merge.
    if ( stack.index() < 1 )
        return false;
    // index() counts the applied commands, so index() - 1 is the last one applied, even if undone
    // ones follow it. The property list must match in order too; a command on the size alone does
    // not count.
    auto previous =
        dynamic_cast<const command::SetMultipleAnimated*>(stack.command(stack.index() - 1));
    return previous && previous->id() == command::SetMultipleAnimatedId &&
           previous->properties() ==
               std::vector<model::AnimatableBase*>{size.data(), position.data()};
}

void SizePosItem::push(bool commit)
{
    if ( !size || !position )
        return;
    // The inverse of box(): the position property stores the centre, so moving one corner alone
    // shifts it as well.
    const QPointF c = rect.topLeft() + QPointF(rect.width() / 2, rect.height() / 2);
    const QPointF current = position->get();
    std::vector<model::AnimatableBase*> props{size.data()};
    QVariantList before{size->value()};
    QVariantList after{QVariant::fromValue(rect.size())};
    // Keep adding the position while a drag that moved the centre goes on, so that the
    // uncommitted steps keep merging into one.
    if ( !qFuzzyCompare(current.x(), c.x()) || !qFuzzyCompare(current.y(), c.y()) ||
         previous_command_is_ours() )
    {
        // The three lists are parallel: an entry added to one needs its partner in the other two.
        props.push_back(position.data());
        before.push_back(position->value());
        after.push_back(QVariant::fromValue(c));
    }
    size->object()->push_command(
        new command::SetMultipleAnimated(size->name(), props, before, after, commit));
    prepareGeometryChange();
}

void SizePosItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    painter->save();
    painter->setPen(outline_pen(option->palette));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect);
    painter->restore();
}

} // namespace kelvane::gui::graphics
