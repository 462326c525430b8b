/*
 * Tests the easing curve of a span on its own: a cubic Bézier from (0,0) to (1,1) whose x is the
 * fraction of time and whose y is the interpolation factor. The tests go from building and
 * classifying the two handles, through hold and overshoot, to cutting a curve in two. Cutting
 * takes either a time fraction, with split(), or the curve's own parameter, with split_t().
 */
#include <cmath>

#include <gtest/gtest.h>

#include "editor/core/model/animation/keyframe_transition.hpp"

using kelvane::model::KeyframeTransition;
using D = KeyframeTransition::Descriptive;

namespace {

// The default tolerance absorbs rounding of the last digits; passing 0 demands exact coordinates.
void expect_point(const QPointF& actual, const QPointF& expected, double tolerance = 1e-15)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

} // namespace

TEST(KeyframeTransition, DefaultIsDiagonal)
{
    KeyframeTransition t;
    // With the handles on the end points, both coordinates are 3t² - 2t³, hence -2 and 3. As x
    // equals y all along, the factor equals the time, although the parameter does not: for 0.25 it
    // has to solve that cubic.
    EXPECT_EQ(t.bezier().a(), QPointF(-2, -2));
    EXPECT_EQ(t.bezier().b(), QPointF(3, 3));
    EXPECT_DOUBLE_EQ(t.lerp_factor(0.5), 0.5);
    EXPECT_EQ(t.before_descriptive(), KeyframeTransition::Linear);
    EXPECT_EQ(t.after_descriptive(), KeyframeTransition::Linear);
    double p = t.bezier_parameter(0.25);
    EXPECT_NEAR(3 * p * p - 2 * p * p * p, 0.25, 1e-12);
}

TEST(KeyframeTransition, PresetsClassifyAsThemselves)
{
    for ( D d : {D::Linear, D::Ease, D::Fast, D::Overshoot} )
    {
        KeyframeTransition t(d);
        EXPECT_FALSE(t.hold());
        EXPECT_EQ(t.before_descriptive(), d);
        EXPECT_EQ(t.after_descriptive(), d);
    }
    EXPECT_TRUE(KeyframeTransition(D::Hold).hold());
    // Custom names no shape of its own, so it falls back to the default curve, as does a value
    // outside the enumeration.
    EXPECT_EQ(KeyframeTransition(D::Custom), KeyframeTransition());
    EXPECT_EQ(KeyframeTransition(D(42)), KeyframeTransition());
    expect_point(KeyframeTransition(D::Fast).after(), {5.0 / 6, 2.0 / 3}, 0);
}

TEST(KeyframeTransition, ClassificationTable)
{
    struct Case
    {
        QPointF handle;
        bool before;
        D expected;
    };
    // For the before handle, y of exactly 0 is Ease, below 0 Overshoot, above x Fast and below x
    // Custom, while x and y may differ by 1e-13 and still be Linear. The after handle mirrors this
    // around 1: (0.9, 0.5) is Fast. NaN ends as Custom.
    const Case cases[] = {
        {{0.2, 0}, true, D::Ease},
        {{0.2, 1e-300}, true, D::Custom},
        {{0.1, 0.3}, true, D::Fast},
        {{0.2, -0.01}, true, D::Overshoot},
        {{0.2, 0.2 + 1e-13}, true, D::Linear},
        {{0.5, 0.2}, true, D::Custom},
        {{0.2, 1}, false, D::Ease},
        {{0.2, 1.5}, false, D::Overshoot},
        {{0.9, 0.5}, false, D::Fast},
        {{0.3, 0.5}, false, D::Custom},
        {{0.4, 0.4}, false, D::Linear},
        {{0.4, NAN}, true, D::Custom},
    };
    for ( const Case& c : cases )
    {
        KeyframeTransition t;
        if ( c.before )
        {
            t.set_before(c.handle);
            EXPECT_EQ(t.before_descriptive(), c.expected) << c.handle.x() << "," << c.handle.y();
        }
        else
        {
            t.set_after(c.handle);
            EXPECT_EQ(t.after_descriptive(), c.expected) << c.handle.x() << "," << c.handle.y();
        }
    }
}

// Keeping x within 0 and 1 makes the curve run forward in time, so a time has one factor. The y
// stays free, as 1.5 shows, to allow overshoot.
TEST(KeyframeTransition, SettersClampX)
{
    KeyframeTransition t;
    t.set_before({1.5, 0.2});
    expect_point(t.before(), {1, 0.2});
    t.set_after({-0.2, 1.5});
    expect_point(t.after(), {0, 1.5});
    EXPECT_EQ(t.after_descriptive(), D::Overshoot);
    t.set_before({NAN, 0.5});
    EXPECT_EQ(t.before().x(), 0);
    // Coefficients follow the handles.
    EXPECT_EQ(t.bezier().c(), 3 * t.before());
}

