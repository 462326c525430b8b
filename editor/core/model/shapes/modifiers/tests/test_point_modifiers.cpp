/*
 * Checks the two modifiers that move or add points: one pulls points towards a centre or pushes
 * them away, the other replaces corners with rounded cuts. Most tests pass hand-made curves
 * straight to process at frame 0 and compare points with worked values. One goes through a
 * composition and collect_shapes instead, because grouping by element only shows when several
 * shapes are collected.
 */
#include "modifier_fixture.hpp"

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/modifiers/inflate_deflate.hpp"
#include "editor/core/model/shapes/modifiers/round_corners.hpp"

using namespace kelvane::model;
using namespace kelvane::model::test;

namespace {

class PointModifierTest : public ::testing::Test
{
protected:
    Document document;
};

TEST_F(PointModifierTest, InflateTable)
{
    InflateDeflate inflate(&document);
    const MultiBezier in = single(square());

    inflate.amount.set(0);
    EXPECT_EQ(inflate.process(0, in), in);

    struct Row
    {
        float amount;
        QPointF pos, tan;
    };
    // The corner (0, 0) is 50 from the centre on each axis. The position moves by amount * 50
    // towards the centre while both tangents move as far the other way, so 0.5 gives 25 and -25; a
    // negative amount swaps the two.
    const Row rows[] = {
        {0.5f, {25, 25}, {-25, -25}},
        {1.f, {50, 50}, {-50, -50}},
        {-0.5f, {-25, -25}, {25, 25}},
    };
    for ( const Row& row : rows )
    {
        SCOPED_TRACE(row.amount);
        inflate.amount.set(row.amount);
        MultiBezier out = inflate.process(0, in);
        ASSERT_EQ(out.size(), 1);
        ASSERT_EQ(out.back().size(), 4);
        EXPECT_TRUE(out.back().closed());
        EXPECT_TRUE(near_point(out.back()[0].pos, row.pos));
        EXPECT_TRUE(near_point(out.back()[0].tan_in, row.tan));
        EXPECT_TRUE(near_point(out.back()[0].tan_out, row.tan));
        for ( const Point& p : out.back() )
            EXPECT_EQ(p.type, Corner);
    }

    MultiBezier pointless;
    pointless.beziers().push_back(Bezier());
    // The amount is still -0.5 from the last row, so it is the lack of points, not a zero amount,
    // that returns the input unchanged.
    EXPECT_EQ(inflate.process(0, pointless), pointless);
}

TEST_F(PointModifierTest, InflateTreatsEachElementAroundItsOwnCentre)
{
    Composition comp(&document);
    auto* inflate = static_cast<InflateDeflate*>(
        comp.shapes.insert(std::make_unique<InflateDeflate>(&document)));
    // An amount of 1 puts each position on the centre used, so the first point of each curve
    // reveals it. One shared centre would give (200, 50) for both.
    inflate->amount.set(1);
    for ( double x : {0., 300.} )
    {
        auto rect = std::make_unique<Rect>(&document);
        rect->position.set(QPointF(x + 50, 50));
        rect->size.set(QSizeF(100, 100));
        comp.shapes.insert(std::move(rect));
    }
    MultiBezier out = inflate->collect_shapes(0, QTransform());
    ASSERT_EQ(out.size(), 2);
    std::vector<QPointF> centres;
    for ( const Bezier& b : out )
        centres.push_back(b[0].pos);
    // Sorted by x so that the test does not depend on the order of collection.
    std::sort(centres.begin(), centres.end(), [](QPointF a, QPointF b) { return a.x() < b.x(); });
    EXPECT_TRUE(near_point(centres[0], {50, 50}));
    EXPECT_TRUE(near_point(centres[1], {350, 50}));
}

TEST_F(PointModifierTest, RoundCornersCutsAtTheRadius)
{
    RoundCorners round(&document);
    round.radius.set(8);
    // Vertex (10, 0) between an edge of length 10 (to the origin) and one of 30 (down).
    MultiBezier out = round.process(0, single(polyline({{0, 0}, {10, 0}, {10, 30}}, false)));
    ASSERT_EQ(out.size(), 1);
    const Bezier& b = out.back();
    ASSERT_EQ(b.size(), 4);
    EXPECT_TRUE(near_point(b[0].pos, {0, 0}));
    // Each cut is limited to half its edge: min(8, 10 / 2) = 5 along the first edge and min(8, 30
    // / 2) = 8 along the second.
    EXPECT_TRUE(near_point(b[1].pos, {5, 0}));
    // The handle scales with its own cut, so the two sides differ: 0.5519 * 5 = 2.76 here and
    // 0.5519 * 8 = 4.42 on the other side.
    EXPECT_TRUE(near_point(b[1].tan_out, {5 + 0.5519 * 5, 0}));
    EXPECT_TRUE(near_point(b[1].tan_in, {5, 0}));
    EXPECT_TRUE(near_point(b[2].pos, {10, 8}));
    EXPECT_TRUE(near_point(b[2].tan_in, {10, 8 - 0.5519 * 8}));
    EXPECT_TRUE(near_point(b[2].tan_out, {10, 8}));
    EXPECT_TRUE(near_point(b[3].pos, {10, 30}));
}

TEST_F(PointModifierTest, RoundCornersCounts)
{
    RoundCorners round(&document);
    round.radius.set(5);
    Bezier open_end;
    open_end.points() = {Point({0, 0}, {-1, -1}, {1, 1}), Point({50, 0}),
                         Point({50, 50}, {49, 49}, {51, 51})};
    struct Row
    {
        Bezier in;
        int points;
    };
    // Each rounded vertex becomes two points and the ends of an open curve stay single: 3 * 2 = 6
    // for the closed triangle, 1 + 2 + 1 = 4 for the open curve.
    const Row rows[] = {
        {polyline({{0, 0}, {100, 0}, {50, 80}}, true), 6},
        {open_end, 4},
        {Bezier(), 0},
    };
    for ( const Row& row : rows )
    {
        MultiBezier out = round.process(0, single(row.in));
        ASSERT_EQ(out.size(), 1);
        EXPECT_EQ(out.back().size(), row.points);
        EXPECT_EQ(out.back().closed(), row.in.closed());
    }
    // End points of an open curve are copied with their tangents.
    MultiBezier out = round.process(0, single(open_end));
    EXPECT_EQ(out.back()[0], open_end[0]);
    EXPECT_EQ(out.back()[3], open_end[2]);
}

TEST_F(PointModifierTest, RoundCornersZeroRadiusAndCoincidentPoints)
{
    RoundCorners round(&document);
    MultiBezier out = round.process(0, single(square()));
    // No radius has been set, and both cuts stay on the vertex; the points are still doubled, from
    // 4 to 8.
    ASSERT_EQ(out.back().size(), 8);
    for ( int i = 0; i < 4; i++ )
    {
        EXPECT_EQ(out.back()[2 * i].pos, square()[i].pos);
        EXPECT_EQ(out.back()[2 * i + 1].pos, square()[i].pos);
        EXPECT_EQ(out.back()[2 * i].tan_out, square()[i].pos);
    }

    round.radius.set(10);
    out = round.process(0, single(polyline({{0, 0}, {50, 0}, {50, 0}, {50, 50}}, false)));
    // Two ends and two inner vertices give 1 + 2 + 2 + 1 points, so index 2 is the second cut of
    // the first inner vertex, along the edge of length zero.
    ASSERT_EQ(out.back().size(), 6);
    // The second point's neighbour after it coincides: the cut is the vertex itself.
    EXPECT_EQ(out.back()[2].pos, QPointF(50, 0));
    EXPECT_EQ(out.back()[2].tan_in, QPointF(50, 0));
}

} // namespace
