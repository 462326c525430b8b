/*
 * Holds a command line's description in two flat lists, options and positionals, and turns a list
 * of words into values keyed by slug. add_group() and add_argument() fill the lists; a group keeps
 * just a kind and an index into them, which help_text() follows when it lays out its blocks with
 * wrap_text(). parse() changes nothing in the parser and collects its findings in a new
 * ParsedArguments. Help, version and errors end it early through handle_finish() or
 * handle_error(), which print and set the exit fields but do not leave the program, so the caller
 * must check exit_requested before using the values.
 */
#include "editor/app/cli_parser.hpp"

#include <algorithm>
#include <cstdio>

#include <QCoreApplication>

namespace kelvane::app::cli {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("QApplication", text);
}

} // namespace

void show_message(const QString& text, bool is_error)
{
    // The byte array from toUtf8() is a temporary that lives until the end of this statement, so
    // the pointer stays valid for fputs().
    std::fputs((text + '\n').toUtf8().constData(), is_error ? stderr : stdout);
}

void ParsedArguments::handle_error(const QString& message)
{
    show_message(message, true);
    exit_code = 1;
    exit_requested = true;
}

void ParsedArguments::handle_finish(const QString& message)
{
    show_message(message, false);
    exit_code = 0;
    exit_requested = true;
}

Parser::Parser(const QString& description) : description(description) {}

Parser& Parser::add_group(const QString& name)
{
    groups.push_back({name, {}});
    return *this;
}

Parser& Parser::add_argument(Argument argument)
{
    // An argument added before any group opens a default one, since groups.back() below needs a
    // group to exist.
    if ( groups.empty() )
        add_group(tr("Options"));
    if ( argument.is_positional() )
    {
        positionals.push_back(std::move(argument));
        // Members store an index, not a pointer, because the vectors may move their elements as
        // they grow. The first positional is stored as (Positional, 0), even if options were added
        // before it.
        groups.back().members.emplace_back(Positional, int(positionals.size()) - 1);
    }
    else
    {
        options.push_back(std::move(argument));
        groups.back().members.emplace_back(Option, int(options.size()) - 1);
    }
    return *this;
}

// The option added first wins if two share a name. The pointer leads into `options`, so adding
// another option may invalidate it.
const Argument* Parser::option_from_arg(const QString& text) const
{
    for ( const Argument& option : options )
        if ( option.names.contains(text) )
            return &option;
    return nullptr;
}

QString Parser::help_text() const
{
    QString usage = QCoreApplication::arguments().value(0);
    if ( !options.empty() )
        usage += tr(" [options]");

    // One width is taken over both lists, so descriptions line up across all groups and no name is
    // split in the help.
    int width = 0;
    for ( const Argument& option : options )
        width = std::max(width, int(option.help_text_name().size()));
    for ( const Argument& positional : positionals )
    {
        usage += " " + positional.value_name;
        width = std::max(width, int(positional.help_text_name().size()));
    }

    QString text = tr("Usage: %1").arg(usage) + "\n\n" + description + "\n";
    for ( const ArgumentGroup& group : groups )
    {
        text += "\n" + group.name + ":\n";
        for ( const auto& [kind, index] : group.members )
        {
            // The index counts within its own list, so it means nothing without the kind: option 0
            // and positional 0 are different arguments.
            const Argument& argument = kind == Option ? options[index] : positionals[index];
            text += wrap_text(argument.help_text_name(), width, argument.description) + "\n";
        }
    }
    return text;
}

QString Parser::version_text() const
{
    return QCoreApplication::applicationName() + " " + QCoreApplication::applicationVersion() +
           "\n";
}

// Walks the description once, remembering the last whitespace as a possible break, and takes the
// next `width` characters of the names for each row it writes. `width` must be above 0 when there
// are names, or the last loop would not advance.
QString Parser::wrap_text(const QString& names, int width, const QString& description)
{
    // The indent of two, the names column and the space after it use width + 3 columns: a width of
    // 20 leaves 56 of 79 for the description.
    const int max = 76 - width;
    QString text;
    int name_start = 0;
    auto next_names = [&] {
        QString piece = names.mid(name_start, width);
        name_start += int(piece.size());
        return piece;
    };

    const int length = int(description.size());
    int start = 0;
    int brk = -1;
    int x = 0;
    auto emit_line = [&](int end) {
        text += "  " + next_names().leftJustified(width, ' ') + " " +
                description.mid(start, end - start) + "\n";
    };

    for ( int i = 0; i < length; ++i )
    {
        ++x;
        QChar c = description[i];
        if ( c.isSpace() )
            brk = i;

        int line_end = -1;
        int next_start = -1;
        // With a whitespace to break at, the row ends before it and the whitespace itself is
        // dropped. The word that did not fit is walked again on the next row.
        if ( x > max && brk != -1 )
        {
            line_end = brk;
            next_start = brk + 1;
        }
        else if ( (x >= max && brk == -1) || i == length - 1 )
        {
            line_end = i + 1;
            next_start = i + 1;
        }
        else if ( c == '\n' )
        {
            line_end = i;
            next_start = i + 1;
        }
        if ( line_end == -1 )
            continue;

        emit_line(line_end);
        x = 0;
        brk = -1;
        start = next_start;
        if ( start < length && description[start].isSpace() )
            ++start;
        // The loop's step goes on after the new line's first character.
        i = start;
        // A single character left after the break would otherwise be lost.
        if ( i == length - 1 )
        {
            emit_line(length);
            start = length;
        }
    }

    // An empty description has written no row yet, so the names come out here, as do names longer
    // than the rows above could hold.
    while ( name_start < names.size() )
        text += "  " + next_names() + "\n";
    return text;
}

ParsedArguments Parser::parse(const QStringList& args, int offset) const
{
    ParsedArguments result;
    // Options start with their defaults, so `values` has an entry for each of them. A positional
    // gets one only when it is read; use `given` to tell a default from a typed value.
    for ( const Argument& option : options )
        result.values[option.slug] = option.default_value;

    std::size_t positional = 0;
    int index = offset;
    while ( index < args.size() )
    {
        const QString& word = args[index];
        const Argument* argument = nullptr;
        // A leading dash decides before positionals are considered: "-5" in a positional's place
        // is an unknown argument unless an option has that name.
        if ( word.startsWith('-') )
        {
            argument = option_from_arg(word);
            if ( !argument )
            {
                result.handle_error(tr("Unknown argument %1").arg(word));
                return result;
            }
            if ( argument->type == Argument::Help )
            {
                result.handle_finish(help_text());
                return result;
            }
            if ( argument->type == Argument::Version )
            {
                result.handle_finish(version_text());
                return result;
            }
            // Steps over the option's name, so args_to_value() starts at the word after it. For a
            // positional, `index` still stands on the word itself, and moving past it is left to
            // args_to_value().
            ++index;
        }
        else
        {
            if ( positional >= positionals.size() )
            {
                result.handle_error(tr("Too many arguments"));
                return result;
            }
            argument = &positionals[positional++];
            result.given.insert(argument->slug);
        }

        QVariant value;
        try
        {
            value = argument->args_to_value(args, index);
        }
        catch ( const ArgumentError& error )
        {
            result.handle_error(QString::fromUtf8(error.what()));
            return result;
        }
        // An option given twice keeps its last value.
        result.values[argument->slug] = value;
        if ( argument->is_positional() )
            continue;
        result.given.insert(argument->slug);
        if ( argument->type == Argument::Flag && value.toBool() )
            result.flags.insert(argument->slug);
    }
    return result;
}

} // namespace kelvane::app::cli
