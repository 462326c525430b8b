#pragma once

#include <optional>
#include <set>

#include "editor/core/math/bezier/bezier.hpp"
#include "editor/core/model/animation/animated_property.hpp"

namespace kelvane::model {

namespace detail {

/**
 * An animated point whose keyframes carry spatial tangents: between keyframes the value
 * moves along the motion path that the keyframes' points form.
 */
class AnimatedPropertyPosition : public AnimatedProperty<QPointF>
{
    Q_OBJECT

public:
    AnimatedPropertyPosition(Object* object, const QString& name, const QPointF& default_value,
                             Emitter emitter = {}, std::uint32_t flags = PropertyTraits::NoFlags);

    using AnimatedProperty<QPointF>::set_keyframe;
    KeyframeBase* set_keyframe(FrameTime time, const QVariant& value,
                               SetKeyframeInfo* info = nullptr, bool force_insert = false) override;
    void add_smooth_keyframe_undoable(FrameTime time, const QVariant& value) override;
    bool set_value(const QVariant& value) override;
    bool valid_value(const QVariant& value) const override;

    /// The motion path: one point per keyframe, open.
    Q_INVOKABLE math::bezier::Bezier bezier() const;
    /// Whether the motion path bends: two keyframes or more, one with a tangent off its point.
    bool curved() const;
    /// Gives every keyframe its point from a path with one point per keyframe.
    Q_INVOKABLE bool set_bezier(math::bezier::Bezier bezier);
    /// Direction of motion along the path at a time; empty with fewer than two keyframes.
    std::optional<QPointF> derivative_at(FrameTime time) const;

    /// Removes the keyframes at the given indices as one undo step.
    void remove_points(const std::set<int>& indices);
    /// Inserts a keyframe on a motion-path segment at a curve parameter as one undo step.
    Q_INVOKABLE void split_segment(int index, double factor);

signals:
    void bezier_set(const kelvane::math::bezier::Bezier& bezier);
};

} // namespace detail

template <>
class AnimatedProperty<QPointF> : public detail::AnimatedPropertyPosition
{
public:
    AnimatedProperty(Object* object, const QString& name, const QPointF& default_value = {},
                     Emitter emitter = {}, std::uint32_t flags = PropertyTraits::NoFlags)
        : detail::AnimatedPropertyPosition(object, name, default_value, std::move(emitter), flags)
    {}
};

} // namespace kelvane::model
