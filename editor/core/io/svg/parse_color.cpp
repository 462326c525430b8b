#include "editor/core/io/svg/parse_color.hpp"

#include <algorithm>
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

int integer(const QString& text)
{
    bool ok = false;
    int value = text.toInt(&ok);
    return ok ? value : 0;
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

/// Integer channels are refused, not clamped, past 255.
QColor from_bytes(int r, int g, int b, int a)
{
    if ( r > 255 || g > 255 || b > 255 || a > 255 )
        return {};
    return QColor(r, g, b, a);
}

} // namespace

QColor parse_color(const QString& written)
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

    static const QRegularExpression rgba(
        R"(^rgba?\s*\(\s*([0-9]+)\s*,\s*([0-9]+)\s*,\s*([0-9]+)\s*,\s*([0-9.eE]+%?)\s*\)$)");
    static const QRegularExpression rgb(
        R"(^rgba?\s*\(\s*([0-9]+)\s*,\s*([0-9]+)\s*,\s*([0-9]+)\s*\)$)");
    static const QRegularExpression rgba_pc(
        R"(^rgba?\s*\(\s*([0-9.eE]+)%\s*,\s*([0-9.eE]+)%\s*,\s*([0-9.eE]+)%\s*,\s*([0-9.eE]+%?)\s*\)$)");
    static const QRegularExpression rgb_pc(
        R"(^rgba?\s*\(\s*([0-9.eE]+)%\s*,\s*([0-9.eE]+)%\s*,\s*([0-9.eE]+)%\s*\)$)");
    static const QRegularExpression hsl(
        R"(^hsla?\s*\(\s*([-+]?[0-9.eE]+)\s*,\s*([0-9.eE]+)%\s*,\s*([0-9.eE]+)%\s*\)$)");
    static const QRegularExpression hsla(
        R"(^hsla?\s*\(\s*([-+]?[0-9.eE]+)\s*,\s*([0-9.eE]+)%\s*,\s*([0-9.eE]+)%\s*,\s*([0-9.eE]+%?)\s*\)$)");

    QRegularExpressionMatch match = rgba.match(text);
    if ( match.hasMatch() )
        return from_bytes(integer(match.captured(1)), integer(match.captured(2)),
                          integer(match.captured(3)), int(raw_alpha(match.captured(4)) * 255));
    match = rgb.match(text);
    if ( match.hasMatch() )
        return from_bytes(integer(match.captured(1)), integer(match.captured(2)),
                          integer(match.captured(3)), 255);
    match = rgba_pc.match(text);
    if ( match.hasMatch() )
        return QColor::fromRgbF(real(match.captured(1)) / 100, real(match.captured(2)) / 100,
                                real(match.captured(3)) / 100, alpha(match.captured(4)));
    match = rgb_pc.match(text);
    if ( match.hasMatch() )
        return QColor::fromRgbF(real(match.captured(1)) / 100, real(match.captured(2)) / 100,
                                real(match.captured(3)) / 100, 1.0);
    match = hsl.match(text);
    if ( match.hasMatch() )
        return from_hsl(match.captured(1), match.captured(2), match.captured(3), 1.0);
    match = hsla.match(text);
    if ( match.hasMatch() )
        return from_hsl(match.captured(1), match.captured(2), match.captured(3),
                        alpha(match.captured(4)));

    return QColor::fromString(text);
}

} // namespace kelvane::io::svg
