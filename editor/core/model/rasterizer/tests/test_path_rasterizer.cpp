#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPaintEngine>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QRegion>
#include <QThreadPool>

#include "editor/core/model/rasterizer/path_rasterizer.hpp"
#include "editor/core/model/rasterizer/raster_outline.hpp"

using kelvane::model::fill_fed_shapes_directly;
using kelvane::model::fill_path_directly;
using kelvane::model::fill_shapes_directly;
using kelvane::model::ShapeFeed;
namespace bezier = kelvane::math::bezier;

namespace {

/// Values spread evenly over [from, to), each taking one draw from `rng`.
auto uniform(QRandomGenerator& rng)
{
    return [&rng](double from, double to) { return from + (to - from) * rng.generateDouble(); };
}

enum class Kind
{
    Rectangles,
    Polygons,
    Curves,
    Ellipses,
    AddedRectangles,
    Slivers,
    Tiny,
    Stars
};

/// A few random shapes of one kind, many reaching past the image's edges.
QPainterPath random_path(Kind kind, QRandomGenerator& rng, double reach)
{
    const auto random = uniform(rng);
    QPainterPath path;
    path.setFillRule(rng.bounded(2) ? Qt::WindingFill : Qt::OddEvenFill);
    const int shapes = 1 + int(rng.bounded(6));
    for ( int s = 0; s < shapes; s++ )
    {
        switch ( kind )
        {
            case Kind::Rectangles:
            {
                const double x = random(-60, 150), y = random(-60, 140);
                path.moveTo(x, y);
                path.lineTo(x + random(0.1, 20), y);
                path.lineTo(x + random(0.1, 20), y + random(0.1, 20));
                path.lineTo(x, y + random(0.1, 20));
                path.closeSubpath();
                break;
            }
            case Kind::Polygons:
                path.moveTo(random(-reach, reach), random(-reach, reach));
                for ( int k = 2 + int(rng.bounded(6)); k > 0; k-- )
                    path.lineTo(random(-reach, reach), random(-reach, reach));
                path.closeSubpath();
                break;
            case Kind::Curves:
                path.moveTo(random(-reach, reach), random(-reach, reach));
                for ( int k = 1 + int(rng.bounded(3)); k > 0; k-- )
                    path.cubicTo(random(-reach, reach), random(-reach, reach),
                                 random(-reach, reach), random(-reach, reach),
                                 random(-reach, reach), random(-reach, reach));
                break;
            case Kind::Ellipses:
                path.addEllipse(
                    QRectF(random(-60, 100), random(-60, 90), random(0.01, 80), random(0.01, 80)));
                break;
            case Kind::AddedRectangles:
                // On sixty-fourths of a pixel, where the rounding ties, or anywhere.
                if ( rng.bounded(2) )
                    path.addRect(QRectF(int(random(-60, 150)) / 8.0, int(random(-60, 140)) / 8.0,
                                        int(random(0, 200)) / 64.0, int(random(0, 200)) / 64.0));
                else
                    path.addRect(
                        QRectF(random(-60, 150), random(-60, 140), random(0, 30), random(0, 30)));
                break;
            case Kind::Slivers:
            {
                // Long and far thinner than a pixel, at any angle.
                const QPointF from(random(-20, 110), random(-20, 100)),
                    to(random(-20, 110), random(-20, 100));
                const QPointF across(random(-0.3, 0.3), random(-0.3, 0.3));
                path.moveTo(from);
                path.lineTo(to);
                path.lineTo(to + across);
                path.lineTo(from + across);
                path.closeSubpath();
                break;
            }
            case Kind::Tiny:
                path.addEllipse(
                    QRectF(random(0, 96), random(0, 80), random(0, 1.5), random(0, 1.5)));
                break;
            case Kind::Stars:
            {
                // Self-intersecting: a star of five to nine points turned about its centre.
                const QPointF centre(random(0, 96), random(0, 80));
                const double radius = random(2, 50), turn = random(0, 6.3);
                const int points = 5 + int(rng.bounded(5));
                for ( int k = 0; k < points; k++ )
                {
                    const double angle = turn + k * 2 * (2 * M_PI / points);
                    const QPointF point =
                        centre + radius * QPointF(std::cos(angle), std::sin(angle));
                    k ? path.lineTo(point) : path.moveTo(point);
                }
                path.closeSubpath();
                break;
            }
        }
    }
    return path;
}

QTransform random_transform(QRandomGenerator& rng)
{
    const auto random = uniform(rng);
    QTransform transform;
    switch ( rng.bounded(4) )
    {
        case 1:
            transform.translate(random(-3, 3), random(-3, 3));
            break;
        case 2:
            transform.translate(random(-3, 3), random(-3, 3));
            transform.scale(random(0.3, 2), random(0.3, 2));
            break;
        case 3:
            transform.translate(40, 40);
            transform.rotate(random(0, 360));
            transform.translate(-40, -40);
            break;
        default:
            break;
    }
    return transform;
}

/// A background that is neither blank nor opaque, with translucent patches of other colours.
QImage background(QImage::Format format, QSize size, QRandomGenerator& rng)
{
    QImage image(size, format);
    image.fill(QColor(30, 60, 200, 128));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for ( int i = 0; i < 6; i++ )
        painter.fillRect(QRectF(rng.bounded(double(size.width())),
                                rng.bounded(double(size.height())), rng.bounded(40.0),
                                rng.bounded(40.0)),
                         QColor(int(rng.bounded(256)), int(rng.bounded(256)), int(rng.bounded(256)),
                                int(rng.bounded(256))));
    return image;
}

struct Painted
{
    QImage by_painter;
    QImage directly;
    bool filled_directly = false;
};

/// Has the image's engine clip every painter on it to the region, as a window's buffer is
/// clipped to what a widget's paint event exposes.
void set_system_clip(QImage& image, const QRegion& region)
{
    // Detached first, so that the engine belongs to this image alone.
    image.bits();
    image.paintEngine()->setSystemClip(region);
}

/// The path filled by the painter and by the direct fill, each over the same background
/// and within the same system clip (none when empty), antialiased or not.
Painted paint_both(const QImage& under, const QPainterPath& path, const QTransform& transform,
                   const QBrush& brush, double opacity, const QRegion& system = {},
                   bool antialiased = true)
{
    Painted result{under, under};
    if ( !system.isEmpty() )
    {
        set_system_clip(result.by_painter, system);
        set_system_clip(result.directly, system);
    }
    auto prepare = [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing, antialiased);
        painter.setTransform(transform);
        painter.setOpacity(opacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(brush);
    };
    {
        QPainter painter(&result.by_painter);
        prepare(painter);
        painter.drawPath(path);
    }
    {
        QPainter painter(&result.directly);
        prepare(painter);
        result.filled_directly = fill_path_directly(&painter, path);
    }
    return result;
}

// Random shapes of every kind, under every kind of transform, in translucent and opaque
// colours at several opacities, over a mottled background: not one pixel may differ.
TEST(PathRasterizer, FillsEveryPixelAsThePainterDoes)
{
    struct Case
    {
        Kind kind;
        double reach;
        const char* name;
    };
    for ( QImage::Format format :
          {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32, QImage::Format_RGBA8888} )
    {
        for ( const Case& c :
              {Case{Kind::Rectangles, 0, "rectangles"}, Case{Kind::Polygons, 150, "polygons"},
               Case{Kind::Polygons, 40000, "huge polygons"}, Case{Kind::Curves, 140, "curves"},
               Case{Kind::Curves, 5000, "huge curves"}, Case{Kind::Ellipses, 0, "ellipses"}} )
        {
            QRandomGenerator rng(quint32(int(c.kind) * 7 + int(c.reach)));
            int painted_directly = 0;
            for ( int i = 0; i < 120; i++ )
            {
                const QImage under = background(format, QSize(96, 80), rng);
                const QPainterPath path = random_path(c.kind, rng, c.reach);
                const QTransform transform = random_transform(rng);
                const QColor color(int(rng.bounded(256)), int(rng.bounded(256)),
                                   int(rng.bounded(256)),
                                   rng.bounded(2) ? 255 : 1 + int(rng.bounded(255)));
                const double opacity = rng.bounded(2) ? 1.0 : 0.05 + rng.bounded(0.95);
                const Painted painted = paint_both(under, path, transform, color, opacity);
                if ( !painted.filled_directly )
                    continue;
                painted_directly++;
                ASSERT_EQ(painted.directly, painted.by_painter)
                    << c.name << " case " << i << " format " << format;
            }
            // Only shapes mapped past the coordinates handled may go back to the painter.
            EXPECT_GT(painted_directly, 60) << c.name;
        }
    }
}

/// Defined further down.
QRegion random_exposed(QRandomGenerator& rng, QSize size, int most);

/// An affine transform of any kind: those of random_transform, or one that shears, mirrors
/// and scales unevenly as well.
QTransform random_affine(QRandomGenerator& rng)
{
    if ( rng.bounded(3) )
        return random_transform(rng);
    const auto random = uniform(rng);
    return QTransform(random(-2, 2), random(-1, 1), random(-1, 1), random(-2, 2), random(20, 70),
                      random(20, 60));
}

// Without antialiasing the painter fills the pixels whose centres lie inside. Shapes of every
// kind (rectangles on and off the points where its rounding ties, self-intersecting stars
// under either rule, slivers, shapes far larger and far smaller than a pixel) under every
// kind of transform, in every format taken (straight ARGB32 too, which sprite sheets are
// painted in), in translucent and opaque colours, sometimes several fills over each other,
// sometimes within a system clip: not one pixel may differ, and a fill declined leaves the
// image as it was.
TEST(PathRasterizer, FillsWithoutAntialiasingAsThePainterDoes)
{
    // The fewest of a hundred cases to be painted directly: only shapes mapped past the
    // coordinates handled (as huge polygons scaled up often are) may go back to the painter.
    struct Case
    {
        Kind kind;
        double reach;
        const char* name;
        int least = 80;
    };
    const Case cases[] = {
        {Kind::Rectangles, 0, "rectangles"},
        {Kind::AddedRectangles, 0, "rectangles on ties"},
        {Kind::Polygons, 150, "polygons"},
        {Kind::Polygons, 20000, "huge polygons", 50},
        {Kind::Curves, 140, "curves"},
        {Kind::Curves, 5000, "huge curves"},
        {Kind::Ellipses, 0, "ellipses"},
        {Kind::Slivers, 0, "slivers"},
        {Kind::Tiny, 0, "tiny"},
        {Kind::Stars, 0, "stars"},
    };
    for ( QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32,
                                   QImage::Format_RGBA8888, QImage::Format_ARGB32} )
    {
        for ( const Case& c : cases )
        {
            QRandomGenerator rng(quint32(int(c.kind) * 7 + int(c.reach) + int(format) * 1000));
            int painted_directly = 0;
            for ( int i = 0; i < 100; i++ )
            {
                QImage under = background(format, QSize(96, 80), rng);
                // Some on a screen of more pixels to the point, some within what a paint
                // event exposes.
                under.setDevicePixelRatio(std::array{1.0, 1.0, 2.0, 1.0, 1.25}[i % 5]);
                const QRegion exposed =
                    i % 3 == 1 ? random_exposed(rng, under.size(), 3) : QRegion();
                QImage by_painter = under, directly = under;
                if ( !exposed.isEmpty() )
                {
                    set_system_clip(by_painter, exposed);
                    set_system_clip(directly, exposed);
                }
                // Translucent fills in turn, each blended over the last.
                const int fills = i % 4 == 0 ? 2 + int(rng.bounded(3)) : 1;
                bool all_directly = true;
                for ( int f = 0; f < fills; f++ )
                {
                    const QPainterPath path = random_path(c.kind, rng, c.reach);
                    const QTransform transform = random_affine(rng);
                    const QColor color(int(rng.bounded(256)), int(rng.bounded(256)),
                                       int(rng.bounded(256)),
                                       rng.bounded(2) ? 255 : 1 + int(rng.bounded(255)));
                    const double opacity = rng.bounded(2) ? 1.0 : 0.05 + rng.bounded(0.95);
                    auto prepare = [&](QPainter& painter) {
                        painter.setTransform(transform);
                        painter.setOpacity(opacity);
                        painter.setPen(Qt::NoPen);
                        painter.setBrush(color);
                    };
                    {
                        QPainter painter(&by_painter);
                        prepare(painter);
                        painter.drawPath(path);
                    }
                    const QImage before = directly.copy();
                    QPainter painter(&directly);
                    prepare(painter);
                    if ( !fill_path_directly(&painter, path) )
                    {
                        all_directly = false;
                        ASSERT_EQ(directly, before) << c.name << " case " << i;
                        painter.drawPath(path);
                    }
                }
                painted_directly += all_directly;
                ASSERT_EQ(directly, by_painter) << c.name << " case " << i << " format " << format;
            }
            EXPECT_GE(painted_directly, c.least) << c.name << " format " << format;
        }
    }
}

