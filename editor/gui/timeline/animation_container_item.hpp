#pragma once

#include <QPointer>

#include "editor/gui/graphics/move_handle.hpp"
#include "time_rect_item.hpp"

namespace kelvane::model {
class AnimationContainer;
} // namespace kelvane::model

namespace kelvane::gui::timeline {

/**
 * The bar of a layer's or a composition's frame range, from its first to its last frame;
 * both ends can be dragged, each drag one undo step, and the range never gets empty.
 */
class AnimationContainerItem : public TimeRectItem
{
public:
    AnimationContainerItem(model::VisualNode* node, model::AnimationContainer* container,
                           double height, QGraphicsItem* parent);

    QRectF boundingRect() const override;

    void update_ip(double x);
    void update_op(double x);
    void drag_ip(double x);
    void drag_op(double x);
    void commit_ip();
    void commit_op();

    const graphics::MoveHandle& in_handle() const { return handle_ip; }
    const graphics::MoveHandle& out_handle() const { return handle_op; }

private:
    void move_handle(graphics::MoveHandle& handle, double x);

    QPointer<model::AnimationContainer> container;
    /// Whether the drag of each end changed the model, so that its release has a step to close.
    bool ip_pending = false;
    bool op_pending = false;
    graphics::MoveHandle handle_ip{this, graphics::MoveHandle::Horizontal,
                                   graphics::MoveHandle::Invisible, 1, true};
    graphics::MoveHandle handle_op{this, graphics::MoveHandle::Horizontal,
                                   graphics::MoveHandle::Invisible, 1, true};
};

} // namespace kelvane::gui::timeline
