#pragma once

#include <QImage>
#include <QRandomGenerator>

namespace kelvane::test {

/// An image of noise in every channel, alpha included, converted to format.
inline QImage random_image(int width, int height, QImage::Format format, quint32 seed)
{
    QImage image(width, height, QImage::Format_ARGB32);
    QRandomGenerator rng(seed);
    for ( int y = 0; y < height; y++ )
        for ( int x = 0; x < width; x++ )
            image.setPixel(x, y, rng.generate());
    return image.convertToFormat(format);
}

} // namespace kelvane::test