// Thousands of subpaths in one path, touching and overlapping, over more rows than one band
// of cells holds, with antialiasing and without (then into straight ARGB32 as well).
TEST(PathRasterizer, FillsLargeCrowdedPathsAsThePainterDoes)
{
    QRandomGenerator rng(5);
    QPainterPath grid;
    for ( int i = 0; i < 10000; i++ )
        grid.addRect(QRectF(i % 100 * 5 + 0.3 + i % 7 * 0.1, i / 100 * 5 + 0.3, 4, 4));
    QPainterPath crowd;
    for ( int i = 0; i < 1500; i++ )
        crowd.addEllipse(QRectF(rng.bounded(1100.0) - 50, rng.bounded(800.0) - 50,
                                rng.bounded(60.0), rng.bounded(60.0)));
    QTransform rotated;
    rotated.translate(500, 350);
    rotated.rotate(23);
    rotated.scale(1.2, 0.9);
    rotated.translate(-500, -350);
    for ( bool antialiased : {true, false} )
    {
        for ( QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32,
                                       QImage::Format_RGBA8888, QImage::Format_ARGB32} )
        {
            if ( antialiased && format == QImage::Format_ARGB32 )
                continue;
            const QImage under = background(format, QSize(1000, 700), rng);
            for ( Qt::FillRule rule : {Qt::WindingFill, Qt::OddEvenFill} )
            {
                grid.setFillRule(rule);
                crowd.setFillRule(rule);
                for ( const QTransform& transform : {QTransform(), rotated} )
                {
                    for ( const QPainterPath* path : {&grid, &crowd} )
                    {
                        const Painted painted =
                            paint_both(under, *path, transform, QColor(200, 30, 40, 170), 0.8, {},
                                       antialiased);
                        EXPECT_TRUE(painted.filled_directly);
                        EXPECT_EQ(painted.directly, painted.by_painter)
                            << format << " " << rule << " " << path->elementCount() << " "
                            << antialiased;
                    }
                }
            }
        }
    }
}

/// The largest difference of any channel between two images of one size and format.
int largest_difference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for ( int y = 0; y < a.height(); y++ )
        for ( int x = 0; x < a.bytesPerLine(); x++ )
            largest = std::max(largest,
                               std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x])));
    return largest;
}

/// A linear gradient of two to six stops (some of them on one position), across, along or
/// far beyond the image, spread in any way, sometimes moved by a brush transform.
QBrush random_linear_gradient(QRandomGenerator& rng, int shape)
{
    const auto random = uniform(rng);
    QPointF start(random(-40, 130), random(-40, 120)), end(random(-40, 130), random(-40, 120));
    switch ( shape )
    {
        case 1: // vertical, which the painter fetches a row at a time
            end.setX(start.x());
            break;
        case 2: // a point
            end = start;
            break;
        case 3: // short and steep
            end = start + QPointF(random(-3, 3), random(-3, 3));
            break;
        case 4: // horizontal
            end.setY(start.y());
            break;
        default:
            break;
    }
    QLinearGradient gradient(start, end);
    QGradientStops stops;
    const int count = 2 + int(rng.bounded(5));
    for ( int i = 0; i < count; i++ )
    {
        const double at = i > 0 && rng.bounded(5) == 0 ? stops.back().first : rng.generateDouble();
        stops.append(
            {at, QColor(int(rng.bounded(256)), int(rng.bounded(256)), int(rng.bounded(256)),
                        rng.bounded(3) ? 255 : int(rng.bounded(256)))});
    }
    std::stable_sort(stops.begin(), stops.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    gradient.setStops(stops);
    gradient.setSpread(std::array{QGradient::PadSpread, QGradient::RepeatSpread,
                                  QGradient::ReflectSpread}[rng.bounded(3)]);
    if ( rng.bounded(4) == 0 )
        gradient.setInterpolationMode(QGradient::ComponentInterpolation);
    QBrush brush(gradient);
    if ( rng.bounded(4) == 0 )
        brush.setTransform(
            QTransform().translate(random(-5, 5), random(-5, 5)).rotate(random(-30, 30)));
    return brush;
}

/// A linear gradient of a shape, or a colour translucent or opaque.
QBrush random_brush(QRandomGenerator& rng, bool gradient, int shape)
{
    if ( gradient )
        return random_linear_gradient(rng, shape);
    return QColor(int(rng.bounded(256)), int(rng.bounded(256)), int(rng.bounded(256)),
                  rng.bounded(2) ? 255 : 1 + int(rng.bounded(255)));
}

// Linear gradients of every shape and spread, in paths of every kind under every kind of
// transform, at several opacities, over a mottled background: not one pixel may differ.
// The painter steps along a gradient from where each of its runs of pixels starts, so the
// crowded and the wide cases check that runs start where the painter's do.
TEST(PathRasterizer, FillsLinearGradientsAsThePainterDoes)
{
    struct Case
    {
        Kind kind;
        double reach;
        QSize size;
        int count;
        const char* name;
    };
    const Case cases[] = {
        {Kind::Rectangles, 0, {96, 80}, 150, "rectangles"},
        {Kind::Polygons, 150, {96, 80}, 150, "polygons"},
        {Kind::Curves, 140, {96, 80}, 150, "curves"},
        {Kind::Ellipses, 0, {96, 80}, 150, "ellipses"},
        {Kind::Polygons, 3000, {2300, 12}, 40, "wider than the painter's buffer"},
    };
    for ( QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32} )
        for ( const Case& c : cases )
        {
            QRandomGenerator rng(quint32(int(c.kind) * 13 + int(c.reach) + c.size.width()));
            int painted_directly = 0;
            for ( int i = 0; i < c.count; i++ )
            {
                const QImage under = background(format, c.size, rng);
                const QPainterPath path = random_path(c.kind, rng, c.reach);
                const QTransform transform = random_transform(rng);
                const QBrush brush = random_linear_gradient(rng, i % 6);
                // Some just short of one, which the painter still blends as translucent.
                const double opacity = rng.bounded(2) ? 1.0
                                       : i % 7 == 0   ? 1 - rng.bounded(0.002)
                                                      : 0.05 + rng.bounded(0.95);
                const Painted painted = paint_both(under, path, transform, brush, opacity);
                if ( !painted.filled_directly )
                    continue;
                painted_directly++;
                EXPECT_TRUE(painted.directly == painted.by_painter)
                    << c.name << " case " << i << " format " << format << " differs by up to "
                    << largest_difference(painted.directly, painted.by_painter);
            }
            EXPECT_GT(painted_directly, c.count / 2) << c.name;
        }
}

