/*
 * Checks path offsetting at two levels: single cubic segments, moved whole or split first, and
 * complete curves put through the modifier with a join style. The segment tests call the free
 * offset functions on a Solver built from four control points. The curve tests share a fixture
 * that sets amount, join and miter limit, then runs the modifier at frame 0 on one curve. Expected
 * points are worked out by hand from a square with corners at 0 and 100, where a positive amount
 * grows the outline and a negative one shrinks it.
 */
#include "modifier_fixture.hpp"

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/modifiers/offset_path.hpp"
#include "editor/core/model/shapes/modifiers/offset_segment.hpp"

using namespace kelvane::model;
using namespace kelvane::model::test;
using kelvane::model::offset::Solver;

namespace {

Solver straight(QPointF a, QPointF b)
{
    // Both handles lie on their end points, so the handle vectors are zero and the direction has
    // to come from the ends.
    return Solver(a, a, b, b);
}

TEST(OffsetSegment, StraightSegmentsMoveToTheirRight)
{
    struct Row
    {
        QPointF a, b;
        float s;
        double y;
    };
    // A positive amount moves a segment running towards +x to negative y; reversing either the
    // direction or the sign flips the side.
    const Row rows[] = {
        {{0, 0}, {100, 0}, 10, -10},
        {{100, 0}, {0, 0}, 10, 10},
        {{0, 0}, {100, 0}, -10, 10},
    };
    for ( const Row& row : rows )
    {
        auto pieces = offset::offset_segment_split(straight(row.a, row.b), row.s);
        ASSERT_EQ(pieces.size(), 1u);
        const auto& p = pieces[0].points();
        EXPECT_TRUE(near_point(p[0], {row.a.x(), row.y}));
        // The handles come back at thirds of the segment, not on its ends as they went in: x =
        // 33.3 and 66.7 for the first row.
        EXPECT_TRUE(near_point(p[1], {row.a.x() + (row.b.x() - row.a.x()) / 3, row.y}));
        EXPECT_TRUE(near_point(p[2], {row.a.x() + (row.b.x() - row.a.x()) * 2 / 3, row.y}));
        EXPECT_TRUE(near_point(p[3], {row.b.x(), row.y}));
    }
}

TEST(OffsetSegment, HandleCasesAndSplits)
{
    // First handle on its point: it stays coincident after offsetting.
    auto one = offset::offset_segment(Solver({0, 0}, {0, 0}, {50, -20}, {100, 0}), 5);
    EXPECT_EQ(one.points()[0], one.points()[1]);

    // A zero-length segment moves along (1, 0).
    auto zero = offset::offset_segment(Solver({3, 4}, {3, 4}, {3, 4}, {3, 4}), 2);
    EXPECT_TRUE(near_point(zero.points()[0], {5, 4}));

    // Parallel consecutive polygon sides: the corner is the start of the second moved side.
    auto parallel = offset::offset_segment(Solver({0, 0}, {10, 0}, {20, 0}, {30, 10}), 1);
    // Sides (0,0)-(10,0) and (10,0)-(20,0) both move to y = -1 and so have no single crossing; the
    // second one then starts at (10, -1).
    EXPECT_TRUE(near_point(parallel.points()[1], {10, -1}));

    const double k = 0.5519 * 100;
    // A quarter circle turns 90 degrees: halved; a gentle arc is offset whole.
    EXPECT_EQ(
        offset::offset_segment_split(Solver({100, 0}, {100, k}, {k, 100}, {0, 100}), 5).size(), 2u);
    EXPECT_EQ(offset::offset_segment_split(Solver({0, 0}, {30, 5}, {70, 5}, {100, 0}), 5).size(),
              1u);
    // A loop is cut at its parameters first.
    auto loop = offset::offset_segment_split(Solver({0, 0}, {150, 100}, {-50, 100}, {100, 0}), 5);
    // The exact number of pieces is left open, since each part of the cut loop may be split again
    // where it turns too far.
    EXPECT_GE(loop.size(), 2u);
    EXPECT_LE(loop.size(), 6u);
}

class OffsetPathTest : public ::testing::Test
{
protected:
    MultiBezier offset(float amount, OffsetPath::Join join, float limit = 100,
                       const Bezier& in = square())
    {
        // All three properties are set on each call, so one test can call this repeatedly without
        // settings left over from the call before.
        modifier.amount.set(amount);
        modifier.join.set(join);
        modifier.miter_limit.set(limit);
        return modifier.process(0, single(in));
    }

    static bool has_point(const Bezier& b, QPointF p)
    {
        // Compares positions only, at any index; tangents play no part.
        for ( const Point& q : b )
            if ( near_point(q.pos, p) )
                return true;
        return false;
    }

