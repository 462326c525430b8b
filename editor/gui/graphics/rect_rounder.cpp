/*
 * Turns the height of a handle on a rectangle's right edge into its corner rounding and back.
 * update_handle caches the bounds and places the handle; a drag clamps the handle within those
 * bounds, and push reads the rounding from where the handle ended up.
 */
#include "rect_rounder.hpp"

#include <algorithm>

#include "editor/core/command/animation_commands.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "move_handle.hpp"

namespace kelvane::gui::graphics {

RectRounder::RectRounder(model::Rect* rect, QGraphicsItem* parent)
    : QGraphicsObject(parent), rect(rect),
      handle_(new MoveHandle(this, MoveHandle::Any, MoveHandle::Circle, 6, false))
{
    handle_->set_associated_property(&rect->rounded);
    connect(handle_, &MoveHandle::dragged, this, &RectRounder::on_drag);
    connect(handle_, &MoveHandle::drag_finished, this, &RectRounder::on_commit);
    connect(rect, &model::Object::property_changed, this, &RectRounder::on_prop_changed);
    update_handle();
}

double RectRounder::clamped_y(const QRectF& bounds, double y)
{
    // With top 10, height 100 and width 40, a y of 90 is first cut to 60, half the height, and
    // then to 30, as 50 exceeds half the width. A y of 5 becomes 10, a rounding of zero.
    y = std::max(std::min(bounds.top() + bounds.height() / 2, y), bounds.top());
    if ( y - bounds.top() > bounds.width() / 2 )
        y = bounds.top() + bounds.width() / 2;
    return y;
}

QPointF RectRounder::handle_place(const model::Rect* rect)
{
    const QRectF bounds = rect->local_bounding_rect(rect->time());
    // A rounding larger than the limit only has its handle clamped; the property keeps its value.
    return QPointF(bounds.left() + bounds.width(),
                   clamped_y(bounds, bounds.top() + rect->rounded.get()));
}

void RectRounder::update_handle()
{
    if ( !rect )
        return;
    bounds = rect->local_bounding_rect(rect->time());
    handle_->setPos(handle_place(rect));
}

void RectRounder::on_prop_changed(const model::BaseProperty* property)
{
    if ( property->traits().has(model::PropertyTraits::Visual) )
        update_handle();
}

void RectRounder::on_drag(const QPointF& point)
{
    // Must precede push, which takes the rounding from the handle and so gets the clamped value.
    handle_->setPos(bounds.left() + bounds.width(), clamped_y(bounds, point.y()));
    push(false);
}

void RectRounder::on_commit()
{
    push(true);
}

void RectRounder::push(bool commit)
{
    if ( !rect )
        return;
    // The inverse of handle_place: top 10 and a handle at 25 give 15.
    const float rounding = float(handle_->pos().y() - bounds.top());
    rect->push_command(new command::SetMultipleAnimated(rect->rounded.name(), {&rect->rounded},
                                                        {rect->rounded.value()},
                                                        {QVariant::fromValue(rounding)}, commit));
}

} // namespace kelvane::gui::graphics
