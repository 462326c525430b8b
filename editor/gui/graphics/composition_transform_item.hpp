/*
 * Declares a scene item that draws nothing itself and ties three drag handles to a composition's
 * size, with slots for both directions: handle to size and size to handle.
 */
#pragma once

#include <QGraphicsObject>
#include <QPointer>

namespace kelvane::model {
class Composition;
} // namespace kelvane::model

namespace kelvane::gui::graphics {

class MoveHandle;

/// Resizes a composition's canvas by its right edge, bottom edge or bottom-right corner.
class CompositionTransformItem : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit CompositionTransformItem(model::Composition* composition,
                                      QGraphicsItem* parent = nullptr);

    // Empty, since paint() draws nothing.
    QRectF boundingRect() const override { return {}; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

    MoveHandle* right() const { return right_; }
    MoveHandle* bottom() const { return bottom_; }
    MoveHandle* corner() const { return corner_; }

public slots:
    void dragged_x(double x);
    void dragged_y(double y);
    void dragged_xy(const QPointF& p);
    void drag_finished();
    void size_changed();
    void update_size(double width, double height, bool commit);

private:
    // Becomes null when the composition is destroyed; the slots test for that, as handles can
    // still send drags afterwards.
    QPointer<model::Composition> composition;
    MoveHandle* right_;
    MoveHandle* bottom_;
    MoveHandle* corner_;
};

} // namespace kelvane::gui::graphics
