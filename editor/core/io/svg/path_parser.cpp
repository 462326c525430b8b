#include "editor/core/io/svg/path_parser.hpp"

#include "editor/core/math/ellipse_solver.hpp"

namespace kelvane::io::svg::detail {

namespace {

bool is_separator(QChar ch)
{
    return ch == u',' || ch.isSpace();
}

bool is_digit(QChar ch)
{
    return ch.isDigit();
}

class Lexer
{
public:
    /// A strict lexer stops at the first character that path data cannot hold, where the
    /// path ends; otherwise such characters are passed over, as between the numbers of a list.
    Lexer(const QString& text, std::vector<PathDParser::Token>& tokens, bool strict)
        : text(text), tokens(tokens), strict(strict)
    {}

    void lex()
    {
        static const QString cmds = QStringLiteral("MLHVCSQTAZ");
        while ( pos < text.size() )
        {
            const QChar ch = text[pos];
            if ( cmds.contains(ch.toUpper()) )
            {
                tokens.emplace_back(ch.unicode());
                command = ch.unicode();
                arguments = 0;
                pos++;
            }
            else if ( is_separator(ch) )
            {
                // Path data may start with blanks but not with a comma.
                if ( strict && ch == u',' && tokens.empty() )
                    return;
                pos++;
            }
            else if ( in_flag() && (ch == u'0' || ch == u'1') )
            {
                tokens.emplace_back(double(ch == u'1'));
                arguments++;
                pos++;
            }
            else if ( in_flag() )
            {
                // A flag that is not 0 or 1 is an error: the path is drawn up to the command
                // before it.
                for ( int i = 0; i < arguments % 7 && !tokens.empty(); i++ )
                    tokens.pop_back();
                if ( arguments < 7 && !tokens.empty() )
                    tokens.pop_back();
                return;
            }
            else if ( !lex_number() )
            {
                if ( strict )
                    return;
                pos++;
            }
        }
    }

private:
    /// Arc flags are the fourth and fifth argument of each arc and are one character long.
    bool in_flag() const
    {
        if ( QChar(command).toUpper() != u'A' )
            return false;
        const int slot = arguments % 7;
        return slot == 3 || slot == 4;
    }

    bool lex_number()
    {
        const qsizetype start = pos;
        if ( at(u'+') || at(u'-') )
            pos++;
        while ( pos < text.size() && is_digit(text[pos]) )
            pos++;
        if ( at(u'.') )
        {
            pos++;
            while ( pos < text.size() && is_digit(text[pos]) )
                pos++;
        }
        if ( pos < text.size() && text[pos].toUpper() == u'E' )
        {
            pos++;
            if ( at(u'+') || at(u'-') )
                pos++;
            while ( pos < text.size() && is_digit(text[pos]) )
                pos++;
        }
        if ( pos == start )
            return false;
        tokens.emplace_back(QStringView(text).mid(start, pos - start).toDouble());
        arguments++;
        return true;
    }

    bool at(char16_t ch) const { return pos < text.size() && text[pos] == ch; }

