/*
 * Checks a path of cubic segments through its public operations: building, indexing, splitting,
 * reversing, blending, transforming and export to a painter path. The expected values are worked
 * out by hand from small fixtures, apart from curved splits, where the cubic solver samples the
 * segment before and after and the positions are compared. The tests share no state, because each
 * one builds its own paths. Handles are compared as absolute positions, although some of the
 * building commands take them as offsets.
 */
#include <gtest/gtest.h>

#include "editor/core/math/bezier/bezier.hpp"
#include "editor/core/math/bezier/solver.hpp"
#include "test_helpers.hpp"

using namespace kelvane::math::bezier;

namespace {

const QPointF U(0, 0), V(10, 0), W(10, 10);

/// Three corner points with distinct handles, so that order and swaps are visible.
Bezier uvw(bool closed)
{
    // Writing through points() stores the handles as given and does not enforce the type: V is
    // Smooth although its handles leave it at a right angle. Tests that expect the handles back
    // unchanged depend on this.
    Bezier b;
    b.points() = {
        Point(U, {-1, 0}, {1, 0}, Corner),
        Point(V, {9, 0}, {10, 1}, Smooth),
        Point(W, {10, 9}, {9, 10}, Symmetrical),
    };
    b.set_closed(closed);
    return b;
}

Bezier straight_line()
{
    // A point added by position alone has both handles on itself, which is what marks these
    // segments as straight.
    Bezier b;
    b.add_point({0, 0}).add_point({10, 0});
    return b;
}

/// The curve of one segment, sampled.
std::vector<QPointF> sample(const BezierSegment& s, double from, double to, int count)
{
    // Gives count + 1 points, both ends included. Sample i of a split piece over [0, 1] therefore
    // pairs with sample i of the original over the matching sub-range.
    CubicBezierSolver<QPointF> solver(s);
    std::vector<QPointF> out;
    for ( int i = 0; i <= count; i++ )
        out.push_back(solver.solve(from + (to - from) * i / count));
    return out;
}

} // namespace

TEST(Bezier, SegmentCount)
{
    // An open path of n points has n − 1 segments, or none when it is empty, and a closed one has
    // n.
    Bezier path;
    EXPECT_EQ(path.segment_count(), 0);
    path.add_point({1, 1});
    EXPECT_EQ(path.segment_count(), 0);
    path.close();
    EXPECT_EQ(path.segment_count(), 1);
    EXPECT_EQ(uvw(false).segment_count(), 2);
    EXPECT_EQ(uvw(true).segment_count(), 3);

    // The one-point closed path's segment runs from the point to itself.
    BezierSegment loop = path.segment(0);
    EXPECT_POINT_EQ(loop[0], QPointF(1, 1));
    EXPECT_POINT_EQ(loop[3], QPointF(1, 1));

    // Clearing has to drop the closed flag together with the points; otherwise the next path built
    // in the same object would start out closed.
    path.clear();
    EXPECT_TRUE(path.empty());
    EXPECT_FALSE(path.closed());
}

TEST(Bezier, Segments)
{
    Bezier b = uvw(true);
    BezierSegment s = b.segment(1);
    EXPECT_EQ(s, (BezierSegment{V, QPointF(10, 1), QPointF(10, 9), W}));
    // The last index wraps around: W's outgoing handle (9, 10) is followed by U's incoming handle
    // (-1, 0) and by U itself.
    BezierSegment closing = b.segment(2);
    EXPECT_EQ(closing, (BezierSegment{W, QPointF(9, 10), QPointF(-1, 0), U}));
    EXPECT_EQ(b.inverted_segment(1), (BezierSegment{W, QPointF(10, 9), QPointF(10, 1), V}));
}

