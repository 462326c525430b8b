#pragma once

#include <QGraphicsObject>
#include <QPointer>

#include "editor/core/model/animation/animated_position.hpp"

namespace kelvane::model {
class BaseProperty;
} // namespace kelvane::model

namespace kelvane::gui::graphics {

class MoveHandle;

/// A square handle on a shape's position: dragging it moves the shape, one undo step a drag.
class PositionItem : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit PositionItem(model::AnimatedProperty<QPointF>* position,
                          QGraphicsItem* parent = nullptr);

    QRectF boundingRect() const override { return {}; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

    MoveHandle* handle() const { return handle_; }

public slots:
    void on_prop_changed(const kelvane::model::BaseProperty* property);
    void on_drag(const QPointF& point);
    void on_commit();
    void push(const QVariant& value, bool commit);

private:
    QPointer<model::AnimatedProperty<QPointF>> position;
    MoveHandle* handle_;
};

} // namespace kelvane::gui::graphics
