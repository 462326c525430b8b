/*
 * Builds setting declarations and decides whether a stored value or the default is used. The typed
 * constructors delegate to the general one, which fixes the kind, and the bounded ones then fill
 * in the limits. On reading, get_variant looks the slug up in the given map and lets accepts
 * compare the value's type with the kind. A mismatch falls back to the default without an error.
 */
#include "editor/app/settings/setting.hpp"

#include <QColor>

namespace kelvane::app::settings {

// The default value stays an invalid variant, so reading this row gives that unless the map has an
// entry under its slug.
Setting::Setting(QString slug, Text label, Text description)
    : type(Info), slug(std::move(slug)), label(std::move(label)),
      description(std::move(description))
{}

Setting::Setting(QString slug, Text label, Text description, Type type, QVariant default_value,
                 SideEffect side_effects)
    : type(type), slug(std::move(slug)), label(std::move(label)),
      description(std::move(description)), default_value(std::move(default_value)),
      side_effects(std::move(side_effects))
{}

Setting::Setting(QString slug, Text label, Text description, Type type, QVariant default_value,
                 QVariantMap choices, SideEffect side_effects)
    : type(type), slug(std::move(slug)), label(std::move(label)),
      description(std::move(description)), default_value(std::move(default_value)),
      choices(std::move(choices)), side_effects(std::move(side_effects))
{}

Setting::Setting(QString slug, Text label, Text description, const QString& default_value,
                 SideEffect side_effects)
    : Setting(std::move(slug), std::move(label), std::move(description), String, default_value,
              std::move(side_effects))
{}

// Without this overload a string literal would convert to bool, a built-in conversion that wins
// over the one to QString.
Setting::Setting(QString slug, Text label, Text description, const char* default_value,
                 SideEffect side_effects)
    : Setting(std::move(slug), std::move(label), std::move(description),
              QString::fromUtf8(default_value), std::move(side_effects))
{}

Setting::Setting(QString slug, Text label, Text description, bool default_value,
                 SideEffect side_effects)
    : Setting(std::move(slug), std::move(label), std::move(description), Bool, default_value,
              std::move(side_effects))
{}

Setting::Setting(QString slug, Text label, Text description, int default_value, int min, int max,
                 SideEffect side_effects)
    : Setting(std::move(slug), std::move(label), std::move(description), Int, default_value,
              std::move(side_effects))
{
    // Set in the body because a delegating constructor cannot also initialize members. The bounds
    // are stored as float, which is exact for integers up to 16777216; 16777217 would be rounded.
    this->min = min;
    this->max = max;
}

Setting::Setting(QString slug, Text label, Text description, float default_value, float min,
                 float max, SideEffect side_effects)
    : Setting(std::move(slug), std::move(label), std::move(description), Float, default_value,
              std::move(side_effects))
{
    this->min = min;
    this->max = max;
}

// Literals such as 0.5 are double; without this overload they would be ambiguous between the int
// and float versions. Default and bounds are narrowed to float.
Setting::Setting(QString slug, Text label, Text description, double default_value, double min,
                 double max, SideEffect side_effects)
    : Setting(std::move(slug), std::move(label), std::move(description), float(default_value),
              float(min), float(max), std::move(side_effects))
{}

namespace {

// The type a stored value must convert to; invalid for kinds that take anything.
QMetaType value_type(Setting::Type type)
{
    switch ( type )
    {
        case Setting::Bool:
            return QMetaType::fromType<bool>();
        case Setting::Int:
            return QMetaType::fromType<int>();
        case Setting::Float:
            return QMetaType::fromType<float>();
        case Setting::String:
            return QMetaType::fromType<QString>();
        case Setting::Color:
            return QMetaType::fromType<QColor>();
        default:
            return {};
    }
}

// Relies on Internal and Color being the first and last kinds: one added after Color must move
// this limit and get a case in value_type.
bool known_type(Setting::Type type)
{
    return type >= Setting::Internal && type <= Setting::Color;
}

} // namespace

bool Setting::accepts(const QVariant& value) const
{
    if ( type == Internal || type == Info )
        return true;
    // An enum with a fixed underlying type can hold a number outside its list, for example 7; such
    // a kind accepts nothing, so its default is used.
    if ( !known_type(type) )
        return false;
    // Only the types are compared: for an Int setting the string "abc" is accepted, since strings
    // can convert to int, although converting it would yield 0.
    return QMetaType::canConvert(value.metaType(), value_type(type));
}

QVariant Setting::get_variant(const QVariantMap& values) const
{
    auto found = values.find(slug);
    if ( found == values.end() )
        return default_value;
    // An entry that holds an invalid variant has no type to convert from, so typed kinds fall
    // through to the default.
    if ( accepts(*found) )
        return *found;
    return default_value;
}

} // namespace kelvane::app::settings