/// Outlines for a tall image that is swept in several bands of rows: upright rectangles of
/// either winding, some on whole pixels, many crossing the bands' edges or the image's left
/// and right edges, beside slanted pieces lying wholly left or right of the image, whose
/// heights still count for the pixels on their right, and overlaps, where the rules part.
QPainterPath banded_outlines(QRandomGenerator& rng, QSize size)
{
    const auto random = uniform(rng);
    const double width = size.width(), height = size.height();
    QPainterPath path;
    const auto add_polygon = [&](std::initializer_list<QPointF> points, bool backwards) {
        std::vector<QPointF> corners(points);
        if ( backwards )
            std::reverse(corners.begin(), corners.end());
        path.moveTo(corners.front());
        for ( std::size_t k = 1; k < corners.size(); k++ )
            path.lineTo(corners[k]);
        path.closeSubpath();
    };
    for ( int s = 0; s < 40; s++ )
    {
        const bool backwards = rng.bounded(2);
        double x = random(-40, width + 10), y = random(-30, height + 10);
        // On whole pixels, on sixty-fourths, or anywhere.
        if ( s % 3 == 0 )
        {
            x = std::round(x);
            y = std::round(y);
        }
        else if ( s % 3 == 1 )
        {
            x = std::round(x * 64) / 64;
            y = std::round(y * 64) / 64;
        }
        const double w = s % 5 == 0 ? random(0.01, 1) : random(0.5, 60);
        const double h = s % 4 == 0 ? random(0.01, 2) : random(1, height / 2);
        add_polygon({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, backwards);
    }
    for ( int s = 0; s < 6; s++ )
    {
        // Wholly left of the image, and wholly right, from one band to another.
        const double y = random(-20, height), h = random(1, height / 2);
        add_polygon({{random(-30, -1), y}, {random(-30, -1), y + h}, {random(-30, -1), y + h / 2}},
                    s % 2);
        add_polygon({{width + random(1, 30), y},
                     {width + random(1, 30), y + h},
                     {width + random(1, 30), y + h / 3}},
                    s % 2);
        // Across the left edge, slanted, so that its cells lie either side.
        add_polygon({{random(-30, -1), y}, {random(1, width), y + h}, {random(-30, 5), y + h / 2}},
                    s % 2);
    }
    return path;
}

// Tall images go in several bands of rows, and lines that cross a band's edge, or lie left
// or right of it, add to its cells apart from the others: filled over clear pixels (which
// blends take their own way) and over a mottled background, in either fill rule, in colours
// and in gradients, not one pixel may differ from the painter's.
TEST(PathRasterizer, FillsOutlinesAcrossBandsAsThePainterDoes)
{
    const QSize size(150, 700);
    for ( QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGBA8888} )
        for ( bool clear : {true, false} )
        {
            QRandomGenerator rng(quint32(format) * 3 + clear);
            for ( int i = 0; i < 24; i++ )
            {
                QImage under = background(format, size, rng);
                if ( clear )
                    under.fill(Qt::transparent);
                QPainterPath path = banded_outlines(rng, size);
                path.setFillRule(i % 2 ? Qt::OddEvenFill : Qt::WindingFill);
                // Gradients go into premultiplied pixels only.
                const bool gradient = format == QImage::Format_ARGB32_Premultiplied && i % 3 == 2;
                const double opacity = i % 4 == 3 ? 0.6 : 1.0;
                const Painted painted = paint_both(under, path, random_transform(rng),
                                                   random_brush(rng, gradient, i % 6), opacity);
                ASSERT_TRUE(painted.filled_directly) << "case " << i;
                EXPECT_TRUE(painted.directly == painted.by_painter)
                    << "case " << i << " format " << format << (clear ? " clear" : "")
                    << " differs by up to "
                    << largest_difference(painted.directly, painted.by_painter);
            }
        }
}

// A path whose contours reach far past the coordinates the fill handles (a long line of
// text, say) is filled directly where those contours miss the image, with the pixels the
// painter gives the contours on it; a far contour over the image leaves the path to the
// painter.
TEST(PathRasterizer, FillsPathsReachingFarPastTheImage)
{
    const QSize size(120, 80);
    struct Case
    {
        const char* name;
        QPainterPath far;
        bool directly;
    };
    const auto box = [](double x, double y, double w, double h) {
        QPainterPath path;
        path.addRect(x, y, w, h);
        return path;
    };
    const auto ellipse = [](double x, double y, double w, double h) {
        QPainterPath path;
        path.addEllipse(x, y, w, h);
        return path;
    };
    const std::vector<Case> cases = {
        {"right", ellipse(2e6, 10, 30, 30), true},
        {"left", box(-3e6, 10, 50, 50), true},
        {"above and below", box(5, -1e7, 20, 10) + ellipse(5, 5e5, 10, 10), true},
        {"starting near, reaching far", box(130, 10, 1e6, 20), true},
        {"across the image", box(-1e6, 20, 2e6, 10), false},
        {"beyond a double's reach", box(1e300, 0, 1e300, 10), true},
    };
    QRandomGenerator rng(7);
    for ( const Case& c : cases )
        for ( Qt::FillRule rule : {Qt::WindingFill, Qt::OddEvenFill} )
        {
            const QImage under = background(QImage::Format_ARGB32_Premultiplied, size, rng);
            QPainterPath near;
            near.addEllipse(10, 10, 70, 50);
            near.addRect(40, 20, 70, 50);
            near.setFillRule(rule);
            QPainterPath path = near;
            path.addPath(c.far);
            path.setFillRule(rule);
            const QTransform transform = QTransform::fromScale(1.25, 0.8).translate(-3.5, 2.25);
            const QBrush brush(QColor(20, 120, 220, 200));
            const Painted painted = paint_both(under, path, transform, brush, 0.9);
            EXPECT_EQ(painted.filled_directly, c.directly) << c.name;
            if ( !painted.filled_directly )
                continue;
            const Painted near_only = paint_both(under, near, transform, brush, 0.9);
            EXPECT_TRUE(painted.directly == near_only.by_painter)
                << c.name << " differs by up to "
                << largest_difference(painted.directly, near_only.by_painter);
        }
}

// Contours whose box misses the image by more than a pixel leave nothing of theirs in the
// outline the fill builds (a long line of text keeps the letters on the page alone), and the
// pixels stay the painter's: a closed contour adds no coverage beyond its box, to the left of
// the image no more than elsewhere.
TEST(PathRasterizer, OutlineKeepsOnlyContoursNearTheImage)
{
    const QSize size(120, 80);
    QPainterPath near;
    near.addEllipse(10, 10, 70, 50);
    // Within the pixel around the image that the fill looks at, left of it and below it.
    near.addRect(2.3, 30, 0.8, 10);
    near.addRect(40, 98.2, 10, 1.2);
    QPainterPath off;
    off.addRect(1.1, 30, 1.3, 10);
    off.addRect(-300, 10, 50, 50);
    off.addEllipse(400, 10, 30, 30);
    off.addRect(5, -200, 20, 10);
    off.addRect(5, 300, 20, 20);
    off.addRect(-40, 100, 10, 10);
    QPainterPath path = near;
    path.addPath(off);
    const QTransform transform = QTransform::fromScale(1.25, 0.8).translate(-3.5, 2.25);

    const auto built = [&](const QPainterPath& contours) {
        auto outline = std::make_unique<kelvane::model::raster::Outline>();
        outline->keep_within(QRect(QPoint(0, 0), size));
        EXPECT_TRUE(outline->build(contours, transform));
        return outline;
    };
    const auto kept = built(near), all = built(path);
    EXPECT_EQ(std::vector(all->points().begin(), all->points().end()),
              std::vector(kept->points().begin(), kept->points().end()));
    EXPECT_EQ(all->contours().size(), kept->contours().size());
    EXPECT_EQ(kept->contours().size(), 3u);

    QRandomGenerator rng(5);
    for ( const bool antialiased : {true, false} )
        for ( const Qt::FillRule rule : {Qt::WindingFill, Qt::OddEvenFill} )
        {
            path.setFillRule(rule);
            const QImage under = background(QImage::Format_ARGB32_Premultiplied, size, rng);
            const Painted painted =
                paint_both(under, path, transform, QColor(20, 120, 220, 200), 0.9, {}, antialiased);
            ASSERT_TRUE(painted.filled_directly);
            EXPECT_TRUE(painted.directly == painted.by_painter)
                << "rule " << rule << " antialiased " << antialiased << " differs by up to "
                << largest_difference(painted.directly, painted.by_painter);
            // With nothing near the image, nothing is painted, and by the direct fill.
            const Painted none =
                paint_both(under, off, transform, QColor(20, 120, 220, 200), 0.9, {}, antialiased);
            EXPECT_TRUE(none.filled_directly);
            EXPECT_TRUE(none.directly == under);
        }
}

/// What a paint event may expose: one rectangle up to `most`, each inside the image, across
/// its edges or past them, apart, touching or overlapping.
QRegion random_exposed(QRandomGenerator& rng, QSize size, int most = 3)
{
    const auto random = uniform(rng);
    QRegion exposed;
    for ( int count = 1 + int(rng.bounded(most)); count > 0; count-- )
        exposed += QRect(int(random(-20, size.width())), int(random(-20, size.height())),
                         int(random(1, size.width() / 2)), int(random(1, size.height() / 2)));
    return exposed;
}

// Where the engine clips every painter to a region of its own, as it clips the window's
// buffer to what a widget's paint event exposes, the fill reaches exactly as far as the
// painter's, in colours and in gradients, in every format taken.
TEST(PathRasterizer, FillsWithinTheSystemClipAsThePainterDoes)
{
    QRandomGenerator rng(43);
    for ( QImage::Format format :
          {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32, QImage::Format_RGBA8888} )
    {
        int painted_directly = 0;
        for ( int i = 0; i < 200; i++ )
        {
            QImage under = background(format, QSize(96, 80), rng);
            under.setDevicePixelRatio(std::array{1.0, 2.0, 1.0, 1.5}[i % 4]);
            const QRegion exposed = random_exposed(rng, under.size());
            const QPainterPath path = random_path(Kind(rng.bounded(4)), rng, 140);
            const QTransform transform = random_transform(rng);
            const bool gradient = format != QImage::Format_RGBA8888 && i % 2;
            const QBrush brush = random_brush(rng, gradient, i % 6);
            const double opacity = rng.bounded(2) ? 1.0 : 0.05 + rng.bounded(0.95);
            const Painted painted = paint_both(under, path, transform, brush, opacity, exposed);
            if ( !painted.filled_directly )
                continue;
            painted_directly++;
            ASSERT_TRUE(painted.directly == painted.by_painter)
                << "case " << i << " format " << format << (gradient ? " gradient" : "")
                << " differs by up to " << largest_difference(painted.directly, painted.by_painter);
        }
        EXPECT_GT(painted_directly, 150) << format;
    }
}

