/*
 * Checks the free functions for polynomial roots, line and circle geometry, relative comparison
 * and interpolation. Root finders are tested with tables of coefficients whose expected roots also
 * fix the order in which they are returned. The remaining tests concentrate on limits: nearly
 * parallel lines, values next to zero, factors outside [0, 1] and lists of different lengths.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "editor/core/math/math.hpp"
#include "test_helpers.hpp"

using namespace kelvane::math;

namespace {

struct RootCase
{
    std::vector<double> coefficients;
    std::vector<double> expected;
};

void expect_roots(const std::vector<double>& actual, const std::vector<double>& expected)
{
    // A wrong count leaves this helper at once, so the loop never reads past the shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for ( std::size_t i = 0; i < actual.size(); i++ )
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << "root " << i;
}

} // namespace

TEST(QuadraticRoots, BranchesAndOrder)
{
    // A double root is reported once. The order follows the sign of the leading coefficient: t² −
    // 1 gives -1 first and its negation gives 1 first. A leading coefficient of 1e-13 counts as
    // zero, which drops a second root near -2e13.
    std::vector<RootCase> cases = {
        {{0, 0, 5}, {}},       {{0, 2, -4}, {2}}, {{1, -2, 1}, {1}},     {{1, 0, -1}, {-1, 1}},
        {{-1, 0, 1}, {1, -1}}, {{1, 0, 1}, {}},   {{1e-13, 2, -4}, {2}},
    };
    for ( const auto& c : cases )
    {
        SCOPED_TRACE(::testing::Message()
                     << c.coefficients[0] << " " << c.coefficients[1] << " " << c.coefficients[2]);
        expect_roots(quadratic_roots(c.coefficients[0], c.coefficients[1], c.coefficients[2]),
                     c.expected);
    }
}

TEST(CubicRoots, BranchesAndOrder)
{
    // The order is that of the formula and not ascending, as in 3, 1, 2. A double root appears
    // once, but the triple root of (t − 1)³ appears twice. Scaling the coefficients by 2 changes
    // nothing, and a leading 1e-13 falls back to the quadratic case.
    std::vector<RootCase> cases = {
        {{1, -6, 11, -6}, {3, 1, 2}}, {{1, -3, 3, -1}, {1, 1}},    {{1, 0, -3, 2}, {-2, 1}},
        {{1, 0, 0, -8}, {2}},         {{1e-13, 1, -3, 2}, {1, 2}}, {{2, -12, 22, -12}, {3, 1, 2}},
        {{-1, 0, 0, 27}, {3}},
    };
    for ( const auto& c : cases )
    {
        SCOPED_TRACE(::testing::Message()
                     << "cubic " << c.coefficients[0] << " " << c.coefficients[1] << " "
                     << c.coefficients[2] << " " << c.coefficients[3]);
        expect_roots(
            cubic_roots(c.coefficients[0], c.coefficients[1], c.coefficients[2], c.coefficients[3]),
            c.expected);
    }
}

TEST(CubicRoots, RootsSatisfyPolynomial)
{
    // Random-looking cubics: every reported root must be a root.
    double coefficients[][4] = {{3, -2, -7, 1}, {0.5, 4, -1, -3}, {-2, 1, 5, 0.25}, {1, 1, 1, 1}};
    for ( auto& c : coefficients )
    {
        auto roots = cubic_roots(c[0], c[1], c[2], c[3]);
        // A real cubic crosses zero at least once, so an empty result would be an error.
        EXPECT_FALSE(roots.empty());
        for ( double t : roots )
            EXPECT_NEAR(((c[0] * t + c[1]) * t + c[2]) * t + c[3], 0, 1e-9);
    }
}

TEST(LineIntersection, AbsoluteDeterminantThreshold)
{
    // These lines are perpendicular and meet at the origin, but the determinant is only
    // 0.001·0.001 = 1e-6 in magnitude, below the limit. The threshold depends on the distance
    // between the points given, not just on the angle.
    EXPECT_FALSE(line_intersection({0, 0}, {0.001, 0}, {0, 0}, {0, 0.001}).has_value());

    auto scaled = line_intersection({0, 0}, {1, 0}, {0, 0}, {0, 1});
    ASSERT_TRUE(scaled.has_value());
    EXPECT_POINT_NEAR(*scaled, QPointF(0, 0), 1e-12);

    auto crossing = line_intersection({0, 0}, {10, 10}, {0, 10}, {10, 0});
    ASSERT_TRUE(crossing.has_value());
    EXPECT_POINT_NEAR(*crossing, QPointF(5, 5), 1e-12);

    EXPECT_FALSE(line_intersection({0, 0}, {10, 0}, {0, 5}, {10, 5}).has_value());
}

TEST(Geometry, ClosestPointAndCircleCenter)
{
    EXPECT_POINT_NEAR(line_closest_point({0, 0}, {10, 0}, {3, 5}), QPointF(3, 0), 1e-12);
    // Not clamped to the segment.
    EXPECT_POINT_NEAR(line_closest_point({0, 0}, {10, 0}, {-4, 2}), QPointF(-4, 0), 1e-12);

    EXPECT_POINT_NEAR(circle_center({1, 0}, {0, 1}, {-1, 0}), QPointF(0, 0), 1e-12);
    // All three points lie 5 away from (2, 2), which catches a formula that works only around the
    // origin.
    EXPECT_POINT_NEAR(circle_center({7, 2}, {2, 7}, {-3, 2}), QPointF(2, 2), 1e-12);

    EXPECT_DOUBLE_EQ(length(QPointF(3, 4)), 5);
}

TEST(FuzzyCompare, RelativeWithoutZeroRule)
{
    // Next to zero the smaller magnitude is 0, so no difference at all is tolerated, however tiny.
    EXPECT_FALSE(fuzzy_compare(QPointF(0, 1), QPointF(1e-300, 1)));
    EXPECT_TRUE(fuzzy_compare(QPointF(1, 1), QPointF(1 + 1e-13, 1)));
    EXPECT_TRUE(fuzzy_compare(QPointF(0, 0), QPointF(0, 0)));
    // The difference scaled by 10^12 is about 10, above the magnitude 1; for 1e-13 above it is
    // about 0.1 and passes.
    EXPECT_FALSE(fuzzy_compare(QPointF(1, 1), QPointF(1 + 1e-11, 1)));
    // Qt's own point equality treats the first pair as equal: the two are not interchangeable.
    EXPECT_TRUE(QPointF(0, 1) == QPointF(1e-300, 1));
}

TEST(Lerp, ScalarsAndPoints)
{
    EXPECT_DOUBLE_EQ(lerp(2.0, 4.0, 0.25), 2.5);
    // Beyond 1 the first weight turns negative: 2·(-0.5) + 4·1.5 = 5.
    EXPECT_DOUBLE_EQ(lerp(2.0, 4.0, 1.5), 5.0);
    EXPECT_POINT_NEAR(lerp(QPointF(0, 0), QPointF(10, -10), 0.3), QPointF(3, -3), 1e-12);
}

TEST(Lerp, ColoursAreRgbAndValid)
{
    QColor mid = lerp(QColor(0, 0, 0, 0), QColor(255, 255, 255, 255), 0.5);
    EXPECT_EQ(mid.spec(), QColor::Rgb);
    EXPECT_NEAR(mid.redF(), 0.5, 1e-4);
    EXPECT_NEAR(mid.alphaF(), 0.5, 1e-4);

    // Inputs given as HSV are blended through their red, green and blue values, and the result is
    // stored as RGB.
    QColor from_hsv = lerp(QColor::fromHsv(0, 255, 255), QColor::fromHsv(0, 255, 255), 0.5);
    EXPECT_EQ(from_hsv.spec(), QColor::Rgb);
    EXPECT_EQ(from_hsv.rgba(), QColor(255, 0, 0).rgba());

    // An overshooting easing factor still gives a valid colour.
    QColor overshoot = lerp(QColor(0, 0, 0, 50), QColor(255, 128, 0, 255), 1.3);
    EXPECT_TRUE(overshoot.isValid());
    EXPECT_EQ(overshoot.spec(), QColor::Rgb);
    EXPECT_DOUBLE_EQ(overshoot.redF(), 1.0);
    EXPECT_DOUBLE_EQ(overshoot.alphaF(), 1.0);

    QColor undershoot = lerp(QColor(0, 0, 0, 50), QColor(255, 128, 0, 255), -0.5);
    EXPECT_TRUE(undershoot.isValid());
    EXPECT_DOUBLE_EQ(undershoot.redF(), 0.0);
}

TEST(Lerp, GradientStops)
{
    QGradientStops a{{0, Qt::black}, {1, Qt::white}};
    QGradientStops b{{0.5, Qt::white}, {0.75, Qt::black}};
    // Offsets are blended in pairs by position in the list: 0 and 0.5 give 0.25, 1 and 0.75 give
    // 0.875.
    QGradientStops mid = lerp(a, b, 0.5);
    ASSERT_EQ(mid.size(), 2);
    EXPECT_DOUBLE_EQ(mid[0].first, 0.25);
    EXPECT_DOUBLE_EQ(mid[1].first, 0.875);
    EXPECT_NEAR(mid[0].second.redF(), 0.5, 1e-4);

    QGradientStops three{{0, Qt::red}, {0.5, Qt::green}, {1, Qt::blue}};
    // Lists of different lengths are not mixed: the result is a right up to factor 1 and then
    // switches to b in one step.
    EXPECT_EQ(lerp(a, three, 0.999), a);
    EXPECT_EQ(lerp(a, three, 1.0), three);
    EXPECT_EQ(lerp(a, three, 2.0), three);
}