TEST(Bezier, BuildingCommands)
{
    Bezier b;
    // add_point takes handles as offsets, while the Point constructor takes positions: (1, 1) with
    // offset (-1, 0) gives the handle (0, 1).
    b.add_point({1, 1}, {-1, 0}, {1, 0});
    EXPECT_EQ(b[0], Point({1, 1}, {0, 1}, {2, 1}, Corner));
    // Only the incoming offset is passed; the outgoing handle is its mirror image, (5, 1) − (-1,
    // -1) = (6, 2).
    b.add_smooth_point({5, 1}, {-1, -1});
    EXPECT_EQ(b[1], Point({5, 1}, {4, 0}, {6, 2}, Smooth));

    // A line has to flatten the handle already leaving the previous point, here from (6, 2) back
    // to (5, 1), or the new segment would bend.
    b.line_to({8, 1});
    EXPECT_POINT_EQ(b[1].tan_out, QPointF(5, 1));
    EXPECT_EQ(b[2], Point({8, 1}));

    Bezier quad;
    quad.add_point({0, 0});
    // Raising a quadratic to a cubic puts each handle two thirds of the way from its end to the
    // control point: (0, 0) + 2/3·(3, 3) = (2, 2) and (6, 0) + 2/3·(-3, 3) = (4, 2).
    quad.quadratic_to({3, 3}, {6, 0});
    EXPECT_POINT_NEAR(quad[0].tan_out, QPointF(2, 2), 1e-12);
    EXPECT_POINT_NEAR(quad[1].tan_in, QPointF(4, 2), 1e-12);
    EXPECT_POINT_EQ(quad[1].tan_out, QPointF(6, 0));

    Bezier cubic;
    cubic.cubic_to({1, 1}, {2, 2}, {3, 3}); // no point yet: the first handle has nowhere to go
    ASSERT_EQ(cubic.size(), 1);
    EXPECT_EQ(cubic[0], Point({3, 3}, {2, 2}, {3, 3}));
    cubic.cubic_to({4, 4}, {5, 5}, {6, 6});
    EXPECT_POINT_EQ(cubic[0].tan_out, QPointF(4, 4));
    EXPECT_POINT_EQ(cubic[1].tan_in, QPointF(5, 5));
}

// Insertion pulls its index into [0, size], but removal ignores an index outside the list, so
// removing -1 or 5 from five points changes nothing.
TEST(Bezier, InsertAndRemoveClampIndices)
{
    Bezier b = straight_line();
    b.insert_point(-5, Point({-1, 0}));
    b.insert_point(b.size() + 3, Point({20, 0}));
    b.insert_point(2, Point({5, 0}));
    ASSERT_EQ(b.size(), 5);
    EXPECT_POINT_EQ(b[0].pos, QPointF(-1, 0));
    EXPECT_POINT_EQ(b[2].pos, QPointF(5, 0));
    EXPECT_POINT_EQ(b[4].pos, QPointF(20, 0));

    b.remove_point(-1);
    b.remove_point(5);
    EXPECT_EQ(b.size(), 5);
    b.remove_point(2);
    EXPECT_EQ(b.size(), 4);
    EXPECT_POINT_EQ(b[2].pos, QPointF(10, 0));

    // The indices refer to the path before any removal, and 7 is ignored. Removing one at a time
    // in ascending order would shift W to index 1 and leave it in place.
    Bezier removed = uvw(true).removed_points({0, 2, 7});
    ASSERT_EQ(removed.size(), 1);
    EXPECT_TRUE(removed.closed());
    EXPECT_POINT_EQ(removed[0].pos, V);
}

// An index below the first segment duplicates the first point and one beyond the last segment
// duplicates the last point, whatever the factor. An empty path has nothing to duplicate and stays
// empty.
TEST(Bezier, SplitOutsideTheSegments)
{
    Bezier two;
    two.add_point(U).add_point(V);
    Bezier before = two;
    before.split_segment(-1, 0.5);
    ASSERT_EQ(before.size(), 3);
    EXPECT_EQ(before[0], two[0]);
    EXPECT_EQ(before[1], two[0]);
    EXPECT_EQ(before[2], two[1]);

    Bezier after = two;
    after.split_segment(2, 0.5);
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after[1], two[1]);
    EXPECT_EQ(after[2], two[1]);

    Bezier empty;
    empty.split_segment(-1, 0.5);
    empty.split_segment(2, 0.5);
    EXPECT_TRUE(empty.empty());
}

TEST(Bezier, SplitStraightSegment)
{
    Bezier b = straight_line();
    b[0].type = Symmetrical;
    // The new point lies at the linear position 10·0.25 = 2.5, with its handles collapsed so that
    // both halves remain straight. The plain cubic formula with handles on the end points would
    // give 10·(3·0.25² − 2·0.25³) = 1.5625 instead.
    b.split_segment(0, 0.25);
    ASSERT_EQ(b.size(), 3);
    EXPECT_EQ(b[1], Point({2.5, 0}, {2.5, 0}, {2.5, 0}, Smooth));
    EXPECT_POINT_EQ(b[0].tan_out, QPointF(0, 0));
    EXPECT_POINT_EQ(b[2].tan_in, QPointF(10, 0));

    Bezier at_start = straight_line();
    at_start[0].type = Symmetrical;
    // At factor 0 the inserted point takes the start's type, where a split inside the segment
    // gives Smooth.
    at_start.split_segment(0, 0);
    EXPECT_EQ(at_start[1].type, Symmetrical);
    EXPECT_POINT_EQ(at_start[1].pos, QPointF(0, 0));

    Bezier at_end = straight_line();
    at_end[1].type = Smooth;
    // The start gets a different type from the end, so that a copy of the wrong end would show.
    at_end[0].type = Symmetrical;
    at_end.split_segment(0, 1);
    EXPECT_EQ(at_end[1].type, Smooth);
    EXPECT_POINT_EQ(at_end[1].pos, QPointF(10, 0));
}

