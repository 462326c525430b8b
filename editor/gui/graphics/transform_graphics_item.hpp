#pragma once

#include <memory>

#include <QGraphicsObject>

namespace kelvane::model {
class Transform;
class VisualNode;
} // namespace kelvane::model

namespace kelvane::gui::graphics {

class MoveHandle;

/**
 * The on-canvas editor of a node's transform: a box around the node with eight resize
 * handles, the anchor handle and two offshoots 48 screen pixels out for moving and rotating.
 * It works in the node's local coordinates; every drag is one undo step.
 */
class TransformGraphicsItem : public QGraphicsObject
{
    Q_OBJECT

public:
    enum HandleIndex
    {
        Anchor,
        Rot,
        Pos,
        TopLeft,
        TopRight,
        BottomRight,
        BottomLeft,
        Top,
        Bottom,
        Left,
        Right,
        HandleCount,
    };

    TransformGraphicsItem(model::Transform* transform, model::VisualNode* target, QGraphicsItem* parent);
    ~TransformGraphicsItem() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    MoveHandle* handle(HandleIndex index) const;

public slots:
    void set_transform_matrix(const QTransform& t);
    void drag_tl(const QPointF& p, Qt::KeyboardModifiers modifiers);
    void drag_tr(const QPointF& p, Qt::KeyboardModifiers modifiers);
    void drag_br(const QPointF& p, Qt::KeyboardModifiers modifiers);
    void drag_bl(const QPointF& p, Qt::KeyboardModifiers modifiers);
    void drag_t(const QPointF& p, Qt::KeyboardModifiers modifiers);
    void drag_b(const QPointF& p, Qt::KeyboardModifiers modifiers);
    void drag_l(const QPointF& p, Qt::KeyboardModifiers modifiers);
    void drag_r(const QPointF& p, Qt::KeyboardModifiers modifiers);
    void drag_a(const QPointF& p, Qt::KeyboardModifiers modifiers);
    void drag_rot(const QPointF& p, Qt::KeyboardModifiers modifiers);
    void drag_pos(const QPointF& p, Qt::KeyboardModifiers modifiers);
    void drag_pos_start(const QPointF& p);
    void commit_scale();
    void commit_anchor();
    void commit_rot();
    void commit_pos();
    void update_handles();
    void update_transform();
    void update_offshoots();

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui::graphics
