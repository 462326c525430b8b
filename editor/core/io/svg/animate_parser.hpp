#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>

#include <QDomElement>
#include <QHash>
#include <QRegularExpression>

#include "editor/core/io/animated_properties.hpp"
#include "editor/core/io/svg/smil_timing.hpp"
#include "editor/core/model/animation/animated_position.hpp"
#include "editor/core/model/property.hpp"

namespace kelvane::io::svg::detail {

/// The values of one animation over its simple duration, at times from 0 to 1.
struct AnimationCurve
{
    std::vector<double> times;
    std::vector<io::detail::ValueVariant> values;
    std::vector<model::KeyframeTransition> transitions;
    std::vector<math::bezier::Point> points; ///< Motion paths only
};

/**
 * Reads SMIL animation elements into keyframes. One per reader: it holds the frame rate
 * clock values convert at and the time span all accepted animations cover.
 */
class AnimateParser
{
public:
    /// The animated attributes of one element.
    class AnimatedProperties : public io::detail::AnimatedProperties
    {
    public:
        QDomElement element;

        bool prepare_joined(std::vector<io::detail::JoinedProperty>& props) const override;
        /// Puts the motion path on position; false when there is none.
        bool apply_motion(model::AnimatedProperty<QPointF>& position, const QPointF& offset = {},
                          model::Property<bool>* auto_orient = nullptr) const;
    };

    explicit AnimateParser(std::function<void(const QString&)> on_warning = {})
        : on_warning(std::move(on_warning))
    {}

    AnimatedProperties parse_animated_properties(const QDomElement& element) const;
    AnimatedProperties parse_animated_transform(const QDomElement& element) const;

    static std::vector<double> split_values(const QString& text);
    /// The kind of value an attribute of this name takes.
    static io::detail::ValueVariant::Type value_type(const QString& attribute);
    io::detail::ValueVariant parse_value(const QString& text,
                                         io::detail::ValueVariant::Type type) const;

    void widen(double begin, double end) const;

    /// Latest frame a clock value or key time may reach.
    static constexpr double max_frame = 1e9;

    static const QRegularExpression separator;
    static const QRegularExpression frame_separator_re;

    double fps = 60;
    /// The shortest document, in frames, that looping animations fill with whole periods.
    double loop_time = 0;
    mutable double min_time = 0;
    mutable double max_time = 0;
    mutable bool has_time_range = false;
    std::function<void(const QString&)> on_warning;
    QHash<QString, QList<QDomElement>> referenced_animations;

private:
    /// The animation elements of one element, by the attribute key they animate.
    using Collected = std::map<QString, std::vector<QDomElement>>;

    template <class F>
    AnimatedProperties parse_animated_elements(const QDomElement& element, bool transform,
                                               const F& on_child) const;
    void parse_animate(const QString& key, const std::vector<QDomElement>& animations,
                       AnimatedProperties& props, bool transform) const;
    std::optional<AnimationCurve> parse_curve(const QDomElement& animation,
                                              io::detail::AnimatedProperty& target, bool motion,
                                              bool transform) const;
    io::detail::ValueVariant base_value(const QString& key, const QDomElement& element,
                                        bool transform) const;
    const SmilTiming::Animation* timing_of(const QDomElement& animation) const;
    /// Whether a motion was read before: with the element's attributes and with its transform.
    bool read_before(const QDomElement& motion) const;
    std::vector<io::detail::ValueVariant> get_values(const QDomElement& animation) const;
    void warning(const QString& text) const;

    mutable SmilTiming timing_;
    /// The motions read so far, by their place in the file; what is wrong with one is told
    /// the first time it is read.
    mutable QMultiHash<qint64, QDomElement> motions_read_;
    mutable bool quiet_ = false;
};

/// Copies imported keyframes onto a model property through a value conversion; where no
/// animation is in effect the property keeps the value it had before.
template <class T, class Convert>
void copy_keyframes(const std::vector<io::detail::PropertyKeyframe>& keyframes,
                    model::AnimatedProperty<T>& target, const Convert& convert)
{
    const T own = target.get();
    for ( const auto& keyframe : keyframes )
        if ( auto added = target.set_keyframe(keyframe.time,
                                              keyframe.base ? own : T(convert(keyframe.value))) )
            added->set_transition(keyframe.transition);
}

/// Copies keyframes joined from several attributes onto a model property.
template <class T, class Convert>
void copy_joined(const std::vector<io::detail::JoinedPropertyKeyframe>& keyframes,
                 model::AnimatedProperty<T>& target, const Convert& convert)
{
    for ( const auto& keyframe : keyframes )
        if ( auto added = target.set_keyframe(keyframe.time, convert(keyframe.values)) )
            added->set_transition(keyframe.transition);
}

/// A number from the file as a float property takes it: out-of-range values are clamped and
/// NaN reads as 0, since converting those directly is undefined.
inline float to_float(double value)
{
    if ( std::isnan(value) )
        return 0;
    return float(std::clamp(value, double(std::numeric_limits<float>::lowest()),
                            double(std::numeric_limits<float>::max())));
}

/// The first number of a value, or 0 when it holds none.
inline double first_number(const io::detail::ValueVariant& value)
{
    if ( value.type() != io::detail::ValueVariant::Vector || value.vector().empty() )
        return 0;
    return value.vector()[0];
}

/// The first number of the value of one joined attribute, or 0.
inline double joined_number(const std::vector<io::detail::ValueVariant>& values, std::size_t index)
{
    return index < values.size() ? first_number(values[index]) : 0;
}

} // namespace kelvane::io::svg::detail
