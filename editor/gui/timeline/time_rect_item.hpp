#pragma once

#include <functional>

#include <QColor>
#include <QGraphicsObject>

namespace kelvane::model {
class VisualNode;
} // namespace kelvane::model

namespace kelvane::gui::graphics {
class MoveHandle;
} // namespace kelvane::gui::graphics

namespace kelvane::gui::timeline {

/**
 * A rounded bar over a timeline row that shows a span of frames in the node's group colour;
 * its kinds say which span and make its ends draggable.
 */
class TimeRectItem : public QGraphicsObject
{
public:
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void update_color(const QColor& color);
    QColor color() const { return color_; }
    double radius() const { return radius_; }

protected:
    /// Takes the node's group colour and follows it while the node lives.
    TimeRectItem(model::VisualNode* node, double height, QGraphicsItem* parent);

    /**
     * Sizes an end handle to the bar and feeds its drags to drag and its release to commit.
     * The handle moves only with the model, which snaps to whole frames, and reports its own
     * place plus the last mouse step; so the mouse's place is summed here, or a slow drag
     * would lose every step shorter than a frame and never move.
     */
    void setup_handle(graphics::MoveHandle& handle, std::function<void(double)> drag,
                      std::function<void()> commit);
    /// The span between the two end handles, as tall as the bar.
    QRectF span(const graphics::MoveHandle& start, const graphics::MoveHandle& end) const;

private:
    QColor color_;
    double radius_;
};

} // namespace kelvane::gui::timeline