    Document document;
    OffsetPath modifier{&document};
};

TEST_F(OffsetPathTest, ZeroAmountKeepsTheInput)
{
    EXPECT_EQ(offset(0, OffsetPath::MiterJoin), single(square()));
    // A tiny amount counts as zero too; otherwise the four corners would gain miter points and the
    // curve would no longer equal its input.
    EXPECT_EQ(offset(0.000001f, OffsetPath::MiterJoin), single(square()));
}

TEST_F(OffsetPathTest, MiterSquare)
{
    MultiBezier out = offset(10, OffsetPath::MiterJoin);
    ASSERT_EQ(out.size(), 1);
    const Bezier& b = out.back();
    EXPECT_TRUE(b.closed());
    QRectF box = b.bounding_box();
    EXPECT_TRUE(near_point(box.topLeft(), {-10, -10}));
    EXPECT_TRUE(near_point(box.bottomRight(), {110, 110}));
    for ( QPointF corner : {QPointF(110, -10), QPointF(110, 110), QPointF(-10, 110)} )
        EXPECT_TRUE(has_point(b, corner));
    // The corner where the curve starts is joined last, so its miter point ends the list.
    EXPECT_TRUE(near_point(b.back().pos, {-10, -10}));
    // Four sides of two points each and four miter points.
    EXPECT_EQ(b.size(), 12);
}

TEST_F(OffsetPathTest, RoundAndBevelCorners)
{
    MultiBezier round = offset(10, OffsetPath::RoundJoin);
    const Bezier& r = round.back();
    // The handle is scaled by the distance between the two moved side ends, (100, -10) and (110,
    // 0), not by the amount: 0.5519 * 14.14 = 7.8.
    const double handle = 0.5519 * std::hypot(10, 10);
    int found = -1;
    for ( int i = 0; i < r.size(); i++ )
        if ( near_point(r[i].pos, {100, -10}) )
            found = i;
    ASSERT_GE(found, 0);
    // The arc's end is read at found + 1, so the match must not be the last point.
    ASSERT_LT(found + 1, r.size());
    EXPECT_TRUE(near_point(r[found].tan_out, {100 + handle, -10}));
    EXPECT_TRUE(near_point(r[found + 1].pos, {110, 0}));
    EXPECT_TRUE(near_point(r[found + 1].tan_in, {110, -handle}));

    // A miter limit of 0.5 is too low for a square corner, so the miter join must give the same
    // eight points as the bevel.
    for ( auto [join, limit] :
          {std::pair{OffsetPath::BevelJoin, 100.f}, std::pair{OffsetPath::MiterJoin, 0.5f}} )
    {
        const Bezier b = offset(10, join, limit).back();
        EXPECT_EQ(b.size(), 8);
        EXPECT_FALSE(has_point(b, {110, -10}));
        EXPECT_TRUE(has_point(b, {100, -10}));
        EXPECT_TRUE(has_point(b, {110, 0}));
    }
}

TEST_F(OffsetPathTest, InwardOffsetNeverMiters)
{
    const Bezier b = offset(-10, OffsetPath::MiterJoin).back();
    QRectF box = b.bounding_box();
    // The moved sides cross at the corners and are cut there (the crossing is found to
    // within the search tolerance): no small loops remain outside the inner square.
    EXPECT_TRUE(near_point(box.topLeft(), {10, 10}, 2));
    EXPECT_TRUE(near_point(box.bottomRight(), {90, 90}, 2));
    // Uncut, the top side would run from (0, 10) to (100, 10); neither end may survive.
    EXPECT_FALSE(has_point(b, {0, 10}));
    EXPECT_FALSE(has_point(b, {100, 10}));
}

TEST_F(OffsetPathTest, OpenLineGoesAround)
{
    const Bezier b =
        offset(10, OffsetPath::RoundJoin, 100, polyline({{0, 0}, {100, 0}}, false)).back();
    EXPECT_FALSE(b.closed());
    EXPECT_TRUE(near_point(b[0].pos, {0, -10}));
    EXPECT_TRUE(has_point(b, {100, -10}));
    EXPECT_TRUE(has_point(b, {100, 10}));
    EXPECT_TRUE(has_point(b, {0, 10}));
    // The outline runs along y = -10, round the end, back along y = 10 and round to its start, yet
    // the curve is not flagged closed.
    EXPECT_TRUE(near_point(b.back().pos, b[0].pos));
}

TEST_F(OffsetPathTest, CurvesWithoutSegments)
{
    for ( const Bezier& in : {Bezier(), polyline({{5, 5}}, false)} )
    {
        MultiBezier out = offset(10, OffsetPath::MiterJoin, 100, in);
        // A curve with no segment still yields one entry, an empty one, so the number of curves is
        // kept.
        ASSERT_EQ(out.size(), 1);
        EXPECT_TRUE(out.back().empty());
    }
}

} // namespace
