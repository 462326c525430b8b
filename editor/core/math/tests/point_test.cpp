/*
 * Checks the rules that tie a point's two handles to its position and to each other. Handles are
 * absolute positions, so moving the point has to move them too, and its type decides what happens
 * to one handle when the other is dragged. Several tests apply a run of calls to one point, so
 * each expectation there depends on the calls before it.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "editor/core/math/bezier/point.hpp"
#include "editor/core/math/math.hpp"
#include "test_helpers.hpp"

using namespace kelvane::math::bezier;
using kelvane::math::length;

TEST(Point, Construction)
{
    Point none;
    EXPECT_POINT_EQ(none.pos, QPointF(0, 0));
    EXPECT_EQ(none.type, Corner);

    Point at(QPointF(3, 4));
    EXPECT_POINT_EQ(at.tan_in, QPointF(3, 4));
    EXPECT_POINT_EQ(at.tan_out, QPointF(3, 4));
    EXPECT_EQ(at.type, Corner);

    Point full({1, 1}, {0, 1}, {2, 1}, Smooth);
    EXPECT_EQ(full.type, Smooth);
    EXPECT_POINT_EQ(full.position(), QPointF(1, 1));
}

TEST(Point, MovesCarryTheHandles)
{
    Point p({1, 1}, {0, 1}, {2, 3});
    p.translate({1, -1});
    EXPECT_EQ(p, Point({2, 0}, {1, 0}, {3, 2}));
    // The target is turned into an offset for all three positions: from (2, 0) to (10, 10) is (8,
    // 10), which takes tan_in from (1, 0) to (9, 10).
    p.translate_to({10, 10});
    EXPECT_EQ(p, Point({10, 10}, {9, 10}, {11, 12}));
    p.transform(QTransform().scale(2, 0.5));
    EXPECT_EQ(p, Point({20, 5}, {18, 5}, {22, 6}));
}

TEST(Point, DragRederivesThePartner)
{
    Point symmetrical({0, 0}, {-1, 0}, {1, 0}, Symmetrical);
    symmetrical.drag_tan_in({0, 3});
    EXPECT_POINT_EQ(symmetrical.tan_out, QPointF(0, -3));
    symmetrical.drag_tan_out({4, 4});
    EXPECT_POINT_EQ(symmetrical.tan_in, QPointF(-4, -4));

    // Smooth keeps the partner's own length and turns it to the opposite side.
    Point smooth({0, 0}, {-1, 0}, {2, 0}, Smooth);
    smooth.drag_tan_in({0, 5});
    EXPECT_POINT_NEAR(smooth.tan_out, QPointF(0, -2), 1e-12);
    // The first drag left tan_in 5 long, so it is that length, not the original 1, that is kept
    // here.
    smooth.drag_tan_out({3, 0});
    EXPECT_POINT_NEAR(smooth.tan_in, QPointF(-5, 0), 1e-12);

    Point corner({0, 0}, {-1, 0}, {2, 0}, Corner);
    corner.drag_tan_in({0, 5});
    EXPECT_POINT_EQ(corner.tan_out, QPointF(2, 0));
    EXPECT_POINT_EQ(corner.tan_in, QPointF(0, 5));
}

TEST(Point, AdjustHandlesFromType)
{
    // Tangents at 90° to each other: the new direction is half way across the gap.
    Point symmetrical({0, 0}, {-1, 0}, {0, 3});
    // The lengths 1 and 3 are averaged to 2. The opposite of tan_in points along 0° and tan_out
    // along 90°, so both settle on the 45° line, at (√2, √2) and its mirror image.
    symmetrical.set_point_type(Symmetrical);
    EXPECT_POINT_NEAR(symmetrical.tan_in, QPointF(-std::sqrt(2.0), -std::sqrt(2.0)), 1e-12);
    EXPECT_POINT_NEAR(symmetrical.tan_out, QPointF(std::sqrt(2.0), std::sqrt(2.0)), 1e-12);

    Point smooth({1, 1}, {0, 1}, {1, 4});
    smooth.set_point_type(Smooth);
    EXPECT_NEAR(length(smooth.tan_in - smooth.pos), 1, 1e-12);
    EXPECT_NEAR(length(smooth.tan_out - smooth.pos), 3, 1e-12);
    // With lengths 1 and 3, three times the incoming offset must cancel the outgoing one, which
    // holds only if the handles are exactly opposite.
    EXPECT_POINT_NEAR((smooth.tan_in - smooth.pos) * 3, -(smooth.tan_out - smooth.pos), 1e-12);

    // Already straight handles stay where they are.
    Point straight({0, 0}, {-2, 0}, {1, 0}, Smooth);
    straight.adjust_handles_from_type();
    EXPECT_POINT_NEAR(straight.tan_in, QPointF(-2, 0), 1e-12);
    EXPECT_POINT_NEAR(straight.tan_out, QPointF(1, 0), 1e-12);

    // Handles lying on the position have no direction to work from, so the point must come back
    // unchanged.
    Point collapsed({5, 5}, {5, 5}, {5, 5}, Smooth);
    collapsed.adjust_handles_from_type();
    EXPECT_POINT_EQ(collapsed.tan_in, QPointF(5, 5));
    EXPECT_POINT_EQ(collapsed.tan_out, QPointF(5, 5));

    // A corner puts no constraint on its handles, so setting this type must not move them.
    Point corner({0, 0}, {-1, 0}, {0, 3});
    corner.set_point_type(Corner);
    EXPECT_POINT_EQ(corner.tan_out, QPointF(0, 3));
}
