#pragma once

#include <vector>

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "editor/app/cli_argument.hpp"

namespace kelvane::app::cli {

/// Writes one message and a line feed, as UTF-8, on standard error or standard output.
void show_message(const QString& text, bool is_error);

/// The result of one parse.
struct ParsedArguments
{
    /// Writes the message on standard error and asks to exit with 1.
    void handle_error(const QString& message);
    /// Writes the message on standard output and asks to exit with 0.
    void handle_finish(const QString& message);

    QMap<QString, QVariant> values;
    /// Slugs of every argument that appeared.
    QSet<QString> given;
    /// Slugs of the flags that appeared with a true value.
    QSet<QString> flags;
    int exit_code = 0;
    bool exit_requested = false;
};

/**
 * The program's command line: options and positionals in named groups (which only lay out
 * the help), parsed word by word; help, version and every error are written by the parser.
 */
class Parser
{
public:
    enum RefType
    {
        Option = 0,
        Positional = 1,
    };

    struct ArgumentGroup
    {
        QString name;
        std::vector<std::pair<RefType, int>> members;
    };

    explicit Parser(const QString& description);

    /// Later arguments belong to the new group.
    Parser& add_group(const QString& name);
    Parser& add_argument(Argument argument);

    const Argument* option_from_arg(const QString& text) const;

    QString help_text() const;
    QString version_text() const;
    /// One argument's help block: names in a column of `width`, the description wrapped
    /// beside it so that lines stay within 79 characters.
    static QString wrap_text(const QString& names, int width, const QString& description);

    /// Parses `args` from `offset` on; never throws for bad input.
    ParsedArguments parse(const QStringList& args, int offset = 1) const;

    QString description;
    std::vector<Argument> options;
    std::vector<Argument> positionals;
    std::vector<ArgumentGroup> groups;
};

} // namespace kelvane::app::cli
