/*
 * Checks that fill_path_in_parts leaves exactly the pixels that a single drawPath call leaves.
 * Seeded generators make repeatable paths, both ways paint them with the same painter state on
 * separate images, and the images are compared without tolerance. Translucent colours matter here,
 * because a pixel painted by two parts would be blended twice and show up as a difference.
 */
#include <gtest/gtest.h>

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
        // The declarators are evaluated from left to right, so a seed gives the same shapes each
        // time. Passing the calls directly as arguments of one function would lose that order.
        double x = rng.bounded(500.0), y = rng.bounded(500.0);
        double w = 1 + rng.bounded(20.0), h = 1 + rng.bounded(20.0);
        if ( i % 3 == 0 )
        {
            path.addRect(x, y, w, h);
        }
        else
        {
            path.addEllipse(QRectF(x, y, w, h));
            // The inner ellipse shares the outer one's centre: with x = 100 and w = 20 it spans
            // 105 to 115.
            if ( i % 3 == 2 )
                path.addEllipse(QRectF(x + w / 4, y + h / 4, w / 2, h / 2));
        }
    }
    return path;
}

QImage paint(const QPainterPath& path, double opacity, bool transformed, const QBrush& brush,
             bool in_parts)
{
    QImage image(512, 512, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size holds uninitialised memory, so without this the comparison could
    // fail on pixels nobody painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.setOpacity(opacity);
    if ( transformed )
    {
        // Painter transforms reach the points in reverse order of the calls: the shapes are first
        // moved so that the image centre is at the origin, then scaled, rotated and moved back.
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
    struct Case
    {
        quint32 seed;
        Qt::FillRule rule;
        double opacity;
        bool transformed;
        QBrush brush;
    };
    for ( const Case& c : {
              // Between them the cases cover both fill rules, plain and transformed painting, and
              // translucency from either the painter or the brush. At opacity 0.6 an area filled
              // twice would reach 1 - 0.4 * 0.4 = 0.84, so overlap between parts cannot hide.
              Case{1, Qt::WindingFill, 1.0, false, QColor(200, 30, 40)},
              Case{2, Qt::OddEvenFill, 0.6, false, QColor(200, 30, 40)},
              Case{3, Qt::WindingFill, 0.6, true, QColor(10, 200, 40, 180)},
              Case{4, Qt::OddEvenFill, 1.0, true, QBrush(gradient)},
          } )
    {
        QPainterPath path = scattered_shapes(c.seed, c.rule);
        EXPECT_EQ(paint(path, c.opacity, c.transformed, c.brush, true),
                  paint(path, c.opacity, c.transformed, c.brush, false))
            << c.seed;
    }
}

/// Rectangles and slanted quadrilaterals drawn the way shapes hand in their outlines: as
/// cubics whose handles sit on their ends.
QPainterPath straight_cubics(quint32 seed)
{
    QRandomGenerator rng(seed);
    QPainterPath path;
    // Control points on the ends make the segment straight, though the path still stores it as a
    // curve.
    auto edge = [&](QPointF from, QPointF to) { path.cubicTo(from, to, to); };
    for ( int i = 0; i < 400; i++ )
    {
        const double x = rng.bounded(480.0), y = rng.bounded(480.0);
        // Sizes start at 0.2, so some shapes are narrower than a pixel and only partly cover the
        // ones they touch.
        const double w = 0.2 + rng.bounded(12.0), h = 0.2 + rng.bounded(12.0);
        // One shape in four has its top edge pushed right by 1 to 4 units; the rest are upright
        // rectangles.
        const double slant = i % 4 == 3 ? 1 + rng.bounded(3.0) : 0;
        QPointF corners[4] = {{x + w + slant, y}, {x + w, y + h}, {x, y + h}, {x + slant, y}};
        path.moveTo(corners[0]);
        // The last round wraps to corner 0, so the closing side is a cubic too and not a line
        // added by closeSubpath.
        for ( int k = 1; k <= 4; k++ )
            edge(corners[k - 1], corners[k % 4]);
        path.closeSubpath();
    }
    return path;
}

// The same outlines filled in parts and as one path, over a background that is not blank,
// on both image formats the program renders to, moved, scaled and rotated.
TEST(PathPainting, StraightCubicsPaintExactlyTheWholePath)
{
    for ( QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGBA8888} )
    {
        for ( int transform = 0; transform < 3; transform++ )
        {
            QPainterPath path = straight_cubics(7 + transform);
            QImage images[2];
            for ( bool in_parts : {false, true} )
            {
                // The flag serves as the index: 0 holds the whole path, 1 the fill in parts.
                QImage& image = images[in_parts];
                image = QImage(512, 512, format);
                image.fill(QColor(20, 120, 200, 90));
                QPainter painter(&image);
                // Drawn before antialiasing is switched on, this band gives the shapes a second
                // background to blend with.
                painter.fillRect(QRectF(100.5, 0, 150, 512), QColor(250, 200, 0, 200));
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(200, 30, 40, 170));
                // Transform 0 paints the path unmoved, 1 puts edges at fractional places, and 2
                // tilts them off the pixel axes.
                if ( transform == 1 )
                {
                    painter.translate(3.25, 7.6);
                    painter.scale(1.07, 0.93);
                }
                else if ( transform == 2 )
                {
                    painter.translate(256, 256);
                    painter.rotate(11);
                    painter.translate(-256, -256);
                }
                if ( in_parts )
                    fill_path_in_parts(&painter, path);
                else
                    painter.drawPath(path);
            }
            EXPECT_EQ(images[1], images[0]) << format << " " << transform;
        }
    }
}

// Ten thousand small squares, the case the fill in parts is there for (build/bench/
// kv_shapes_benchmark --benchmark_filter=SmallShapesInParts times it against the painter).
TEST(PathPainting, ManySmallShapesFillTheSameInParts)
{
    QPainterPath grid;
    // Squares of 4 sit 5 apart in a grid of 100 by 100, so they never touch: number 101 starts at
    // (5.3, 5.3). The 0.3 leaves edge pixels partly covered, and the last square ends at 499.3,
    // inside the 512 pixels.
    for ( int i = 0; i < 10000; i++ )
        grid.addRect(QRectF(i % 100 * 5 + 0.3, i / 100 * 5 + 0.3, 4, 4));
    EXPECT_EQ(paint(grid, 1, false, Qt::red, true), paint(grid, 1, false, Qt::red, false));
}

} // namespace