// Many small shapes in one path give the painter's rasterizer batches of spans, which its
// blend cuts into parts for its thread pool (unless it runs on that pool): each part's runs
// start afresh, and so do runs of an opaque gradient where the coverage turns full or partial.
TEST(PathRasterizer, FillsCrowdedGradientsAsThePainterDoes)
{
    QRandomGenerator rng(17);
    QPainterPath crowd;
    for ( int i = 0; i < 600; i++ )
        crowd.addEllipse(QRectF(rng.bounded(700.0) - 20, rng.bounded(300.0) - 20, rng.bounded(40.0),
                                rng.bounded(40.0)));
    QTransform rotated;
    rotated.translate(300, 150);
    rotated.rotate(17);
    rotated.translate(-300, -150);
    for ( int i = 0; i < 12; i++ )
    {
        const QImage under =
            background(i % 3 == 2 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied,
                       QSize(680, 300), rng);
        QLinearGradient gradient(QPointF(rng.bounded(100.0), rng.bounded(100.0)),
                                 QPointF(rng.bounded(700.0), rng.bounded(300.0)));
        const bool opaque = i % 4 < 2;
        gradient.setColorAt(0, QColor(250, 20, 40));
        gradient.setColorAt(0.5, QColor(20, 220, 40, opaque ? 255 : 180));
        gradient.setColorAt(0.51, QColor(20, 20, 240));
        gradient.setColorAt(1, QColor(240, 240, 10));
        gradient.setSpread(i % 2 ? QGradient::RepeatSpread : QGradient::PadSpread);
        crowd.setFillRule(i % 3 ? Qt::WindingFill : Qt::OddEvenFill);
        const QTransform transform = i % 2 ? rotated : QTransform();
        const double opacity = opaque ? 1.0 : 0.9;
        Painted painted;
        if ( i >= 8 )
        {
            // On a thread of the painter's pool, where it keeps its batches whole. The pool
            // hands the job over through locks of its own, which a thread checker does not
            // see: the job is made and started under a lock that the thread takes before it
            // reads what the job holds, and it is known done through the atomic.
            static std::mutex handing_over;
            std::atomic<bool> done = false;
            {
                const std::lock_guard<std::mutex> lock(handing_over);
                QThreadPool::globalInstance()->start([&] {
                    const std::lock_guard<std::mutex> taken(handing_over);
                    painted = paint_both(under, crowd, transform, gradient, opacity);
                    done = true;
                });
            }
            QThreadPool::globalInstance()->waitForDone();
            ASSERT_TRUE(done);
        }
        else
        {
            painted = paint_both(under, crowd, transform, gradient, opacity);
        }
        EXPECT_TRUE(painted.filled_directly);
        EXPECT_TRUE(painted.directly == painted.by_painter)
            << "case " << i << " differs by up to "
            << largest_difference(painted.directly, painted.by_painter);

        // Under a clip, whose cut spans the painter hands on in batches of their own.
        QPainterPath clip;
        clip.addEllipse(QRectF(40, 20, 560, 250));
        const QRectF clip_rect(30.5, 10, 600, 240);
        QImage by_painter = under, directly = under;
        for ( QImage* image : {&by_painter, &directly} )
        {
            QPainter painter(image);
            painter.setRenderHint(QPainter::Antialiasing);
            std::optional<kelvane::model::ClipScope> scope;
            if ( image == &directly )
                i % 2 ? scope.emplace(&painter, clip) : scope.emplace(&painter, clip_rect);
            else if ( i % 2 )
                painter.setClipPath(clip);
            else
                painter.setClipRect(clip_rect);
            painter.setTransform(transform);
            painter.setOpacity(opacity);
            painter.setPen(Qt::NoPen);
            painter.setBrush(gradient);
            if ( image == &by_painter )
                painter.drawPath(crowd);
            else
                EXPECT_TRUE(fill_path_directly(&painter, crowd));
        }
        EXPECT_TRUE(directly == by_painter) << "clipped case " << i << " differs by up to "
                                            << largest_difference(directly, by_painter);
    }
}

// States the direct fill does not cover paint nothing and are left to the painter.
TEST(PathRasterizer, LeavesOtherStatesToThePainter)
{
    QPainterPath path;
    path.addEllipse(QRectF(10, 10, 50, 40));
    QLinearGradient gradient(0, 0, 64, 64);
    gradient.setColorAt(0, Qt::red);
    gradient.setColorAt(1, Qt::blue);
    QConicalGradient conical(30, 30, 45);
    conical.setStops(gradient.stops());
    QLinearGradient bounding(0, 0, 1, 1);
    bounding.setStops(gradient.stops());
    bounding.setCoordinateMode(QGradient::ObjectBoundingMode);
    QTransform perspective;
    perspective.setMatrix(1, 0, 0.001, 0, 1, 0, 0, 0, 1);
    QPainterPath far_away;
    far_away.addRect(QRectF(-1e6, 10, 2e6, 20));
    // Within what the antialiased fill takes, past what the painter's fill without it holds.
    QPainterPath reaching_far;
    reaching_far.moveTo(-40000, 10);
    reaching_far.lineTo(40, 10);
    reaching_far.lineTo(40, 50);
    reaching_far.closeSubpath();

    struct Case
    {
        const char* name;
        QImage::Format format;
        std::function<void(QPainter&)> set_up;
        const QPainterPath* path;
    };
    const Case cases[] = {
        {"conical gradient", QImage::Format_ARGB32_Premultiplied,
         [&](QPainter& p) { p.setBrush(conical); }, &path},
        {"gradient over the bounds", QImage::Format_ARGB32_Premultiplied,
         [&](QPainter& p) { p.setBrush(bounding); }, &path},
        {"gradient under a clip", QImage::Format_ARGB32_Premultiplied,
         [&](QPainter& p) {
             p.setBrush(gradient);
             p.setClipRect(0, 0, 30, 30);
         },
         &path},
        {"gradient into straight RGBA", QImage::Format_RGBA8888,
         [&](QPainter& p) { p.setBrush(gradient); }, &path},
        {"pen", QImage::Format_ARGB32_Premultiplied, [](QPainter& p) { p.setPen(Qt::black); },
         &path},
        {"clip", QImage::Format_ARGB32_Premultiplied,
         [](QPainter& p) { p.setClipRect(0, 0, 30, 30); }, &path},
        {"gradient without antialiasing", QImage::Format_ARGB32_Premultiplied,
         [&](QPainter& p) {
             p.setRenderHint(QPainter::Antialiasing, false);
             p.setBrush(gradient);
         },
         &path},
        {"reaching far without antialiasing", QImage::Format_ARGB32,
         [](QPainter& p) { p.setRenderHint(QPainter::Antialiasing, false); }, &reaching_far},
        {"composition", QImage::Format_ARGB32_Premultiplied,
         [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Plus); }, &path},
        {"perspective", QImage::Format_ARGB32_Premultiplied,
         [&](QPainter& p) { p.setTransform(perspective); }, &path},
        {"transparent", QImage::Format_ARGB32_Premultiplied,
         [](QPainter& p) { p.setBrush(QColor(0, 0, 0, 0)); }, &path},
        {"far away", QImage::Format_ARGB32_Premultiplied, [](QPainter&) {}, &far_away},
        {"other format", QImage::Format_ARGB32, [](QPainter&) {}, &path},
        {"system clip off the image", QImage::Format_ARGB32_Premultiplied,
         [](QPainter& p) { p.paintEngine()->setSystemClip(QRegion(70, 10, 20, 20)); }, &path},
    };
    for ( const Case& c : cases )
    {
        QImage image(64, 64, c.format);
        image.fill(Qt::white);
        const QImage before = image.copy();
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::red);
        c.set_up(painter);
        EXPECT_FALSE(fill_path_directly(&painter, *c.path)) << c.name;
        painter.end();
        EXPECT_EQ(image, before) << c.name;
    }
}

/// A feed handing over the shapes of a list one at a time.
ShapeFeed feed_of(const bezier::MultiBezier& shapes)
{
    ShapeFeed feed;
    feed.count = std::size_t(shapes.size());
    feed.feed = [&shapes](std::size_t first, std::size_t last, const ShapeFeed::Take& take) {
        for ( std::size_t i = first; i < last; i++ )
            if ( !take(shapes.beziers()[qsizetype(i)]) )
                return;
    };
    return feed;
}

/// Shapes as the shape tree hands them in: straight and curved segments, open and closed,
/// with the degenerate pieces a painter path drops (segments that go nowhere, lone points,
/// ends a hair's breadth from their start).
bezier::MultiBezier random_shapes(QRandomGenerator& rng)
{
    const auto random = uniform(rng);
    bezier::MultiBezier shapes;
    for ( int s = 1 + int(rng.bounded(5)); s > 0; s-- )
    {
        bezier::Bezier shape;
        const int size = int(rng.bounded(6));
        QPointF previous(random(-20, 110), random(-20, 95));
        for ( int i = 0; i < size; i++ )
        {
            QPointF pos = previous;
            switch ( rng.bounded(5) )
            {
                case 0:
                    break; // on the point before
                case 1:
                    pos += QPointF(1e-13, -1e-13);
                    break; // a hair from it
                case 2:
                    pos += QPointF(random(-0.7, 0.7), random(-0.7, 0.7));
                    break; // within a pixel
                default:
                    pos = QPointF(random(-20, 110), random(-20, 95));
                    break;
            }
            const bool straight = rng.bounded(2);
            const QPointF in = straight ? pos : pos + QPointF(random(-15, 15), random(-15, 15));
            const QPointF out = straight ? pos : pos + QPointF(random(-15, 15), random(-15, 15));
            shape.points().push_back(bezier::Point(pos, in, out));
            previous = pos;
        }
        shape.set_closed(rng.bounded(3) != 0);
        shapes.beziers().push_back(shape);
    }
    return shapes;
}

