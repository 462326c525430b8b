/*
 * Checks that bounding boxes follow the curve itself and not its control points, for single paths
 * and for collections. Hand-worked arches, lines and single points pin down the extrema and the
 * handling of empty boxes. A last test compares mixed curves with Qt's tight rectangle, before and
 * after a transform.
 */
#include <gtest/gtest.h>

#include "editor/core/math/bezier/bezier.hpp"
#include "test_helpers.hpp"

using namespace kelvane::math::bezier;

namespace {

Bezier arch()
{
    Bezier b;
    b.points() = {Point({0, 0}, {0, 0}, {0, 10}), Point({10, 0}, {10, 10}, {10, 0})};
    return b;
}

Bezier line(const QPointF& a, const QPointF& b)
{
    Bezier path;
    path.add_point(a).add_point(b);
    return path;
}

} // namespace

TEST(BoundingBox, PathsAreTight)
{
    // The height along the arch is 30·t·(1 − t), which peaks at 7.5 for t = 0.5, while the handles
    // reach 10.
    EXPECT_RECT_NEAR(arch().bounding_box(), QRectF(QPointF(0, 0), QPointF(10, 7.5)), 1e-12);

    // Closing the arch adds the straight closing segment along y = 0: no change.
    Bezier closed = arch();
    closed.close();
    EXPECT_RECT_NEAR(closed.bounding_box(), QRectF(QPointF(0, 0), QPointF(10, 7.5)), 1e-12);

    // The closing segment counts when it sticks out.
    Bezier hook = arch();
    hook[0].tan_in = {5, -20};
    hook[1].tan_out = {5, -20};
    // Open, those two handles shape nothing.
    EXPECT_RECT_NEAR(hook.bounding_box(), QRectF(QPointF(0, 0), QPointF(10, 7.5)), 1e-12);
    hook.close();
    // Both handles of the closing segment lie at -20, so its extremum is -20·3/4 = -15.
    EXPECT_RECT_NEAR(hook.bounding_box(), QRectF(QPointF(0, -15), QPointF(10, 7.5)), 1e-12);
}

TEST(BoundingBox, FewPointsGiveTheNullRectangle)
{
    Bezier one;
    one.add_point({5, 5}, {-3, 0}, {3, 0});
    EXPECT_EQ(one.bounding_box(), QRectF());
    one.close();
    EXPECT_EQ(one.bounding_box(), QRectF());
    EXPECT_EQ(Bezier().bounding_box(), QRectF());
    EXPECT_EQ(MultiBezier().bounding_box(), QRectF());

    MultiBezier multi;
    // This path's null rectangle must be skipped in the union, or the box would stretch to the
    // origin.
    multi.beziers().push_back(one);
    multi.beziers().push_back(line({10, 10}, {20, 30}));
    EXPECT_EQ(multi.bounding_box(), QRectF(QPointF(10, 10), QPointF(20, 30)));
}

TEST(BoundingBox, OnlyEmptyRectanglesAreLeftOut)
{
    // A horizontal line has zero height but still widens the union.
    MultiBezier multi;
    multi.beziers().push_back(line({0, 0}, {10, 0}));
    multi.beziers().push_back(line({20, 5}, {20, 10}));
    multi.beziers().push_back(line({100, 100}, {100, 100})); // zero width and height
    // A rectangle is dropped only when width and height are both zero, so the point at (100, 100)
    // does not count.
    EXPECT_EQ(multi.bounding_box(), QRectF(QPointF(0, 0), QPointF(20, 10)));

    Bezier bent = line({0, 0}, {10, 0});
    bent.add_point({10, 10});
    EXPECT_EQ(bent.bounding_box(), QRectF(QPointF(0, 0), QPointF(10, 10)));
}

TEST(BoundingBox, AgreesWithQtOnCurves)
{
    QPainterPath path;
    path.addEllipse(QPointF(3, -4), 7, 2);
    path.moveTo(20, 0);
    path.cubicTo(40, -30, -10, 25, 35, 12);
    path.quadTo(60, 60, 25, 5);
    MultiBezier multi = MultiBezier::from_painter_path(path);
    EXPECT_RECT_NEAR(multi.bounding_box(), path.boundingRect(), 1e-9);

    QTransform rotate = QTransform().rotate(33).scale(1.5, 0.7);
    // Moving the control points by an affine transform moves the curve exactly, so Qt's mapped
    // path must have the same box.
    multi.transform(rotate);
    EXPECT_RECT_NEAR(multi.bounding_box(), rotate.map(path).boundingRect(), 1e-9);
}
