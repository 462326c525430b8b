/*
 * Places two handles on a star from its position, angle, radii and number of points, and turns
 * drags of them back into radius and angle commands. Drag steps work from the pointer's offset to
 * the star's position and push uncommitted commands; the end of a drag pushes the star's current
 * values with commit set. No drag state is kept here: the star's properties hold it all, and
 * on_prop_changed() realigns the handles with them.
 */
#include "star_radius_item.hpp"

#include <cmath>

#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include "editor/core/command/animation_commands.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "move_handle.hpp"
#include "outline_pen.hpp"

namespace kelvane::gui::graphics {

namespace {

constexpr double pi = 3.141592653589793;

// Converts degrees to radians and takes off a quarter turn, so that angle 0 points up where y
// grows downwards: 0 gives the direction (0, -1) and 90 gives (1, 0).
double tip_angle(const model::PolyStar* star)
{
    return star->angle.get() * pi / 180 - pi / 2;
}

double length(const QPointF& p)
{
    return std::hypot(p.x(), p.y());
}

} // namespace

StarRadiusItem::StarRadiusItem(model::PolyStar* star, QGraphicsItem* parent)
    : QGraphicsObject(parent), star(star),
      outer_(new MoveHandle(this, MoveHandle::Any, MoveHandle::Square, 6, false)),
      inner_(new MoveHandle(this, MoveHandle::Any, MoveHandle::Diamond, 6, false))
{
    outer_->set_associated_property(&star->outer_radius);
    inner_->set_associated_property(&star->inner_radius);
    connect(outer_, &MoveHandle::dragged, this, &StarRadiusItem::on_drag_outer);
    connect(outer_, &MoveHandle::drag_finished, this, &StarRadiusItem::on_commit_outer);
    connect(inner_, &MoveHandle::dragged, this, &StarRadiusItem::on_drag_inner);
    connect(inner_, &MoveHandle::drag_finished, this, &StarRadiusItem::on_commit_inner);
    connect(star, &model::Object::property_changed, this, &StarRadiusItem::on_prop_changed);
    place_outer();
    place_inner();
    update_inner_visibility();
}

void StarRadiusItem::place_outer()
{
    if ( !star )
        return;
    const double theta = tip_angle(star);
    outer_->setPos(star->position.get() +
                   star->outer_radius.get() * QPointF(std::cos(theta), std::sin(theta)));
}

void StarRadiusItem::place_inner()
{
    if ( !star )
        return;
    // Neighbouring tips are a full turn divided by points apart, and the inner corner lies halfway
    // between them: 36 degrees past the first tip for five points.
    const double theta = tip_angle(star) + pi / star->points.get();
    inner_->setPos(star->position.get() +
                   star->inner_radius.get() * QPointF(std::cos(theta), std::sin(theta)));
}

void StarRadiusItem::update_inner_visibility()
{
    inner_->setVisible(star->type.get() == model::PolyStar::Star);
}

void StarRadiusItem::on_prop_changed(const model::BaseProperty* property)
{
    if ( !property->traits().has(model::PropertyTraits::Visual) )
        return;
    if ( property == &star->outer_radius || property == &star->inner_radius ||
         property == &star->position )
        prepareGeometryChange();
    else if ( property == &star->type )
        update_inner_visibility();
    place_outer();
    // The place of a hidden inner_ is not kept up to date. A change of type to Star therefore has
    // to show it before this test, so that it is placed again.
    if ( inner_->isVisible() )
        place_inner();
}

void StarRadiusItem::on_drag_outer(const QPointF& point, Qt::KeyboardModifiers modifiers)
{
    if ( !star )
        return;
    const QPointF d = point - star->position.get();
    double angle = star->angle.get();
    // Undoes tip_angle(): an offset of (50, 0) gives 90 degrees and (0, -50) gives 0, with results
    // between -90 and 270. With Ctrl the star keeps its angle and only the radius follows the
    // pointer.
    if ( !(modifiers & Qt::ControlModifier) )
        angle = (std::atan2(d.y(), d.x()) + pi / 2) * 180 / pi;
    push_outer(QVariant::fromValue(float(length(d))), QVariant::fromValue(float(angle)), false);
}

void StarRadiusItem::on_drag_inner(const QPointF& point)
{
    if ( !star )
        return;
    // Only the distance counts, not the direction: an offset of (30, 40) gives a radius of 50.
    push_inner(QVariant::fromValue(float(length(point - star->position.get()))), false);
}

void StarRadiusItem::on_commit_outer()
{
    if ( !star )
        return;
    push_outer(star->outer_radius.value(), star->angle.value(), true);
}

void StarRadiusItem::on_commit_inner()
{
    if ( !star )
        return;
    push_inner(star->inner_radius.value(), true);
}

// Radius and angle go in together even when Ctrl holds the angle, so pressing or releasing Ctrl
// during a drag does not change the command's property list. Callers check star first, as this
// method uses it directly.
void StarRadiusItem::push_outer(const QVariant& radius, const QVariant& angle, bool commit)
{
    star->push_command(new command::SetMultipleAnimated(
        star->outer_radius.name(), {&star->outer_radius, &star->angle},
        {star->outer_radius.value(), star->angle.value()}, {radius, angle}, commit));
}

void StarRadiusItem::push_inner(const QVariant& radius, bool commit)
{
    star->push_command(
        new command::SetMultipleAnimated(star->inner_radius.name(), {&star->inner_radius},
                                         {star->inner_radius.value()}, {radius}, commit));
}

QRectF StarRadiusItem::boundingRect() const
{
    if ( !star )
        return {};
    // Worked out from the star on each call, at the same time that paint() uses for the outline,
    // so there is no stored rectangle to keep in step.
    return star->local_bounding_rect(star->time());
}

void StarRadiusItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    if ( !star )
        return;
    painter->save();
    painter->setPen(outline_pen(option->palette));
    painter->setBrush(Qt::NoBrush);
    QPainterPath path;
    star->to_bezier(star->time()).add_to_painter_path(path);
    painter->drawPath(path);
    painter->restore();
}

} // namespace kelvane::gui::graphics
