#pragma once

#include <QGraphicsObject>
#include <QPointer>

#include "editor/core/model/animation/animated_position.hpp"
#include "editor/core/model/animation/animated_property.hpp"

namespace kelvane::gui::graphics {

class MoveHandle;

/**
 * Corner handles on a rectangle or ellipse given by its size and centre: dragging a corner
 * resizes it, with Shift about the centre and with Ctrl along an axis or the diagonal.
 */
class SizePosItem : public QGraphicsObject
{
    Q_OBJECT

public:
    SizePosItem(model::AnimatedProperty<QSizeF>* size, model::AnimatedProperty<QPointF>* position,
                QGraphicsItem* parent = nullptr);

    QRectF boundingRect() const override { return rect; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    MoveHandle* top_left() const { return tl; }
    MoveHandle* bottom_right() const { return br; }

    /// The outlined box of a shape of that size centred on that position.
    static QRectF box(const QSizeF& size, const QPointF& position)
    {
        return QRectF(position - QPointF(size.width() / 2, size.height() / 2), size);
    }

public slots:
    void on_drag_start();
    void on_drag_tl(QPointF p, Qt::KeyboardModifiers modifiers);
    void on_drag_br(QPointF p, Qt::KeyboardModifiers modifiers);
    void on_commit();
    void on_prop_changed(const kelvane::model::BaseProperty* property);
    void push(bool commit);

private:
    QPointF snapped(const QPointF& p, const QPointF& reference) const;
    bool previous_command_is_ours() const;

    QPointer<model::AnimatedProperty<QSizeF>> size;
    QPointer<model::AnimatedProperty<QPointF>> position;
    QRectF rect;
    QPointF start_tl;
    QPointF start_br;
    MoveHandle* tl;
    MoveHandle* br;
};

} // namespace kelvane::gui::graphics
