/*
 * Rounds outlines by putting two points in place of each rounded vertex, one on either adjacent
 * edge, with handles pointing back toward the vertex so that a single cubic spans the corner. The
 * process method walks each curve and get_vert_tan places one cut at a time.
 */
#include "editor/core/model/shapes/modifiers/round_corners.hpp"

#include <algorithm>
#include <cmath>

namespace kelvane::model {

using math::bezier::Bezier;
using math::bezier::MultiBezier;
using math::bezier::Point;

namespace {

/// Handle length of a quarter circle drawn with one cubic, as a fraction of the radius.
constexpr double arc_handle = 0.5519;

struct Cut
{
    // The point is a position, the handle an offset from it, so callers add the two.
    QPointF point;
    QPointF handle;
};

/// Where the edge from v toward the neighbour k is cut, and the handle back toward v.
Cut get_vert_tan(const Bezier& curve, const QPointF& v, int k, double radius)
{
    const int n = curve.size();
    if ( k == -1 )
        k = n - 1;
    QPointF q = curve[k % n].pos;
    QPointF delta = q - v;
    double d = std::hypot(delta.x(), delta.y());
    // No cut passes the middle of its edge, so the cuts from both ends can meet but not cross.
    // Radius 10 on an edge of 100 gives e = 0.1 and a handle of 5.519; on an edge of 12 it gives e
    // = 0.5. Coinciding vertices give 0 instead of a division by zero.
    double e = d != 0 ? std::min(d / 2, radius) / d : 0;
    QPointF p = v + delta * e;
    return {p, (p - v) * -arc_handle};
}

} // namespace

RoundCorners::RoundCorners(Document* document) : StaticOverrides(document) {}

MultiBezier RoundCorners::process(FrameTime t, const MultiBezier& in) const
{
    const double r = radius.get_at(t);
    MultiBezier out;
    for ( const Bezier& curve : in )
    {
        Bezier rounded;
        rounded.set_closed(curve.closed());
        const int n = curve.size();
        rounded.points().reserve(n * 2);
        for ( int i = 0; i < n; i++ )
        {
            // The ends of an open curve have one neighbour, so they stay as they are, handles
            // included.
            if ( !curve.closed() && (i == 0 || i == n - 1) )
            {
                rounded.points().push_back(curve[i]);
                continue;
            }
            const QPointF v = curve[i].pos;
            Cut before = get_vert_tan(curve, v, i - 1, r);
            rounded.points().push_back(Point(before.point, before.point,
                                             before.point + before.handle, math::bezier::Corner));
            Cut after = get_vert_tan(curve, v, i + 1, r);
            rounded.points().push_back(
                Point(after.point, after.point + after.handle, after.point, math::bezier::Corner));
        }
        out.beziers().push_back(std::move(rounded));
    }
    return out;
}

} // namespace kelvane::model

KELVANE_OBJECT_REGISTER(kelvane::model::RoundCorners)
