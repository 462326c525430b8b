#pragma once

#include <cstring>
#include <optional>
#include <type_traits>
#include <utility>

#include <QColor>
#include <QGradientStops>
#include <QMetaEnum>
#include <QMetaType>
#include <QVariant>
#include <QVariantList>

namespace kelvane::model::detail {

/// The value converted to the type by Qt's conversion rules (and the converters this program
/// registers); empty when the meta-type system cannot convert the type or the conversion of
/// this particular value fails.
inline std::optional<QVariant> converted_copy(const QVariant& value, QMetaType target)
{
    // A value of the type already is the value itself; it is what most values a property is
    // given hold.
    if ( value.metaType() == target )
        return value;
    if ( !QMetaType::canConvert(value.metaType(), target) )
        return {};
    QVariant converted = value;
    if ( !converted.convert(target) )
        return {};
    return converted;
}

/**
 * Converts value to T by Qt's conversion rules (and the converters this program
 * registers); empty when the meta-type system cannot convert the type, the
 * conversion of this particular value fails, or it gives a number of an enumeration
 * that none of its names stands for (a file or a script may give any integer).
 */
template <class T>
std::optional<T> variant_cast(const QVariant& value)
{
    const QMetaType target = QMetaType::fromType<T>();
    if constexpr ( std::is_enum_v<T> && QtPrivate::IsQEnumHelper<T>::Value )
    {
        // Read as its number: a value outside the enumeration is no value of it at all.
        using Number = std::underlying_type_t<T>;
        const std::optional<QVariant> converted = converted_copy(value, target);
        if ( !converted )
            return {};
        Number number;
        std::memcpy(&number, converted->constData(), sizeof number);
        const QMetaEnum meta = QMetaEnum::fromType<T>();
        if ( !meta.isFlag() && !meta.valueToKey(int(number)) )
            return {};
        return static_cast<T>(number);
    }
    else
    {
        if ( value.metaType() == target )
            return value.value<T>();
        // The numbers a file is read as become a float as the meta-type system makes them, by
        // one rounding, without its trip through a converted copy.
        if constexpr ( std::is_same_v<T, float> )
        {
            if ( value.metaType() == QMetaType::fromType<qlonglong>() )
                return float(*static_cast<const qlonglong*>(value.constData()));
            if ( value.metaType() == QMetaType::fromType<double>() )
                return float(*static_cast<const double*>(value.constData()));
        }
        const std::optional<QVariant> converted = converted_copy(value, target);
        if ( !converted )
            return {};
        return converted->value<T>();
    }
}

/**
 * Gradient stops also come as lists of [offset, colour] lists (scripts, JSON).
 */
template <>
inline std::optional<QGradientStops> variant_cast<QGradientStops>(const QVariant& value)
{
    const QMetaType target = QMetaType::fromType<QGradientStops>();
    if ( QMetaType::canConvert(value.metaType(), target) )
    {
        QVariant converted = value;
        if ( !converted.convert(target) )
            return {};
        return converted.value<QGradientStops>();
    }

    if ( !QMetaType::canConvert(value.metaType(), QMetaType::fromType<QVariantList>()) )
        return {};

    const QMetaType stop_type = QMetaType::fromType<std::pair<double, QColor>>();
    const QMetaType list_type = QMetaType::fromType<QVariantList>();
    const QMetaType double_type = QMetaType::fromType<double>();
    const QMetaType color_type = QMetaType::fromType<QColor>();

    QGradientStops stops;
    for ( const QVariant& element : value.toList() )
    {
        if ( QMetaType::canConvert(element.metaType(), stop_type) )
        {
            QVariant stop = element;
            stop.convert(stop_type);
            stops.push_back(stop.value<std::pair<double, QColor>>());
        }
        else if ( QMetaType::canConvert(element.metaType(), list_type) )
        {
            const QVariantList pair = element.toList();
            if ( pair.size() == 2 && QMetaType::canConvert(pair[0].metaType(), double_type) &&
                 QMetaType::canConvert(pair[1].metaType(), color_type) )
            {
                QVariant color = pair[1];
                color.convert(color_type);
                stops.push_back({pair[0].toDouble(), color.value<QColor>()});
            }
        }
    }
    return stops;
}

} // namespace kelvane::model::detail
