/*
 * Ties one handle to an animated position in both directions. Drags become commands pushed on the
 * property's object, uncommitted while the mouse moves and committed at the end, and a change of
 * the property from elsewhere moves the handle back onto it.
 */
#include "position_item.hpp"

#include "editor/core/command/animation_commands.hpp"
#include "editor/core/model/document/document.hpp"
#include "move_handle.hpp"

namespace kelvane::gui::graphics {

PositionItem::PositionItem(model::AnimatedProperty<QPointF>* position, QGraphicsItem* parent)
    : QGraphicsObject(parent), position(position),
      handle_(new MoveHandle(this, MoveHandle::Any, MoveHandle::Square, 6, false))
{
    handle_->setPos(position->get());
    handle_->set_associated_property(position);
    connect(handle_, &MoveHandle::dragged, this, &PositionItem::on_drag);
    connect(handle_, &MoveHandle::drag_finished, this, &PositionItem::on_commit);
    connect(position->object(), &model::Object::property_changed, this,
            &PositionItem::on_prop_changed);
}

void PositionItem::on_prop_changed(const model::BaseProperty* property)
{
    // The signal comes for the object's other properties too, which do not concern the handle.
    if ( property == position )
        handle_->setPos(position->get());
}

void PositionItem::on_drag(const QPointF& point)
{
    push(point, false);
}

void PositionItem::on_commit()
{
    // The QPointer turns null once the property is destroyed, while the handle may still send
    // signals.
    if ( !position )
        return;
    // The drag has already pushed its values, so the commit repeats the current one.
    push(position->value(), true);
}

void PositionItem::push(const QVariant& value, bool commit)
{
    if ( !position )
        return;
    position->object()->push_command(new command::SetMultipleAnimated(
        position->name(), {position}, {position->value()}, {value}, commit));
}

} // namespace kelvane::gui::graphics
