/*
 * Lets tests compare points and rectangles within a tolerance and prints both values when they
 * differ. The predicate functions have the shape EXPECT_PRED_FORMAT3 calls: the source texts of
 * the three arguments first, then their values. The macros wrap them as non-fatal checks, so a
 * test runs on after a mismatch.
 */
#pragma once

#include <gtest/gtest.h>

#include <QPointF>
#include <QRectF>

#include "editor/core/math/bezier/bezier.hpp"

namespace kelvane::math::test {

inline ::testing::AssertionResult points_near(const char* a_expr, const char* b_expr, const char*,
                                              const QPointF& a, const QPointF& b, double tolerance)
{
    // The tolerance is inclusive and applies to each axis alone, not to the distance: with 0.5,
    // (0, 0) and (0.5, 0.5) pass though they lie about 0.71 apart. A NaN coordinate makes the
    // comparison false and so counts as a difference.
    if ( std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance )
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << a_expr << " = (" << a.x() << ", " << a.y() << ") differs from " << b_expr << " = ("
           << b.x() << ", " << b.y() << ") by more than " << tolerance;
}

inline ::testing::AssertionResult rects_near(const char* a_expr, const char* b_expr, const char*,
                                             const QRectF& a, const QRectF& b, double tolerance)
{
    auto near = [tolerance](double x, double y) { return std::abs(x - y) <= tolerance; };
    // Edges are compared rather than position and size, so errors that add up are caught: x and
    // width each too large by 0.08 put the right edge off by 0.16, which fails a tolerance of 0.1.
    if ( near(a.left(), b.left()) && near(a.top(), b.top()) && near(a.right(), b.right()) &&
         near(a.bottom(), b.bottom()) )
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << a_expr << " = (" << a.left() << ", " << a.top() << ")-(" << a.right() << ", "
           << a.bottom() << ") differs from " << b_expr << " = (" << b.left() << ", " << b.top()
           << ")-(" << b.right() << ", " << b.bottom() << ") by more than " << tolerance;
}

} // namespace kelvane::math::test

#define EXPECT_POINT_NEAR(a, b, tol)                                                               \
    EXPECT_PRED_FORMAT3(::kelvane::math::test::points_near, a, b, tol)
#define EXPECT_RECT_NEAR(a, b, tol)                                                                \
    EXPECT_PRED_FORMAT3(::kelvane::math::test::rects_near, a, b, tol)

// Exact comparison of points, for results that must be bit-for-bit the inputs.
#define EXPECT_POINT_EQ(a, b)                                                                      \
    do                                                                                             \
    {                                                                                              \
        QPointF pa_ = (a), pb_ = (b);                                                              \
        EXPECT_EQ(pa_.x(), pb_.x()) << #a " vs " #b;                                               \
        EXPECT_EQ(pa_.y(), pb_.y()) << #a " vs " #b;                                               \
    } while ( false )
