#pragma once

// The one path by which an After Effects value enters a model property: value converters,
// the checked loaders for animated and plain properties, and the ease conversion.

#include <limits>

#include <QGradientStops>
#include <QSizeF>
#include <QVector2D>

#include "editor/core/io/aep/aep_format.hpp"
#include "editor/core/io/aep/project.hpp"
#include "editor/core/math/bezier/bezier.hpp"
#include "editor/core/model/animation/animated_property.hpp"
#include "editor/core/model/animation/keyframe_transition.hpp"
#include "editor/core/model/property.hpp"

namespace kelvane::io::aep::detail {

/// A value of the wrong alternative for a conversion.
struct ConversionError
{};

template <class T>
const T& value_as(const PropertyValue& value)
{
    if ( auto p = std::get_if<T>(&value) )
        return *p;
    throw ConversionError{};
}

/// A number that must fit an int: a project's value beyond the range (or not a number) cannot be
/// converted without undefined behaviour, so it is refused like a value of the wrong kind.
inline int int_of(const PropertyValue& value)
{
    double number = value_as<double>(value);
    if ( !(number > double(std::numeric_limits<int>::min()) - 1 &&
           number < double(std::numeric_limits<int>::max()) + 1) )
        throw ConversionError{};
    return int(number);
}

inline QPointF point_of(const PropertyValue& value)
{
    if ( auto p = std::get_if<QPointF>(&value) )
        return *p;
    if ( auto v = std::get_if<QVector3D>(&value) )
        return QPointF(v->x(), v->y());
    throw ConversionError{};
}

math::bezier::Bezier convert_bezier(const BezierData& data);

template <class T>
struct DefaultConverter
{
    T operator()(const PropertyValue& value) const
    {
        if constexpr ( std::is_same_v<T, float> )
            return float(value_as<double>(value));
        else if constexpr ( std::is_same_v<T, int> )
            return int_of(value);
        else if constexpr ( std::is_same_v<T, QPointF> )
            return point_of(value);
        else if constexpr ( std::is_same_v<T, QSizeF> )
        {
            QPointF p = point_of(value);
            return QSizeF(p.x(), p.y());
        }
        else if constexpr ( std::is_same_v<T, QColor> )
            return value_as<QColor>(value);
        else if constexpr ( std::is_same_v<T, math::bezier::Bezier> )
            return convert_bezier(value_as<BezierData>(value));
        else if constexpr ( std::is_same_v<T, QGradientStops> )
            return value_as<Gradient>(value).to_qt();
        else
            static_assert(sizeof(T) == 0, "no default conversion");
    }
};

template <int Divisor, class T>
T convert_divide(const PropertyValue& value)
{
    if constexpr ( std::is_same_v<T, double> )
        return value_as<double>(value) / Divisor;
    else
    {
        QPointF p = point_of(value);
        return QVector2D(float(p.x() / Divisor), float(p.y() / Divisor));
    }
}

template <class T>
T convert_value(const PropertyValue& value)
{
    return DefaultConverter<T>()(value);
}

bool convert_shape_reverse(const PropertyValue& value);

template <class E>
E convert_enum(const PropertyValue& value);

model::KeyframeTransition keyframe_transition(const Property& property, const Keyframe& before,
                                              const Keyframe& after);
void kf_extra_data(model::Keyframe<QPointF>* keyframe, const Keyframe& source);

/// The result type of a converter object or function.
template <class Conv>
using converted_t = std::decay_t<std::invoke_result_t<const Conv&, const PropertyValue&>>;

void report(ImportExport* io, app::log::Severity severity, const QString& text);

/// Sets the keyframe's transition by the source keyframe's interpolation code.
void apply_transition(model::KeyframeBase* keyframe, const Property& property, std::size_t index);

/// Loads a static value or keyframes into an animated property; failures are reported.
template <class T, class Conv>
void load_property_check(ImportExport* io, model::detail::AnimatedProperty<T>& target,
                         const PropertyBase& value, const QString& match_name,
                         const Conv& converter)
{
    if ( value.class_type() != PropertyBase::Property )
    {
        report(io, app::log::Warning, AepFormat::tr("Expected property for %1").arg(match_name));
        return;
    }
    const auto& property = static_cast<const Property&>(value);
    try
    {
        if ( !property.animated && !property.value.empty() )
        {
            target.set_value(QVariant::fromValue(T(converter(property.value))));
            return;
        }
        for ( std::size_t i = 0; i < property.keyframes.size(); i++ )
        {
            const Keyframe& kf = property.keyframes[i];
            T converted = T(converter(kf.value));
            model::KeyframeBase* set = target.set_keyframe(kf.time, QVariant::fromValue(converted));
            if ( !set )
                continue;
            if constexpr ( std::is_same_v<T, QPointF> )
                kf_extra_data(static_cast<model::Keyframe<QPointF>*>(set), kf);
            apply_transition(set, property, i);
        }
    }
    catch ( const ConversionError& )
    {
        report(io, app::log::Error, AepFormat::tr("Invalid value for %1").arg(match_name));
    }
}

/// Loads the static value, else the first keyframe's value, into a plain property.
template <class T, class Conv>
void load_property_check(ImportExport* io, model::Property<T>& target, const PropertyBase& value,
                         const QString& match_name, const Conv& converter)
{
    if ( value.class_type() != PropertyBase::Property )
    {
        report(io, app::log::Warning, AepFormat::tr("Expected property for %1").arg(match_name));
        return;
    }
    const auto& property = static_cast<const Property&>(value);
    const PropertyValue* source = nullptr;
    if ( !property.value.empty() )
        source = &property.value;
    else if ( !property.keyframes.empty() && !property.keyframes[0].value.empty() )
        source = &property.keyframes[0].value;
    if ( !source )
    {
        report(io, app::log::Warning, AepFormat::tr("Could convert %1").arg(match_name));
        return;
    }
    try
    {
        target.set(T(converter(*source)));
    }
    catch ( const ConversionError& )
    {
        report(io, app::log::Error, AepFormat::tr("Invalid value for %1").arg(match_name));
    }
}

} // namespace kelvane::io::aep::detail