TEST(KeyframeTransition, DescriptivePairs)
{
    // Hold needs both sides. Paired with Linear it leaves the before handle at (0,0) and the
    // transition interpolates normally.
    KeyframeTransition hold_linear(D::Hold, D::Linear);
    EXPECT_FALSE(hold_linear.hold());
    expect_point(hold_linear.before(), {0, 0});
    expect_point(hold_linear.after(), {2.0 / 3, 2.0 / 3});
    EXPECT_TRUE(KeyframeTransition(D::Hold, D::Hold).hold());
    EXPECT_EQ(KeyframeTransition(D::Custom, D::Custom), KeyframeTransition());

    KeyframeTransition held(D::Hold);
    held.set_before_descriptive(D::Custom);
    EXPECT_FALSE(held.hold());
    EXPECT_EQ(held, KeyframeTransition());
}

TEST(KeyframeTransition, HoldSteps)
{
    KeyframeTransition t(D::Hold);
    // The factor jumps to 1 just short of the end, so a time that misses 1 by rounding still
    // reaches the next value.
    EXPECT_EQ(t.lerp_factor(0.9999), 0);
    EXPECT_EQ(t.lerp_factor(0.99999999), 1);
    EXPECT_EQ(t.lerp_factor(1), 1);
    EXPECT_EQ(t.bezier_parameter(0.7), 0);
    auto [a, b] = t.split_t(0.5);
    EXPECT_TRUE(a.hold());
    EXPECT_TRUE(b.hold());
    expect_point(a.before(), {0, 0});
}

TEST(KeyframeTransition, OvershootLeavesUnitRange)
{
    KeyframeTransition t(D::Overshoot);
    EXPECT_LT(t.lerp_factor(0.1), 0);
    EXPECT_GT(t.lerp_factor(0.9), 1);
}

// A cut at either end leaves one piece without length. That piece becomes the default transition
// and the other keeps the whole curve.
TEST(KeyframeTransition, SplitEnds)
{
    KeyframeTransition t(D::Ease);
    auto [a0, b0] = t.split_t(0);
    EXPECT_EQ(a0, KeyframeTransition());
    EXPECT_EQ(b0, t);
    auto [a1, b1] = t.split_t(1);
    EXPECT_EQ(a1, t);
    EXPECT_EQ(b1, KeyframeTransition());
}

/// Cutting a curve and rescaling each half must reproduce the factors of the whole curve.
TEST(KeyframeTransition, SplitReproducesCurve)
{
    const KeyframeTransition transitions[] = {
        KeyframeTransition(D::Ease),
        KeyframeTransition(D::Fast),
        KeyframeTransition(D::Overshoot),
        KeyframeTransition({0.8, 0.1}, {0.2, 0.95}),
        KeyframeTransition({0.3, 0.3}, {0.6, 0.6}),
    };
    for ( const auto& t : transitions )
    {
        for ( double cut : {0.2, 0.5, 0.77} )
        {
            auto [first, second] = t.split(cut);
            QPointF e = t.bezier().solve(t.bezier_parameter(cut));
            ASSERT_NEAR(e.x(), cut, 1e-9);
            for ( int i = 1; i < 100; i++ )
            {
                double x = i / 100.0;
                double whole = t.lerp_factor(x);
                // Each half runs over its own 0 to 1, so x is rescaled into it and the factor
                // scaled back. On the straight curve cut at 0.2, x = 0.6 becomes 0.4 / 0.8 = 0.5
                // in the second half, and 0.5 * 0.8 + 0.2 gives 0.6 again.
                double piece =
                    x <= e.x()
                        ? first.lerp_factor(x / e.x()) * e.y()
                        : second.lerp_factor((x - e.x()) / (1 - e.x())) * (1 - e.y()) + e.y();
                EXPECT_NEAR(piece, whole, 1e-9) << "cut " << cut << " x " << x;
            }
        }
    }
}

TEST(KeyframeTransition, SplitAtFlatFactorStaysFinite)
{
    // The overshooting curve crosses factor 0 inside the span: the first half has no height.
    KeyframeTransition t({0.5, -2}, {0.5, 1});
    double cut_t = -1;
    // Starts at 1 because the factor is also 0 at the very start, which would end the search at
    // once.
    for ( int i = 1; i < 1000 && cut_t < 0; i++ )
        if ( t.bezier().solve(i / 1000.0).y() >= 0 )
            cut_t = i / 1000.0;
    // Find the exact crossing by bisection.
    double lo = cut_t - 0.001, hi = cut_t;
    for ( int i = 0; i < 100; i++ )
    {
        double mid = (lo + hi) / 2;
        (t.bezier().solve(mid).y() < 0 ? lo : hi) = mid;
    }
    // At this parameter the factor is practically 0, so rescaling the first half by its height
    // would divide by almost nothing and could give infinite or NaN handles.
    auto [first, second] = t.split_t(hi);
    for ( const auto& half : {first, second} )
    {
        EXPECT_TRUE(std::isfinite(half.before().x()) && std::isfinite(half.before().y()));
        EXPECT_TRUE(std::isfinite(half.after().x()) && std::isfinite(half.after().y()));
        EXPECT_TRUE(std::isfinite(half.lerp_factor(0.5)));
    }
}