TEST(Bezier, SplitCurveKeepsItsShape)
{
    Bezier b = uvw(true);
    BezierSegment original = b.segment(1);
    b.split_segment(1, 0.3);
    ASSERT_EQ(b.size(), 4);
    EXPECT_EQ(b[2].type, Smooth);

    // The pieces are reparametrised linearly: sample 5 lies at 0.15 of the original for the first
    // piece and at 0.65 for the second.
    auto whole_first = sample(original, 0, 0.3, 10);
    auto whole_second = sample(original, 0.3, 1, 10);
    auto first = sample(b.segment(1), 0, 1, 10);
    auto second = sample(b.segment(2), 0, 1, 10);
    for ( int i = 0; i <= 10; i++ )
    {
        EXPECT_POINT_NEAR(first[i], whole_first[i], 1e-9);
        EXPECT_POINT_NEAR(second[i], whole_second[i], 1e-9);
    }

    // Splitting the closing segment appends the new point after the last one.
    Bezier closed = uvw(true);
    closed.split_segment(2, 0.5);
    ASSERT_EQ(closed.size(), 4);
    // The expected middle is ((10 + 3·9 − 3·1 + 0) / 8, (10 + 3·10 + 0 + 0) / 8) = (4.25, 5).
    EXPECT_POINT_NEAR(closed[3].pos, CubicBezierSolver<QPointF>(uvw(true).segment(2)).solve(0.5),
                      1e-12);
    EXPECT_POINT_EQ(closed[0].pos, U);
}

// split_segment_point returns the point that split_segment would insert, without touching the
// path. Factors 0 and 1 and indices outside the path give an existing end point, complete with its
// handles and type.
TEST(Bezier, SplitSegmentPoint)
{
    Bezier b = uvw(false);
    EXPECT_EQ(b.split_segment_point(0, 0), b[0]);
    EXPECT_EQ(b.split_segment_point(0, 1), b[1]);
    EXPECT_EQ(b.split_segment_point(-1, 0.5), b[0]);
    EXPECT_EQ(b.split_segment_point(3, 0.5), b[2]);

    Point mid = b.split_segment_point(1, 0.4);
    Bezier split = b;
    split.split_segment(1, 0.4);
    // A split of segment i inserts its point at i + 1, hence index 2 here.
    EXPECT_EQ(mid, split[2]);
    EXPECT_EQ(mid.type, Smooth);
    EXPECT_EQ(b, uvw(false)); // unchanged

    EXPECT_EQ(Bezier().split_segment_point(0, 0.5), Point());
}

TEST(Bezier, SetSegmentDragsHandles)
{
    Bezier b = uvw(false);
    // V is Smooth: moving its outgoing handle turns the incoming one around the new position.
    b.set_segment(1, {QPointF(10, 0), QPointF(12, 0), QPointF(10, 8), QPointF(10, 10)});
    EXPECT_POINT_EQ(b[1].tan_out, QPointF(12, 0));
    // Smooth keeps the incoming handle's own length: the outgoing offset (2, 0) is reversed and
    // cut to length 1, giving (9, 0).
    EXPECT_POINT_NEAR(b[1].tan_in, QPointF(9, 0), 1e-12);
    // W is Symmetrical.
    EXPECT_POINT_EQ(b[2].tan_in, QPointF(10, 8));
    // Symmetrical takes over the length as well: offset (0, -2) becomes (0, 2), so the handle
    // moves from (9, 10) to (10, 12).
    EXPECT_POINT_EQ(b[2].tan_out, QPointF(10, 12));
}

// Reversing also swaps the two handles of each point, since the incoming side becomes the outgoing
// one. A closed path keeps its first point, giving U, W, V and not W, V, U, so reversing twice
// restores it exactly.
TEST(Bezier, Reverse)
{
    Bezier open = uvw(false);
    open.reverse();
    ASSERT_EQ(open.size(), 3);
    EXPECT_EQ(open[0], Point(W, {9, 10}, {10, 9}, Symmetrical));
    EXPECT_EQ(open[1], Point(V, {10, 1}, {9, 0}, Smooth));
    EXPECT_EQ(open[2], Point(U, {1, 0}, {-1, 0}, Corner));

    Bezier closed = uvw(true);
    closed.reverse();
    ASSERT_EQ(closed.size(), 3);
    EXPECT_TRUE(closed.closed());
    EXPECT_EQ(closed[0], Point(U, {1, 0}, {-1, 0}, Corner));
    EXPECT_EQ(closed[1], Point(W, {9, 10}, {10, 9}, Symmetrical));
    EXPECT_EQ(closed[2], Point(V, {10, 1}, {9, 0}, Smooth));

    closed.reverse();
    EXPECT_EQ(closed, uvw(true));
}

