#pragma once

#include <QGraphicsObject>
#include <QPointer>

namespace kelvane::model {
class BaseProperty;
class Rect;
} // namespace kelvane::model

namespace kelvane::gui::graphics {

class MoveHandle;

/// A round handle on a rectangle's right edge, as far below its top as the corners are round.
class RectRounder : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit RectRounder(model::Rect* rect, QGraphicsItem* parent = nullptr);

    QRectF boundingRect() const override { return {}; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

    MoveHandle* handle() const { return handle_; }

    /// Where the handle of a rectangle sits, in the rectangle's own coordinates.
    static QPointF handle_place(const model::Rect* rect);

public slots:
    void on_prop_changed(const kelvane::model::BaseProperty* property);
    void on_drag(const QPointF& point);
    void on_commit();
    void push(bool commit);

private:
    void update_handle();
    /// The handle's height for a wanted y: within half the height, then half the width.
    static double clamped_y(const QRectF& bounds, double y);

    QPointer<model::Rect> rect;
    QRectF bounds;
    MoveHandle* handle_;
};

} // namespace kelvane::gui::graphics
