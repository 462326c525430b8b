/*
 * Redraws each curve as a row of points pushed alternately to either side of it. The process
 * method turns the animated frequency into a bounded number of inner points, the same for all
 * curves, and handles the curves one at a time. For each, a corner is placed at the start, then
 * the inner points of a segment and the corner that ends it, with one side flag carried through so
 * that the alternation never breaks.
 */
#include "editor/core/model/shapes/modifiers/zig_zag.hpp"

#include <cmath>

#include "editor/core/math/bezier/length_data.hpp"

namespace kelvane::model {

using math::bezier::Bezier;
using math::bezier::LengthData;
using math::bezier::MultiBezier;
using math::bezier::Point;
using Solver = math::bezier::CubicBezierSolver<QPointF>;

namespace {

constexpr double pi = 3.14159265358979323846;

/// Angle of the displacement (normal) direction of d: atan2 with the x component first.
double theta(const QPointF& d)
{
    return std::atan2(d.x(), d.y());
}

/// Usual angle of d.
double alpha(const QPointF& d)
{
    return std::atan2(d.y(), d.x());
}

QPointF unit(double angle)
{
    return QPointF(std::cos(angle), std::sin(angle));
}

void set_handles(Point& point, double h, double angle)
{
    point.tan_in = point.pos - h * unit(angle);
    point.tan_out = point.pos + h * unit(angle);
}

/// Appends the displaced vertex between two segments (either may be missing at an open end).
void zig_zag_corner(Bezier& out, const Solver* before, const Solver* after, float amplitude,
                    int side, float h)
{
    QPointF vertex;
    double phi = 0, psi = 0;
    if ( before && after )
    {
        // Directions are taken slightly inside the segments: where a handle lies on its point, the
        // derivative at the very end is zero and has no angle.
        QPointF db = before->derivative(0.99);
        QPointF da = after->derivative(0.01);
        vertex = after->points()[0];
        double mean_theta = (theta(db) + theta(da)) / 2;
        // Averaging angles fails across the ±180° seam: 170° and -170° average to 0°, the opposite
        // direction. Their difference of 340° exceeds 180°, so half a turn is added and gives
        // 180°.
        if ( std::abs(theta(da) - theta(db)) > pi )
            mean_theta += pi;
        phi = -mean_theta;
        psi = (alpha(db) + alpha(da)) / 2;
        if ( std::abs(alpha(da) - alpha(db)) > pi )
            psi += pi;
    }
    else if ( before )
    {
        QPointF db = before->derivative(0.99);
        vertex = before->points()[3];
        phi = -theta(db);
        psi = alpha(db);
    }
    else
    {
        QPointF da = after->derivative(0.01);
        vertex = after->points()[0];
        phi = -theta(da);
        psi = alpha(da);
    }

    float offset = float(side) * amplitude;
    QPointF p = vertex + double(offset) * unit(phi);
    Point point(p, p, p, math::bezier::Corner);
    if ( h != 0 )
        set_handles(point, h, psi);
    out.points().push_back(point);
}

Bezier zig_zag_bezier(const Bezier& curve, float amplitude, int count, ZigZag::Style style)
{
    Bezier out;
    out.set_closed(curve.closed());
    const int segments = curve.segment_count();
    if ( segments == 0 )
        return out;
    // Widened before multiplying, so that many segments with a high count cannot overflow int. The
    // 1 is the starting corner.
    out.points().reserve(qsizetype(segments) * (count + 1) + 1);

    Solver cur(curve.segment(0));
    LengthData table(cur, 20);

    float h = 0;
    // Half the spacing of the points on the first segment, used for the whole curve. In Saw style
    // h stays 0 and the handles stay on their points.
    if ( style == ZigZag::Wave )
        h = float(table.length() / (count + 1) * 0.5);

    Solver last(curve.segment(segments - 1));
    zig_zag_corner(out, curve.closed() ? &last : nullptr, &cur, amplitude, -1, h);

    int side = -1;
    for ( int i = 1; i <= segments; i++ )
    {
        Solver prev = cur;
        LengthData prev_table = std::move(table);
        // The corner before this segment used side as it was, so it flips here; inner points flip
        // it after use, leaving the right value for the closing corner.
        side = -side;
        for ( int j = 0; j < count; j++ )
        {
            // Three inner points go at 1/4, 2/4 and 3/4 of the length; the segment's ends are left
            // to the corners.
            double t = prev_table.at_ratio(double(j + 1) / (count + 1)).ratio;
            QPointF d = prev.derivative(t);
            float offset = float(side) * amplitude;
            double th = theta(d);
            QPointF p = prev.solve(t) + double(offset) * QPointF(std::cos(th), -std::sin(th));
            Point point(p, p, p, math::bezier::Corner);
            if ( style == ZigZag::Wave )
                set_handles(point, h, alpha(d));
            out.points().push_back(point);
            side = -side;
        }

        if ( i == segments && !curve.closed() )
        {
            zig_zag_corner(out, &prev, nullptr, amplitude, side, h);
        }
        else
        {
            // On a closed curve the last round wraps to segment 0, so the closing corner is
            // computed at the starting vertex again.
            cur = Solver(curve.segment(i % segments));
            table = LengthData(cur, 20);
            zig_zag_corner(out, &prev, &cur, amplitude, side, h);
        }
    }
    return out;
}

} // namespace

ZigZag::ZigZag(Document* document) : StaticOverrides(document) {}

MultiBezier ZigZag::process(FrameTime t, const MultiBezier& in) const
{
    if ( in.empty() )
        return {};

    float f = frequency.get_at(t);
    float a = amplitude.get_at(t);
    float rounded = std::trunc(f + std::copysign(0.5f, f));
    int n = 0;
    // Compared as float before the cast, since converting a value too large for int is undefined.
    // Negative, infinite and NaN frequencies leave n at 0, which still displaces the corners.
    if ( std::isfinite(rounded) && rounded > 0 )
        n = rounded >= float(max_frequency) ? max_frequency : int(rounded);

    // Every segment of the input grows into n ridges of about two points each.
    n = copies_within_budget(n, 2 * point_count(in));

    MultiBezier out;
    for ( const Bezier& curve : in )
        out.beziers().push_back(zig_zag_bezier(curve, a, n, style.get()));
    return out;
}

} // namespace kelvane::model

KELVANE_OBJECT_REGISTER(kelvane::model::ZigZag)