// The shapes filled straight from their points give the pixels of their painter path
// filled by the painter, with antialiasing and without.
TEST(PathRasterizer, FillsShapesAsTheirPainterPath)
{
    QRandomGenerator rng(11);
    int filled = 0;
    struct Case
    {
        bool antialiased;
        QImage::Format format;
    };
    for ( const Case c :
          {Case{true, QImage::Format_ARGB32_Premultiplied}, Case{true, QImage::Format_RGBA8888},
           Case{false, QImage::Format_ARGB32_Premultiplied}, Case{false, QImage::Format_ARGB32}} )
    {
        const QImage::Format format = c.format;
        for ( int i = 0; i < 300; i++ )
        {
            const bezier::MultiBezier shapes = random_shapes(rng);
            QPainterPath path;
            for ( const bezier::Bezier& shape : shapes.beziers() )
                shape.add_to_painter_path(path);
            path.setFillRule(rng.bounded(2) ? Qt::WindingFill : Qt::OddEvenFill);
            const QTransform transform = random_transform(rng);
            const QImage under = background(format, QSize(96, 80), rng);
            const Painted painted = paint_both(under, path, transform, QColor(200, 30, 40, 170),
                                               0.9, {}, c.antialiased);

            QImage from_shapes = under;
            QPainter painter(&from_shapes);
            painter.setRenderHint(QPainter::Antialiasing, c.antialiased);
            painter.setTransform(transform);
            painter.setOpacity(0.9);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(200, 30, 40, 170));
            if ( !fill_shapes_directly(&painter, shapes, path.fillRule()) )
                continue;
            painter.end();
            filled++;
            ASSERT_EQ(from_shapes, painted.by_painter)
                << "case " << i << " format " << format << " antialiased " << c.antialiased;

            // Handed over one at a time, the same shapes give the same pixels.
            QImage fed = under;
            painter.begin(&fed);
            painter.setRenderHint(QPainter::Antialiasing, c.antialiased);
            painter.setTransform(transform);
            painter.setOpacity(0.9);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(200, 30, 40, 170));
            ASSERT_TRUE(fill_fed_shapes_directly(&painter, feed_of(shapes), path.fillRule())) << i;
            painter.end();
            ASSERT_EQ(fed, painted.by_painter)
                << "fed, case " << i << " format " << format << " antialiased " << c.antialiased;
        }
    }
    EXPECT_GT(filled, 800);
}

// A shape the fill cannot take, late in the feed, stops the feed there and leaves the image
// as it was.
TEST(PathRasterizer, FedFillDeclinesWithoutPainting)
{
    bezier::MultiBezier shapes;
    for ( int i = 0; i < 50; i++ )
    {
        bezier::Bezier shape;
        shape.add_point({i * 2.0, 0})
            .add_point({i * 2.0 + 1.5, 0})
            .add_point({i * 2.0 + 1.5, 30})
            .close();
        shapes.beziers().push_back(shape);
    }
    shapes.beziers()[40].points()[1].pos = QPointF(qQNaN(), 3);
    QImage image(100, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const QImage before = image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::blue);
    std::size_t handed = 0;
    ShapeFeed counted = feed_of(shapes);
    counted.feed = [&, all = counted.feed](std::size_t first, std::size_t last,
                                           const ShapeFeed::Take& take) {
        all(first, last, [&](const bezier::Bezier& shape) {
            handed++;
            return take(shape);
        });
    };
    EXPECT_FALSE(fill_fed_shapes_directly(&painter, counted, Qt::WindingFill));
    painter.end();
    EXPECT_EQ(handed, 41u);
    EXPECT_EQ(image, before);
}

/// Thousands of shapes over a wide area: overlapping squares in rows, some with curved sides,
/// and circles strewn over them, many reaching past the image's edges.
bezier::MultiBezier crowded_shapes(QRandomGenerator& rng)
{
    bezier::MultiBezier shapes;
    for ( int i = 0; i < 3000; i++ )
    {
        const QPointF corner(i % 100 * 10.3 - 20, i / 100 * 24.1 - 15);
        const double side = 8 + i % 13;
        const QPointF bulge = i % 3 ? QPointF() : QPointF(0, side / 3);
        bezier::Bezier square;
        square.add_point(corner, {}, bulge);
        square.add_point(corner + QPointF(side, 0));
        square.add_point(corner + QPointF(side, side), bulge);
        square.add_point(corner + QPointF(0, side));
        square.close();
        shapes.beziers().push_back(square);
    }
    for ( int i = 0; i < 600; i++ )
    {
        const QPointF centre(rng.bounded(1100.0) - 50, rng.bounded(800.0) - 50);
        const double r = 1 + rng.bounded(40.0), k = r * 0.5523;
        bezier::Bezier circle;
        circle.add_point(centre + QPointF(r, 0), {0, -k}, {0, k});
        circle.add_point(centre + QPointF(0, r), {k, 0}, {-k, 0});
        circle.add_point(centre + QPointF(-r, 0), {0, k}, {0, -k});
        circle.add_point(centre + QPointF(0, -r), {-k, 0}, {k, 0});
        circle.set_closed(i % 5 != 0);
        shapes.beziers().push_back(circle);
    }
    return shapes;
}

/// The pool with room for the fill's helpers, whatever the machine, for as long as it lives.
class PoolWithHelpers
{
public:
    PoolWithHelpers() : threads_(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(std::max(threads_, 8));
    }
    ~PoolWithHelpers() { QThreadPool::globalInstance()->setMaxThreadCount(threads_); }

private:
    int threads_;
};

void prepare_fill(QPainter& painter, const QTransform& transform)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(transform);
    painter.setOpacity(0.85);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 30, 40, 170));
}

QTransform rotated_about(QPointF centre)
{
    QTransform transform;
    transform.translate(centre.x(), centre.y());
    transform.rotate(17);
    transform.scale(1.1, 0.95);
    transform.translate(-centre.x(), -centre.y());
    return transform;
}

// Enough shapes that their outline is built in parts on several threads and swept in many
// bands: the pixels are those of their painter path filled by the painter.
TEST(PathRasterizer, FillsManyShapesAsTheirPainterPath)
{
    const PoolWithHelpers pool;
    QRandomGenerator rng(17);
    const bezier::MultiBezier shapes = crowded_shapes(rng);
    QPainterPath path;
    for ( const bezier::Bezier& shape : shapes.beziers() )
        shape.add_to_painter_path(path);
    for ( QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGBA8888} )
    {
        const QImage under = background(format, QSize(1000, 700), rng);
        for ( Qt::FillRule rule : {Qt::WindingFill, Qt::OddEvenFill} )
        {
            path.setFillRule(rule);
            for ( const QTransform& transform : {QTransform(), rotated_about({500, 350})} )
            {
                QImage by_painter = under, directly = under;
                {
                    QPainter painter(&by_painter);
                    prepare_fill(painter, transform);
                    painter.drawPath(path);
                }
                QPainter painter(&directly);
                prepare_fill(painter, transform);
                EXPECT_TRUE(fill_shapes_directly(&painter, shapes, rule));
                painter.end();
                EXPECT_EQ(directly, by_painter) << format << " " << rule;

                // Made as they are taken, in runs on several threads: the same pixels.
                ShapeFeed fed = feed_of(shapes);
                fed.any_thread = true;
                QImage from_feed = under;
                painter.begin(&from_feed);
                prepare_fill(painter, transform);
                EXPECT_TRUE(fill_fed_shapes_directly(&painter, fed, rule));
                painter.end();
                EXPECT_EQ(from_feed, by_painter) << "fed " << format << " " << rule;
            }
        }
    }
}

// Fills on several threads at once share the helper threads: each image still gets the
// painter's pixels, and no helper reaches a fill that already returned.
TEST(PathRasterizer, FillsOnSeveralThreadsShareTheHelpers)
{
    const PoolWithHelpers pool;
    QRandomGenerator rng(31);
    const bezier::MultiBezier shapes = crowded_shapes(rng);
    QPainterPath path;
    for ( const bezier::Bezier& shape : shapes.beziers() )
        shape.add_to_painter_path(path);
    path.setFillRule(Qt::WindingFill);
    const QImage under = background(QImage::Format_ARGB32_Premultiplied, QSize(1000, 700), rng);
    QImage by_painter = under;
    {
        QPainter painter(&by_painter);
        prepare_fill(painter, QTransform());
        painter.drawPath(path);
    }

    constexpr int callers = 3, rounds = 2;
    std::vector<QImage> images(callers * rounds, under);
    std::vector<char> filled(images.size(), false);
    std::vector<std::thread> threads;
    for ( int caller = 0; caller < callers; caller++ )
        threads.emplace_back([&, caller] {
            for ( int round = 0; round < rounds; round++ )
            {
                const std::size_t index = std::size_t(caller * rounds + round);
                QPainter painter(&images[index]);
                prepare_fill(painter, QTransform());
                ShapeFeed fed = feed_of(shapes);
                fed.any_thread = true;
                filled[index] = round % 2 ? fill_fed_shapes_directly(&painter, fed, Qt::WindingFill)
                                          : fill_shapes_directly(&painter, shapes, Qt::WindingFill);
            }
        });
    for ( std::thread& thread : threads )
        thread.join();
    for ( std::size_t i = 0; i < images.size(); i++ )
    {
        EXPECT_TRUE(filled[i]) << i;
        EXPECT_EQ(images[i], by_painter) << i;
    }
}

// A fill without antialiasing large enough for the helpers, under a clip whose runs no fill
// has read yet (a region just exposed, or a clip path just set through a scope): the
// helpers share the runs, and every image gets the painter's pixels.
TEST(PathRasterizer, FillsWithoutAntialiasingUnderFreshClipsOnHelpers)
{
    const PoolWithHelpers pool;
    QPainterPath grid;
    for ( int i = 0; i < 10000; i++ )
        grid.addRect(QRectF(i % 100 * 5 + 0.3 + i % 7 * 0.1, i / 100 * 5 + 0.3, 4, 4));
    QPainterPath clip;
    clip.addEllipse(QRectF(-30, 20, 1000, 640));
    QRandomGenerator rng(17);
    const QImage under = background(QImage::Format_ARGB32, QSize(1000, 700), rng);
    for ( bool clip_path : {false, true} )
    {
        for ( int round = 0; round < 12; round++ )
        {
            // A region of its own each round, so that its runs are read afresh.
            const QRegion exposed =
                clip_path ? QRegion()
                          : QRegion(3 + round, 5, 400, 600) + QRect(500, 40 + round, 450, 620);
            QImage by_painter = under, directly = under;
            if ( !exposed.isEmpty() )
            {
                set_system_clip(by_painter, exposed);
                set_system_clip(directly, exposed);
            }
            const auto prepare = [&](QPainter& painter) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(200, 30, 40, 170));
                painter.translate(0, round);
            };
            bool filled = false;
            {
                QPainter painter(&by_painter);
                prepare(painter);
                if ( clip_path )
                    painter.setClipPath(clip);
                painter.drawPath(grid);
            }
            {
                QPainter painter(&directly);
                prepare(painter);
                std::optional<kelvane::model::ClipScope> scope;
                if ( clip_path )
                    scope.emplace(&painter, clip);
                filled = fill_path_directly(&painter, grid);
            }
            EXPECT_TRUE(filled) << "clip path " << clip_path << ", round " << round;
            ASSERT_EQ(directly, by_painter) << "clip path " << clip_path << ", round " << round;
        }
    }
}

