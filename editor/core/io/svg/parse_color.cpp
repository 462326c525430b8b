#include "editor/core/io/svg/parse_color.hpp"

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
    switch ( text.size() )
    {
        case 4:
            return QColor::fromRgbF(hex(text, 1, 1), hex(text, 2, 1), hex(text, 3, 1), 1.0);
        case 5:
            return QColor::fromRgbF(hex(text, 1, 1), hex(text, 2, 1), hex(text, 3, 1), hex(text, 4, 1));
        case 7:
            return QColor::fromRgbF(hex(text, 1, 2), hex(text, 3, 2), hex(text, 5, 2), 1.0);
        case 9:
            return QColor::fromRgbF(hex(text, 1, 2), hex(text, 3, 2), hex(text, 5, 2), hex(text, 7, 2));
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

/// Integer channels are refused, not clamped, past 255.
QColor from_bytes(int r, int g, int b, int a)
{
    if ( r > 255 || g > 255 || b > 255 || a > 255 )
        return {};
    return QColor(r, g, b, a);
}

} // namespace

QColor parse_color(const QString& text)
{
    if ( text.isEmpty() )
        return {};
    if ( text[0] == '#' )
        return from_hash(text);
    if ( text == QLatin1String("transparent") || text == QLatin1String("none") )
        return QColor(0, 0, 0, 0);

    static const QRegularExpression rgba(
        R"(^rgba\s*\(\s*([0-9]+)\s*,\s*([0-9]+)\s*,\s*([0-9]+)\s*,\s*([0-9.eE]+)\s*\)$)");
    static const QRegularExpression rgb(R"(^rgb\s*\(\s*([0-9]+)\s*,\s*([0-9]+)\s*,\s*([0-9]+)\s*\)$)");
    static const QRegularExpression rgba_pc(
        R"(^rgba\s*\(\s*([0-9.eE]+)%\s*,\s*([0-9.eE]+)%\s*,\s*([0-9.eE]+)%\s*,\s*([0-9.eE]+)\s*\)$)");
    static const QRegularExpression rgb_pc(
        R"(^rgb\s*\(\s*([0-9.eE]+)%\s*,\s*([0-9.eE]+)%\s*,\s*([0-9.eE]+)%\s*\)$)");
    static const QRegularExpression hsl(R"(^hsl\s*\(\s*([0-9.eE]+)\s*,\s*([0-9.eE]+)%\s*,\s*([0-9.eE]+)%\s*\)$)");
    static const QRegularExpression hsla(
        R"(^hsla\s*\(\s*([0-9.eE]+)\s*,\s*([0-9.eE]+)%\s*,\s*([0-9.eE]+)%\s*,\s*([0-9.eE]+)\s*\)$)");

    QRegularExpressionMatch match = rgba.match(text);
    if ( match.hasMatch() )
        return from_bytes(integer(match.captured(1)), integer(match.captured(2)), integer(match.captured(3)),
                          int(real(match.captured(4)) * 255));
    match = rgb.match(text);
    if ( match.hasMatch() )
        return from_bytes(integer(match.captured(1)), integer(match.captured(2)), integer(match.captured(3)), 255);
    match = rgba_pc.match(text);
    if ( match.hasMatch() )
        return QColor::fromRgbF(real(match.captured(1)) / 100, real(match.captured(2)) / 100,
                                real(match.captured(3)) / 100, real(match.captured(4)));
    match = rgb_pc.match(text);
    if ( match.hasMatch() )
        return QColor::fromRgbF(real(match.captured(1)) / 100, real(match.captured(2)) / 100,
                                real(match.captured(3)) / 100, 1.0);
    match = hsl.match(text);
    if ( match.hasMatch() )
        return QColor::fromHslF(real(match.captured(1)) / 360, real(match.captured(2)) / 100,
                                real(match.captured(3)) / 100, 1.0);
    match = hsla.match(text);
    if ( match.hasMatch() )
        return QColor::fromHslF(real(match.captured(1)) / 360, real(match.captured(2)) / 100,
                                real(match.captured(3)) / 100, real(match.captured(4)));

    return QColor::fromString(text);
}

} // namespace kelvane::io::svg
