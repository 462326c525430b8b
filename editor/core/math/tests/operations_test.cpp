#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "editor/core/math/bezier/operations.hpp"
#include "editor/core/math/bezier/solver.hpp"
#include "test_helpers.hpp"

using namespace kelvane::math::bezier;

namespace {

Bezier polyline(std::initializer_list<QPointF> positions, bool closed = false)
{
    Bezier b;
    for ( const QPointF& p : positions )
        b.add_point(p);
    b.set_closed(closed);
    return b;
}

const BezierSegment arch{QPointF(0, 0), QPointF(0, 10), QPointF(10, 10), QPointF(10, 0)};

} // namespace

TEST(Project, DegeneratePaths)
{
    ProjectResult none = project(Bezier(), {3, 4});
    EXPECT_EQ(none.index, 0);
    EXPECT_EQ(none.factor, 0);
    EXPECT_EQ(none.distance, 0);
    EXPECT_POINT_EQ(none.point, QPointF(3, 4));

    ProjectResult one = project(polyline({{1, 1}}), {4, 5});
    EXPECT_EQ(one.index, 0);
    EXPECT_DOUBLE_EQ(one.distance, 25);
    EXPECT_POINT_EQ(one.point, QPointF(1, 1));
}

TEST(Project, FindsTheNearestSegment)
{
    Bezier square = polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    ProjectResult right = project(square, {12, 3});
    EXPECT_EQ(right.index, 1);
    // Handles on the points: y(t) = 10·(3t² − 2t³) reaches 3 at t ≈ 0.3633.
    EXPECT_NEAR(right.factor, 0.3633, 0.01);
    EXPECT_POINT_NEAR(right.point, QPointF(10, 3), 0.1);
    EXPECT_NEAR(right.distance, 4, 0.1);

    // The closing segment only counts on a closed path.
    EXPECT_NE(project(square, {-1, 5}).index, 3);
    square.close();
    ProjectResult left = project(square, {-1, 5});
    EXPECT_EQ(left.index, 3);
    EXPECT_NEAR(left.factor, 0.5, 0.02);

    // On a tie the earliest segment wins.
    ProjectResult corner = project(polyline({{0, 0}, {10, 0}, {10, 10}}), {10, 0});
    EXPECT_EQ(corner.index, 0);
}

TEST(Project, SingleSegment)
{
    ProjectResult top = project(arch, {5, 20});
    EXPECT_EQ(top.index, 0);
    EXPECT_NEAR(top.factor, 0.5, 0.02);
    EXPECT_POINT_NEAR(top.point, QPointF(5, 7.5), 0.1);
    EXPECT_NEAR(top.distance, 12.5 * 12.5, 1);

    // Non-finite input ends the search instead of looping.
    double nan = std::numeric_limits<double>::quiet_NaN();
    ProjectResult broken = project(arch, {nan, nan});
    EXPECT_EQ(broken.distance, std::numeric_limits<double>::max());
    EXPECT_POINT_EQ(broken.point, arch[0]);
}

TEST(Simplify, ThresholdIsStrict)
{
    Bezier untouched = polyline({{0, 0}, {5, 0.1}, {10, 0}});
    Bezier same = untouched;
    simplify(same, 0);
    EXPECT_EQ(same, untouched);

    // The middle point's weight is 1 (twice the triangle's area).
    Bezier removed = untouched;
    simplify(removed, 2);
    ASSERT_EQ(removed.size(), 2);
    EXPECT_EQ(removed[0], Point({0, 0}, {-10, 0}, {10, 0}, Smooth));
    EXPECT_EQ(removed[1], Point({10, 0}));

    Bezier kept = untouched;
    simplify(kept, 1);
    ASSERT_EQ(kept.size(), 3);
    EXPECT_EQ(kept[0].type, Smooth);
    EXPECT_EQ(kept[2], Point({10, 0}));

    Bezier two = polyline({{0, 0}, {1, 1}});
    simplify(two, 100);
    EXPECT_EQ(two, polyline({{0, 0}, {1, 1}}));
}

TEST(Simplify, KeepsTheEndsAndTheCorners)
{
    // A freehand-like stroke: jitter along two straight runs meeting at a corner.
    Bezier stroke =
        polyline({{0, 0}, {1, 0.01}, {2, -0.01}, {3, 0.02}, {4, 0}, {4.01, 1}, {3.99, 2}, {4, 3}});
    simplify(stroke, 0.5);
    ASSERT_EQ(stroke.size(), 3);
    EXPECT_POINT_EQ(stroke[0].pos, QPointF(0, 0));
    EXPECT_POINT_EQ(stroke[1].pos, QPointF(4, 0));
    EXPECT_POINT_EQ(stroke[2].pos, QPointF(4, 3));
}

namespace {

// The removal rule spelled out directly: scan for the smallest weight, lowest index first.
Bezier simplify_by_scanning(Bezier bezier, double threshold)
{
    auto weight = [&bezier](int k) {
        QPointF ab = bezier[k].pos - bezier[k - 1].pos;
        QPointF ac = bezier[k + 1].pos - bezier[k - 1].pos;
        return std::abs(ab.x() * ac.y() - ab.y() * ac.x());
    };
    while ( bezier.size() > 2 )
    {
        int best = -1;
        for ( int k = 1; k < bezier.size() - 1; k++ )
            if ( weight(k) < threshold && (best == -1 || weight(k) < weight(best)) )
                best = k;
        if ( best == -1 )
            break;
        bezier.points().removeAt(best);
    }
    auto_smooth(bezier, 0, bezier.size());
    return bezier;
}

} // namespace