TEST(Bezier, Lerp)
{
    Bezier a = straight_line();
    Bezier b;
    b.add_point({0, 10}, {0, 0}, {4, 0}).add_point({20, 10}, {-4, 0}, {0, 0});
    b[0].type = Smooth;

    // Handles are blended as absolute positions: the incoming handle of the second point goes from
    // (10, 0) and (16, 10) to (13, 5). The Smooth type of b does not carry over.
    Bezier mid = a.lerp(b, 0.5);
    ASSERT_EQ(mid.size(), 2);
    EXPECT_EQ(mid[0], Point({0, 5}, {0, 5}, {2, 5}, Corner));
    EXPECT_EQ(mid[1], Point({15, 5}, {13, 5}, {15, 5}, Corner));

    // The factor is not clamped: 2·20 − 10 = 30 and 2·10 − 0 = 20.
    Bezier extrapolated = a.lerp(b, 2);
    EXPECT_POINT_EQ(extrapolated[1].pos, QPointF(30, 20));

    Bezier three = uvw(false);
    // Paths that differ in point count or in the closed flag cannot be paired, and the result is
    // then a, even at factor 1.
    EXPECT_EQ(a.lerp(three, 1), a);
    Bezier closed_b = b;
    closed_b.close();
    EXPECT_EQ(a.lerp(closed_b, 1), a);
}

TEST(Bezier, AddClosePoint)
{
    Bezier open = uvw(false);
    open.add_close_point();
    EXPECT_EQ(open, uvw(false));

    Bezier closed = uvw(true);
    // The appended copy of U takes over the incoming handle (-1, 0), and the start's own one
    // collapses onto U. The curve back to the start keeps its shape, and the closing segment that
    // remains has no length.
    closed.add_close_point();
    ASSERT_EQ(closed.size(), 4);
    EXPECT_TRUE(closed.closed());
    EXPECT_POINT_EQ(closed[0].tan_in, U);
    EXPECT_POINT_EQ(closed[3].pos, U);
    EXPECT_POINT_EQ(closed[3].tan_in, QPointF(-1, 0));
    EXPECT_POINT_EQ(closed[3].tan_out, U);

    Bezier again = closed;
    // A second call finds the last point already on the first and must not append another.
    again.add_close_point();
    EXPECT_EQ(again, closed);
}

TEST(Bezier, PainterPath)
{
    QPainterPath nothing;
    Bezier one;
    one.add_point({1, 1});
    one.close();
    one.add_to_painter_path(nothing);
    EXPECT_EQ(nothing.elementCount(), 0);

    QPainterPath open_path;
    uvw(false).add_to_painter_path(open_path);
    // moveTo plus two cubics of three elements each.
    EXPECT_EQ(open_path.elementCount(), 7);
    EXPECT_EQ(open_path.elementAt(1).type, QPainterPath::CurveToElement);
    EXPECT_POINT_EQ(QPointF(open_path.elementAt(1)), QPointF(1, 0));
    EXPECT_POINT_EQ(QPointF(open_path.elementAt(2)), QPointF(9, 0));
    EXPECT_POINT_EQ(QPointF(open_path.elementAt(6)), W);

    QPainterPath closed_path;
    uvw(true).add_to_painter_path(closed_path);
    // The closing segment is written as a third cubic, elements 7 to 9, which makes 1 + 3·3
    // elements.
    EXPECT_EQ(closed_path.elementCount(), 10);
    EXPECT_POINT_EQ(QPointF(closed_path.elementAt(7)), QPointF(9, 10));
    EXPECT_POINT_EQ(QPointF(closed_path.elementAt(8)), QPointF(-1, 0));
    EXPECT_POINT_EQ(QPointF(closed_path.elementAt(9)), U);
}

TEST(Bezier, Transform)
{
    // A transform has to move the handles with their points, or the curve would change shape; the
    // point types stay as they are.
    QTransform move = QTransform::fromTranslate(5, -5);
    Bezier moved = uvw(true).transformed(move);
    EXPECT_EQ(moved[1], Point({15, -5}, {14, -5}, {15, -4}, Smooth));
    Bezier in_place = uvw(true);
    in_place.transform(move);
    EXPECT_EQ(in_place, moved);
}
