/*
 * Checks that a rectangle handed to the rasterizer as four bare corners is treated exactly like
 * the closed bezier with the same corners. The first test builds outlines both ways, for ordinary
 * and extreme boxes under several transforms, and compares every point, contour and bound. The
 * second checks which rectangles offer corners at all, and that those corners match the bezier the
 * rectangle draws. Together they cover the step from a rectangle's properties to its outline.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/rasterizer/raster_outline.hpp"

using namespace kelvane::model;
using kelvane::math::bezier::Bezier;
using kelvane::math::bezier::Point;
using kelvane::model::raster::Outline;

namespace {

/// The closed bezier of corners with no handles, as a rectangle without rounding is drawn.
Bezier bezier_of(const Shape::Corners& corners)
{
    Bezier bezier;
    for ( const QPointF& corner : corners )
        bezier.points().push_back(Point(corner));
    // Closing adds the fourth side, from the last corner back to the first, without repeating a
    // point.
    bezier.set_closed(true);
    return bezier;
}

// One build's result: whether build_each accepted the shapes, and the outline it filled in.
struct Built
{
    bool taken = false;
    Outline outline;
};

/// The shapes' outline under transform, each added as its corners or as its bezier.
Built build(const std::vector<Shape::Corners>& shapes, const QTransform& transform, bool as_corners)
{
    // The outline is built in place inside the result. Both ways share the same range and
    // transform, so the add call is the one difference between two builds of the same shapes.
    Built built;
    built.taken = built.outline.build_each(
        0, shapes.size(),
        [&](std::size_t i, Outline& outline) {
            return as_corners ? outline.add_polygon(shapes[i])
                              : outline.add_bezier(bezier_of(shapes[i]));
        },
        transform);
    return built;
}

// Compares exactly, with no tolerance. A failed ASSERT leaves just this function, so the caller
// goes on to its next case.
void expect_same(const Built& corners, const Built& bezier)
{
    // Both ways must also agree on declining: corners accepted where the bezier is refused is a
    // failure.
    ASSERT_EQ(corners.taken, bezier.taken);
    // A declined outline is not filled: what it holds does not matter.
    if ( !bezier.taken )
        return;
    const auto points = corners.outline.points(), expected = bezier.outline.points();
    ASSERT_EQ(std::vector(points.begin(), points.end()),
              std::vector(expected.begin(), expected.end()));
    // Stops on a count mismatch, since the loop below indexes both lists by the bezier's count.
    ASSERT_EQ(corners.outline.contours().size(), bezier.outline.contours().size());
    for ( std::size_t i = 0; i < bezier.outline.contours().size(); i++ )
    {
        const Outline::Contour &a = corners.outline.contours()[i],
                               &b = bezier.outline.contours()[i];
        // Widened to long so that the index range and the vertical extent fit in one vector and
        // print together on failure.
        EXPECT_EQ(std::vector<long>({long(a.begin), long(a.end), a.top, a.bottom}),
                  std::vector<long>({long(b.begin), long(b.end), b.top, b.bottom}))
            << "contour " << i;
    }
    const Outline::Bounds &a = corners.outline.bounds(), &b = bezier.outline.bounds();
    EXPECT_EQ(std::vector<long>({a.min_x, a.max_x, a.min_y, a.max_y}),
              std::vector<long>({b.min_x, b.max_x, b.min_y, b.max_y}));
}

// Starts at the top right and goes down first, as Rect draws: box(2, 3, 3, 4) gives (3, 3), (3,
// 4), (2, 4), (2, 3). Nothing is sorted, so swapped arguments give a box of negative size.
Shape::Corners box(double left, double top, double right, double bottom)
{
    return {QPointF(right, top), QPointF(right, bottom), QPointF(left, bottom), QPointF(left, top)};
}

// Keeps the first corner and walks the others backwards, so the start stays at the top right while
// the direction flips.
Shape::Corners reversed(const Shape::Corners& c)
{
    return {c[0], c[3], c[2], c[1]};
}

} // namespace

// Corners added as such give exactly the points, contours and bounds their bezier gives, for
// rectangles the fill takes as lines and for those it flattens, drops points of or declines,
// under every kind of transform.
TEST(CornerOutlines, GiveTheOutlineOfTheirBezier)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each case is named for the trace. They range from plain boxes through sides of no or almost
    // no length to coordinates that are huge or not finite, and end with four-cornered shapes that
    // are not boxes.
    const struct
    {
        const char* name;
        Shape::Corners corners;
    } cases[] = {
        {"small", box(10.3, 20.7, 14.3, 24.7)},
        {"reversed", reversed(box(10.3, 20.7, 14.3, 24.7))},
        {"negative size", box(14.3, 24.7, 10.3, 20.7)},
        {"wide and flat", box(-300.25, 7, 450.5, 7.5)},
        {"unit sides", box(2, 3, 3, 4)},
        {"sides under a unit", box(2, 3, 2.6, 3.9)},
        {"sides under the threshold", box(2, 3, 2.001, 3.002)},
        {"no width", box(5, 5, 5, 9)},
        {"no size", box(5, 5, 5, 5)},
        {"nearly no width", box(5, 5, 5 + 1e-12, 9)},
        {"far out, a unit wide", box(1e10, 1e10, 1e10 + 1, 1e10 + 1)},
        {"far out, nearly no width", box(30000, 30000, 30000 + 1e-8, 30010)},
        {"far out, narrow", box(30000, 30000, 30000 + 1e-5, 30010)},
        {"by the device limit", box(65530.5, -65535.75, 65535.9, -65530)},
        {"past the device limit", box(65530, 0, 65536.5, 10)},
        {"huge", box(-1e200, 0, 1e200, 10)},
        {"not a number", box(0, 0, nan, 10)},
        {"infinite", box(0, 0, inf, 10)},
        {"zeros of either sign",
         {QPointF(0.0, 0.0), QPointF(-0.0, 6), QPointF(-4, 6), QPointF(-4, -0.0)}},
        {"nearly a box", {QPointF(4, 0), QPointF(4, 6), QPointF(0, 6), QPointF(0.5, 0)}},
        {"slanted", {QPointF(10, 0), QPointF(14, 6.5), QPointF(3.25, 9), QPointF(-1, 2)}},
        {"crossed", {QPointF(0, 0), QPointF(8, 8), QPointF(8, 0), QPointF(0, 8)}},
    };
    QTransform rotated;
    // Qt applies the last call first: a point is scaled, then turned by 30 degrees, then moved by
    // (100, 50).
    rotated.translate(100, 50).rotate(30).scale(1.5, 0.75);
    const QTransform transforms[] = {
        QTransform(),
        QTransform::fromTranslate(0.37, -12.6),
        QTransform::fromScale(2.5, -3.25).translate(7.1, 0.4),
        QTransform::fromScale(0.001, 0.002),
        QTransform::fromScale(300, 300),
        rotated,
        QTransform(1, 0.3, -0.6, 1, 4.5, 2.25),
    };
    for ( std::size_t t = 0; t < std::size(transforms); t++ )
    {
        // Names the transform in failures, which would otherwise point just at the lines inside
        // expect_same.
        SCOPED_TRACE(testing::Message() << "transform " << t);
        std::vector<Shape::Corners> all, taken;
        for ( const auto& c : cases )
        {
            SCOPED_TRACE(c.name);
            // Built once and used twice: as the expected result and to tell whether this shape is
            // accepted alone.
            const Built bezier = build({c.corners}, transforms[t], false);
            expect_same(build({c.corners}, transforms[t], true), bezier);
            all.push_back(c.corners);
            if ( bezier.taken )
                taken.push_back(c.corners);
        }
        // One after another, as a fill adds them, and with those declined among them.
        EXPECT_GT(taken.size(), all.size() / 2);
        // The accepted shapes get a run of their own because expect_same stops early when the
        // outline is declined, which could hide the points of a mixed list.
        expect_same(build(taken, transforms[t], true), build(taken, transforms[t], false));
        expect_same(build(all, transforms[t], true), build(all, transforms[t], false));
    }
}

// A rectangle gives its corners exactly where it draws them alone, in the order it draws them:
// from its top right, down first, or, reversed, from the same corner the other way round.
TEST(CornerOutlines, RectangleCornersAreItsOutline)
{
    Document document;
    const struct
    {
        const char* name;
        QSizeF size;
        float rounded;
        bool reversed;
        bool rounding_animated;
        // Whether corners_into should return true; when false, at_start is left empty and never
        // compared.
        bool corners;
        Shape::Corners at_start; // at frame 0, centred on (10.5, 20.25), when corners
    } cases[] = {
        {"plain",
         QSizeF(4, 3),
         0,
         false,
         false,
         true,
         {QPointF(12.5, 18.75), QPointF(12.5, 21.75), QPointF(8.5, 21.75), QPointF(8.5, 18.75)}},
        {"reversed",
         QSizeF(4, 3),
         0,
         true,
         false,
         true,
         {QPointF(12.5, 18.75), QPointF(8.5, 18.75), QPointF(8.5, 21.75), QPointF(12.5, 21.75)}},
        {"no size",
         QSizeF(0, 0),
         0,
         false,
         false,
         true,
         {QPointF(10.5, 20.25), QPointF(10.5, 20.25), QPointF(10.5, 20.25), QPointF(10.5, 20.25)}},
        {"negative size", QSizeF(-4, 3), 0, false, false, false, {}},
        {"rounded", QSizeF(4, 3), 1, false, false, false, {}},
        {"rounding animated through 0", QSizeF(4, 3), 0, false, true, false, {}},
    };
    for ( const auto& c : cases )
    {
        SCOPED_TRACE(c.name);
        Rect rect(&document);
        // Moves the centre over frames 0 to 10. With size (4, 3) the box at frame 0 spans x 8.5 to
        // 12.5 and y 18.75 to 21.75, the values in at_start.
        rect.position.set_keyframe(0, QPointF(10.5, 20.25));
        rect.position.set_keyframe(10, QPointF(30, -4));
        rect.size.set(c.size);
        rect.rounded.set(c.rounded);
        if ( c.rounding_animated )
        {
            // Both keyframes hold 0, so the rounding never leaves 0, yet corners must be refused:
            // being animated is enough.
            rect.rounded.set_keyframe(0, 0);
            rect.rounded.set_keyframe(10, 0);
        }
        rect.reversed.set(c.reversed);
        // Covers the first keyframe, a time between the two, the last one, and a time past the
        // end.
        for ( double time : {0.0, 2.5, 10.0, 12.0} )
        {
            Shape::Corners corners;
            // The answer must be the same at every time, since it depends on size and rounding,
            // which are constant here, and not on the moving position.
            ASSERT_EQ(rect.corners_into(time, corners), c.corners) << time;
            Bezier drawn;
            rect.to_bezier_into(time, drawn);
            if ( c.corners )
            {
                EXPECT_EQ(drawn, bezier_of(corners)) << time;
            }
            // Fixed numbers are known for frame 0; at other times the drawn bezier is the
            // reference.
            if ( c.corners && time == 0 )
            {
                EXPECT_EQ(corners, c.at_start);
            }
        }
    }
}
