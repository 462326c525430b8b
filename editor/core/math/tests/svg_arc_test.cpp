/*
 * Compares EllipseSolver::from_svg_arc() with Qt's own SVG renderer. Each arc is drawn twice, once
 * from SVG text and once from the converted Bezier, closed by a straight line and filled in black
 * on a transparent image of the same size. The test then counts the pixels on which the two
 * disagree about being filled, so it judges the shape and not the choice of Bezier points.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include "editor/core/math/ellipse_solver.hpp"

using kelvane::math::EllipseSolver;
using kelvane::math::bezier::Bezier;

namespace {

// Members follow the order of the SVG arc command, with the start point in front. The rotation
// xrot is in degrees, unlike the angle given to the EllipseSolver constructor, which is in
// radians.
struct Arc
{
    QPointF start;
    double rx, ry, xrot;
    bool large_arc, sweep;
    QPointF end;
};

// The size also serves as the SVG view box, so one path unit is one pixel in both images.
constexpr int image_size = 256;

QImage blank()
{
    QImage image(image_size, image_size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, which would otherwise be counted as filled.
    image.fill(Qt::transparent);
    return image;
}

/// The arc closed by a straight line back to its start and filled, as Qt's SVG renderer draws it.
QImage render_svg(const Arc& arc)
{
    // Each arg() call replaces every occurrence of the lowest number left, so the first one fills
    // %1 in width, height and view box, and the calls must keep the order of the numbers.
    QString svg =
        QString(
            "<svg xmlns='http://www.w3.org/2000/svg' width='%1' height='%1' viewBox='0 0 %1 %1'>"
            "<path fill='black' stroke='none' d='M %2 %3 A %4 %5 %6 %7 %8 %9 %10 Z'/></svg>")
            .arg(image_size)
            .arg(arc.start.x())
            .arg(arc.start.y())
            .arg(arc.rx)
            .arg(arc.ry)
            .arg(arc.xrot)
            .arg(int(arc.large_arc))
            .arg(int(arc.sweep))
            .arg(arc.end.x())
            .arg(arc.end.y());
    QSvgRenderer renderer(svg.toUtf8());
    // ASSERT_TRUE returns without a value, so it cannot be used in a function that returns an
    // image.
    EXPECT_TRUE(renderer.isValid());
    QImage image = blank();
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

QImage render_ours(const Arc& arc)
{
    Bezier bezier = EllipseSolver::from_svg_arc(arc.start, arc.rx, arc.ry, arc.xrot, arc.large_arc,
                                                arc.sweep, arc.end);
    QPainterPath path;
    bezier.add_to_painter_path(path);
    // Matches the Z in the SVG path.
    path.closeSubpath();
    QImage image = blank();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, Qt::black);
    return image;
}

} // namespace

TEST(SvgArc, MatchesQtSvgRendering)
{
    // Arcs between points of known ellipses, so that most spans are not whole quarter turns.
    EllipseSolver tilted({128, 128}, {100, 60}, 20 * std::numbers::pi / 180);
    EllipseSolver circle({100, 140}, {90, 90}, 0);
    QPointF a = tilted.point(0.3), b = tilted.point(2.6), c = circle.point(-0.2),
            d = circle.point(1.1);
    // Swapping the ends and flipping the sweep flag gives the same arc backwards, so the first
    // four entries trace two arcs in both directions. In the last entry the ends are about 236
    // apart, which radii of 10 cannot span, so they grow to about 118.
    Arc arcs[] = {
        {a, 100, 60, 20, false, true, b},
        {a, 100, 60, 20, true, false, b},
        {b, 100, 60, 20, true, true, a},
        {b, 100, 60, 20, false, false, a},
        {c, 90, 90, 0, false, true, d},
        {c, 90, 90, 0, true, false, d},
        {{40, 128}, 90, 60, 0, false, true, {220, 128}}, // a half: two quarter turns
        {{30, 200}, 10, 10, 0, false, false, {220, 60}}, // radii too short: scaled up
    };
    for ( const Arc& arc : arcs )
    {
        SCOPED_TRACE(::testing::Message()
                     << "from (" << arc.start.x() << ", " << arc.start.y() << ") radii " << arc.rx
                     << " " << arc.ry << " rotation " << arc.xrot << " large " << arc.large_arc
                     << " sweep " << arc.sweep);
        QImage svg = render_svg(arc);
        QImage ours = render_ours(arc);
        int filled = 0, differing = 0;
        for ( int y = 0; y < image_size; y++ )
        {
            for ( int x = 0; x < image_size; x++ )
            {
                int a = qAlpha(svg.pixel(x, y));
                int b = qAlpha(ours.pixel(x, y));
                // A pixel counts as filled from about half coverage, so small differences in edge
                // shading do not matter.
                filled += a > 127;
                differing += (a > 127) != (b > 127);
            }
        }
        // Two blank images would agree perfectly, so the shape must have a real area first. The
        // limit below grows with it: 10000 filled pixels allow fewer than 10000 / 200 + 20 = 70
        // differences.
        EXPECT_GT(filled, 1000);
        // Only anti-aliased border pixels may fall on different sides.
        EXPECT_LT(differing, filled / 200 + 20) << differing << " of " << filled;
    }
}
