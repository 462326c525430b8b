#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

#include <vector>

namespace kelvane::utils::trace::test {

/// The image after a round trip through PNG bytes, as a file would bring it.
inline QImage through_png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QImage loaded;
    loaded.loadFromData(bytes, "PNG");
    return loaded;
}

/// A flat-colour picture: a background and one block per further colour in a grid.
inline QImage flat_blocks(int size, const std::vector<QColor>& colors)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colors.front());
    QPainter painter(&image);
    const int count = int(colors.size()) - 1;
    int columns = 1;
    while ( columns * columns < count )
        columns++;
    const int cell = size / columns;
    for ( int i = 0; i < count; i++ )
    {
        QRect block((i % columns) * cell + cell / 8, (i / columns) * cell + cell / 8, cell * 3 / 4,
                    cell * 3 / 4);
        painter.fillRect(block, colors[i + 1]);
    }
    painter.end();
    return through_png(image);
}

inline std::vector<QColor> eight_colors()
{
    return {
        QColor(255, 255, 255), QColor(200, 30, 30), QColor(30, 160, 40), QColor(20, 40, 200),
        QColor(240, 200, 0),   QColor(120, 0, 160), QColor(0, 180, 180), QColor(40, 40, 40),
    };
}

} // namespace kelvane::utils::trace::test
