/*
 * Checks the tables that relate distance along a curve to a position on it. A table holds one
 * child per sample, segment or path, and a lookup returns the child that contains a length
 * together with the remaining length inside it. Callers go down one level at a time by passing
 * that remainder to the child. Straight lines give exact expectations, and a curved path is
 * compared with Qt.
 */
#include <cmath>

#include <gtest/gtest.h>

#include <QPainterPath>

#include "editor/core/math/bezier/length_data.hpp"
#include "test_helpers.hpp"

using namespace kelvane::math::bezier;
using Solver = CubicBezierSolver<QPointF>;

namespace {

/// An open polyline whose straight segments have the given lengths, laid along the x axis.
Bezier segments_of_length(std::initializer_list<double> lengths)
{
    // Produces one point more than there are lengths, with each length added to the running x
    // position.
    Bezier b;
    double x = 0;
    b.add_point({x, 0});
    for ( double l : lengths )
    {
        x += l;
        b.add_point({x, 0});
    }
    return b;
}

} // namespace

TEST(LengthData, StraightSegment)
{
    // Handles at one and two thirds give constant speed, x = 10·t, so a share of the length equals
    // the curve parameter.
    Solver straight({0, 0}, {10.0 / 3, 0}, {20.0 / 3, 0}, {10, 0});
    for ( int samples : {1, 5, 20, 64} )
        EXPECT_NEAR(LengthData(straight, samples).length(), 10, 1e-12) << samples;

    LengthData table(straight, 20);
    ASSERT_EQ(table.children().size(), 20u);
    EXPECT_TRUE(table.children()[0].leaf());
    EXPECT_FALSE(table.leaf());
    // A sample stores the parameter at its end: the first of 20 ends at 1/20.
    EXPECT_DOUBLE_EQ(table.children()[0].t(), 0.05);
    EXPECT_DOUBLE_EQ(table.children().back().t(), 1);

    struct Case
    {
        double ratio;
        int index;
        double parameter;
    };
    // With 20 samples, 0.525 lies halfway through sample 10, which covers 0.5 to 0.55. For samples
    // the returned ratio is the parameter on the whole curve, and ratios outside [0, 1] are held
    // at the ends.
    Case cases[] = {
        {0.5, -1, 0.5}, // on a sample border (which one depends on rounding)
        {0.525, 10, 0.525}, {0.01, 0, 0.01}, {-0.2, 0, 0}, {1.5, 19, 1},
    };
    for ( const auto& c : cases )
    {
        SCOPED_TRACE(c.ratio);
        LengthData::SplitInfo info = table.at_ratio(c.ratio);
        if ( c.index >= 0 )
        {
            EXPECT_EQ(info.index, c.index);
            EXPECT_EQ(info.child, &table.children()[c.index]);
        }
        EXPECT_NEAR(info.ratio, c.parameter, 1e-9);
    }

    // from_ratio goes back to a length, 0.525·10 = 5.25, and is held between 0 and the total.
    EXPECT_NEAR(table.from_ratio(0.5), 5, 1e-12);
    EXPECT_NEAR(table.from_ratio(0.01), 0.1, 1e-12);
    EXPECT_NEAR(table.from_ratio(0.525), 5.25, 1e-12);
    EXPECT_EQ(table.from_ratio(-1), 0);
    EXPECT_NEAR(table.from_ratio(2), 10, 1e-12);
}

TEST(LengthData, ChildBorders)
{
    // One sample per straight segment keeps the sums exact, so the borders are exact too.
    LengthData two(segments_of_length({3, 5}), 1);
    ASSERT_EQ(two.children().size(), 2u);
    EXPECT_DOUBLE_EQ(two.length(), 8);
    EXPECT_DOUBLE_EQ(two.child_start(1), 3);
    EXPECT_DOUBLE_EQ(two.child_end(1), 8);

    struct Case
    {
        double length;
        int index;
        double ratio;
        double local;
    };
    // A length exactly on a border belongs to the next child, so 3 gives the start of child 1. For
    // segments the ratio is the share of the child's own length: (4 − 3) / 5 = 0.2. It stops at 1,
    // while the local length 9 − 3 = 6 does not.
    Case cases[] = {
        {3, 1, 0, 0}, {2.9, 0, 2.9 / 3, 2.9}, {4, 1, 0.2, 1},
        {8, 1, 1, 5}, {9, 1, 1, 6}, // past the end the local length keeps growing
        {0, 0, 0, 0}, {-1, 0, 0, 0},
    };
    for ( const auto& c : cases )
    {
        SCOPED_TRACE(c.length);
        LengthData::SplitInfo info = two.at_length(c.length);
        EXPECT_EQ(info.index, c.index);
        EXPECT_NEAR(info.ratio, c.ratio, 1e-12);
        EXPECT_NEAR(info.length, c.local, 1e-12);
    }

    LengthData three(segments_of_length({3, 5, 7}), 1);
    LengthData::SplitInfo end = three.at_length(15);
    EXPECT_EQ(end.index, 2);
    EXPECT_NEAR(end.length, 7, 1e-12);
    EXPECT_EQ(three.at_ratio(-0.2).index, 0);
    EXPECT_EQ(three.at_ratio(-0.2).length, 0);
    EXPECT_EQ(three.at_ratio(1.5).index, 2);
    EXPECT_EQ(three.at_ratio(1.5).ratio, 1);
}

