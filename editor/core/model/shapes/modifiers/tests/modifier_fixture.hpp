/*
 * Shared helpers for modifier tests: builders for small input curves, a point comparison with a
 * tolerance and a numeric length measure.
 */
#pragma once

#include <cmath>
#include <initializer_list>

#include <gtest/gtest.h>

#include "editor/core/math/bezier/bezier.hpp"

namespace kelvane::model::test {

using math::bezier::Bezier;
using math::bezier::Corner;
using math::bezier::MultiBezier;
using math::bezier::Point;

/// A polyline of corner points with no handles.
inline Bezier polyline(std::initializer_list<QPointF> points, bool closed)
{
    Bezier bezier;
    for ( const QPointF& p : points )
        bezier.points().push_back(Point(p));
    bezier.set_closed(closed);
    return bezier;
}

inline MultiBezier single(const Bezier& bezier)
{
    MultiBezier multi;
    multi.beziers().push_back(bezier);
    return multi;
}

/// The closed square (0, 0), (100, 0), (100, 100), (0, 100).
inline Bezier square()
{
    return polyline({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true);
}

// Each coordinate is compared on its own, so a point off by the tolerance in both still passes.
// NaN fails, since its comparisons are false. The result carries both points, which a failing
// EXPECT_TRUE prints.
inline ::testing::AssertionResult near_point(const QPointF& actual, const QPointF& expected,
                                             double tolerance = 1e-3)
{
    if ( std::abs(actual.x() - expected.x()) <= tolerance &&
         std::abs(actual.y() - expected.y()) <= tolerance )
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x() << ", " << actual.y() << ") is not ("
                                         << expected.x() << ", " << expected.y() << ")";
}

/// Total chord length of a curve sampled finely, for comparisons of trimmed lengths.
inline double curve_length(const Bezier& bezier)
{
    double total = 0;
    for ( int i = 0; i < bezier.segment_count(); i++ )
    {
        // The segment is read as four absolute control points, start, two handles and end, and
        // evaluated with the Bernstein form of the cubic.
        auto s = bezier.segment(i);
        QPointF prev = s[0];
        // Sampling starts at 1 because prev already holds the point at t = 0. Chords cut across
        // bends, so the total can fall slightly short of the true length; compare it with a
        // tolerance.
        for ( int k = 1; k <= 64; k++ )
        {
            double t = k / 64.0, u = 1 - t;
            QPointF p =
                u * u * u * s[0] + 3 * u * u * t * s[1] + 3 * u * t * t * s[2] + t * t * t * s[3];
            total += std::hypot(p.x() - prev.x(), p.y() - prev.y());
            prev = p;
        }
    }
    return total;
}

} // namespace kelvane::model::test
