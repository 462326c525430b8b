/*
 * Describes a command-line argument and turns its words into typed values. args_to_value takes
 * words from the list and passes each one to the throwing arg_to_value, which relies on the
 * overload with ok for the conversion and builds the error message. The caller's index is the
 * cursor through the command line, so successive arguments continue where the previous one
 * stopped.
 */
#include "editor/app/cli_argument.hpp"

#include <QCoreApplication>
#include <QSize>

namespace kelvane::app::cli {

namespace {

// The context is fixed to "QApplication", so translations of these messages must be filed under
// that name.
QString tr(const char* text)
{
    return QCoreApplication::translate("QApplication", text);
}

/// Whether text is two decimal integers around an "x"; size holds them when it is.
bool read_dimensions(const QString& text, QSize& size)
{
    // Empty parts are kept so that "1920x" yields two parts and fails on the number, while "1x2x3"
    // fails on the count. A capital X does not separate.
    QStringList parts = text.split('x', Qt::KeepEmptyParts, Qt::CaseSensitive);
    if ( parts.size() != 2 )
        return false;
    bool width_ok = false, height_ok = false;
    // size is written even when a side is no number (toInt then gives 0), so use it only after a
    // true result.
    size = QSize(parts[0].toInt(&width_ok, 10), parts[1].toInt(&height_ok, 10));
    return width_ok && height_ok;
}

bool side_fits(int side)
{
    return side >= 1 && side <= Argument::max_side;
}

} // namespace

Argument::Argument(const QStringList& names, const QString& description)
    : names(names), description(description), type(Flag), slug(get_slug(names)), value_count(0),
      default_value(false)
{
    if ( names.size() == 1 && !names[0].startsWith('-') )
    {
        type = Text;
        value_count = 1;
        value_name = names[0];
    }
}

Argument::Argument(const QStringList& names, const QString& description, Type type,
                   const QVariant& default_value, const QString& value_name, const QString& slug,
                   int value_count)
    : names(names), description(description), type(type), value_name(value_name), slug(slug),
      value_count(value_count), default_value(default_value)
{
    // The slug is settled first because the value name falls back to it. The parameters hide the
    // members of the same name, hence this->.
    if ( this->slug.isEmpty() )
        this->slug = get_slug(names);
    if ( this->value_name.isEmpty() )
        this->value_name = this->slug;
}

QString Argument::get_slug(const QStringList& names)
{
    QString longest;
    // For "-f" and "--frame" the longest is "--frame", which gives "frame"; the strict comparison
    // keeps the earlier of two equally long names.
    for ( const QString& name : names )
        if ( name.size() > longest.size() )
            longest = name;
    int dashes = 0;
    while ( dashes < longest.size() && longest[dashes] == '-' )
        ++dashes;
    return longest.mid(dashes);
}

bool Argument::is_positional() const
{
    return names.size() == 1 && !names[0].startsWith('-') && value_count > 0;
}

QString Argument::help_text_name() const
{
    QString text = names.join(", ");
    if ( !value_name.isEmpty() )
        text += " <" + value_name + ">";
    if ( value_count > 1 )
        text += "...";
    return text;
}

QVariant Argument::arg_to_value(const QString& text, bool* ok) const
{
    *ok = false;
    switch ( type )
    {
        case Text:
            *ok = true;
            return text;
        case Integer:
        {
            int number = text.toInt(ok, 10);
            return *ok ? QVariant(number) : QVariant();
        }
        case Dimensions:
        {
            QSize size;
            *ok =
                read_dimensions(text, size) && side_fits(size.width()) && side_fits(size.height());
            return *ok ? QVariant(size) : QVariant();
        }
        // Flag, Help and Version take no text, so ok stays false.
        default:
            return {};
    }
}

QVariant Argument::arg_to_value(const QString& text) const
{
    bool ok = false;
    QVariant value = arg_to_value(text, &ok);
    QSize size;
    // Parsing again tells a size out of range from a malformed one: "0x720" reads as two numbers
    // and gets the message about the limits, "720" gets the general one below.
    if ( !ok && type == Dimensions && read_dimensions(text, size) )
        throw ArgumentError(tr("%2 is not a valid value for %1: each side must be from 1 to %3")
                                .arg(names.value(0), text)
                                .arg(max_side));
    // Both texts go into one arg call, so a "%1" typed by the user is not replaced in turn.
    if ( !ok )
        throw ArgumentError(tr("%2 is not a valid value for %1").arg(names.value(0), text));
    return value;
}

QVariant Argument::args_to_value(const QStringList& args, int& index) const
{
    // A flag uses no words, so index stays where it is.
    if ( type == Flag )
        return true;

    int remaining = int(args.size()) - index;
    // Checked before any word is taken, so index is unchanged when this throws. With 5 words,
    // index 3 and 3 values needed, remaining is 2 and the call fails.
    if ( remaining < value_count )
        throw ArgumentError(
            tr("Not enough arguments for %1: needs %2, has %3")
                .arg(names.value(0), QString::number(value_count), QString::number(remaining)));

    // A single value is returned bare, other counts as a list. The index moves before the
    // conversion, so it is already past a word that fails to convert.
    if ( value_count == 1 )
        return arg_to_value(args[index++]);

    QVariantList values;
    for ( int i = 0; i < value_count; ++i )
        values.push_back(arg_to_value(args[index++]));
    return values;
}

} // namespace kelvane::app::cli
