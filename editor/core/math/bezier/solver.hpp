/*
 * Evaluates, splits and bounds a cubic segment, and finds where two segments cross. The control
 * points are the source of truth and the polynomial coefficients are derived from them, so both
 * must agree before solve, derivative, bounds or intersections is called. The crossing search
 * wraps each segment in an IntersectData, drops pairs whose bounding boxes do not overlap, and
 * halves the remaining ones until they are small enough or the recursion limit is reached.
 * Parameters refer to the whole segment throughout, however small the piece.
 */
#pragma once

#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <QPointF>

#include "editor/core/math/bezier/point.hpp"

namespace kelvane::math::bezier {

/// Polynomial form B(t) = a·t³ + b·t² + c·t + d of one cubic segment.
template <class Type>
class CubicBezierSolver
{
public:
    using Segment = std::array<Type, 4>;

    CubicBezierSolver(const Type& p0, const Type& p1, const Type& p2, const Type& p3)
        : points_{p0, p1, p2, p3}
    {
        rebuild_coeff();
    }

    explicit CubicBezierSolver(const Segment& points) : points_(points) { rebuild_coeff(); }

    const Segment& points() const { return points_; }
    // Writing through this reference leaves a_ to d_ stale; call rebuild_coeff() afterwards.
    // split() reads the points directly, but solve() and derivative() read only the coefficients.
    Segment& points() { return points_; }

    const Type& a() const { return a_; }
    const Type& b() const { return b_; }
    const Type& c() const { return c_; }
    const Type& d() const { return d_; }

    /// Recomputes the coefficients after the control points change.
    void rebuild_coeff()
    {
        // The Bernstein form multiplied out by powers of t. For one coordinate with the values 0,
        // 1, 1, 0 this gives a = 0, b = −3, c = 3, d = 0, so solve(0.5) is 0.75.
        a_ = -points_[0] + 3 * points_[1] - 3 * points_[2] + points_[3];
        b_ = 3 * points_[0] - 6 * points_[1] + 3 * points_[2];
        c_ = 3 * (points_[1] - points_[0]);
        d_ = points_[0];
    }

    Type solve(double t) const { return ((a_ * t + b_) * t + c_) * t + d_; }

    Type derivative(double t) const { return (3 * a_ * t + 2 * b_) * t + c_; }

    /// The parts from 0 to t and from t to 1.
    std::array<Segment, 2> split(double t) const
    {
        const Segment& p = points_;
        // Both handles lie on their end points, so the segment is a straight line. The parts keep
        // their handles on their own ends and therefore take this branch again when split further.
        if ( p[0] == p[1] && p[2] == p[3] )
        {
            Type s = lerp(p[0], p[3], t);
            return {Segment{p[0], p[0], s, s}, Segment{s, s, p[3], p[3]}};
        }

        // De Casteljau's construction: each round interpolates between neighbours of the round
        // before. Values 0, 1, 1, 0 at t = 0.5 give the parts 0, 0.5, 0.75, 0.75 and 0.75, 0.75,
        // 0.5, 0. Both parts store the same s, so they join without a gap.
        Type q0 = lerp(p[0], p[1], t);
        Type q1 = lerp(p[1], p[2], t);
        Type q2 = lerp(p[2], p[3], t);
        Type r0 = lerp(q0, q1, t);
        Type r1 = lerp(q1, q2, t);
        Type s = lerp(r0, r1, t);
        return {Segment{p[0], q0, r0, s}, Segment{s, r1, q2, p[3]}};
    }

    /// Minimum and maximum corner of the tight bounding box.
    std::array<Type, 2> bounds() const
    {
        // A coordinate can peak only at an end point or where its derivative is zero. The roots of
        // x and y share one list: testing a root of x against y as well does no harm, since that
        // point is on the curve too.
        std::vector<double> roots;
        extrema_roots(a_.x(), b_.x(), c_.x(), roots);
        extrema_roots(a_.y(), b_.y(), c_.y(), roots);

        Type min = points_[0];
        Type max = points_[0];
        auto include = [&min, &max](const Type& p) {
            min.setX(std::min(min.x(), p.x()));
            min.setY(std::min(min.y(), p.y()));
            max.setX(std::max(max.x(), p.x()));
            max.setY(std::max(max.y(), p.y()));
        };
        include(points_[3]);
        for ( double t : roots )
            include(solve(t));
        return {min, max};
    }

    /// Parameter pairs (t on this segment, t on the other) where the segments meet, found by
    /// subdividing bounding boxes.
    std::vector<std::pair<double, double>> intersections(const CubicBezierSolver& other,
                                                         int max_count, double tolerance,
                                                         int max_recursion) const;

private:
    static Type lerp(const Type& a, const Type& b, double t) { return a * (1 - t) + b * t; }

