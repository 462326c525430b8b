#pragma once

// Drawings that embed pictures as data URLs, shared by the command-line tests (what the
// program draws and how much memory it takes) and the reader's benchmark (how long it takes).
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QPoint>

namespace kelvane::io::svg::test {

/// A side x side picture whose every pixel is one of 16 colours, picked by a fixed sequence
/// of random numbers: it hardly compresses (about 45 KB as PNG for a side of 260), and each
/// pixel differs from its neighbours, so any blending shows.
inline QImage noise_picture(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    quint32 seed = 12345;
    for ( int y = 0; y < side; y++ )
        for ( int x = 0; x < side; x++ )
        {
            seed = (seed * 1103515245u + 12345u) & 0x7fffffffu;
            const int i = int(seed >> 16) & 15;
            image.setPixel(x, y, qRgb(i * 53 % 256, (i * 97 + 40) % 256, (i * 151 + 90) % 256));
        }
    return image;
}

/// The picture as a PNG file's bytes.
inline QByteArray png_bytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

/// Where reference i of images_svg stands: rows of 8, 24 units apart, 2 from the page's edge.
inline QPoint picture_corner(int i)
{
    return {2 + 24 * (i % 8), 2 + 24 * (i / 8)};
}

/// A page of 8 x 5 places (194 x 122 units) with an image element at picture_corner(i) for
/// each of the pictures, drawn size units square with the image-rendering given, each
/// carrying its picture's bytes as a base64 data URL.
inline QByteArray images_svg(const QList<QByteArray>& pictures, int size, const char* rendering)
{
    QByteArray out = "<svg xmlns='http://www.w3.org/2000/svg' "
                     "xmlns:xlink='http://www.w3.org/1999/xlink' width='194' height='122'>\n";
    for ( int i = 0; i < pictures.size(); i++ )
        out += "<image x='" + QByteArray::number(picture_corner(i).x()) + "' y='" +
               QByteArray::number(picture_corner(i).y()) + "' width='" + QByteArray::number(size) +
               "' height='" + QByteArray::number(size) + "' image-rendering='" + rendering +
               "' xlink:href='data:image/png;base64," + pictures[i].toBase64() + "'/>\n";
    return out + "</svg>\n";
}

/// images_svg of count references to the same picture.
inline QByteArray references_svg(const QByteArray& picture, int count, int size,
                                 const char* rendering)
{
    return images_svg(QList<QByteArray>(count, picture), size, rendering);
}

} // namespace kelvane::io::svg::test