// A shape the direct fill declines, late among many, leaves the whole fill to the painter
// with the image untouched, and the next fill is whole again.
TEST(PathRasterizer, DeclinesManyShapesWhereOneIsNotHandled)
{
    const PoolWithHelpers pool;
    QRandomGenerator rng(23);
    const bezier::MultiBezier good = crowded_shapes(rng);
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        bezier::Point point;
    };
    const Case cases[] = {
        {"not a number", bezier::Point({nan, 40}, {nan, 40}, {nan, 40})},
        {"infinite handle", bezier::Point({30, 40}, {inf, 40}, {30, 40})},
        {"far away", bezier::Point({30, 1e6}, {30, 1e6}, {30, 1e6})},
    };
    const QImage under = background(QImage::Format_ARGB32_Premultiplied, QSize(1000, 700), rng);
    for ( const Case& c : cases )
    {
        bezier::MultiBezier shapes = good;
        bezier::Bezier bad;
        bad.add_point({10, 10});
        bad.add_point({60, 20});
        bad.points().push_back(c.point);
        bad.close();
        shapes.beziers().insert(shapes.size() - 3, bad);
        QImage image = under;
        QPainter painter(&image);
        prepare_fill(painter, QTransform());
        EXPECT_FALSE(fill_shapes_directly(&painter, shapes, Qt::WindingFill)) << c.name;
        painter.end();
        EXPECT_EQ(image, under) << c.name;
    }

    QPainterPath path;
    for ( const bezier::Bezier& shape : good.beziers() )
        shape.add_to_painter_path(path);
    path.setFillRule(Qt::WindingFill);
    QImage by_painter = under, directly = under;
    {
        QPainter painter(&by_painter);
        prepare_fill(painter, QTransform());
        painter.drawPath(path);
    }
    QPainter painter(&directly);
    prepare_fill(painter, QTransform());
    EXPECT_TRUE(fill_shapes_directly(&painter, good, Qt::WindingFill));
    painter.end();
    EXPECT_EQ(directly, by_painter);
}

/// A clip for the tests: a path, or a rectangle as QPainter::setClipRect takes it.
struct ClipShape
{
    bool rect = false;
    QPainterPath path;
    QRectF rectangle;
};

ClipShape random_clip(QRandomGenerator& rng)
{
    const auto random = uniform(rng);
    ClipShape clip;
    switch ( rng.bounded(5) )
    {
        case 0:
            clip.rect = true;
            clip.rectangle =
                QRectF(random(-10, 60), random(-10, 50), random(-5, 70), random(-5, 60));
            break;
        case 1:
            clip.path = random_path(Kind::Rectangles, rng, 0);
            break;
        case 2:
            clip.path = random_path(Kind::Polygons, rng, 120);
            break;
        case 3:
            clip.path = random_path(Kind::Curves, rng, 120);
            break;
        default:
            clip.path = random_path(Kind::Ellipses, rng, 0);
            break;
    }
    return clip;
}

// Fills under one or two clips (paths and rectangles, moved, scaled and turned, set through
// ClipScope) give the pixels the painter gives under the same clips, in a colour and in a
// linear gradient; where the painter's clip is not one the fill can tell it paints nothing
// and leaves the fill to the painter.
TEST(PathRasterizer, FillsUnderClipsAsThePainterDoes)
{
    QRandomGenerator rng(31), gradient_rng(37), exposed_rng(41);
    int painted_directly = 0, declined = 0, gradient_filled = 0;
    for ( int i = 0; i < 600; i++ )
    {
        QImage under = background(QImage::Format_ARGB32_Premultiplied, QSize(96, 80), rng);
        // Some on a screen of more pixels to the point, whole or not.
        under.setDevicePixelRatio(std::array{1.0, 1.0, 1.0, 2.0, 1.0, 1.25}[i % 6]);
        // Every other case within what a paint event exposes, under which the clips fall:
        // one rectangle, or more, under which the painter's clips are left to it.
        const QRegion exposed =
            i % 2 ? random_exposed(exposed_rng, under.size(), i % 4 == 1 ? 1 : 3) : QRegion();
        auto begin_within = [&](QPainter& painter, QImage& image) {
            if ( !exposed.isEmpty() )
                set_system_clip(image, exposed);
            painter.begin(&image);
        };
        std::vector<std::pair<ClipShape, QTransform>> clips;
        for ( int c = 1 + int(rng.bounded(2)); c > 0; c-- )
            clips.emplace_back(random_clip(rng), random_transform(rng));
        const QPainterPath path = random_path(Kind(rng.bounded(4)), rng, 140);
        const QTransform transform = random_transform(rng);
        const QColor color(int(rng.bounded(256)), int(rng.bounded(256)), int(rng.bounded(256)),
                           rng.bounded(2) ? 255 : 1 + int(rng.bounded(255)));
        const double opacity = rng.bounded(2) ? 1.0 : 0.05 + rng.bounded(0.95);
        // The same clips set on the painter, and through the scopes the fill can tell.
        auto clip_as_painter = [&](QPainter& painter) {
            for ( const auto& [clip, clip_transform] : clips )
            {
                painter.setTransform(clip_transform);
                if ( clip.rect )
                    painter.setClipRect(clip.rectangle, Qt::IntersectClip);
                else
                    painter.setClipPath(clip.path, Qt::IntersectClip);
            }
        };
        auto clip_in_scopes = [&](QPainter& painter) {
            std::vector<std::unique_ptr<kelvane::model::ClipScope>> scopes;
            for ( const auto& [clip, clip_transform] : clips )
            {
                painter.setTransform(clip_transform);
                scopes.push_back(
                    clip.rect
                        ? std::make_unique<kelvane::model::ClipScope>(&painter, clip.rectangle)
                        : std::make_unique<kelvane::model::ClipScope>(&painter, clip.path));
            }
            return scopes;
        };
        auto prepare = [&](QPainter& painter) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setTransform(transform);
            painter.setOpacity(opacity);
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
        };

        QImage by_painter = under;
        {
            QPainter painter;
            begin_within(painter, by_painter);
            clip_as_painter(painter);
            prepare(painter);
            painter.drawPath(path);
        }

        QImage directly = under;
        bool filled = false;
        {
            QPainter painter;
            begin_within(painter, directly);
            painter.setRenderHint(QPainter::Antialiasing);
            auto scopes = clip_in_scopes(painter);
            prepare(painter);
            filled = fill_path_directly(&painter, path);
            if ( !filled )
            {
                EXPECT_EQ(directly, under) << "case " << i;
                painter.drawPath(path);
            }
            while ( !scopes.empty() )
                scopes.pop_back();
        }
        (filled ? painted_directly : declined)++;
        ASSERT_EQ(directly, by_painter)
            << "case " << i << (filled ? " filled directly" : " by the painter");

        // The same fill with a linear gradient, whose spans the painter cuts by the clip.
        const QBrush gradient = random_linear_gradient(gradient_rng, i % 6);
        const double gradient_opacity = gradient_rng.bounded(2) ? 1.0 : 0.3;
        QImage by_painter_gradient = under;
        {
            QPainter painter;
            begin_within(painter, by_painter_gradient);
            clip_as_painter(painter);
            prepare(painter);
            painter.setOpacity(gradient_opacity);
            painter.setBrush(gradient);
            painter.drawPath(path);
        }
        QImage directly_gradient = under;
        {
            QPainter painter;
            begin_within(painter, directly_gradient);
            painter.setRenderHint(QPainter::Antialiasing);
            auto scopes = clip_in_scopes(painter);
            prepare(painter);
            painter.setOpacity(gradient_opacity);
            painter.setBrush(gradient);
            if ( fill_path_directly(&painter, path) )
                gradient_filled++;
            else
                painter.drawPath(path);
            while ( !scopes.empty() )
                scopes.pop_back();
        }
        EXPECT_TRUE(directly_gradient == by_painter_gradient)
            << "gradient case " << i << " differs by up to "
            << largest_difference(directly_gradient, by_painter_gradient);
    }
    EXPECT_GT(painted_directly, 200);
    EXPECT_GT(declined, 0);
    EXPECT_GT(gradient_filled, 200);

    // A clip set on the painter by other means, under the scope's, leaves the fill alone.
    QImage image = background(QImage::Format_ARGB32_Premultiplied, QSize(64, 64), rng);
    const QImage before = image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::red);
    painter.setClipRect(0, 0, 30, 30);
    QPainterPath ellipse;
    ellipse.addEllipse(QRectF(5, 5, 50, 40));
    {
        kelvane::model::ClipScope scope(&painter, ellipse);
        EXPECT_FALSE(fill_path_directly(&painter, ellipse));
    }
    painter.end();
    EXPECT_EQ(image, before);
}

/// A clip with the transform it is set under.
struct PlacedClip
{
    ClipShape shape;
    QTransform transform;
};

/// The path filled by the painter under the clips set on it, and by the direct fill under the
/// same clips set through ClipScopes, within the same system clip (none when empty). Where the
/// direct fill declines, `untouched` tells whether it left the image as it was, and the
/// painter fills.
struct PaintedUnderClips : Painted
{
    bool untouched = true;
};

