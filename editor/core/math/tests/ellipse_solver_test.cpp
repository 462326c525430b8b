/*
 * Checks the conversion of elliptical arcs into cubic paths, both from a start angle with a sweep
 * and from the end points and flags of an SVG arc. Point counts show how an arc is cut into
 * quarter turns, and sampling the cubics shows how closely they follow the ellipse. The helpers
 * for angles, rotation and handle length are tested directly as well.
 */
#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "editor/core/math/bezier/solver.hpp"
#include "editor/core/math/ellipse_solver.hpp"
#include "editor/core/math/math.hpp"
#include "test_helpers.hpp"

using namespace kelvane::math;
using kelvane::math::bezier::Bezier;
using kelvane::math::bezier::CubicBezierSolver;

namespace {

constexpr double pi = std::numbers::pi;

/// Largest distance of the sampled curve from the ellipse, measured in its own frame.
double max_ellipse_error(const Bezier& bezier, const QPointF& center, double rx, double ry,
                         double xrot)
{
    // Rotating by −xrot brings the point into the ellipse's own axes, where hypot(x/rx, y/ry) is 1
    // on the curve. The error is therefore relative to the radii: 0.003 means 0.3 % too far in or
    // out, whatever the size.
    double worst = 0;
    for ( int i = 0; i < bezier.segment_count(); i++ )
    {
        CubicBezierSolver<QPointF> solver(bezier.segment(i));
        for ( int k = 0; k <= 16; k++ )
        {
            QPointF p = solver.solve(k / 16.0) - center;
            double x = std::cos(xrot) * p.x() + std::sin(xrot) * p.y();
            double y = -std::sin(xrot) * p.x() + std::cos(xrot) * p.y();
            worst = std::max(worst, std::abs(std::hypot(x / rx, y / ry) - 1));
        }
    }
    return worst;
}

} // namespace

TEST(EllipseSolver, FullCircle)
{
    double r = 10;
    Bezier circle = EllipseSolver({0, 0}, {r, r}, 0).to_bezier(-pi / 2, 2 * pi);
    // A full positive turn would end on its first point, so the two are merged and the path is
    // closed, leaving four points for four quarters.
    ASSERT_EQ(circle.size(), 4);
    EXPECT_TRUE(circle.closed());

    QPointF expected[] = {{0, -r}, {r, 0}, {0, r}, {-r, 0}};
    // This factor is about 0.5486, slightly less than quarter_circle_handle, so the two must not
    // be mixed up here.
    double handle = r * (std::sqrt(7.0) - 1) / 3;
    EXPECT_NEAR(EllipseSolver::_alpha(pi / 2), (std::sqrt(7.0) - 1) / 3, 1e-12);
    for ( int i = 0; i < 4; i++ )
    {
        SCOPED_TRACE(i);
        EXPECT_POINT_NEAR(circle[i].pos, expected[i], 1e-9);
        EXPECT_EQ(circle[i].type, bezier::Symmetrical);
        EXPECT_NEAR(length(circle[i].tan_in - circle[i].pos), handle, 1e-9);
        EXPECT_NEAR(length(circle[i].tan_out - circle[i].pos), handle, 1e-9);
        EXPECT_POINT_NEAR(circle[i].tan_in + circle[i].tan_out, 2 * circle[i].pos, 1e-9);
    }
    // Halfway along a quarter the cubic has the radius √2·(4 + 3·0.5486)/8 ≈ 0.998 of the true
    // one. The error of about 0.002 explains the bound, which could not be tightened much.
    EXPECT_LT(max_ellipse_error(circle, {0, 0}, r, r, 0), 3e-3);

    // A full turn backwards is not closed.
    Bezier backwards = EllipseSolver({0, 0}, {r, r}, 0).to_bezier(0, -2 * pi);
    EXPECT_FALSE(backwards.closed());
    EXPECT_EQ(backwards.size(), 5);
}

TEST(EllipseSolver, PartialArcs)
{
    EllipseSolver unit({0, 0}, {1, 1}, 0);

    // Two radians are one full quarter of about 1.571 and a remainder of about 0.429, hence three
    // points.
    Bezier arc = unit.to_bezier(0, 2.0);
    ASSERT_EQ(arc.size(), 3);
    EXPECT_POINT_NEAR(arc[0].pos, QPointF(1, 0), 1e-12);
    EXPECT_POINT_NEAR(arc[1].pos, QPointF(0, 1), 1e-12);
    EXPECT_POINT_NEAR(arc[2].pos, QPointF(std::cos(2.0), std::sin(2.0)), 1e-12);
    EXPECT_POINT_EQ(arc[0].tan_in, arc[0].pos);
    EXPECT_FALSE(arc.closed());
    // The handle leaving the quarter point is sized for the shorter last segment.
    EXPECT_EQ(arc[1].type, bezier::Smooth);
    EXPECT_NEAR(length(arc[1].tan_in - arc[1].pos), EllipseSolver::_alpha(pi / 2), 1e-12);
    EXPECT_NEAR(length(arc[1].tan_out - arc[1].pos), EllipseSolver::_alpha(2.0 - pi / 2), 1e-12);
    EXPECT_EQ(arc[2].type, bezier::Symmetrical);
    EXPECT_LT(max_ellipse_error(arc, {0, 0}, 1, 1, 0), 3e-3);

    Bezier clockwise = unit.to_bezier(0, -pi / 2);
    ASSERT_EQ(clockwise.size(), 2);
    EXPECT_POINT_NEAR(clockwise[1].pos, QPointF(0, -1), 1e-12);
    // The handle leaves the start heading downwards.
    EXPECT_LT(clockwise[0].tan_out.y(), 0);

    // An empty sweep still gives two points, both at the same place and with collapsed handles, so
    // callers can rely on a start and an end.
    Bezier empty_sweep = unit.to_bezier(0.7, 0);
    ASSERT_EQ(empty_sweep.size(), 2);
    EXPECT_POINT_NEAR(empty_sweep[0].pos, empty_sweep[1].pos, 1e-15);
    for ( const auto& p : empty_sweep )
    {
        EXPECT_POINT_NEAR(p.tan_in, p.pos, 1e-15);
        EXPECT_POINT_NEAR(p.tan_out, p.pos, 1e-15);
    }

    EllipseSolver rotated({5, -3}, {4, 2}, 0.6);
    EXPECT_LT(max_ellipse_error(rotated.to_bezier(0.3, 4.0), {5, -3}, 4, 2, 0.6), 3e-3);
}

