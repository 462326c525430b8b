/*
 * Describes a property by a small value that can be built and compared at compile time. get_type
 * turns a C++ type into its code: enumerations share one code, the listed types are looked up in
 * detail::TypeCode, and the rest become Untyped. Flags are combined with a bitwise or and tested
 * through has.
 */
#pragma once

#include <cstdint>
#include <type_traits>

#include <QByteArray>
#include <QColor>
#include <QGradientStops>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QUuid>
#include <QVector2D>

namespace kelvane::math::bezier {
// A declaration is enough, since the type only selects a TypeCode specialisation.
class Bezier;
} // namespace kelvane::math::bezier

namespace kelvane::model {

/**
 * Value type code and flag bits of a property, packed in one 64-bit word:
 * the type in the low half, the flags in the high half.
 */
struct PropertyTraits
{
    // get_type yields neither Object nor Reference; those codes have to be set explicitly.
    enum Type : std::uint32_t
    {
        Untyped = 0,
        Object = 1,
        Reference = 2,
        Bool = 3,
        Int = 4,
        Float = 5,
        Point = 6,
        Color = 7,
        Size = 8,
        Vector2D = 9,
        String = 10,
        Enum = 11,
        Uuid = 12,
        Bezier = 13,
        Bytes = 14,
        GradientStops = 15,
    };

    // One bit each, so they combine: List | Animated is 1 | 4 = 5. A new flag needs an unused bit,
    // the next being 128.
    enum Flags : std::uint32_t
    {
        NoFlags = 0,
        List = 1,
        ReadOnly = 2,
        Animated = 4,
        Visual = 8,
        OptionList = 16,
        Percent = 32,
        Hidden = 64,
    };

    Type type = Untyped;
    std::uint32_t flags = NoFlags;

    // True only if all the bits asked for are set: with flags 5, has(4) holds but has(6) does not,
    // as 5 & 6 is 4.
    constexpr bool has(std::uint32_t flag) const { return (flags & flag) == flag; }

    /// The type code of a plain value type T.
    template <class T>
    static constexpr Type get_type();

    constexpr bool operator==(const PropertyTraits&) const = default;
};

// Stops the build if a new member makes the struct outgrow its single word.
static_assert(sizeof(PropertyTraits) == 8);

namespace detail {

template <class T>
struct TypeCode
{
    // The match is exact: double, for one, is not Float but silently Untyped.
    static constexpr PropertyTraits::Type value = PropertyTraits::Untyped;
};
template <>
struct TypeCode<bool>
{
    static constexpr PropertyTraits::Type value = PropertyTraits::Bool;
};
template <>
struct TypeCode<int>
{
    static constexpr PropertyTraits::Type value = PropertyTraits::Int;
};
template <>
struct TypeCode<float>
{
    static constexpr PropertyTraits::Type value = PropertyTraits::Float;
};
template <>
struct TypeCode<QPointF>
{
    static constexpr PropertyTraits::Type value = PropertyTraits::Point;
};
template <>
struct TypeCode<QColor>
{
    static constexpr PropertyTraits::Type value = PropertyTraits::Color;
};
template <>
struct TypeCode<QSizeF>
{
    static constexpr PropertyTraits::Type value = PropertyTraits::Size;
};
template <>
struct TypeCode<QVector2D>
{
    static constexpr PropertyTraits::Type value = PropertyTraits::Vector2D;
};
template <>
struct TypeCode<QString>
{
    static constexpr PropertyTraits::Type value = PropertyTraits::String;
};
template <>
struct TypeCode<QUuid>
{
    static constexpr PropertyTraits::Type value = PropertyTraits::Uuid;
};
template <>
struct TypeCode<math::bezier::Bezier>
{
    static constexpr PropertyTraits::Type value = PropertyTraits::Bezier;
};
template <>
struct TypeCode<QByteArray>
{
    static constexpr PropertyTraits::Type value = PropertyTraits::Bytes;
};
template <>
struct TypeCode<QGradientStops>
{
    static constexpr PropertyTraits::Type value = PropertyTraits::GradientStops;
};

} // namespace detail

// Defined down here because it needs TypeCode, which itself needs the complete PropertyTraits.
template <class T>
constexpr PropertyTraits::Type PropertyTraits::get_type()
{
    if constexpr ( std::is_enum_v<T> )
        return Enum;
    else
        return detail::TypeCode<T>::value;
}

} // namespace kelvane::model
