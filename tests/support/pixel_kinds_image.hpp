#pragma once

#include <iterator>

#include <QImage>

namespace kelvane::test {

/**
 * A premultiplied image whose rows cross the kinds of pixel a frame's writer tells apart:
 * opaque and all zero (which read the same straight), partly transparent, and transparent
 * with colour left in it (which straightening clears), each alone, mixed in a row, or as one
 * odd pixel first, in the middle or last of a row of the others. Rows of each kind lie next
 * to rows of the others, some in runs.
 */
inline QImage pixel_kinds_image(int width)
{
    enum Row
    {
        Opaque,
        Zero,
        Partial,
        Coloured,
        Mixed,
        PlainMix,
        LastPartial,
        FirstColoured,
        MiddlePartial
    };
    const Row rows[] = {Opaque,      Zero,     Partial,  Partial,       Opaque,
                        LastPartial, Zero,     Zero,     FirstColoured, Mixed,
                        Mixed,       PlainMix, Coloured, MiddlePartial, Opaque};
    QImage image(width, int(std::size(rows)), QImage::Format_ARGB32_Premultiplied);
    for ( int y = 0; y < image.height(); y++ )
    {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for ( int x = 0; x < width; x++ )
        {
            const int c = (x * 37 + y * 11) % 256;
            const QRgb opaque = qRgba(c, 255 - c, c / 2, 255);
            const QRgb partial = qPremultiply(qRgba(c, 200, 255 - c, 1 + (x * 29 + y) % 254));
            const QRgb coloured = qRgba(c | 1, c / 3, 7, 0);
            const QRgb kinds[] = {opaque, 0, partial, coloured};
            switch ( rows[y] )
            {
                case Opaque:
                    line[x] = opaque;
                    break;
                case Zero:
                    line[x] = 0;
                    break;
                case Partial:
                    line[x] = partial;
                    break;
                case Coloured:
                    line[x] = coloured;
                    break;
                case Mixed:
                    line[x] = kinds[(x + y) % 4];
                    break;
                case PlainMix:
                    line[x] = x % 3 ? opaque : 0;
                    break;
                case LastPartial:
                    line[x] = x == width - 1 ? partial : opaque;
                    break;
                case FirstColoured:
                    line[x] = x == 0 ? coloured : 0;
                    break;
                case MiddlePartial:
                    line[x] = x == width / 2 ? partial : (x % 2 ? opaque : 0);
                    break;
            }
        }
    }
    return image;
}

/// The widths that meet every step of a row's scan: shorter than one step, not a whole number
/// of pixels a step (4 or 16), and whole.
inline constexpr int pixel_kinds_widths[] = {1, 3, 13, 16, 37, 69};

} // namespace kelvane::test
