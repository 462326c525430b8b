#include <cmath>

#include <gtest/gtest.h>

#include "editor/core/math/bezier/bezier.hpp"
#include "editor/core/math/bezier/solver.hpp"
#include "test_helpers.hpp"

using namespace kelvane::math::bezier;
using Solver = CubicBezierSolver<QPointF>;

namespace {

/// A straight segment with its handles at one and two thirds.
Solver line(const QPointF& a, const QPointF& b)
{
    return Solver(a, a + (b - a) / 3, a + (b - a) * 2 / 3, b);
}

const Solver arch({0, 0}, {0, 10}, {10, 10}, {10, 0});

} // namespace

TEST(CubicBezierSolver, CoefficientsAndEvaluation)
{
    EXPECT_POINT_EQ(arch.d(), QPointF(0, 0));
    EXPECT_POINT_EQ(arch.c(), QPointF(0, 30));
    EXPECT_POINT_NEAR(arch.solve(0.5), QPointF(5, 7.5), 1e-12);
    EXPECT_POINT_NEAR(arch.solve(1), QPointF(10, 0), 1e-12);
    EXPECT_POINT_NEAR(arch.derivative(0.5), QPointF(15, 0), 1e-12);

    Solver moved = arch;
    moved.points()[3] = {20, 0};
    moved.rebuild_coeff();
    EXPECT_POINT_NEAR(moved.solve(1), QPointF(20, 0), 1e-12);
}

TEST(CubicBezierSolver, TightBounds)
{
    struct Case
    {
        Solver solver;
        QPointF min, max;
    };
    Case cases[] = {
        {arch, {0, 0}, {10, 7.5}},
        // An S curve: both coordinates have interior extrema.
        {Solver({0, 0}, {10, 10}, {-10, 10}, {0, 0}), {-2.886751345948, 0}, {2.886751345948, 7.5}},
        {line({0, 0}, {10, 0}), {0, 0}, {10, 0}},
        {Solver({5, 5}, {5, 5}, {5, 5}, {5, 5}), {5, 5}, {5, 5}},
    };
    for ( const auto& c : cases )
    {
        auto [min, max] = c.solver.bounds();
        EXPECT_POINT_NEAR(min, c.min, 1e-9);
        EXPECT_POINT_NEAR(max, c.max, 1e-9);
    }
}

TEST(CubicBezierSolver, Split)
{
    auto halves = line({0, 0}, {10, 0}).split(0.5);
    // Not straight by the handle rule: handles are at thirds, so de Casteljau applies.
    EXPECT_POINT_NEAR(halves[0][3], QPointF(5, 0), 1e-12);

    Solver straight({0, 0}, {0, 0}, {10, 0}, {10, 0});
    auto parts = straight.split(0.5);
    EXPECT_EQ(parts[0],
              (Solver::Segment{QPointF(0, 0), QPointF(0, 0), QPointF(5, 0), QPointF(5, 0)}));
    EXPECT_EQ(parts[1],
              (Solver::Segment{QPointF(5, 0), QPointF(5, 0), QPointF(10, 0), QPointF(10, 0)}));

    auto arch_parts = arch.split(0.3);
    Solver first(arch_parts[0]), second(arch_parts[1]);
    for ( int i = 0; i <= 10; i++ )
    {
        double t = i / 10.0;
        EXPECT_POINT_NEAR(first.solve(t), arch.solve(0.3 * t), 1e-12);
        EXPECT_POINT_NEAR(second.solve(t), arch.solve(0.3 + 0.7 * t), 1e-12);
    }
}

TEST(CubicBezierSolver, IntersectionsOfCurveAndLine)
{
    // y(t) = 30·t·(1 − t) meets y = 5 at t = (1 ± √(1/3)) / 2.
    Solver horizontal = line({-1, 5}, {11, 5});
    auto found = arch.intersections(horizontal, 10, 0.01, 20);
    ASSERT_FALSE(found.empty());
    EXPECT_LE(found.size(), 10u);
    double roots[] = {(1 - std::sqrt(1.0 / 3)) / 2, (1 + std::sqrt(1.0 / 3)) / 2};
    bool seen[2] = {false, false};
    for ( auto [t, u] : found )
    {
        int which = std::abs(t - roots[0]) < std::abs(t - roots[1]) ? 0 : 1;
        EXPECT_NEAR(t, roots[which], 2e-3);
        EXPECT_NEAR(horizontal.solve(u).x(), arch.solve(t).x(), 0.05);
        seen[which] = true;
    }
    EXPECT_TRUE(seen[0]);
    EXPECT_TRUE(seen[1]);

    // Asking for one stops at the first found.
    EXPECT_EQ(arch.intersections(horizontal, 1, 0.01, 20).size(), 1u);
}

TEST(CubicBezierSolver, IntersectionLimits)
{
    Solver a = line({0, 0}, {10, 10});
    Solver b = line({0, 10}, {10, 0});

    auto shallow = a.intersections(b, 10, 0.001, 0);
    ASSERT_EQ(shallow.size(), 1u);
    EXPECT_EQ(shallow[0], std::make_pair(0.5, 0.5));

    // The offset modifier's limits: at most 2 results, tolerance 3, depth 7. The lines cross
    // at x = y = 7 / 1.7, both at t = 0.7 / 1.7. (A crossing at a dyadic parameter on both
    // segments would sit on a corner of the subdivision grid, where the strict overlap test
    // drops every cell.)
    Solver c = line({0, 7}, {10, 0});
    const double expected = 0.7 / 1.7;
    auto crossing = a.intersections(c, 2, 3, 7);
    ASSERT_FALSE(crossing.empty());
    EXPECT_LE(crossing.size(), 2u);
    for ( auto [t, u] : crossing )
    {
        EXPECT_NEAR(t, expected, 0.2);
        EXPECT_NEAR(u, expected, 0.2);
    }
    auto precise = a.intersections(c, 10, 0.001, 30);
    ASSERT_FALSE(precise.empty());
    for ( auto [t, u] : precise )
    {
        EXPECT_NEAR(t, expected, 1e-3);
        EXPECT_NEAR(u, expected, 1e-3);
    }

    // Zero-height boxes never overlap: collinear horizontal segments report nothing.
    EXPECT_TRUE(line({0, 0}, {10, 0}).intersections(line({5, 0}, {15, 0}), 10, 0.01, 10).empty());
    // Apart.
    EXPECT_TRUE(a.intersections(line({20, 0}, {30, 10}), 10, 0.01, 10).empty());
}