TEST(EllipseSolver, SvgArcScalesShortRadii)
{
    // The end points are 2 apart, so a radius of 0.5 cannot span them. Both radii are scaled up to
    // 1, the smallest that fits, which puts the centre halfway at (1, 0).
    Bezier half = EllipseSolver::from_svg_arc({0, 0}, 0.5, 0.5, 0, false, true, {2, 0});
    ASSERT_GE(half.size(), 2);
    EXPECT_POINT_NEAR(half[0].pos, QPointF(0, 0), 1e-9);
    EXPECT_POINT_NEAR(half.back().pos, QPointF(2, 0), 1e-9);
    EXPECT_EQ(half.size(), 3); // two quarter turns
    EXPECT_LT(max_ellipse_error(half, {1, 0}, 1, 1, 0), 3e-3);
}

TEST(EllipseSolver, SvgArcFlagsPickTheArc)
{
    struct Case
    {
        bool large_arc;
        bool sweep;
        QPointF center;
        int points; // quarter turns + 1
    };
    // From (1, 0) to (0, 1) on the unit circle: the centre is the origin or (1, 1).
    Case cases[] = {
        {false, true, {0, 0}, 2},
        {true, false, {0, 0}, 4},
        {false, false, {1, 1}, 2},
        {true, true, {1, 1}, 4},
    };
    for ( const auto& c : cases )
    {
        SCOPED_TRACE(::testing::Message() << "large " << c.large_arc << " sweep " << c.sweep);
        Bezier arc = EllipseSolver::from_svg_arc({1, 0}, 1, 1, 0, c.large_arc, c.sweep, {0, 1});
        EXPECT_EQ(arc.size(), c.points);
        EXPECT_POINT_NEAR(arc[0].pos, QPointF(1, 0), 1e-9);
        EXPECT_POINT_NEAR(arc.back().pos, QPointF(0, 1), 1e-9);
        EXPECT_LT(max_ellipse_error(arc, c.center, 1, 1, 0), 3e-3);
    }
}

TEST(EllipseSolver, SvgArcRotatedEllipse)
{
    // An ellipse with radii 4 and 2 rotated by 30°: pick two of its points and join them.
    EllipseSolver ellipse({3, 1}, {4, 2}, pi / 6);
    QPointF start = ellipse.point(0.2);
    QPointF end = ellipse.point(2.5);
    // from_svg_arc takes the rotation in degrees, whereas the constructor takes radians. From 0.2
    // to 2.5 the sweep is 2.3, positive and below π, so the arc is the small one with the sweep
    // flag set.
    Bezier arc = EllipseSolver::from_svg_arc(start, 4, 2, 30, false, true, end);
    EXPECT_POINT_NEAR(arc[0].pos, start, 1e-9);
    EXPECT_POINT_NEAR(arc.back().pos, end, 1e-9);
    EXPECT_LT(max_ellipse_error(arc, {3, 1}, 4, 2, pi / 6), 3e-3);
    // Negative radii are taken as their magnitude.
    Bezier negative = EllipseSolver::from_svg_arc(start, -4, -2, 30, false, true, end);
    EXPECT_EQ(negative, arc);
}

TEST(EllipseSolver, EndlessSweepsStop)
{
    // Subtracting a quarter turn from 1e300 leaves it unchanged, so a loop that counts the sweep
    // down would add points without end. The conversion has to stop after at most two segments.
    EllipseSolver unit({0, 0}, {1, 1}, 0);
    for ( double sweep : {std::numeric_limits<double>::infinity(), 1e300, -1e300} )
    {
        Bezier arc = unit.to_bezier(0, sweep);
        EXPECT_GE(arc.size(), 2) << sweep;
        EXPECT_LE(arc.size(), 3) << sweep;
    }
}

TEST(EllipseSolver, Helpers)
{
    // The angle from the first vector to the second is signed, so swapping them turns the result
    // around; opposite vectors give +π.
    EXPECT_NEAR(EllipseSolver::_angle({1, 0}, {0, 1}), pi / 2, 1e-12);
    EXPECT_NEAR(EllipseSolver::_angle({1, 0}, {0, -1}), -pi / 2, 1e-12);
    EXPECT_NEAR(EllipseSolver::_angle({1, 0}, {-1, 0}), pi, 1e-12);
    EXPECT_POINT_NEAR(EllipseSolver::_matrix_mul(pi / 2, {1, 0}, 1), QPointF(0, 1), 1e-12);
    // The last argument is the sign of the sine terms: -1 applies the inverse rotation.
    EXPECT_POINT_NEAR(EllipseSolver::_matrix_mul(pi / 2, {1, 0}, -1), QPointF(0, -1), 1e-12);

    EllipseSolver e({1, 2}, {3, 1}, 0);
    EXPECT_POINT_NEAR(e.point(0), QPointF(4, 2), 1e-12);
    // The derivative at angle 0 is (-3·sin 0, 1·cos 0) = (0, 1).
    EXPECT_POINT_NEAR(e.derivative(0), QPointF(0, 1), 1e-12);
}
