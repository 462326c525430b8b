#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include "editor/core/model/shapes/path_painting.hpp"

using kelvane::model::fill_path_in_parts;

namespace {

/// Hundreds of rectangles, ellipses and rings (holes under either fill rule), some touching.
QPainterPath scattered_shapes(quint32 seed, Qt::FillRule rule)
{
    QRandomGenerator rng(seed);
    QPainterPath path;
    path.setFillRule(rule);
    for ( int i = 0; i < 300; i++ )
    {
        double x = rng.bounded(500.0), y = rng.bounded(500.0);
        double w = 1 + rng.bounded(20.0), h = 1 + rng.bounded(20.0);
        if ( i % 3 == 0 )
        {
            path.addRect(x, y, w, h);
        }
        else
        {
            path.addEllipse(QRectF(x, y, w, h));
            if ( i % 3 == 2 )
                path.addEllipse(QRectF(x + w / 4, y + h / 4, w / 2, h / 2));
        }
    }
    return path;
}

QImage paint(const QPainterPath& path, double opacity, bool transformed, const QBrush& brush, bool in_parts)
{
    QImage image(512, 512, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.setOpacity(opacity);
    if ( transformed )
    {
        painter.translate(256, 256);
        painter.rotate(17);
        painter.scale(1.3, 0.7);
        painter.translate(-256, -256);
    }
    if ( in_parts )
        fill_path_in_parts(&painter, path);
    else
        painter.drawPath(path);
    return image;
}

TEST(PathPainting, PartsPaintExactlyTheWholePath)
{
    QLinearGradient gradient(0, 0, 512, 512);
    gradient.setColorAt(0, Qt::red);
    gradient.setColorAt(1, Qt::blue);
    struct Case { quint32 seed; Qt::FillRule rule; double opacity; bool transformed; QBrush brush; };
    for ( const Case& c : {
            Case{1, Qt::WindingFill, 1.0, false, QColor(200, 30, 40)},
            Case{2, Qt::OddEvenFill, 0.6, false, QColor(200, 30, 40)},
            Case{3, Qt::WindingFill, 0.6, true, QColor(10, 200, 40, 180)},
            Case{4, Qt::OddEvenFill, 1.0, true, QBrush(gradient)},
        } )
    {
        QPainterPath path = scattered_shapes(c.seed, c.rule);
        EXPECT_EQ(paint(path, c.opacity, c.transformed, c.brush, true),
                  paint(path, c.opacity, c.transformed, c.brush, false)) << c.seed;
    }
}

TEST(PathPainting, ManySmallShapesFillFasterInParts)
{
    QPainterPath grid;
    for ( int i = 0; i < 10000; i++ )
        grid.addRect(QRectF(i % 100 * 5 + 0.3, i / 100 * 5 + 0.3, 4, 4));
    QElapsedTimer timer;
    timer.start();
    QImage whole = paint(grid, 1, false, Qt::red, false);
    qint64 whole_ms = timer.restart();
    QImage parts = paint(grid, 1, false, Qt::red, true);
    qint64 parts_ms = timer.elapsed();
    EXPECT_EQ(parts, whole);
    // About fourteen times faster here; a loaded machine keeps well above two.
    EXPECT_LT(parts_ms * 2, whole_ms + 20);
}

} // namespace