TEST(Simplify, RemovesThePointsAScanWouldRemove)
{
    // Integer grids give many equal weights, so the order of ties matters too.
    std::mt19937 random(7);
    for ( int round = 0; round < 40; round++ )
    {
        SCOPED_TRACE(round);
        std::uniform_int_distribution<int> step(-3, 3);
        Bezier stroke;
        QPointF at(0, 0);
        for ( int k = 0; k < 60; k++ )
        {
            at += QPointF(step(random) + 2, step(random));
            stroke.add_point(at);
        }
        const double threshold = 1 + round % 10 * 4;
        Bezier fast = stroke;
        simplify(fast, threshold);
        EXPECT_EQ(fast, simplify_by_scanning(stroke, threshold));
    }
}

TEST(AutoSmooth, TridiagonalSolve)
{
    Bezier b = polyline({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    auto_smooth(b, 0, b.size());
    double expected_out[] = {1.0 / 3, 4.0 / 3, 7.0 / 3};
    for ( int i = 0; i < 3; i++ )
    {
        SCOPED_TRACE(i);
        EXPECT_POINT_NEAR(b[i].tan_out, QPointF(expected_out[i], 0), 1e-12);
        EXPECT_POINT_NEAR(b[i].tan_in, QPointF(2 * i - expected_out[i], 0), 1e-12);
        EXPECT_EQ(b[i].type, Smooth);
    }
    EXPECT_EQ(b[3], Point({3, 0}));

    // A sub-range leaves the rest alone; invalid ranges do nothing.
    Bezier c = polyline({{0, 0}, {1, 2}, {2, 0}, {3, 2}});
    Bezier original = c;
    auto_smooth(c, 1, 3);
    EXPECT_EQ(c[0], original[0]);
    EXPECT_EQ(c[1].type, Smooth);
    EXPECT_POINT_NEAR(c[1].tan_out, QPointF(2.5, 1), 1e-12);
    EXPECT_EQ(c[2], original[2]);
    EXPECT_EQ(c[3], original[3]);
    for ( auto [start, end] : {std::pair{-1, 3}, {0, 5}, {2, 3}, {3, 1}} )
    {
        Bezier d = original;
        auto_smooth(d, start, end);
        EXPECT_EQ(d, original) << start << " " << end;
    }
}

TEST(Struts, Handles)
{
    EXPECT_POINT_EQ(get_quadratic_handle(arch, {5, 7.5}, 0), arch[1]);
    EXPECT_POINT_EQ(get_quadratic_handle(arch, {5, 7.5}, 1), arch[2]);
    // For a point on the curve the handle is the middle de Casteljau point.
    EXPECT_POINT_NEAR(get_quadratic_handle(arch, {5, 7.5}, 0.5), QPointF(5, 10), 1e-12);

    BezierStruts at_end{{3, 3}, 1, {1, 1}, {2, 2}};
    EXPECT_EQ(cubic_segment_from_struts(arch, at_end), arch);
    BezierStruts at_start{{3, 3}, 0, {1, 1}, {2, 2}};
    EXPECT_EQ(cubic_segment_from_struts(arch, at_start), arch);
}

TEST(Struts, ProjectionRoundTripAndDrag)
{
    CubicBezierSolver<QPointF> solver(arch);
    double t = 0.35;
    QPointF on_curve = solver.solve(t);
    ProjectResult projection{0, t, 0, on_curve};

    // Struts of an undragged point rebuild the same segment.
    BezierSegment same =
        cubic_segment_from_struts(arch, cubic_struts_projection(arch, on_curve, projection));
    for ( int i = 0; i < 4; i++ )
        EXPECT_POINT_NEAR(same[i], arch[i], 1e-9);

    // Dragging moves the curve through the new point at the same parameter, ends fixed.
    QPointF target = on_curve + QPointF(1, 3);
    BezierSegment dragged =
        cubic_segment_from_struts(arch, cubic_struts_projection(arch, target, projection));
    EXPECT_POINT_EQ(dragged[0], arch[0]);
    EXPECT_POINT_EQ(dragged[3], arch[3]);
    EXPECT_POINT_NEAR(CubicBezierSolver<QPointF>(dragged).solve(t), target, 1e-9);
}

TEST(Struts, Idealized)
{
    QPointF p(4, 6);
    BezierStruts struts = cubic_struts_idealized(arch, p);
    EXPECT_POINT_EQ(struts.point, p);
    double d1 = std::hypot(4, 6), d2 = std::hypot(6, 6);
    EXPECT_NEAR(struts.factor, d1 / (d1 + d2), 1e-12);
    // The strut is tangent to the circle through the ends and p, with p dividing it by factor.
    QPointF e1 = struts.e1 - p, e2 = struts.e2 - p;
    EXPECT_NEAR(e1.x() * e2.y() - e1.y() * e2.x(), 0, 1e-9);
    EXPECT_NEAR(std::hypot(e1.x(), e1.y()) / std::hypot(e2.x(), e2.y()),
                struts.factor / (1 - struts.factor), 1e-9);
    EXPECT_NEAR(std::hypot(e1.x() - e2.x(), e1.y() - e2.y()), 10.0 / 3, 1e-9);

    BezierSegment shaped = cubic_segment_from_struts(arch, struts);
    EXPECT_POINT_NEAR(CubicBezierSolver<QPointF>(shaped).solve(struts.factor), p, 1e-9);
}
