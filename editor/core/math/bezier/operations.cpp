/*
 * Finds the nearest point on a path, thins and smooths strokes, and reshapes a segment so that it
 * passes through a given point. Projection measures in squared distances and reports them that
 * way. Thinning removes points by weight and then hands the rest to auto_smooth for new handles.
 * For reshaping, one of the two cubic_struts functions describes the tangent at the wanted point,
 * and cubic_segment_from_struts turns that description back into handles while keeping the
 * segment's ends.
 */
#include "editor/core/math/bezier/operations.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <queue>
#include <utility>
#include <vector>

#include "editor/core/math/bezier/solver.hpp"
#include "editor/core/math/math.hpp"

namespace kelvane::math::bezier {

namespace {

constexpr double max_distance = std::numeric_limits<double>::max();

// Comparing squares orders distances correctly without a square root.
double squared_length(const QPointF& v)
{
    return v.x() * v.x() + v.y() * v.y();
}

QPointF lerp_point(const QPointF& a, const QPointF& b, double t)
{
    return a * (1 - t) + b * t;
}

// One end of the search interval: its curve parameter, its position relative to the target, and
// its squared distance from the target.
struct ProjectEnd
{
    double t;
    QPointF point;
    double distance;
};

/// Halving search between the ends of a segment whose points are relative to the target.
ProjectResult project_relative(const CubicBezierSolver<QPointF>& solver, const QPointF& origin)
{
    const auto& pts = solver.points();
    ProjectEnd lo{0, pts[0], squared_length(pts[0])};
    ProjectEnd hi{1, pts[3], squared_length(pts[3])};

    while ( true )
    {
        double mid_t = (lo.t + hi.t) / 2;
        QPointF mid_point = solver.solve(mid_t);
        ProjectEnd mid{mid_t, mid_point, squared_length(mid_point)};
        // The farther end moves to the middle, so the interval in t halves on each pass; on a tie
        // the upper end moves.
        if ( hi.distance < lo.distance )
            lo = mid;
        else
            hi = mid;

        // Stops once the ends are within 0.1 units, as the span is squared too. The finite check
        // ends the loop for NaN or infinite coordinates, which might never meet the limit.
        double span = squared_length(hi.point - lo.point);
        if ( !std::isfinite(span) || span <= 0.01 )
            break;
    }

    const ProjectEnd& best = hi.distance < lo.distance ? hi : lo;
    return {0, best.t, best.distance, best.point + origin};
}

ProjectResult project_segment(const BezierSegment& segment, const QPointF& p, int index)
{
    // Shifting the target to the origin makes a point's squared length its squared distance. The
    // origin is added back to the result.
    CubicBezierSolver<QPointF> relative(segment[0] - p, segment[1] - p, segment[2] - p,
                                        segment[3] - p);
    ProjectResult found = project_relative(relative, p);
    found.index = index;
    return found;
}

} // namespace

ProjectResult project(const BezierSegment& segment, const QPointF& p)
{
    // If the distance found is not a finite number below the maximum, the comparison fails and the
    // segment's start is returned.
    ProjectResult best{0, 0, max_distance, segment[0]};
    ProjectResult found = project_segment(segment, p, 0);
    if ( found.distance < best.distance )
        best = found;
    return best;
}

ProjectResult project(const Bezier& bezier, const QPointF& p)
{
    // With no geometry the target itself is returned at distance 0.
    if ( bezier.empty() )
        return {0, 0, 0, p};
    if ( bezier.size() == 1 )
        return {0, 0, squared_length(bezier[0].pos - p), bezier[0].pos};

    ProjectResult best{0, 0, max_distance, bezier[0].pos};
    int last = bezier.closed() ? bezier.size() - 1 : bezier.size() - 2;
    for ( int i = 0; i <= last; i++ )
    {
        ProjectResult found = project_segment(bezier.segment(i), p, i);
        // The strict comparison keeps the earliest segment when several are equally near.
        if ( found.distance < best.distance )
            best = found;
    }
    return best;
}

void simplify(Bezier& bezier, double threshold)
{
    const int count = bezier.size();
    // Returning here leaves the existing handles alone; past this point they are recomputed even
    // if no point is removed.
    if ( count <= 2 || threshold <= 0 )
        return;

    // Points stay in place while removals unlink them from a doubly linked list; a heap of
    // (weight, index) finds the next removal in O(log n), so long freehand strokes do not
    // take quadratic time. Equal weights go to the lower index, as a left-to-right scan
    // would pick them. Heap entries made stale by a neighbour's removal are skipped.
    std::vector<int> prev(count), next(count);
    std::vector<double> weight(count, threshold);
    std::vector<bool> removed(count, false);
    for ( int k = 0; k < count; k++ )
    {
        prev[k] = k - 1;
        next[k] = k + 1;
    }

    const auto& points = bezier.points();
    auto weigh = [&points, &prev, &next](int k) {
        QPointF a = points[prev[k]].pos;
        QPointF ab = points[k].pos - a;
        QPointF ac = points[next[k]].pos - a;
        // The cross product is twice the area of the triangle formed with the current neighbours.
        // For (0,0), (1,1), (2,0) it is 2, so a threshold of 3 removes the middle point. Points on
        // a straight line weigh 0 and go first.
        return std::abs(ab.x() * ac.y() - ab.y() * ac.x());
    };

    using Entry = std::pair<double, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
    // The two end points never enter the heap, so they are always kept.
    for ( int k = 1; k < count - 1; k++ )
    {
        weight[k] = weigh(k);
        heap.emplace(weight[k], k);
    }

    while ( !heap.empty() )
    {
        auto [value, k] = heap.top();
        heap.pop();
        // A point reweighed since this entry was pushed has a newer entry with its current weight.
        if ( removed[k] || value != weight[k] )
            continue;
        // The heap yields the smallest weight first, so the rest have reached the threshold too.
        if ( value >= threshold )
            break;

        removed[k] = true;
        next[prev[k]] = next[k];
        prev[next[k]] = prev[k];
        // Both neighbours now form larger or smaller triangles across the gap, so their weights
        // are computed anew after the links change.
        for ( int neighbour : {prev[k], next[k]} )
        {
            if ( neighbour == 0 || neighbour == count - 1 )
                continue;
            weight[neighbour] = weigh(neighbour);
            heap.emplace(weight[neighbour], neighbour);
        }
    }

    QList<Point> kept;
    // The last point's link is count, which ends the walk. The kept points are copied out before
    // the list that points refers to is replaced.
    for ( int k = 0; k < count; k = next[k] )
        kept.push_back(points[k]);
    bezier.points() = std::move(kept);

    auto_smooth(bezier, 0, bezier.size());
}

void auto_smooth(Bezier& bezier, int start, int end)
{
    // Knots K0 … Kn are the points start … end − 1, joined by n segments.
    int n = end - start - 1;
    if ( start < 0 || end > bezier.size() || n < 1 )
        return;

    auto knot = [&bezier, start](int i) { return bezier[start + i].pos; };

    // The unknowns are the outgoing handles, one per segment. Asking for matching slope and
    // curvature at the inner knots ties each handle only to its neighbours, so three diagonals
    // hold the whole system.
    std::vector<double> sub(n), diag(n), super(n);
    std::vector<QPointF> rhs(n);
    if ( n == 1 )
    {
        diag[0] = 2;
        rhs[0] = knot(0) + 2 * knot(1);
    }
    else
    {
        diag[0] = 2;
        super[0] = 1;
        rhs[0] = knot(0) + 2 * knot(1);
        for ( int i = 1; i < n - 1; i++ )
        {
            sub[i] = 1;
            diag[i] = 4;
            super[i] = 1;
            rhs[i] = 4 * knot(i) + 2 * knot(i + 1);
        }
        sub[n - 1] = 2;
        diag[n - 1] = 7;
        rhs[n - 1] = 8 * knot(n - 1) + knot(n);
    }

    // Forward elimination clears the lower diagonal, then the loop below solves from the last row
    // back. Each diagonal entry outweighs the others in its row, so no row swaps are needed. For
    // knots at 0, 3 and 6 on a line, the last row becomes 6x = 24, giving handles at 4 and then 1.
    for ( int i = 1; i < n; i++ )
    {
        double w = sub[i] / diag[i - 1];
        diag[i] -= w * super[i - 1];
        rhs[i] -= w * rhs[i - 1];
    }

    std::vector<QPointF> first_controls(n);
    first_controls[n - 1] = rhs[n - 1] / diag[n - 1];
    for ( int i = n - 2; i >= 0; i-- )
        first_controls[i] = (rhs[i] - super[i] * first_controls[i + 1]) / diag[i];

    for ( int i = 0; i < n; i++ )
    {
        Point& point = bezier[start + i];
        point.tan_out = first_controls[i];
        // Mirroring the outgoing handle about the knot gives equal slopes on both sides: a knot at
        // 3 with its handle at 4 gets the other at 2.
        point.tan_in = 2 * point.pos - first_controls[i];
        point.type = Smooth;
    }
}

QPointF get_quadratic_handle(const BezierSegment& segment, const QPointF& p, double t)
{
    // At the ends s is 1, which makes the ratio 0 and the division below impossible.
    if ( t == 0 )
        return segment[1];
    if ( t == 1 )
        return segment[2];

    double s = t * t * t + (1 - t) * (1 - t) * (1 - t);
    double u = (1 - t) * (1 - t) * (1 - t) / s;
    // q lies on the line between the segment's ends, and its place there depends on t alone. The
    // wanted handle lies on the line from q through p, beyond p. At t = 0.5, s is 0.25 and the
    // ratio 3, so it is a third of the distance from q to p past p.
    QPointF q = u * segment[0] + (1 - u) * segment[3];
    double ratio = std::abs((s - 1) / s);
    return p + (p - q) / ratio;
}

BezierSegment cubic_segment_from_struts(const BezierSegment& segment, const BezierStruts& struts)
{
    double t = struts.factor;
    // The steps below divide by t and by 1 − t, so a point at either end leaves the segment as it
    // is.
    if ( t == 0 || t == 1 )
        return segment;

    QPointF a = get_quadratic_handle(segment, struts.point, t);
    // These lines undo the interpolation steps of a split at t: first from the strut ends to the
    // inner points h1 and h2, then from those to the segment's handles.
    QPointF h1 = a + (struts.e1 - a) / (1 - t);
    QPointF h2 = a + (struts.e2 - a) / t;
    return {
        segment[0],
        segment[0] + (h1 - segment[0]) / t,
        segment[3] + (h2 - segment[3]) / (1 - t),
        segment[3],
    };
}

BezierStruts cubic_struts_idealized(const BezierSegment& segment, const QPointF& p)
{
    constexpr double pi = std::numbers::pi;
    const QPointF& p0 = segment[0];
    const QPointF& p3 = segment[3];

    BezierStruts struts;
    struts.point = p;
    double d1 = math::length(p0 - p);
    double d2 = math::length(p3 - p);
    // The parameter is estimated from the distances to both ends, so a point equally far from each
    // gets 0.5.
    struts.factor = d1 / (d1 + d2);

    QPointF center = math::circle_center(p0, p, p3);
    double angle =
        std::atan2(p3.y() - p0.y(), p3.x() - p0.x()) - std::atan2(p.y() - p0.y(), p.x() - p0.x());
    // fmod keeps the sign, so a negative angle gets a full turn added to bring it into 0 to 2π.
    angle = std::fmod(angle, 2 * pi);
    if ( angle < 0 )
        angle += 2 * pi;

    double de = math::length(p3 - p0) / 3;
    // The side of the chord on which p lies sets the sign, so that e1 points towards the segment's
    // start. The strut's full length is a third of the chord.
    if ( angle < pi )
        de = -de;

    QPointF radial = p - center;
    // The tangent is perpendicular to the circle's radius at p. For ends (0,0) and (6,0) with p =
    // (3,3), the centre is (3,0) and the tangent (−1,0), so e1 is (2,3) and e2 is (4,3).
    QPointF tangent = QPointF(-radial.y(), radial.x()) / math::length(radial);
    struts.e1 = p + struts.factor * de * tangent;
    struts.e2 = p - (1 - struts.factor) * de * tangent;
    return struts;
}

BezierStruts cubic_struts_projection(const BezierSegment& segment, const QPointF& p,
                                     const ProjectResult& projection)
{
    BezierStruts struts;
    struts.point = p;
    double t = struts.factor = projection.factor;
    QPointF f = projection.point;
    QPointF a = get_quadratic_handle(segment, f, t);
    QPointF moved = p - f;
    // The strut ends are the handles that a split at t would give the curve point f. Shifting them
    // by the same offset as the point keeps the tangent's direction and length while the curve is
    // pulled to p.
    struts.e1 = lerp_point(lerp_point(segment[0], segment[1], t), a, t) + moved;
    struts.e2 = lerp_point(a, lerp_point(segment[2], segment[3], t), t) + moved;
    return struts;
}

} // namespace kelvane::math::bezier
