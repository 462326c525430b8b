#pragma once

#include <functional>
#include <set>

#include "editor/core/math/bezier/bezier.hpp"
#include "editor/core/model/animation/animated_property.hpp"

namespace kelvane::model {

namespace detail {

/**
 * An animated path shape whose structural edits (closing, adding, removing and splitting
 * points) apply to the current shape and to every keyframe at once.
 */
class AnimatedPropertyBezier : public AnimatedProperty<math::bezier::Bezier>
{
    Q_OBJECT

public:
    AnimatedPropertyBezier(Object* object, const QString& name,
                           const math::bezier::Bezier& default_value, Emitter emitter = {},
                           std::uint32_t flags = PropertyTraits::NoFlags);

    /// Not undoable: the shape's own "closed" property carries the undo step.
    void set_closed(bool closed);
    void remove_points(const std::set<int>& indices);
    Q_INVOKABLE void remove_point(int index);
    /// target is the whole new shape as drawn now: the current points followed by the new
    /// ones (at_end) or the new ones followed by the current points.
    void extend(const math::bezier::Bezier& target, bool at_end);
    Q_INVOKABLE void split_segment(int index, double factor);

private:
    using Edit = std::function<math::bezier::Bezier(const math::bezier::Bezier&)>;
    void apply_to_all(const QString& name, const Edit& edit, bool single_property_command);
};

} // namespace detail

template <>
class AnimatedProperty<math::bezier::Bezier> : public detail::AnimatedPropertyBezier
{
public:
    AnimatedProperty(Object* object, const QString& name,
                     const math::bezier::Bezier& default_value = {}, Emitter emitter = {},
                     std::uint32_t flags = PropertyTraits::NoFlags)
        : detail::AnimatedPropertyBezier(object, name, default_value, std::move(emitter), flags)
    {}
};

} // namespace kelvane::model
