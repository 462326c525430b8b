#include "editor/core/io/svg/parse_color.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include <QRegularExpression>

namespace kelvane::io::svg {

namespace {

/// Up to length hex digits from index as a fraction of their full range; unreadable gives 0.
double hex(const QString& text, int index, int length)
{
    bool ok = false;
    int value = text.mid(index, length).toInt(&ok, 16);
    if ( !ok )
        value = 0;
    return value / (length == 2 ? 255.0 : 15.0);
}

QColor from_hash(const QString& text)
{
    // A digit that is not hexadecimal makes the whole colour invalid.
    for ( qsizetype i = 1; i < text.size(); i++ )
        if ( !std::isxdigit(text[i].unicode() < 128 ? text[i].toLatin1() : 'g') )
            return {};
    switch ( text.size() )
    {
        case 4:
            return QColor::fromRgbF(hex(text, 1, 1), hex(text, 2, 1), hex(text, 3, 1), 1.0);
        case 5:
            return QColor::fromRgbF(hex(text, 1, 1), hex(text, 2, 1), hex(text, 3, 1),
                                    hex(text, 4, 1));
        case 7:
            return QColor::fromRgbF(hex(text, 1, 2), hex(text, 3, 2), hex(text, 5, 2), 1.0);
        case 9:
            return QColor::fromRgbF(hex(text, 1, 2), hex(text, 3, 2), hex(text, 5, 2),
                                    hex(text, 7, 2));
        default:
            return {};
    }
}

double real(const QString& text)
{
    bool ok = false;
    double value = text.toDouble(&ok);
    return ok ? value : 0;
}

/// An alpha value as a number or a percentage.
double raw_alpha(const QString& text)
{
    return text.endsWith(u'%') ? real(text.chopped(1)) / 100 : real(text);
}

double alpha(const QString& text)
{
    return std::clamp(raw_alpha(text), 0.0, 1.0);
}

/// Hue in degrees and saturation and lightness in percent, clamped as CSS does.
QColor from_hsl(const QString& h, const QString& s, const QString& l, double a)
{
    const double hue = std::fmod(std::fmod(real(h), 360) + 360, 360) / 360;
    return QColor::fromHslF(float(hue), float(std::clamp(real(s) / 100, 0.0, 1.0)),
                            float(std::clamp(real(l) / 100, 0.0, 1.0)), float(a));
}

/// Channels written as numbers from 0 to 255, clamped into that range as CSS does (a value
/// past it is as far as it goes, not an error), fractions rounded to the nearest step.
QColor from_numbers(double r, double g, double b, double a)
{
    auto channel = [](double value) { return qRound(std::clamp(value, 0.0, 255.0)); };
    return QColor(channel(r), channel(g), channel(b), int(std::clamp(a, 0.0, 1.0) * 255));
}

/// Channels written as percentages, clamped to 0% and 100%.
QColor from_percentages(double r, double g, double b, double a)
{
    auto channel = [](double value) { return std::clamp(value / 100, 0.0, 1.0); };
    return QColor::fromRgbF(channel(r), channel(g), channel(b), std::clamp(a, 0.0, 1.0));
}

QColor parse_uncached(const QString& written)
{
    if ( written.isEmpty() )
        return {};
    // Function names are not case sensitive: "RGB(...)" is "rgb(...)".
    const QString text = written.contains(u'(') ? written.toLower() : written;
    if ( text[0] == '#' )
        return from_hash(text);
    if ( text == QLatin1String("transparent") || text == QLatin1String("none") )
        return QColor(0, 0, 0, 0);
    // Only the functional forms have parentheses: a name goes straight to Qt's own parser,
    // without the expressions below, whose first use compiles them (a tenth of a small
    // conversion's work).
    if ( !text.contains(u'(') )
        return QColor::fromString(text);

    // Three numbers or three percentages, not a mix of both, and an optional alpha; each %1
    // is a CSS number: a sign, digits with an optional fraction, an optional exponent.
    static const QString number = QStringLiteral(R"([-+]?(?:[0-9]*\.)?[0-9]+(?:[eE][-+]?[0-9]+)?)");
    static const QRegularExpression rgb(
        QStringLiteral(R"(^rgba?\s*\(\s*(%1)\s*,\s*(%1)\s*,\s*(%1)\s*(?:,\s*(%1%?)\s*)?\)$)")
            .arg(number));
    static const QRegularExpression rgb_pc(
        QStringLiteral(R"(^rgba?\s*\(\s*(%1)%\s*,\s*(%1)%\s*,\s*(%1)%\s*(?:,\s*(%1%?)\s*)?\)$)")
            .arg(number));
    static const QRegularExpression hsl(
        R"(^hsla?\s*\(\s*([-+]?[0-9.eE]+)\s*,\s*([0-9.eE]+)%\s*,\s*([0-9.eE]+)%\s*\)$)");
    static const QRegularExpression hsla(
        R"(^hsla?\s*\(\s*([-+]?[0-9.eE]+)\s*,\s*([0-9.eE]+)%\s*,\s*([0-9.eE]+)%\s*,\s*([0-9.eE]+%?)\s*\)$)");

    // Each channel is clamped into its range as CSS does.
    const auto alpha_of = [](const QRegularExpressionMatch& match) {
        return match.capturedLength(4) ? raw_alpha(match.captured(4)) : 1.0;
    };
    QRegularExpressionMatch match = rgb.match(text);
    if ( match.hasMatch() )
        return from_numbers(real(match.captured(1)), real(match.captured(2)),
                            real(match.captured(3)), alpha_of(match));
    match = rgb_pc.match(text);
    if ( match.hasMatch() )
        return from_percentages(real(match.captured(1)), real(match.captured(2)),
                                real(match.captured(3)), alpha_of(match));
    match = hsl.match(text);
    if ( match.hasMatch() )
        return from_hsl(match.captured(1), match.captured(2), match.captured(3), 1.0);
    match = hsla.match(text);
    if ( match.hasMatch() )
        return from_hsl(match.captured(1), match.captured(2), match.captured(3),
                        alpha(match.captured(4)));

    return QColor::fromString(text);
}

} // namespace

QColor parse_color(const QString& written)
{
    // A drawing writes the same few colours on thousands of elements, each read for its fill
    // and its stroke: the last ones read are kept, and found again at the cost of a comparison.
    struct Read
    {
        QString text;
        QColor color;
    };
    constexpr std::size_t kept = 4;
    thread_local std::array<Read, kept> recent;
    thread_local std::size_t next = 0;
    for ( const Read& read : recent )
        if ( !read.text.isNull() && read.text == written )
            return read.color;
    Read& slot = recent[next];
    next = (next + 1) % kept;
    slot.color = parse_uncached(written);
    slot.text = written;
    return slot.color;
}

} // namespace kelvane::io::svg