    const QString& text;
    std::vector<PathDParser::Token>& tokens;
    qsizetype pos = 0;
    char16_t command = u'M';
    int arguments = 0;
    bool strict;
};

} // namespace

PathDParser::PathDParser(const QString& d)
{
    Lexer(d, tokens_, true).lex();
}

std::vector<double> PathDParser::numbers(const QString& text, bool strict)
{
    std::vector<Token> tokens;
    Lexer(text, tokens, strict).lex();
    std::vector<double> out;
    for ( const auto& token : tokens )
    {
        if ( auto number = std::get_if<double>(&token) )
            out.push_back(*number);
        else if ( strict )
            break;
    }
    return out;
}

int PathDParser::arguments_of(char16_t command)
{
    switch ( QChar(command).toUpper().unicode() )
    {
        case u'Z':
            return 0;
        case u'H':
        case u'V':
            return 1;
        case u'S':
        case u'Q':
            return 4;
        case u'C':
            return 6;
        case u'A':
            return 7;
        default:
            return 2;
    }
}

bool PathDParser::next_is_number() const
{
    return index_ < int(tokens_.size()) && std::holds_alternative<double>(tokens_[index_]);
}

double PathDParser::read_number()
{
    if ( !next_is_number() )
        return 0;
    return std::get<double>(tokens_[index_++]);
}

QPointF PathDParser::read_vector()
{
    if ( !next_is_number() )
        return {};
    const double x = read_number();
    const double y = read_number();
    return {x, y};
}

math::bezier::MultiBezier PathDParser::parse()
{
    // Path data must begin with a move: anything else is an error, and nothing is drawn.
    if ( !tokens_.empty() &&
         (!std::holds_alternative<char16_t>(tokens_[0]) ||
          (std::get<char16_t>(tokens_[0]) != u'M' && std::get<char16_t>(tokens_[0]) != u'm')) )
        return {};
    while ( index_ < int(tokens_.size()) )
    {
        const bool implicit = std::holds_alternative<double>(tokens_[index_]);
        const char16_t command = implicit ? implicit_ : std::get<char16_t>(tokens_[index_]);
        // A command short of numbers is an error: the path ends before it. Only the numbers
        // one segment takes are counted, or a long run of implicit segments would be counted
        // again for each of them.
        const int needed = arguments_of(command);
        int available = 0;
        for ( int i = index_ + !implicit; available < needed && i < int(tokens_.size()) &&
                                          std::holds_alternative<double>(tokens_[i]);
              i++ )
            available++;
        if ( available < needed )
            break;
        index_ += !implicit;
        parse_command(command);
    }
    return bezier_;
}

void PathDParser::open_path()
{
    if ( !bezier_.at_end() )
        return;
    // A drawing command after a close starts where the closed sub-path started.
    QPointF start = current_;
    if ( !bezier_.empty() && !bezier_.back().empty() )
        start = bezier_.back()[0].pos;
    bezier_.move_to(start);
}

void PathDParser::parse_command(char16_t command)
{
    const bool relative = QChar(command).isLower();
    const char16_t upper = QChar(command).toUpper().unicode();
    const char16_t previous = previous_;
    previous_ = upper;
    if ( upper == u'Z' )
    {
        if ( !bezier_.empty() )
        {
            bezier_.close();
            if ( !bezier_.back().empty() )
                current_ = bezier_.back()[0].pos;
        }
        return;
    }

    if ( !next_is_number() )
    {
        index_++;
        return;
    }

    const QPointF origin = relative ? current_ : QPointF();
    auto point = [&] { return read_vector() + origin; };

    switch ( upper )
    {
        case u'M':
            current_ = point();
            bezier_.move_to(current_);
            implicit_ = relative ? u'l' : u'L';
            return;
        case u'L':
            current_ = point();
            open_path();
            bezier_.back().line_to(current_);
            break;
        case u'H':
            current_.setX(read_number() + origin.x());
            open_path();
            bezier_.back().line_to(current_);
            break;
        case u'V':
            current_.setY(read_number() + origin.y());
            open_path();
            bezier_.back().line_to(current_);
            break;
        case u'C':
        {
            const QPointF c1 = point();
            const QPointF c2 = point();
            current_ = point();
            open_path();
            bezier_.back().cubic_to(c1, c2, current_);
            break;
        }
        case u'S':
        {
            const QPointF c2 = point();
            current_ = point();
            open_path();
            auto& bez = bezier_.back();
            // Only after another cubic is there a control point to reflect; after anything else
            // (an arc's or a quadratic's handle included) the curve starts from its start point.
            QPointF c1 = bez.empty() ? current_ : bez.back().pos;
            if ( !bez.empty() && (previous == u'C' || previous == u'S') )
            {
                auto& last = bez.back();
                last.type = math::bezier::Symmetrical;
                c1 = 2 * last.pos - last.tan_in;
            }
            bez.cubic_to(c1, c2, current_);
            break;
        }
        case u'Q':
        {
            const QPointF control = point();
            current_ = point();
            open_path();
            bezier_.back().quadratic_to(control, current_);
            break;
        }
        case u'T':
        {
            const QPointF cur = current_;
            current_ = point();
            open_path();
            auto& bez = bezier_.back();
            QPointF control = cur;
            if ( !bez.empty() && (previous == u'Q' || previous == u'T') )
            {
                auto& last = bez.back();
                last.type = math::bezier::Symmetrical;
                control = last.pos - 1.5 * (last.tan_in - last.pos);
            }
            bez.quadratic_to(control, current_);
            break;
        }
        case u'A':
        {
            const QPointF radius = read_vector();
            double rotation = 0;
            bool large = false;
            bool sweep = false;
            if ( next_is_number() )
            {
                rotation = read_number();
                if ( next_is_number() )
                {
                    large = read_number() != 0;
                    if ( next_is_number() )
                        sweep = read_number() != 0;
                }
            }
            do_arc(radius.x(), radius.y(), rotation, large, sweep, point());
            break;
        }
        default:
            index_++;
            return;
    }
    implicit_ = command;
}

void PathDParser::do_arc(double rx, double ry, double rotation, bool large_arc, bool sweep,
                         const QPointF& end)
{
    if ( end == current_ )
        return;
    if ( rx == 0 || ry == 0 )
    {
        current_ = end;
        open_path();
        bezier_.back().line_to(current_);
        return;
    }
    open_path();
    auto& bez = bezier_.back();
    if ( bez.empty() )
        return;
    const math::bezier::Bezier arc = math::EllipseSolver::from_svg_arc(
        current_, std::abs(rx), std::abs(ry), rotation, large_arc, sweep, end);
    if ( arc.size() > 1 )
    {
        bez.back().tan_out = arc[0].tan_out;
        for ( int i = 1; i < arc.size(); i++ )
            bez.points().push_back(arc[i]);
        // The arc ends at its end point: a handle out of it would bend the segment that
        // follows, a closing line most of all.
        bez.back().pos = end;
        bez.back().tan_out = end;
    }
    current_ = end;
}

} // namespace kelvane::io::svg::detail
