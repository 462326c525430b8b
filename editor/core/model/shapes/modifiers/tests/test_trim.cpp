/*
 * Checks the trimming of outlines by running a Trim directly on bezier lists, mostly a closed
 * square 100 on a side, and comparing points, lengths and closed flags. The fixture's helper sets
 * start, end and offset before each run, so one test can try many ranges on the same modifier. The
 * last test goes through a composition instead, where the way several shapes are treated matters.
 */
#include "modifier_fixture.hpp"

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/modifiers/trim.hpp"

using namespace kelvane::model;
using namespace kelvane::model::test;

namespace {

class TrimTest : public ::testing::Test
{
protected:
    MultiBezier trim(float start, float end, float offset, const MultiBezier& in = single(square()))
    {
        modifier.start.set(start);
        modifier.end.set(end);
        modifier.offset.set(offset);
        return modifier.process(0, in);
    }

    static std::vector<QPointF> positions(const Bezier& bezier)
    {
        std::vector<QPointF> out;
        for ( const Point& p : bezier )
            out.push_back(p.pos);
        return out;
    }

    // Returns void because ASSERT_EQ needs that. A wrong count leaves this helper before actual is
    // indexed past its end, but the calling test goes on.
    void expect_positions(const Bezier& bezier, const std::vector<QPointF>& expected)
    {
        auto actual = positions(bezier);
        ASSERT_EQ(actual.size(), expected.size());
        for ( std::size_t i = 0; i < expected.size(); i++ )
            EXPECT_TRUE(near_point(actual[i], expected[i])) << i;
    }

    // Declared before the modifier, which takes its address, so it is built first and destroyed
    // last.
    Document document;
    Trim modifier{&document};
};

TEST_F(TrimTest, WholeRangeKeepsTheInput)
{
    // Whole offsets wrap to 0, so the range is still 0 to 1 and the closed input comes back
    // unchanged.
    for ( float offset : {0.f, 1.f, 2.f, -3.f} )
        EXPECT_EQ(trim(0, 1, offset), single(square())) << offset;
    EXPECT_TRUE(trim(0, 1, 0, {}).empty());
}

TEST_F(TrimTest, EmptyRanges)
{
    EXPECT_TRUE(trim(0.3f, 0.3f, 0).empty());
    // A range of 0.0005 is under the limit of a thousandth of the length, so it counts as empty.
    EXPECT_TRUE(trim(0.3f, 0.3005f, 0.2f).empty());
}

TEST_F(TrimTest, EquivalentParameters)
{
    EXPECT_EQ(trim(0.7f, 0.2f, 0), trim(0.2f, 0.7f, 0));
    // -0.25 wraps to 0.75, and 1.25 below to 0.25. These values are exact in binary, which lets
    // the results be compared for strict equality.
    EXPECT_EQ(trim(0.1f, 0.3f, -0.25f), trim(0.1f, 0.3f, 0.75f));
    EXPECT_EQ(trim(0.1f, 0.3f, 1.25f), trim(0.1f, 0.3f, 0.25f));
}

TEST_F(TrimTest, OutlinePointsTable)
{
    struct Row
    {
        float start, end, offset;
        bool closed;
        std::vector<QPointF> points;
    };
    // The square is 400 round, so 0.05 stands for 20 units. The last row runs from 40 to 240: it
    // passes the corners at 100 and 200 and stops 40 into the third side, at (60, 100).
    const Row rows[] = {
        // Inside one segment: two corners.
        {0.05f, 0.2f, 0, false, {{20, 0}, {80, 0}}},
        // Chunks (0.9, 1) and (0, 0.2) merge across the first point.
        {0.6f, 0.9f, 0.3f, false, {{0, 40}, {0, 0}, {80, 0}}},
        // The single chunk (0.25, 0.75).
        {0.5f, 1, 0.75f, false, {{100, 0}, {100, 100}, {0, 100}}},
        // lo = 1, hi = 1.5: taken from the beginning.
        {0.5f, 1, 0.5f, false, {{0, 0}, {100, 0}, {100, 100}}},
        // Whole curve started half-way: one closed curve.
        {0, 1, 0.5f, true, {{100, 100}, {0, 100}, {0, 0}, {100, 0}}},
        // Across several segments with split ends.
        {0.1f, 0.6f, 0, false, {{40, 0}, {100, 0}, {100, 100}, {60, 100}}},
    };
    for ( const Row& row : rows )
    {
        SCOPED_TRACE(testing::Message() << row.start << " " << row.end << " " << row.offset);
        MultiBezier out = trim(row.start, row.end, row.offset);
        ASSERT_EQ(out.size(), 1);
        EXPECT_EQ(out.back().closed(), row.closed);
        expect_positions(out.back(), row.points);
    }
}

TEST_F(TrimTest, InsideOneSegmentGivesCorners)
{
    MultiBezier out = trim(0.05f, 0.2f, 0);
    for ( const Point& p : out.back() )
        EXPECT_EQ(p.type, Corner);
}

TEST_F(TrimTest, CurvedSegmentKeepsItsShape)
{
    // A half circle made of two quarter cubics: trimming its middle stays on the circle.
    Bezier arc;
    // Handles of this length make each cubic follow a quarter circle of radius 50 closely.
    const double k = 0.5519 * 50;
    arc.points().push_back(Point({0, 50}, {0, 50}, {0, 50 - k}));
    arc.points().push_back(Point({50, 0}, {50 - k, 0}, {50 + k, 0}));
    arc.points().push_back(Point({100, 50}, {100, 50 - k}, {100, 50}));
    MultiBezier out = trim(0.25f, 0.75f, 0, single(arc));
    ASSERT_EQ(out.size(), 1);
    EXPECT_NEAR(curve_length(out.back()), curve_length(arc) / 2, 1);
    for ( const Point& p : out.back() )
        EXPECT_NEAR(std::hypot(p.pos.x() - 50, p.pos.y() - 50), 50, 0.1);
}

TEST_F(TrimTest, IndividuallyAndSimultaneously)
{
    Composition comp(&document);
    Trim* trimmer = static_cast<Trim*>(comp.shapes.insert(std::make_unique<Trim>(&document), -1));
    for ( double x : {0., 200.} )
    {
        auto rect = std::make_unique<Rect>(&document);
        rect->position.set(QPointF(x + 50, 50));
        rect->size.set(QSizeF(100, 100));
        comp.shapes.insert(std::move(rect), -1);
    }
    trimmer->end.set(0.5f);

    MultiBezier each = trimmer->collect_shapes(0, QTransform());
    ASSERT_EQ(each.size(), 2);
    for ( const Bezier& half : each )
        EXPECT_NEAR(curve_length(half), 200, 1e-6);

    // Each square is 400 round. Individually, half of each was kept, 200 twice; now half of the
    // total of 800 is 400, exactly one whole square, hence a single closed curve.
    trimmer->multiple.set(Trim::Simultaneously);
    EXPECT_TRUE(trimmer->process_collected());
    MultiBezier together = trimmer->collect_shapes(1, QTransform());
    ASSERT_EQ(together.size(), 1);
    EXPECT_TRUE(together.back().closed());
    EXPECT_NEAR(curve_length(together.back()), 400, 1e-6);
}

} // namespace
