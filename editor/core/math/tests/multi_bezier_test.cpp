/*
 * Checks how a MultiBezier comes about, either converted from a QPainterPath or drawn with chained
 * commands, and how its paths are written back and transformed. Closing is the recurring theme: it
 * decides whether the next command extends the last path or begins another. The tests share no
 * state, and sizes are asserted before indexing, so a wrong count ends the test instead of reading
 * out of range.
 */
#include <gtest/gtest.h>

#include "editor/core/math/bezier/bezier.hpp"
#include "test_helpers.hpp"

using namespace kelvane::math::bezier;

TEST(MultiBezier, PainterPathSubpaths)
{
    const QPointF U(0, 0), V(10, 0), W(10, 10), Y(20, 20), Z(30, 20);
    QPainterPath path;
    path.moveTo(U);
    path.lineTo(V);
    path.lineTo(W);
    path.lineTo(U);
    // This moveTo also affects the first subpath: with another subpath after it, the return to U
    // counts as closed. A last subpath of the same kind stays open, as the next test shows.
    path.moveTo(Y);
    path.lineTo(Z);

    MultiBezier multi = MultiBezier::from_painter_path(path);
    ASSERT_EQ(multi.size(), 2);
    const Bezier& first = multi.beziers()[0];
    // The return to U sets the closed flag and is still kept as a point of its own, hence 4 points
    // and not 3.
    ASSERT_EQ(first.size(), 4);
    EXPECT_TRUE(first.closed());
    EXPECT_POINT_EQ(first[3].pos, U);
    const Bezier& second = multi.beziers()[1];
    ASSERT_EQ(second.size(), 2);
    EXPECT_FALSE(second.closed());
    EXPECT_POINT_EQ(second[1].pos, Z);
}

TEST(MultiBezier, LastSubpathIsNeverClosed)
{
    QPainterPath path;
    // addRect() emits one move and four lines, the last one back to the starting corner, which
    // gives five points.
    path.addRect(0, 0, 10, 5);
    MultiBezier multi = MultiBezier::from_painter_path(path);
    ASSERT_EQ(multi.size(), 1);
    EXPECT_FALSE(multi.back().closed());
    EXPECT_EQ(multi.back().size(), 5);
}

TEST(MultiBezier, CurvesKeepTheirHandles)
{
    QPainterPath path;
    path.moveTo(0, 0);
    path.cubicTo(1, 2, 3, 4, 5, 0);
    // QPainterPath stores a quadratic as a cubic, here with the handles (7, 2) and (26/3, 2), so
    // the path has 1 + 3 + 3 = 7 elements and the way back can match them by type.
    path.quadTo(8, 3, 10, 0);

    MultiBezier multi = MultiBezier::from_painter_path(path);
    ASSERT_EQ(multi.size(), 1);
    const Bezier& b = multi.back();
    ASSERT_EQ(b.size(), 3);
    EXPECT_POINT_EQ(b[0].tan_out, QPointF(1, 2));
    EXPECT_POINT_EQ(b[1].tan_in, QPointF(3, 4));
    EXPECT_POINT_EQ(b[1].pos, QPointF(5, 0));

    // Back to a painter path: the same elements.
    QPainterPath again;
    b.add_to_painter_path(again);
    ASSERT_EQ(again.elementCount(), path.elementCount());
    for ( int i = 0; i < path.elementCount(); i++ )
    {
        EXPECT_EQ(again.elementAt(i).type, path.elementAt(i).type) << i;
        EXPECT_POINT_NEAR(QPointF(again.elementAt(i)), QPointF(path.elementAt(i)), 1e-12);
    }
}

TEST(MultiBezier, DrawingCommands)
{
    MultiBezier multi;
    // An empty value and a closed last path both count as at the end, meaning that the next
    // drawing command has to start a new path.
    EXPECT_TRUE(multi.at_end());
    multi.move_to({0, 0}).line_to({10, 0}).line_to({10, 10}).close();
    EXPECT_TRUE(multi.at_end());
    ASSERT_EQ(multi.size(), 1);
    EXPECT_TRUE(multi.back().closed());

    // After close(), drawing goes on from the last point of the closed path, not its first.
    multi.line_to({20, 20});
    ASSERT_EQ(multi.size(), 2);
    EXPECT_FALSE(multi.at_end());
    ASSERT_EQ(multi.back().size(), 2);
    EXPECT_POINT_EQ(multi.back()[0].pos, QPointF(10, 10));
    EXPECT_POINT_EQ(multi.back()[1].pos, QPointF(20, 20));

    // Each curve adds one point to the open path, taking it from 2 points to 4.
    multi.quadratic_to({25, 25}, {30, 20}).cubic_to({31, 21}, {32, 22}, {33, 20});
    EXPECT_EQ(multi.size(), 2);
    EXPECT_EQ(multi.back().size(), 4);

    // A drawing command on a fresh value starts a path with no first point.
    MultiBezier fresh;
    fresh.line_to({1, 1});
    ASSERT_EQ(fresh.size(), 1);
    EXPECT_EQ(fresh.back().size(), 1);

    // The current path is still open here, yet move_to() starts a third one.
    multi.move_to({50, 50});
    EXPECT_EQ(multi.size(), 3);
    EXPECT_EQ(multi.back().size(), 1);
}

TEST(MultiBezier, Transform)
{
    MultiBezier multi;
    multi.move_to({1, 1}).cubic_to({2, 1}, {3, 2}, {3, 3});
    multi.move_to({5, 5}).line_to({6, 6});
    multi.transform(QTransform().scale(2, 3));
    EXPECT_POINT_EQ(multi.beziers()[0][1].tan_in, QPointF(6, 6));
    EXPECT_POINT_EQ(multi.beziers()[1][1].pos, QPointF(12, 18));
}
