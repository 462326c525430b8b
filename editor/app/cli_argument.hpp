#pragma once

#include <stdexcept>

#include <QString>
#include <QStringList>
#include <QVariant>

namespace kelvane::app::cli {

/// Bad command-line input; `what()` is the message in UTF-8.
class ArgumentError : public std::invalid_argument
{
public:
    explicit ArgumentError(const QString& message) : std::invalid_argument(message.toStdString()) {}
};

/**
 * One declared command-line argument.
 *
 * An argument with a single name that does not start with '-' and takes at least one
 * value is positional; every other argument is an option looked up by its names.
 */
struct Argument
{
    enum Type
    {
        Flag = 0, ///< A switch; its value is true.
        Text = 1,
        Integer = 2,    ///< Decimal, within 32 bits.
        Dimensions = 3, ///< WIDTHxHEIGHT, a QSize, each side from 1 to max_side.
        Help = 4,
        Version = 5,
    };

    /// The longest side a Dimensions value may have: twice 8K, so that a mistyped size does not
    /// ask for a window or an image of gigabytes.
    static constexpr int max_side = 16384;

    /// A flag, or a positional text when the only name has no leading '-'.
    Argument(const QStringList& names, const QString& description);
    Argument(const QStringList& names, const QString& description, Type type,
             const QVariant& default_value, const QString& value_name = {},
             const QString& slug = {}, int value_count = 1);

    /// The longest name (the first of equal length) without its leading dashes.
    static QString get_slug(const QStringList& names);

    bool is_positional() const;
    /// The names as the help shows them: "-f, --frame <frame>".
    QString help_text_name() const;

    /// One value text converted by type; `ok` tells whether it converted.
    QVariant arg_to_value(const QString& text, bool* ok) const;
    /// One value text converted by type; throws ArgumentError when it does not convert.
    QVariant arg_to_value(const QString& text) const;
    /// The value taken from `args` at `index`, which moves past the words used.
    QVariant args_to_value(const QStringList& args, int& index) const;

    QStringList names;
    QString description;
    Type type = Flag;
    QString value_name;
    QString slug;
    int value_count = 0;
    QVariant default_value;
};

} // namespace kelvane::app::cli
