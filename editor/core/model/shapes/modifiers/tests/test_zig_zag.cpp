/*
 * Checks the zig-zag modifier by feeding it curves and looking at the number, positions, handles
 * and types of the points that come out. Most checks go through a fixture helper that sets the
 * three properties and returns the only resulting curve. The expected counts follow one rule: a
 * curve of s segments with n inner points in each gives s × (n + 1) + 1 points.
 */
#include "modifier_fixture.hpp"

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/modifiers/zig_zag.hpp"

using namespace kelvane::model;
using namespace kelvane::model::test;

namespace {

class ZigZagTest : public ::testing::Test
{
protected:
    Bezier zig(float frequency, float amplitude, ZigZag::Style style, const Bezier& in)
    {
        modifier.frequency.set(frequency);
        modifier.amplitude.set(amplitude);
        modifier.style.set(style);
        MultiBezier out = modifier.process(0, single(in));
        // EXPECT rather than ASSERT, because this function returns a value; the fallback below
        // keeps back() from being called on an empty list.
        EXPECT_EQ(out.size(), 1);
        return out.empty() ? Bezier() : out.back();
    }

    const Bezier line = polyline({{0, 0}, {100, 0}}, false);
    Document document;
    ZigZag modifier{&document};
};

TEST_F(ZigZagTest, LinePointsTable)
{
    struct Row
    {
        float frequency, amplitude;
        std::vector<QPointF> points;
    };
    // The frequency is the number of points between the two ends. The first point has side -1,
    // which on a line along +x with a positive amplitude means +y, and the side flips at each
    // point.
    const Row rows[] = {
        {1, 10, {{0, 10}, {50, -10}, {100, 10}}},
        {0, 10, {{0, 10}, {100, -10}}},
        {1, -10, {{0, -10}, {50, 10}, {100, -10}}},
        {3, 5, {{0, 5}, {25, -5}, {50, 5}, {75, -5}, {100, 5}}},
    };
    for ( const Row& row : rows )
    {
        SCOPED_TRACE(row.frequency);
        Bezier b = zig(row.frequency, row.amplitude, ZigZag::Saw, line);
        ASSERT_EQ(b.size(), int(row.points.size()));
        for ( int i = 0; i < b.size(); i++ )
        {
            EXPECT_TRUE(near_point(b[i].pos, row.points[i], 0.2)) << i;
            EXPECT_EQ(b[i].tan_in, b[i].pos);
            EXPECT_EQ(b[i].type, Corner);
        }
    }
}

TEST_F(ZigZagTest, WaveHandlesAlongTheOutline)
{
    Bezier b = zig(1, 10, ZigZag::Wave, line);
    ASSERT_EQ(b.size(), 3);
    for ( const Point& p : b )
    {
        EXPECT_TRUE(near_point(p.tan_in, p.pos - QPointF(25, 0), 0.01));
        EXPECT_TRUE(near_point(p.tan_out, p.pos + QPointF(25, 0), 0.01));
    }

    // The handle length comes from the first segment only.
    Bezier short_first = zig(1, 10, ZigZag::Wave, polyline({{0, 0}, {10, 0}, {110, 0}}, false));
    // The first segment is 10 long and has one inner point, so 10 / 2 × 0.5 = 2.5, although the
    // second segment is 100 long.
    for ( const Point& p : short_first )
        EXPECT_NEAR(std::hypot(p.tan_out.x() - p.pos.x(), p.tan_out.y() - p.pos.y()), 2.5, 0.01);
}

TEST_F(ZigZagTest, FrequencyRounding)
{
    struct Row
    {
        float frequency;
        int points;
    };
    // Half is added before truncating: 2.5 becomes 3 inner points and 2.4 becomes 2. The two ends
    // come on top.
    const Row rows[] = {{2.5f, 5}, {2.4f, 4}, {0.f, 2}};
    for ( const Row& row : rows )
        EXPECT_EQ(zig(row.frequency, 10, ZigZag::Saw, line).size(), row.points) << row.frequency;
}

TEST_F(ZigZagTest, ClosedCurves)
{
    for ( int n : {0, 1, 2, 5} )
    {
        Bezier b = zig(float(n), 10, ZigZag::Saw, square());
        EXPECT_TRUE(b.closed());
        ASSERT_EQ(b.size(), 4 * (n + 1) + 1) << n;
        // 4 × (n + 1) is even: the closing corner lies on the first one.
        EXPECT_TRUE(near_point(b.back().pos, b[0].pos, 1e-6));
    }
    // A triangle with no inner points ends on the other side of its first vertex.
    Bezier tri = zig(0, 10, ZigZag::Saw, polyline({{0, 0}, {100, 0}, {50, 80}}, true));
    ASSERT_EQ(tri.size(), 4);
    // Four alternating points put the last on the side opposite the first. Both are shifted
    // equally far along the same normal, so the vertex lies halfway between them.
    QPointF mid = (tri[0].pos + tri.back().pos) / 2;
    EXPECT_TRUE(near_point(mid, {0, 0}, 1e-6));
    EXPECT_FALSE(near_point(tri[0].pos, tri.back().pos));
}

TEST_F(ZigZagTest, HugeFrequencyIsBounded)
{
    Bezier b = zig(1e30f, 1, ZigZag::Saw, line);
    EXPECT_EQ(b.size(), ZigZag::max_frequency + 2);
}

TEST_F(ZigZagTest, LongPathsStayWithinTheOutputBudget)
{
    Bezier long_line;
    for ( int i = 0; i < 10000; i++ )
        long_line.points().push_back(Point(QPointF(i, (i % 2) * 3)));
    modifier.frequency.set(1e9f);
    modifier.amplitude.set(1);
    MultiBezier out = modifier.process(0, single(long_line));
    ASSERT_EQ(out.size(), 1);
    // At the frequency cap alone, 9999 segments would give 100 million points, so the budget has
    // to lower the count. Without inner points there would be exactly 10000, so the second check
    // shows that some remain.
    EXPECT_LE(Modifier::point_count(out), Modifier::max_output_points + 2);
    EXPECT_GT(Modifier::point_count(out), 10000);
}

TEST_F(ZigZagTest, CurvesWithoutSegments)
{
    // A curve without segments still yields one curve, only without points; zig checks that count.
    EXPECT_TRUE(zig(3, 10, ZigZag::Saw, Bezier()).empty());
    Bezier one = polyline({{5, 5}}, true);
    one.set_closed(false);
    EXPECT_TRUE(zig(3, 10, ZigZag::Saw, one).empty());
    EXPECT_TRUE(modifier.process(0, {}).empty());
}

} // namespace
