/*
 * Draws a bar in a node's group colour and turns drags of its end handles into positions for a
 * derived kind to act on. The colour is cached at construction and refreshed by the node's signal,
 * then blended over the row's base when painting. The bar is centred on y = 0, so radius_ is half
 * its height.
 */
#include "time_rect_item.hpp"

#include <memory>

#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include "editor/core/model/visual_node.hpp"
#include "editor/gui/graphics/move_handle.hpp"

namespace kelvane::gui::timeline {

TimeRectItem::TimeRectItem(model::VisualNode* node, double height, QGraphicsItem* parent)
    : QGraphicsObject(parent), radius_(height / 2)
{
    if ( node )
    {
        color_ = node->docnode_group_color();
        QObject::connect(node, &model::VisualNode::docnode_group_color_changed, this,
                         [this](const QColor& color) { update_color(color); });
    }
}

void TimeRectItem::update_color(const QColor& color)
{
    color_ = color;
    update();
}

void TimeRectItem::setup_handle(graphics::MoveHandle& handle, std::function<void(double)> drag,
                                std::function<void()> commit)
{
    handle.set_radius(radius_);
    // Held by both lambdas below, so the sum outlives this call; each drag start resets it to the
    // handle's place.
    auto mouse_x = std::make_shared<double>(0);
    QObject::connect(&handle, &graphics::MoveHandle::drag_starting, this,
                     [&handle, mouse_x] { *mouse_x = handle.x(); });
    QObject::connect(&handle, &graphics::MoveHandle::dragged_x, this,
                     [&handle, mouse_x, drag](double x) {
                         *mouse_x += x - handle.x();
                         // With the handle at 10 and mouse steps of 0.4, the sum goes 10.4, then
                         // 10.8, which a rounding model takes as 11.
                         drag(*mouse_x);
                     });
    QObject::connect(&handle, &graphics::MoveHandle::drag_finished, this, std::move(commit));
}

QRectF TimeRectItem::span(const graphics::MoveHandle& start, const graphics::MoveHandle& end) const
{
    return QRectF(QPointF(start.x(), -radius_), QPointF(end.x(), radius_));
}

void TimeRectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    // A transparent group colour shows the row's base colour; the outline contrasts with the fill.
    const double alpha = color_.alphaF();
    const QColor base = option->palette.color(QPalette::Current, QPalette::Base);
    const auto mix = [alpha](double own, double under) {
        return own * alpha + under * (1 - alpha);
    };
    // At alpha 0.25, a channel of 1 over a base of 0 gives 0.25. The result is opaque, so its
    // lightness can decide the pen.
    QColor fill =
        QColor::fromRgbF(mix(color_.redF(), base.redF()), mix(color_.greenF(), base.greenF()),
                         mix(color_.blueF(), base.blueF()));
    QPen pen(fill.lightnessF() < 0.4 ? Qt::white : Qt::black, 1, Qt::SolidLine, Qt::SquareCap,
             Qt::BevelJoin);
    // Keeps the outline one pixel wide at any zoom.
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(fill);
    painter->drawRect(boundingRect());
}

} // namespace kelvane::gui::timeline
