#pragma once

#include <memory>

#include <QGraphicsObject>

#include "move_handle.hpp"

namespace kelvane::model {
class Transform;
class VisualNode;
} // namespace kelvane::model

namespace kelvane::gui::graphics {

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

    /// How a handle looks: the editor's own handles and the canvas's drawings of them share it.
    struct HandleLook
    {
        MoveHandle::Direction direction;
        MoveHandle::Shape shape;
        double radius;
    };

    /// How far from its place the position and rotation handles are drawn, in screen pixels.
    static constexpr double offshoot_length = 48;

    static const HandleLook& handle_look(HandleIndex index);
    /// Where a handle sits in the node's coordinates: on the box around the node, or at its
    /// anchor point.
    static QPointF handle_place(HandleIndex index, const QRectF& box, const QPointF& anchor);
    /// How far from its place a handle is drawn on screen, the node seen through to_screen:
    /// the position and rotation handles lie off along the node's on-screen -x and -y.
    static QPointF handle_offset(HandleIndex index, const QTransform& to_screen);

    TransformGraphicsItem(model::Transform* transform, model::VisualNode* target,
                          QGraphicsItem* parent);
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
    void drag_rot_start(const QPointF& p);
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
    /// Takes the scene's first view as the canvas the offshoots turn with.
    void find_canvas();

    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui::graphics
