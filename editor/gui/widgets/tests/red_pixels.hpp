#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

// A solid red icon, so where a widget draws it can be read off the widget's pixels.
inline QIcon red_icon()
{
    QPixmap pixmap(256, 256);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

// The bounding rectangle of the pure red pixels of an image.
inline QRect red_extent(const QImage& image)
{
    QRect extent;
    for ( int y = 0; y < image.height(); y++ )
        for ( int x = 0; x < image.width(); x++ )
            if ( image.pixelColor(x, y) == QColor(Qt::red) )
                extent |= QRect(x, y, 1, 1);
    return extent;
}