PaintedUnderClips paint_both_under_clips(const QImage& under, const std::vector<PlacedClip>& clips,
                                         const QPainterPath& path, const QTransform& transform,
                                         const QBrush& brush, double opacity, const QRegion& system)
{
    PaintedUnderClips result;
    result.by_painter = under;
    result.directly = under;
    if ( !system.isEmpty() )
    {
        set_system_clip(result.by_painter, system);
        set_system_clip(result.directly, system);
    }
    auto prepare = [&](QPainter& painter) {
        painter.setTransform(transform);
        painter.setOpacity(opacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(brush);
    };
    {
        QPainter painter(&result.by_painter);
        painter.setRenderHint(QPainter::Antialiasing);
        for ( const PlacedClip& clip : clips )
        {
            painter.setTransform(clip.transform);
            if ( clip.shape.rect )
                painter.setClipRect(clip.shape.rectangle, Qt::IntersectClip);
            else
                painter.setClipPath(clip.shape.path, Qt::IntersectClip);
        }
        prepare(painter);
        painter.drawPath(path);
    }
    QPainter painter(&result.directly);
    painter.setRenderHint(QPainter::Antialiasing);
    std::vector<std::unique_ptr<kelvane::model::ClipScope>> scopes;
    for ( const PlacedClip& clip : clips )
    {
        painter.setTransform(clip.transform);
        scopes.push_back(
            clip.shape.rect
                ? std::make_unique<kelvane::model::ClipScope>(&painter, clip.shape.rectangle)
                : std::make_unique<kelvane::model::ClipScope>(&painter, clip.shape.path));
    }
    prepare(painter);
    result.filled_directly = fill_path_directly(&painter, path);
    if ( !result.filled_directly )
    {
        result.untouched = result.directly == under;
        painter.drawPath(path);
    }
    while ( !scopes.empty() )
        scopes.pop_back();
    return result;
}

enum class ClipKind
{
    Rectangle,
    TurnedRectangle,
    Path,
    Corners
};

/// The corners of a rectangle as a path, from any of them either way round, closed, closed by
/// a line back or open: the painter takes one of these for a rectangle, and the rest for paths.
QPainterPath corners_path(const QRectF& rect, int start, bool backwards, int closing)
{
    const std::array corners{rect.topLeft(), rect.topRight(), rect.bottomRight(),
                             rect.bottomLeft()};
    QPainterPath path;
    for ( int k = 0; k < 4; k++ )
    {
        const QPointF corner = corners[std::size_t((start + (backwards ? 4 - k : k)) % 4)];
        if ( k == 0 )
            path.moveTo(corner);
        else
            path.lineTo(corner);
    }
    if ( closing == 1 )
        path.closeSubpath();
    else if ( closing == 2 )
        path.lineTo(path.elementAt(0));
    return path;
}

/// A random clip of a kind: a rectangle along the axes (moved or scaled), one turned, or a
/// path of curves, lines or ellipses under any transform.
PlacedClip random_placed_clip(ClipKind kind, QRandomGenerator& rng)
{
    const auto random = uniform(rng);
    PlacedClip clip;
    switch ( kind )
    {
        case ClipKind::Rectangle:
        case ClipKind::TurnedRectangle:
            clip.shape.rect = true;
            clip.shape.rectangle =
                QRectF(random(-10, 40), random(-10, 30), random(30, 100), random(30, 90));
            if ( kind == ClipKind::TurnedRectangle )
            {
                clip.transform.translate(40, 40);
                clip.transform.rotate(random(5, 85));
                clip.transform.translate(-40, -40);
            }
            else if ( rng.bounded(2) )
            {
                clip.transform.translate(random(-3, 3), random(-3, 3));
                clip.transform.scale(random(0.5, 1.7), random(0.5, 1.7));
            }
            break;
        case ClipKind::Corners:
            clip.shape.path = corners_path(
                QRectF(random(-10, 40), random(-10, 30), random(30, 100), random(30, 90)),
                int(rng.bounded(4)), rng.bounded(2), int(rng.bounded(3)));
            if ( rng.bounded(2) )
            {
                clip.transform.translate(random(-3, 3), random(-3, 3));
                clip.transform.scale(random(0.5, 1.7), random(0.5, 1.7));
            }
            break;
        case ClipKind::Path:
            if ( rng.bounded(3) )
            {
                clip.shape.path =
                    random_path(rng.bounded(2) ? Kind::Polygons : Kind::Curves, rng, 120);
            }
            else
            {
                const QPointF centre(random(10, 90), random(10, 70));
                clip.shape.path.addEllipse(centre, random(20, 60), random(20, 50));
            }
            clip.transform = random_transform(rng);
            break;
    }
    return clip;
}

/// Clips one in another, outermost first, as masks and pre-compositions nest them.
struct ClipArrangement
{
    const char* name;
    std::vector<ClipKind> kinds;
    /// Whether the direct fill should take most fills under it within several rectangles.
    bool taken;
};

const ClipArrangement clip_arrangements[] = {
    {"a rectangle", {ClipKind::Rectangle}, true},
    {"a turned rectangle", {ClipKind::TurnedRectangle}, true},
    {"a path", {ClipKind::Path}, true},
    {"a rectangle in a rectangle", {ClipKind::Rectangle, ClipKind::Rectangle}, true},
    {"a path in a rectangle", {ClipKind::Rectangle, ClipKind::Path}, true},
    {"a turned rectangle in a rectangle", {ClipKind::Rectangle, ClipKind::TurnedRectangle}, true},
    {"a rectangle's corners", {ClipKind::Corners}, true},
    {"a rectangle's corners in a rectangle", {ClipKind::Rectangle, ClipKind::Corners}, true},
    {"a path in a rectangle's corners", {ClipKind::Corners, ClipKind::Path}, false},
    // Two clips of other shapes, which the painter meets in ways left to it.
    {"a rectangle in a path", {ClipKind::Path, ClipKind::Rectangle}, false},
    {"a path in a path", {ClipKind::Path, ClipKind::Path}, false},
};

// Within what a paint event exposes (one to three rectangles), fills under clips set through
// ClipScopes (rectangles, turned ones and paths, alone and one in another) give the painter's
// pixels, in colours and gradients, in every format taken, on screens of one, two and one and
// a half pixels to the point; where the fill declines it paints nothing.
TEST(PathRasterizer, FillsUnderClipsWithinTheSystemClipAsThePainterDoes)
{
    const int arrangements = int(std::size(clip_arrangements));
    // Fills painted directly that changed the image, within several exposed rectangles.
    std::vector<int> taken(std::size(clip_arrangements), 0), tried(taken);
    for ( QImage::Format format :
          {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32, QImage::Format_RGBA8888} )
        for ( double ratio : {1.0, 2.0, 1.5} )
        {
            QRandomGenerator rng(quint32(format) * 7 + quint32(ratio * 4));
            int taken_here = 0, tried_here = 0;
            for ( int i = 0; i < 20 * arrangements; i++ )
            {
                const ClipArrangement& arrangement = clip_arrangements[i % arrangements];
                QImage under = background(format, QSize(96, 80), rng);
                under.setDevicePixelRatio(ratio);
                const QRegion exposed = random_exposed(rng, under.size());
                std::vector<PlacedClip> clips;
                for ( ClipKind kind : arrangement.kinds )
                    clips.push_back(random_placed_clip(kind, rng));
                // Lines and curves far across, and a wide ellipse near the middle.
                const auto random = uniform(rng);
                QPainterPath path =
                    random_path(rng.bounded(2) ? Kind::Polygons : Kind::Curves, rng, 140);
                path.addEllipse(QPointF(random(10, 86), random(10, 70)), random(15, 50),
                                random(15, 45));
                const QTransform transform = random_transform(rng);
                const bool gradient = format != QImage::Format_RGBA8888 && i / arrangements % 2;
                const QBrush brush = random_brush(rng, gradient, i % 6);
                const double opacity = rng.bounded(2) ? 1.0 : 0.05 + rng.bounded(0.95);
                const PaintedUnderClips painted =
                    paint_both_under_clips(under, clips, path, transform, brush, opacity, exposed);
                const auto where = [&] {
                    return testing::Message()
                           << arrangement.name << ", case " << i << ", format " << format
                           << ", ratio " << ratio << ", " << exposed.rectCount() << " exposed"
                           << (gradient ? ", gradient" : "")
                           << (painted.filled_directly ? ", filled directly" : ", declined");
                };
                EXPECT_TRUE(painted.untouched) << where();
                ASSERT_TRUE(painted.directly == painted.by_painter)
                    << where() << ": differs by up to "
                    << largest_difference(painted.directly, painted.by_painter);
                if ( exposed.rectCount() > 1 && arrangement.taken )
                {
                    const bool changed = painted.filled_directly && !(painted.directly == under);
                    tried[std::size_t(i % arrangements)]++;
                    taken[std::size_t(i % arrangements)] += changed;
                    tried_here++;
                    taken_here += changed;
                }
            }
            EXPECT_GT(taken_here * 3, tried_here) << "format " << format << ", ratio " << ratio;
        }
    for ( int a = 0; a < arrangements; a++ )
    {
        if ( clip_arrangements[a].taken )
        {
            EXPECT_GT(taken[std::size_t(a)] * 3, tried[std::size_t(a)])
                << clip_arrangements[a].name;
        }
    }
}

// A fill over the whole image under a clip over all of it, within two rectangles apart: the
// fill is taken, and not one pixel outside the rectangles changes, however the clips nest.
TEST(PathRasterizer, FillsUnderClipsOnlyWhereTheSystemClipExposes)
{
    const auto whole = [](ClipKind kind) {
        PlacedClip clip;
        clip.shape.rect = kind == ClipKind::Rectangle || kind == ClipKind::TurnedRectangle;
        clip.shape.rectangle = QRectF(-4.5, -3.5, 110, 90);
        if ( kind == ClipKind::TurnedRectangle )
        {
            clip.shape.rectangle = QRectF(-60, -60, 220, 200);
            clip.transform.translate(48, 40);
            clip.transform.rotate(30);
            clip.transform.translate(-48, -40);
        }
        if ( kind == ClipKind::Corners )
            clip.shape.path = corners_path(QRectF(-4.5, -3.5, 110, 90), 1, false, 1);
        else
            clip.shape.path.addEllipse(QRectF(-40, -40, 176, 160));
        return clip;
    };
    const QRegion exposed = QRegion(6, 5, 21, 17) + QRect(52, 41, 30, 24) + QRect(10, 60, 12, 9);
    QPainterPath everywhere;
    everywhere.addRect(QRectF(-20, -20, 140, 120));
    QRandomGenerator rng(5);
    for ( const ClipArrangement& arrangement : clip_arrangements )
    {
        if ( !arrangement.taken )
            continue;
        std::vector<PlacedClip> clips;
        for ( ClipKind kind : arrangement.kinds )
            clips.push_back(whole(kind));
        for ( QImage::Format format :
              {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32, QImage::Format_RGBA8888} )
        {
            const QImage under = background(format, QSize(96, 80), rng);
            const PaintedUnderClips painted = paint_both_under_clips(
                under, clips, everywhere, QTransform(), QColor(250, 20, 120), 1, exposed);
            EXPECT_TRUE(painted.filled_directly) << arrangement.name << ", format " << format;
            EXPECT_EQ(painted.directly, painted.by_painter) << arrangement.name;
            int outside_changed = 0, inside_unchanged = 0;
            for ( int y = 0; y < under.height(); y++ )
                for ( int x = 0; x < under.width(); x++ )
                {
                    const bool changed = painted.directly.pixel(x, y) != under.pixel(x, y);
                    if ( exposed.contains(QPoint(x, y)) )
                        inside_unchanged += !changed;
                    else
                        outside_changed += changed;
                }
            EXPECT_EQ(outside_changed, 0) << arrangement.name << ", format " << format;
            EXPECT_EQ(inside_unchanged, 0) << arrangement.name << ", format " << format;
        }
    }
}

// Painted as a sprite sheet paints its cells: without antialiasing, each cell clipped afresh
// to its rectangle (through a ClipScope that replaces whatever clip the painter had) and
// scaled into it, with the clips a frame sets inside (rectangles and paths, moved, scaled and
// turned) under it. The pixels are the painter's under the same clips set on it; a cell at a
// part of a pixel, and a clip set with antialiasing, leave the fill to the painter untouched.
TEST(PathRasterizer, FillsSheetCellsAsThePainterDoes)
{
    QRandomGenerator rng(53);
    const auto random = uniform(rng);
    int painted_directly = 0, declined = 0;
    for ( int i = 0; i < 500; i++ )
    {
        const QImage under =
            background(i % 2 ? QImage::Format_ARGB32 : QImage::Format_ARGB32_Premultiplied,
                       QSize(96, 80), rng);
        const QRect cell(0, 0, 10 + int(rng.bounded(70)), 10 + int(rng.bounded(60)));
        const bool whole = i % 9 != 0;
        const QPointF offset(int(random(-10, 60)) + (whole ? 0 : random(0.1, 0.9)),
                             int(random(-10, 50)));
        const QSizeF scale(random(0.2, 2), random(0.2, 2));
        // Set by other means before the cell's clip replaces it.
        const bool clipped_before = i % 4 == 0;
        const bool inner_antialiased = i % 13 == 0;
        std::vector<std::pair<ClipShape, QTransform>> clips;
        for ( int c = int(rng.bounded(3)); c > 0; c-- )
            clips.emplace_back(random_clip(rng), random_transform(rng));
        const QPainterPath path = random_path(Kind(rng.bounded(10)), rng, 140);
        const QTransform transform = random_affine(rng);
        const QColor color(int(rng.bounded(256)), int(rng.bounded(256)), int(rng.bounded(256)),
                           rng.bounded(2) ? 255 : 1 + int(rng.bounded(255)));
        const double opacity = rng.bounded(2) ? 1.0 : 0.05 + rng.bounded(0.95);
        auto place = [&](QPainter& painter) {
            if ( clipped_before )
                painter.setClipRect(QRect(5, 5, 40, 30));
            painter.translate(offset);
        };
        auto fill_state = [&](QPainter& painter) {
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setTransform(transform, true);
            painter.setOpacity(opacity);
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
        };

        QImage by_painter = under;
        {
            QPainter painter(&by_painter);
            place(painter);
            painter.setClipRect(cell, Qt::ReplaceClip);
            painter.scale(scale.width(), scale.height());
            painter.setRenderHint(QPainter::Antialiasing, inner_antialiased);
            for ( const auto& [clip, clip_transform] : clips )
            {
                painter.setTransform(clip_transform, true);
                if ( clip.rect )
                    painter.setClipRect(clip.rectangle, Qt::IntersectClip);
                else
                    painter.setClipPath(clip.path, Qt::IntersectClip);
            }
            fill_state(painter);
            painter.drawPath(path);
        }

        QImage directly = under;
        bool filled = false;
        {
            QPainter painter(&directly);
            place(painter);
            kelvane::model::ClipScope cell_scope(&painter, cell, Qt::ReplaceClip);
            painter.scale(scale.width(), scale.height());
            painter.setRenderHint(QPainter::Antialiasing, inner_antialiased);
            std::vector<std::unique_ptr<kelvane::model::ClipScope>> scopes;
            for ( const auto& [clip, clip_transform] : clips )
            {
                painter.setTransform(clip_transform, true);
                scopes.push_back(
                    clip.rect
                        ? std::make_unique<kelvane::model::ClipScope>(&painter, clip.rectangle)
                        : std::make_unique<kelvane::model::ClipScope>(&painter, clip.path));
            }
            fill_state(painter);
            filled = fill_path_directly(&painter, path);
            if ( !filled )
            {
                EXPECT_EQ(directly, under) << "case " << i;
                painter.drawPath(path);
            }
            if ( !whole || (inner_antialiased && !clips.empty()) )
            {
                EXPECT_FALSE(filled) << "case " << i;
            }
            while ( !scopes.empty() )
                scopes.pop_back();
        }
        (filled ? painted_directly : declined)++;
        ASSERT_EQ(directly, by_painter)
            << "case " << i << (filled ? " filled directly" : " by the painter");
    }
    EXPECT_GT(painted_directly, 250);
    EXPECT_GT(declined, 50);
}

// Strokes of every cap and join, open and closed, moved, scaled and turned, unclipped and
// under a clip, with antialiasing and without, give the pixels of the painter's own stroke;
// pens of a device pixel or less, which the painter draws another way, are left to it
// untouched. Unclipped, the same strokes with linear gradient pens give the painter's pixels
// too.
TEST(PathRasterizer, StrokesAsThePainterDoes)
{
    QRandomGenerator rng(41), gradient_rng(43);
    const auto random = uniform(rng);
    int stroked = 0, declined = 0, gradient_stroked = 0;
    for ( int i = 0; i < 700; i++ )
    {
        // The last cases without antialiasing, into straight ARGB32 as well.
        const bool antialiased = i < 500;
        QImage under = background(antialiased || i % 2 ? QImage::Format_ARGB32_Premultiplied
                                                       : QImage::Format_ARGB32,
                                  QSize(96, 80), rng);
        // Some on a screen of more pixels to the point, whole or not.
        under.setDevicePixelRatio(std::array{1.0, 1.0, 1.0, 2.0, 1.0, 1.25}[i % 6]);
        QPainterPath path;
        path.moveTo(random(-10, 100), random(-10, 90));
        for ( int k = 1 + int(rng.bounded(4)); k > 0; k-- )
        {
            if ( rng.bounded(2) )
                path.lineTo(random(-10, 100), random(-10, 90));
            else
                path.cubicTo(random(-10, 100), random(-10, 90), random(-10, 100), random(-10, 90),
                             random(-10, 100), random(-10, 90));
        }
        if ( rng.bounded(2) )
            path.closeSubpath();
        // Separate straight lines, which the painter draws apart.
        if ( i % 7 == 0 )
        {
            path = QPainterPath();
            for ( int k = 1 + int(rng.bounded(2)); k > 0; k-- )
            {
                path.moveTo(random(-10, 100), random(-10, 90));
                path.lineTo(random(-10, 100), random(-10, 90));
            }
        }
        const QTransform transform = random_transform(rng);
        QPen pen(QColor(int(rng.bounded(256)), int(rng.bounded(256)), int(rng.bounded(256)),
                        rng.bounded(2) ? 255 : 1 + int(rng.bounded(255))),
                 i % 5 == 0 ? random(0.05, 1.5) : random(1, 12));
        pen.setCapStyle(std::array{Qt::FlatCap, Qt::SquareCap, Qt::RoundCap}[rng.bounded(3)]);
        pen.setJoinStyle(std::array{Qt::MiterJoin, Qt::BevelJoin, Qt::RoundJoin}[rng.bounded(3)]);
        pen.setMiterLimit(random(1, 8));
        const double opacity = rng.bounded(2) ? 1.0 : 0.05 + rng.bounded(0.95);
        const bool clipped = i % 3 == 0;
        QPainterPath clip;
        clip.addEllipse(QRectF(random(-20, 40), random(-20, 30), random(30, 90), random(30, 80)));

        QImage by_painter = under;
        {
            QPainter painter(&by_painter);
            painter.setRenderHint(QPainter::Antialiasing, antialiased);
            if ( clipped )
                painter.setClipPath(clip);
            painter.setTransform(transform);
            painter.setOpacity(opacity);
            painter.setPen(pen);
            painter.drawPath(path);
        }
        QImage directly = under;
        bool done = false;
        {
            QPainter painter(&directly);
            painter.setRenderHint(QPainter::Antialiasing, antialiased);
            std::optional<kelvane::model::ClipScope> scope;
            if ( clipped )
                scope.emplace(&painter, clip);
            painter.setTransform(transform);
            painter.setOpacity(opacity);
            painter.setPen(pen);
            done = kelvane::model::stroke_path_directly(&painter, path, pen);
            EXPECT_EQ(painter.pen(), pen);
            if ( !done )
            {
                EXPECT_EQ(directly, under) << "case " << i;
                painter.drawPath(path);
            }
        }
        (done ? stroked : declined)++;
        ASSERT_EQ(directly, by_painter)
            << "case " << i << (done ? " stroked directly" : " by the painter");

        // The same stroke with a gradient pen, which the painter fills as it fills a brush.
        QPen gradient_pen = pen;
        gradient_pen.setBrush(random_linear_gradient(gradient_rng, i % 6));
        QImage by_painter_gradient = under;
        {
            QPainter painter(&by_painter_gradient);
            painter.setRenderHint(QPainter::Antialiasing, antialiased);
            painter.setTransform(transform);
            painter.setOpacity(opacity);
            painter.setPen(gradient_pen);
            painter.drawPath(path);
        }
        QImage directly_gradient = under;
        {
            QPainter painter(&directly_gradient);
            painter.setRenderHint(QPainter::Antialiasing, antialiased);
            painter.setTransform(transform);
            painter.setOpacity(opacity);
            painter.setPen(gradient_pen);
            if ( kelvane::model::stroke_path_directly(&painter, path, gradient_pen) )
                gradient_stroked++;
            else
                painter.drawPath(path);
        }
        EXPECT_TRUE(directly_gradient == by_painter_gradient)
            << "gradient case " << i << " differs by up to "
            << largest_difference(directly_gradient, by_painter_gradient);
    }
    EXPECT_GT(stroked, 420);
    EXPECT_GT(declined, 70);
    EXPECT_GT(gradient_stroked, 300);
}

} // namespace
