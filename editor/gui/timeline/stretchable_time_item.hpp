#pragma once

#include <QPointer>

#include "editor/gui/graphics/move_handle.hpp"
#include "time_rect_item.hpp"

namespace kelvane::model {
class AnimationContainer;
class Composition;
class PreCompLayer;
class StretchableTime;
} // namespace kelvane::model

namespace kelvane::gui::timeline {

/**
 * The bar of a pre-composition layer: from its start time to where the shown composition
 * ends once stretched. Dragging the start shifts the layer in time, dragging the end
 * changes its stretch; each drag is one undo step.
 */
class StretchableTimeItem : public TimeRectItem
{
public:
    StretchableTimeItem(model::PreCompLayer* layer, double height, QGraphicsItem* parent);

    QRectF boundingRect() const override;

    void update_handles();
    void drag_ip(double x);
    void drag_op(double x);
    void commit_ip();
    void commit_op();

    const graphics::MoveHandle& in_handle() const { return handle_ip; }
    const graphics::MoveHandle& out_handle() const { return handle_op; }

private:
    /// Follows the last frame of the composition that holds the layer now.
    void connect_owner_composition();
    float last_frame() const;

    QPointer<model::PreCompLayer> layer;
    QPointer<model::StretchableTime> timing;
    QPointer<model::AnimationContainer> animation;
    QMetaObject::Connection animation_connection;
    /// Whether the drag of each end changed the model, so that its release has a step to close.
    bool ip_pending = false;
    bool op_pending = false;
    graphics::MoveHandle handle_ip{this, graphics::MoveHandle::Horizontal,
                                   graphics::MoveHandle::Invisible, 1, true};
    graphics::MoveHandle handle_op{this, graphics::MoveHandle::Horizontal,
                                   graphics::MoveHandle::Invisible, 1, true};
};

} // namespace kelvane::gui::timeline
