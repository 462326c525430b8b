#include "editor/core/model/animation/timing.hpp"

#include <cmath>

#include "editor/core/model/document/document.hpp"

namespace kelvane::model {

KELVANE_OBJECT_REGISTER(AnimationContainer)
KELVANE_OBJECT_REGISTER(StretchableTime)
KELVANE_OBJECT_REGISTER(MaskSettings)

AnimationContainer::AnimationContainer(Document* document) : Object(document) {}

QString AnimationContainer::type_name_human() const
{
    return tr("Animation Timing");
}

// Frames are compared by their whole part, as they always were, but as floating-point
// numbers: a frame from a file may be far outside the range of an int, or not a number.
bool AnimationContainer::validate_first_frame(float frame) const
{
    if ( !std::isfinite(frame) )
        return false;
    const double whole = std::trunc(double(frame));
    if ( whole < 0 )
        return false;
    return last_frame.get() == -1 || last_frame.get() > whole;
}

bool AnimationContainer::validate_last_frame(float frame) const
{
    if ( !std::isfinite(frame) )
        return false;
    const double whole = std::trunc(double(frame));
    return whole >= 0 && whole > first_frame.get();
}

bool AnimationContainer::time_visible(FrameTime t) const
{
    return first_frame.get() <= t && t < last_frame.get();
}

bool AnimationContainer::time_visible() const
{
    return time_visible(time());
}

float AnimationContainer::duration() const
{
    return last_frame.get() - first_frame.get();
}

void AnimationContainer::on_first_frame_changed(float frame)
{
    emit time_visible_changed(time_visible());
    emit first_frame_changed(frame);
}

void AnimationContainer::on_last_frame_changed(float frame)
{
    emit time_visible_changed(time_visible());
    emit last_frame_changed(frame);
}

void AnimationContainer::set_time(FrameTime t)
{
    bool was_visible = time_visible();
    Object::set_time(t);
    bool visible = time_visible();
    if ( visible != was_visible )
    {
        emit time_visible_changed(visible);
        if ( document() )
            emit document()->graphics_invalidated();
    }
}

void AnimationContainer::stretch_time(double multiplier)
{
    Object::stretch_time(multiplier);
    float first = float(first_frame.get() * multiplier);
    float last = float(last_frame.get() * multiplier);
    // Each frame is checked against the other one: growing, the end moves out first so that
    // the start may follow; shrinking, the start moves in first.
    if ( multiplier > 1 )
    {
        last_frame.set(last);
        first_frame.set(first);
    }
    else
    {
        first_frame.set(first);
        last_frame.set(last);
    }
}

StretchableTime::StretchableTime(Document* document) : Object(document) {}

QString StretchableTime::type_name_human() const
{
    return tr("Timing");
}

float StretchableTime::time_to_local(float t) const
{
    if ( stretch.get() == 0 )
        return 0;
    return (t - start_time.get()) / stretch.get();
}

float StretchableTime::time_from_local(float t) const
{
    return t * stretch.get() + start_time.get();
}

MaskSettings::MaskSettings(Document* document) : Object(document) {}

QString MaskSettings::type_name_human() const
{
    return tr("Mask");
}

} // namespace kelvane::model
