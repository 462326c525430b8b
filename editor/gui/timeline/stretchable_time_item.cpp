/*
 * Keeps two handles in step with a layer's timing and turns their drags back into timing values. A
 * drag writes the model without committing, timing_changed repositions the handles, and the
 * release commits the value reached. The right end also depends on the last frame of the owning
 * composition, so that connection is renewed when the layer changes composition.
 */
#include "stretchable_time_item.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "editor/core/model/animation/timing.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"

namespace kelvane::gui::timeline {

StretchableTimeItem::StretchableTimeItem(model::PreCompLayer* layer, double height,
                                         QGraphicsItem* parent)
    : TimeRectItem(layer, height, parent), layer(layer), timing(layer->timing.get())
{
    setup_handle(
        handle_ip, [this](double x) { drag_ip(x); }, [this] { commit_ip(); });
    setup_handle(
        handle_op, [this](double x) { drag_op(x); }, [this] { commit_op(); });
    QObject::connect(timing, &model::StretchableTime::timing_changed, this,
                     [this] { update_handles(); });
    QObject::connect(layer, &model::PreCompLayer::composition_changed, this, [this] {
        connect_owner_composition();
        update_handles();
    });
    connect_owner_composition();
    update_handles();
}

void StretchableTimeItem::connect_owner_composition()
{
    model::Composition* owner = layer ? layer->owner_composition() : nullptr;
    model::AnimationContainer* container = owner ? owner->animation.get() : nullptr;
    // An unchanged container keeps its connection; connecting again would run update_handles()
    // twice per change.
    if ( container == animation )
        return;
    QObject::disconnect(animation_connection);
    animation = container;
    if ( container )
        animation_connection =
            QObject::connect(container, &model::AnimationContainer::last_frame_changed, this,
                             [this] { update_handles(); });
}

float StretchableTimeItem::last_frame() const
{
    return animation ? animation->last_frame.get() : 0;
}

QRectF StretchableTimeItem::boundingRect() const
{
    return span(handle_ip, handle_op);
}

void StretchableTimeItem::update_handles()
{
    if ( !timing )
        return;
    // Must precede the moves, because boundingRect() is computed from the handle positions.
    prepareGeometryChange();
    const double start = timing->start_time.get();
    handle_ip.setPos(start, 0);
    // With last frame 60, stretch 2 and start 10, the end sits at 60 * 2 + 10 = 130.
    handle_op.setPos(last_frame() * timing->stretch.get() + start, 0);
    update();
}

void StretchableTimeItem::drag_ip(double x)
{
    if ( timing && timing->start_time.set_undoable(QVariant(float(std::round(x))), false) )
        ip_pending = true;
}

void StretchableTimeItem::drag_op(double x)
{
    const float last = last_frame();
    if ( !timing || last == 0 )
        return;
    // The shown composition lasts at least one frame, however far the end is dragged back.
    const double frames = std::max(1.0, std::round(x) - timing->start_time.get());
    // Inverts update_handles(): an end dropped at 130 with start 10 and last frame 60 gives 120 /
    // 60 = 2. The zero check above protects this division.
    if ( timing->stretch.set_undoable(QVariant(float(frames / last)), false) )
        op_pending = true;
}

void StretchableTimeItem::commit_ip()
{
    // exchange() clears the flag as it reads it, so a release without a change commits nothing.
    if ( timing && std::exchange(ip_pending, false) )
        timing->start_time.set_undoable(timing->start_time.value(), true);
}

void StretchableTimeItem::commit_op()
{
    if ( timing && std::exchange(op_pending, false) )
        timing->stretch.set_undoable(timing->stretch.value(), true);
}

} // namespace kelvane::gui::timeline
