#pragma once

#include <variant>
#include <vector>

#include <QString>

#include "editor/core/math/bezier/bezier.hpp"

namespace kelvane::io::svg::detail {

/**
 * Reads SVG path data into one Bezier per sub-path. Never fails: text outside the grammar
 * is skipped or read as zero. An arc flag is one character, so "a1 1 0 00.5.5" reads the
 * flags 0 and 0 and the end point (.5, .5), as minified files write it.
 */
class PathDParser
{
public:
    /// A command letter as written, or a number.
    using Token = std::variant<char16_t, double>;

    explicit PathDParser(const QString& d);

    math::bezier::MultiBezier parse();

    const std::vector<Token>& tokens() const { return tokens_; }

    /// The numbers of a list as path data writes them: separators optional where a sign
    /// or a second point starts the next number ("1-2.5.5" is 1, -2.5 and .5).
    /// A strict reading ends the list at the first character that no number or separator
    /// holds, as a list of points does.
    static std::vector<double> numbers(const QString& text, bool strict = false);

private:
    /// How many numbers one segment of a command takes.
    static int arguments_of(char16_t command);
    bool next_is_number() const;
    double read_number();
    QPointF read_vector();
    void parse_command(char16_t command);
    void open_path();
    void do_arc(double rx, double ry, double rotation, bool large_arc, bool sweep,
                const QPointF& end);

    std::vector<Token> tokens_;
    int index_ = 0;
    char16_t implicit_ = u'M';
    /// The command read last, in upper case: a smooth curve reflects its control point only.
    char16_t previous_ = 0;
    QPointF current_;
    math::bezier::MultiBezier bezier_;
};

} // namespace kelvane::io::svg::detail
