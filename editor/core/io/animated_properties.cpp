/*
 * Blends imported attribute values and merges the keyframes of several attributes into one list.
 * joined keeps an index into each animated attribute's keyframes and, pass by pass, takes the
 * earliest pending time, collects a value from every attribute at that time and combines their
 * easing into one transition. Values between two keyframes come from ValueVariant::lerp.
 * prepare_joined runs once before the first pass, so that a subclass can put values in place of
 * names that are not animated. Keyframes must already be in time order, since nothing here sorts
 * them.
 */
#include "editor/core/io/animated_properties.hpp"

#include <algorithm>
#include <cmath>

#include "editor/core/math/math.hpp"

namespace kelvane::io::detail {

// Values that cannot be blended, because their types, vector lengths or path counts do not fit,
// yield this value for every t. The caller then sees a step instead of an error.
ValueVariant ValueVariant::lerp(const ValueVariant& other, double t) const
{
    if ( other.type() != type() )
        return *this;

    switch ( type() )
    {
        case Vector:
        {
            const auto& a = vector();
            const auto& b = other.vector();
            if ( a.size() != b.size() )
                return *this;
            std::vector<double> mixed(a.size());
            // With a = 10, b = 20 and t = 0.25 this gives 7.5 + 5 = 12.5.
            for ( std::size_t i = 0; i < a.size(); i++ )
                mixed[i] = a[i] * (1 - t) + b[i] * t;
            return mixed;
        }
        case Bezier:
        {
            const auto& a = bezier();
            const auto& b = other.bezier();
            // Also turns away empty shapes, which have no first path to read below.
            if ( a.size() != 1 || b.size() != 1 )
                return *this;
            math::bezier::MultiBezier mixed;
            mixed.beziers().push_back(a.beziers()[0].lerp(b.beziers()[0], t));
            return mixed;
        }
        case String:
            // Text has no in-between: it stays as it is until t reaches 1, then switches.
            return t < 1 ? *this : other;
        case Color:
            return math::lerp(color(), other.color(), t);
    }
    return *this;
}

std::vector<PropertyKeyframe> AnimatedProperties::single(const QString& name) const
{
    auto it = properties.find(name);
    if ( it == properties.end() || it->second.keyframes.size() < 2 )
        return {};
    return it->second.keyframes;
}

bool AnimatedProperties::prepare_joined(std::vector<JoinedProperty>&) const
{
    // The base class knows no values for static names and leaves them in place, so it can only
    // serve joins in which every name is animated.
    return true;
}

std::vector<JoinedPropertyKeyframe>
AnimatedProperties::joined(const std::vector<QString>& names) const
{
    // Most elements animate nothing: nothing to join, and nothing to build for it.
    if ( properties.empty() )
        return {};
    std::vector<JoinedProperty> props;
    // Keyframes at a time that is not a number cannot be ordered: such properties take part
    // through a copy without them (reserved, so the pointers below stay valid).
    std::vector<AnimatedProperty> finite_copies;
    finite_copies.reserve(names.size());
    int animated_count = 0;
    for ( const QString& name : names )
    {
        auto it = properties.find(name);
        const AnimatedProperty* source = it != properties.end() ? &it->second : nullptr;
        if ( source &&
             std::any_of(source->keyframes.begin(), source->keyframes.end(),
                         [](const PropertyKeyframe& kf) { return !std::isfinite(kf.time); }) )
        {
            AnimatedProperty copy = *source;
            std::erase_if(copy.keyframes,
                          [](const PropertyKeyframe& kf) { return !std::isfinite(kf.time); });
            finite_copies.push_back(std::move(copy));
            source = &finite_copies.back();
        }
        // The count is taken after the copy above has dropped its unusable keyframes, so an
        // attribute left with fewer than two is treated as static.
        if ( source && source->keyframes.size() >= 2 )
        {
            props.push_back({source, 0});
            animated_count++;
        }
        else
        {
            // Points into the caller's list, which outlives props.
            props.push_back({&name, 0});
        }
    }

    if ( names.empty() || animated_count == 0 || !prepare_joined(props) )
        return {};

    std::vector<bool> finished(props.size(), false);
    std::vector<JoinedPropertyKeyframe> result;

    while ( true )
    {
        // The pass time: the earliest pending keyframe of the entries still running.
        double time = 0;
        bool have_time = false;
        for ( std::size_t i = 0; i < props.size(); i++ )
        {
            if ( props[i].prop.index() != 0 || finished[i] )
                continue;
            const auto* prop = std::get<0>(props[i].prop);
            double kt = prop->keyframes[props[i].index].time;
            if ( !have_time || kt < time )
            {
                time = kt;
                have_time = true;
            }
        }
        if ( !have_time )
            break;

        JoinedPropertyKeyframe keyframe{time, {}, {}};
        std::vector<model::KeyframeTransition> transitions;
        bool progressed = false;

        for ( std::size_t i = 0; i < props.size(); i++ )
        {
            auto& entry = props[i];
            if ( entry.prop.index() == 2 )
            {
                keyframe.values.push_back(std::get<2>(entry.prop));
                continue;
            }

            const AnimatedProperty* prop = std::get<0>(entry.prop);
            const int count = int(prop->keyframes.size());
            // index is the keyframe this attribute is heading for or standing on; it stops at the
            // last one.
            const PropertyKeyframe& kf = prop->keyframes[entry.index];
            const bool last = entry.index == count - 1;

            // Needs index to be at least 1. The first call follows a test for index 0, and the
            // second concerns the last of two or more keyframes. For keyframes at 0 and 10 with
            // values 0 and 100, a pass at time 4 has ratio 0.4, which linear easing turns into 40.
            // The second part of the split easing covers the rest of the way to kf.
            auto interpolated = [&]() {
                const PropertyKeyframe& before = prop->keyframes[entry.index - 1];
                double ratio = (time - before.time) / (kf.time - before.time);
                double factor = before.transition.lerp_factor(ratio);
                keyframe.values.push_back(before.value.lerp(kf.value, factor));
                transitions.push_back(before.transition.split(ratio).second);
                progressed = true;
            };

            if ( !last )
            {
                // Before its first keyframe an attribute shows that keyframe's value and has no
                // say in the easing.
                if ( entry.index == 0 && kf.time > time )
                {
                    keyframe.values.push_back(kf.value);
                }
                else if ( kf.time == time )
                {
                    // Exact comparison works because time was copied from one of these keyframes.
                    // Only one keyframe is passed at a time, so a second one at the same time gets
                    // its own pass and a jump in value survives.
                    keyframe.values.push_back(kf.value);
                    transitions.push_back(kf.transition);
                    entry.index++;
                    progressed = true;
                }
                else
                {
                    interpolated();
                }
            }
            else if ( time >= kf.time )
            {
                // A finished attribute comes here again on later passes and repeats its last
                // value, which keeps values parallel to the requested names.
                keyframe.values.push_back(kf.value);
                finished[i] = true;
            }
            else
            {
                interpolated();
            }
        }

        std::vector<model::KeyframeTransition> easing;
        for ( const auto& transition : transitions )
            if ( !transition.hold() )
                easing.push_back(transition);
        // Reached when each transition collected holds or when none was collected, as in a pass
        // where the attributes stand at their last keyframes.
        if ( easing.empty() )
        {
            keyframe.transition = model::KeyframeTransition(QPointF(0, 0), QPointF(1, 1), true);
        }
        else
        {
            QPointF before, after;
            for ( const auto& transition : easing )
            {
                // The joined easing is the mean of the control points: x coordinates of 0.2 and
                // 0.4 give 0.3. Held transitions were left out above so that they do not distort
                // it.
                before += transition.before();
                after += transition.after();
            }
            keyframe.transition =
                model::KeyframeTransition(before / easing.size(), after / easing.size(), false);
        }
        result.push_back(std::move(keyframe));

        if ( !progressed )
            break;
    }

    return result;
}

} // namespace kelvane::io::detail
