/*
 * Shows a frame range as a bar with a draggable handle at each end. A drag writes rounded frames
 * to the container as uncommitted changes, and the container's change signals then place the
 * handles, so edits made elsewhere take the same path. The release commits the last value if the
 * drag changed anything.
 */
#include "animation_container_item.hpp"

#include <cmath>
#include <utility>

#include "editor/core/model/animation/timing.hpp"

namespace kelvane::gui::timeline {

AnimationContainerItem::AnimationContainerItem(model::VisualNode* node,
                                               model::AnimationContainer* container, double height,
                                               QGraphicsItem* parent)
    : TimeRectItem(node, height, parent), container(container)
{
    setup_handle(
        handle_ip, [this](double x) { drag_ip(x); }, [this] { commit_ip(); });
    setup_handle(
        handle_op, [this](double x) { drag_op(x); }, [this] { commit_op(); });
    handle_ip.setPos(container->first_frame.get(), 0);
    handle_op.setPos(container->last_frame.get(), 0);
    // Using this item as the context ends the connection when the item is destroyed.
    QObject::connect(container, &model::AnimationContainer::first_frame_changed, this,
                     [this](float x) { update_ip(x); });
    QObject::connect(container, &model::AnimationContainer::last_frame_changed, this,
                     [this](float x) { update_op(x); });
}

QRectF AnimationContainerItem::boundingRect() const
{
    return span(handle_ip, handle_op);
}

void AnimationContainerItem::move_handle(graphics::MoveHandle& handle, double x)
{
    // The bounding rectangle is computed from the handles, so the scene must be told before one
    // moves; otherwise its index would keep the old extent.
    prepareGeometryChange();
    handle.setPos(x, 0);
    update();
}

void AnimationContainerItem::update_ip(double x)
{
    move_handle(handle_ip, x);
}

void AnimationContainerItem::update_op(double x)
{
    move_handle(handle_op, x);
}

void AnimationContainerItem::drag_ip(double x)
{
    if ( !container )
        return;
    const float v = float(std::round(x));
    const float last = container->last_frame.get();
    // The start stays at least one frame before the end: with a last frame of 60, dragging to 72.4
    // rounds to 72 and stores 59.
    if ( container->first_frame.set_undoable(QVariant(v >= last ? last - 1 : v), false) )
        ip_pending = true;
}

void AnimationContainerItem::drag_op(double x)
{
    if ( !container )
        return;
    const float v = float(std::round(x));
    const float first = container->first_frame.get();
    // The mirror case: with a first frame of 10, dragging to 9.7 rounds to 10 and stores 11.
    if ( container->last_frame.set_undoable(QVariant(first >= v ? first + 1 : v), false) )
        op_pending = true;
}

void AnimationContainerItem::commit_ip()
{
    // The exchange clears the flag as it reads it, so a click without a change, or a second
    // release, commits nothing.
    if ( container && std::exchange(ip_pending, false) )
        container->first_frame.set_undoable(container->first_frame.value(), true);
}

void AnimationContainerItem::commit_op()
{
    if ( container && std::exchange(op_pending, false) )
        container->last_frame.set_undoable(container->last_frame.value(), true);
}

} // namespace kelvane::gui::timeline
