/*
 * Finds the keyframe that governs a time, keeps a property's clock in step with its owner's and
 * sends edits to the undo stack. mid_transition builds on keyframe_index: it picks the keyframes
 * around a time, and do_mid_transition works out the value and the two easings a keyframe inserted
 * there needs. The clock is a stored time plus the owner's move count when it was stored; a
 * differing count means the owner has moved since.
 */
#include "editor/core/model/animation/animatable.hpp"

#include <cmath>

#include "editor/core/command/animation_commands.hpp"
#include "editor/core/command/keyframe_commands.hpp"
#include "editor/core/model/object.hpp"

namespace kelvane::model {

AnimatableBase::AnimatableBase(Object* object, const QString& name, PropertyTraits traits)
    : QObject(), BaseProperty(object, name, traits)
{}

// Takes ownership of the command in both cases, so callers pass a new one and must not touch it
// afterwards.
bool AnimatableBase::push_through_owner(QUndoCommand* command)
{
    if ( !object() || !object()->document() )
    {
        Object::log_no_document(object(), name());
        delete command;
        return false;
    }
    object()->push_command(command);
    return true;
}

bool AnimatableBase::inside_span(int index, int count, double time) const
{
    // The bounds check also covers a remembered index that has become too large after keyframes
    // were removed. A time equal to the keyframe's is refused here, which leaves shared times to
    // the search.
    if ( index < 0 || index >= count || !(keyframe(index)->time() < time) )
        return false;
    return index + 1 == count || time < keyframe(index + 1)->time();
}

int AnimatableBase::keyframe_index(double time) const
{
    int count = keyframe_count();
    // NaN compares false with everything, so it is answered before the search: the last keyframe,
    // or −1 when there are none.
    if ( count == 0 || std::isnan(time) )
        return count - 1;
    // Strictly inside a span its first keyframe is the answer, also where several keyframes
    // share a time (the first of them is found only by the search below).
    const int last = last_index_.load(std::memory_order_relaxed);
    if ( inside_span(last, count, time) )
        return last;
    if ( inside_span(last + 1, count, time) )
    {
        last_index_.store(last + 1, std::memory_order_relaxed);
        return last + 1;
    }
    // Keyframes are kept in time order: the first one at or after time is found by halving,
    // so loading or scrubbing many keyframes stays cheap.
    int low = 0, high = count;
    // Keyframes below low are before time, those from high on are not. With times 0, 10, 10, 20
    // and time 10, high drops to 2 and then 1, low rises to 1, and the first of the two equal
    // keyframes is found.
    while ( low < high )
    {
        int mid = low + (high - low) / 2;
        if ( keyframe(mid)->time() < time )
            low = mid + 1;
        else
            high = mid;
    }
    int found = 0;
    // Without an exact hit the answer is one step back: for time 15 among 0, 10, 10, 20 low is 3,
    // so 2 is found. A time before the first keyframe stays at 0.
    if ( low == count )
        found = count - 1;
    else if ( keyframe(low)->time() == time )
        found = low;
    else
        found = low == 0 ? 0 : low - 1;
    last_index_.store(found, std::memory_order_relaxed);
    return found;
}

void AnimatableBase::set_time(FrameTime time)
{
    record_time(time);
    on_set_time(time);
}

void AnimatableBase::record_time(FrameTime time)
{
    current_time = time;
    // Saving the count along with the time lets a time set on this property alone stand until the
    // owner's next move.
    if ( object() )
        owner_moves = object()->time_moves();
}

bool AnimatableBase::passed_by() const
{
    return object() && object()->time_moves() != owner_moves;
}

FrameTime AnimatableBase::time() const
{
    if ( keyframe_count() == 0 && passed_by() )
        return object()->time();
    return current_time;
}

void AnimatableBase::keyframes_starting()
{
    if ( !object() )
        return;
    // This must run while there are still no keyframes, because time() stops asking the owner once
    // there is one. If the property was last moved at 0 and the owner is now at 40, it would
    // otherwise report 0.
    if ( passed_by() )
        record_time(object()->time());
    object()->timed_properties_changed();
}

void AnimatableBase::keyframes_ended()
{
    if ( object() )
        object()->timed_properties_changed();
}

bool AnimatableBase::assign_from(const BaseProperty* other)
{
    if ( !other || other->traits() != traits() )
        return false;

    auto animated = dynamic_cast<const AnimatableBase*>(other);
    if ( !animated )
        return false;

    // Both refusals come before this line, so a source that does not fit leaves the existing
    // keyframes alone.
    clear_keyframes();
    if ( animated->keyframe_count() == 0 )
        return set_value(animated->value());

    for ( int i = 0; i < animated->keyframe_count(); i++ )
    {
        const KeyframeBase* source = animated->keyframe(i);
        if ( KeyframeBase* kf = set_keyframe(source->time(), source->value(), nullptr, false) )
            kf->set_transition(source->transition());
    }
    return true;
}

bool AnimatableBase::set_undoable(const QVariant& value, bool commit)
{
    if ( !valid_value(value) )
        return false;

    return push_through_owner(new command::SetMultipleAnimated(tr("Update %1").arg(name()), {this},
                                                               {this->value()}, {value}, commit));
}

void AnimatableBase::clear_keyframes_undoable(QVariant value)
{
    if ( !value.isValid() || value.isNull() )
        value = this->value();
    push_through_owner(new command::RemoveAllKeyframes(this, value));
}

void AnimatableBase::add_smooth_keyframe_undoable(FrameTime time, const QVariant& value)
{
    QVariant v = value.isNull() ? this->value() : value;
    push_through_owner(new command::SetKeyframe(this, time, v, true, false));
}

AnimatableBase::MidTransition AnimatableBase::mid_transition(FrameTime time) const
{
    int index = keyframe_index(time);
    const KeyframeBase* kf = keyframe(index);
    // Without keyframes the index is −1, and this relies on keyframe returning null for an index
    // outside the list.
    if ( !kf )
        return {NotAnimated, value(), {}, {}};

    if ( time <= kf->time() )
        return {AtKeyframe, kf->value(), {}, kf->transition()};

    const KeyframeBase* next = keyframe(index + 1);
    if ( !next )
        return {AtKeyframe, kf->value(), kf->transition(), {}};

    if ( time >= next->time() )
        return {AtKeyframe, next->value(), kf->transition(), next->transition()};

    // Here time lies strictly between the two keyframes, so the divisor is positive: keyframes at
    // 10 and 30 with time 15 give a ratio of 0.25.
    return do_mid_transition(kf, next, (time - kf->time()) / (next->time() - kf->time()), index);
}

AnimatableBase::MidTransition AnimatableBase::do_mid_transition(const KeyframeBase* before,
                                                                const KeyframeBase* after,
                                                                double ratio, int index) const
{
    const KeyframeTransition& transition = before->transition();
    if ( transition.hold() )
        return {InsideTransition, before->value(), transition, transition};

    QPointF b = transition.before();
    QPointF a = transition.after();
    // Handles resting on the corners (0, 0) and (1, 1) mean progress equals time. Each part of a
    // cut straight line is straight again, so the same transition serves both sides and no split
    // is needed.
    bool diagonal = std::abs(b.x()) <= 1e-12 && std::abs(b.y()) <= 1e-12 && a == QPointF(1, 1);
    if ( diagonal )
        return {InsideTransition, do_mid_transition_value(before, after, ratio), transition,
                transition};

    double t = transition.bezier_parameter(ratio);
    if ( t <= 0 )
    {
        // The curve parameter falls on the starting keyframe, so the easing arriving there is that
        // of the keyframe one earlier, or a default one when there is none.
        KeyframeTransition previous =
            index > 0 ? keyframe(index - 1)->transition() : KeyframeTransition();
        return {AtKeyframe, before->value(), previous, transition};
    }

    if ( t >= 1 )
        return {AtKeyframe, after->value(), transition, after->transition()};

    // Both calls take the ratio in time, not the curve parameter t, which only serves to detect
    // the two ends.
    auto [first, second] = transition.split(ratio);
    return {InsideTransition, do_mid_transition_value(before, after, ratio), first, second};
}

} // namespace kelvane::model