TEST(LengthData, DegenerateTables)
{
    Solver point({2, 2}, {2, 2}, {2, 2}, {2, 2});
    LengthData zero(point, 20);
    EXPECT_EQ(zero.length(), 0);
    // With no length anywhere, the lookup passes every sample and ends at the last one with ratio
    // 1, without dividing by zero.
    LengthData::SplitInfo info = zero.at_length(3);
    EXPECT_EQ(info.index, 19);
    EXPECT_EQ(info.ratio, 1);
    EXPECT_EQ(zero.from_ratio(0.5), 0);

    LengthData no_samples(Solver({0, 0}, {1, 0}, {2, 0}, {3, 0}), 0);
    EXPECT_TRUE(no_samples.children().empty());
    EXPECT_EQ(no_samples.length(), 0);
    // A table without children has no child to return, so callers must test the pointer before
    // going further down.
    EXPECT_EQ(no_samples.at_length(1).child, nullptr);

    EXPECT_EQ(LengthData(Bezier(), 10).length(), 0);
    EXPECT_EQ(LengthData(MultiBezier(), 10).children().size(), 0u);
}

TEST(LengthData, NestedTables)
{
    Bezier square = segments_of_length({1});
    square.add_point({1, 1}).add_point({0, 1});
    LengthData open(square, 4);
    square.close();
    LengthData closed(square, 4);
    // Closing adds a child for the side from (0, 1) back to the origin, which brings the length
    // from 3 to 4.
    EXPECT_EQ(closed.children().size(), open.children().size() + 1);
    EXPECT_NEAR(open.length(), 3, 1e-12);
    EXPECT_NEAR(closed.length(), 4, 1e-12);

    MultiBezier multi;
    multi.beziers().push_back(square);
    multi.beziers().push_back(segments_of_length({2, 2}));
    LengthData nested(multi, 4);
    ASSERT_EQ(nested.children().size(), 2u);
    EXPECT_NEAR(nested.length(), 8, 1e-12);
    EXPECT_NEAR(nested.child_end(0), 4, 1e-12);
    // The first path uses up 4 of the 5, which leaves 1 of the second path's 4, a ratio of 0.25.
    LengthData::SplitInfo info = nested.at_length(5);
    EXPECT_EQ(info.index, 1);
    EXPECT_NEAR(info.ratio, 0.25, 1e-12);
    // The remainder of 1 is passed on, and it is half of the first segment's length of 2.
    LengthData::SplitInfo inner = info.child->at_length(info.length);
    EXPECT_EQ(inner.index, 0);
    EXPECT_NEAR(inner.ratio, 0.5, 1e-12);
}

TEST(LengthData, CurvesAgreeWithQt)
{
    QPainterPath path;
    path.moveTo(0, 0);
    path.cubicTo(0, 50, 100, 50, 100, 0);
    path.cubicTo(100, -80, 30, -20, 10, -60);
    MultiBezier multi = MultiBezier::from_painter_path(path);
    LengthData table(multi, 200);
    EXPECT_NEAR(table.length(), path.length(), path.length() * 1e-3);

    // Half way along by length is where Qt puts it.
    LengthData::SplitInfo top = table.at_ratio(0.5);
    // Each step uses the remaining length from the one before: path, then segment, then sample.
    // Only the sample's ratio is a curve parameter, which is why it alone goes to the solver,
    // while the two indices select the segment.
    LengthData::SplitInfo segment = top.child->at_length(top.length);
    LengthData::SplitInfo sample = segment.child->at_length(segment.length);
    BezierSegment s = multi.beziers()[top.index].segment(segment.index);
    QPointF ours = Solver(s).solve(sample.ratio);
    QPointF qt = path.pointAtPercent(0.5);
    // The table adds up straight chords, so the position is only approximate and the tolerance is
    // wide.
    EXPECT_POINT_NEAR(ours, qt, 0.5);
}
