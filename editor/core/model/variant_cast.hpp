#pragma once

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

/**
 * Converts value to T by Qt's conversion rules (and the converters this program
 * registers); empty when the meta-type system cannot convert the type, the
 * conversion of this particular value fails, or it gives an enumeration's value
 * that none of its names stands for.
 */
template<class T>
std::optional<T> variant_cast(const QVariant& value);

/// Whether a value is one an enumeration names: a number from a file or a script may be any
/// integer. Values of other types, and combined flags, pass.
template<class T>
bool named_value(const T& value)
{
    if constexpr ( std::is_enum_v<T> && QtPrivate::IsQEnumHelper<T>::Value )
    {
        const QMetaEnum meta = QMetaEnum::fromType<T>();
        return meta.isFlag() || meta.valueToKey(int(value)) != nullptr;
    }
    else
    {
        (void)value;
        return true;
    }
}

/// variant_cast for the types whose every value stands for itself.
template<class T>
std::optional<T> converted_value(const QVariant& value)
{
    const QMetaType target = QMetaType::fromType<T>();
    // A value of the type already is the value itself, which the conversion below would
    // only copy; it is what most values a property is given hold.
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
    if ( !QMetaType::canConvert(value.metaType(), target) )
        return {};

    QVariant converted = value;
    if ( !converted.convert(target) )
        return {};

    return converted.value<T>();
}

template<class T>
std::optional<T> variant_cast(const QVariant& value)
{
    std::optional<T> result = converted_value<T>(value);
    if ( result && !named_value(*result) )
        return {};
    return result;
}

/**
 * Gradient stops also come as lists of [offset, colour] lists (scripts, JSON).
 */
template<>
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
            if ( pair.size() == 2 &&
                 QMetaType::canConvert(pair[0].metaType(), double_type) &&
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