    /// Roots within [0, 1] of the derivative 3a·t² + 2b·t + c of one coordinate.
    static void extrema_roots(double a, double b, double c, std::vector<double>& roots)
    {
        double qa = 3 * a;
        double qb = 2 * b;
        double disc = qb * qb - 4 * qa * c;
        if ( disc < 0 )
            return;

        // The derivative is practically linear here, and the quadratic formula would divide by
        // almost zero. If qb is zero as well, the quotient is infinite or NaN, and accept_root
        // drops both.
        if ( std::abs(qa) <= 1e-12 )
        {
            accept_root(-c / qb, roots);
            return;
        }

        double sq = std::sqrt(disc);
        accept_root((-qb + sq) / (2 * qa), roots);
        // A zero discriminant means both roots coincide, so the second is skipped.
        if ( disc != 0 )
            accept_root((-qb - sq) / (2 * qa), roots);
    }

    static void accept_root(double t, std::vector<double>& roots)
    {
        // Roots that miss the range by rounding, up to 1e-12, are snapped to exactly 0 or 1. NaN
        // fails all of these comparisons and is dropped.
        if ( t >= 0 && t <= 1 )
            roots.push_back(t);
        else if ( t < 0 && t >= -1e-12 )
            roots.push_back(0);
        else if ( t > 1 && std::abs(t - 1) * 1e12 <= 1 )
            roots.push_back(1);
    }

    Segment points_;
    Type a_, b_, c_, d_;
};

/// A piece of a segment under examination by the intersection search.
template <class Type>
struct IntersectData
{
    CubicBezierSolver<Type> solver;
    double width = 0;
    double height = 0;
    Type center;
    // Range of this piece on the original segment; t is its middle and is what gets reported as
    // the crossing.
    double t1 = 0;
    double t2 = 1;
    double t = 0.5;

    IntersectData(const CubicBezierSolver<Type>& solver, double t1, double t2)
        : solver(solver), t1(t1), t2(t2), t((t1 + t2) / 2)
    {
        auto [min, max] = solver.bounds();
        width = max.x() - min.x();
        height = max.y() - min.y();
        center = (min + max) / 2;
    }

    bool overlaps(const IntersectData& other) const
    {
        // Compares doubled centre distances with summed sizes, which avoids halving both. The test
        // is strict: boxes 4 and 2 wide with centres 3 apart only touch, and 6 > 6 fails.
        return width + other.width > 2 * std::abs(center.x() - other.center.x()) &&
               height + other.height > 2 * std::abs(center.y() - other.center.y());
    }

    bool within(double tolerance) const { return tolerance >= width && tolerance >= height; }

    std::array<IntersectData, 2> halves() const
    {
        // Splitting at 0.5 matches t, the middle of t1 and t2. A piece covering 0.5 to 1 yields
        // 0.5 to 0.75 and 0.75 to 1.
        auto parts = solver.split(0.5);
        return {
            IntersectData(CubicBezierSolver<Type>(parts[0]), t1, t),
            IntersectData(CubicBezierSolver<Type>(parts[1]), t, t2),
        };
    }
};

namespace detail {

template <class Type>
void intersect_pieces(const IntersectData<Type>& a, const IntersectData<Type>& b, int depth,
                      int max_count, double tolerance, int max_recursion,
                      std::vector<std::pair<double, double>>& result)
{
    if ( !a.overlaps(b) )
        return;

    // The depth limit ends the search even if the boxes are still larger than the tolerance, so it
    // also bounds the precision of the result. Pairs are not compared with earlier ones: a
    // crossing near a split can be reported by several neighbouring pieces, and each report counts
    // towards max_count.
    if ( depth >= max_recursion || (a.within(tolerance) && b.within(tolerance)) )
    {
        result.emplace_back(a.t, b.t);
        return;
    }

    auto a_halves = a.halves();
    auto b_halves = b.halves();
    for ( const auto& a_half : a_halves )
    {
        for ( const auto& b_half : b_halves )
        {
            intersect_pieces(a_half, b_half, depth + 1, max_count, tolerance, max_recursion,
                             result);
            // Tested after every call so that a full result unwinds through all levels instead of
            // searching the remaining pairs.
            if ( int(result.size()) >= max_count )
                return;
        }
    }
}

} // namespace detail

template <class Type>
std::vector<std::pair<double, double>>
CubicBezierSolver<Type>::intersections(const CubicBezierSolver& other, int max_count,
                                       double tolerance, int max_recursion) const
{
    std::vector<std::pair<double, double>> result;
    detail::intersect_pieces(IntersectData<Type>(*this, 0, 1), IntersectData<Type>(other, 0, 1), 0,
                             max_count, tolerance, max_recursion, result);
    return result;
}

} // namespace kelvane::math::bezier
