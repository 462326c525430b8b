#include "editor/core/math/bezier/operations.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "editor/core/math/bezier/solver.hpp"
#include "editor/core/math/math.hpp"

namespace kelvane::math::bezier {

namespace {

constexpr double max_distance = std::numeric_limits<double>::max();

double squared_length(const QPointF& v)
{
    return v.x() * v.x() + v.y() * v.y();
}

QPointF lerp_point(const QPointF& a, const QPointF& b, double t)
{
    return a * (1 - t) + b * t;
}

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
        if ( hi.distance < lo.distance )
            lo = mid;
        else
            hi = mid;

        double span = squared_length(hi.point - lo.point);
        if ( !std::isfinite(span) || span <= 0.01 )
            break;
    }

    const ProjectEnd& best = hi.distance < lo.distance ? hi : lo;
    return {0, best.t, best.distance, best.point + origin};
}

ProjectResult project_segment(const BezierSegment& segment, const QPointF& p, int index)
{
    CubicBezierSolver<QPointF> relative(segment[0] - p, segment[1] - p, segment[2] - p, segment[3] - p);
    ProjectResult found = project_relative(relative, p);
    found.index = index;
    return found;
}

double triangle_weight(const Bezier& bezier, int index)
{
    QPointF a = bezier[index - 1].pos;
    QPointF b = bezier[index].pos;
    QPointF c = bezier[index + 1].pos;
    QPointF ab = b - a;
    QPointF ac = c - a;
    return std::abs(ab.x() * ac.y() - ab.y() * ac.x());
}

} // namespace

ProjectResult project(const BezierSegment& segment, const QPointF& p)
{
    ProjectResult best{0, 0, max_distance, segment[0]};
    ProjectResult found = project_segment(segment, p, 0);
    if ( found.distance < best.distance )
        best = found;
    return best;
}

ProjectResult project(const Bezier& bezier, const QPointF& p)
{
    if ( bezier.empty() )
        return {0, 0, 0, p};
    if ( bezier.size() == 1 )
        return {0, 0, squared_length(bezier[0].pos - p), bezier[0].pos};

    ProjectResult best{0, 0, max_distance, bezier[0].pos};
    int last = bezier.closed() ? bezier.size() - 1 : bezier.size() - 2;
    for ( int i = 0; i <= last; i++ )
    {
        ProjectResult found = project_segment(bezier.segment(i), p, i);
        if ( found.distance < best.distance )
            best = found;
    }
    return best;
}

void simplify(Bezier& bezier, double threshold)
{
    if ( bezier.size() <= 2 || threshold <= 0 )
        return;

    // weights[k] belongs to point k; the first entry is the threshold itself and the last
    // point has none, so neither end can be removed.
    std::vector<double> weights;
    weights.push_back(threshold);
    for ( int k = 1; k < bezier.size() - 1; k++ )
        weights.push_back(triangle_weight(bezier, k));

    while ( true )
    {
        int index = -1;
        for ( int k = 0; k < int(weights.size()); k++ )
        {
            if ( weights[k] < threshold && (index == -1 || weights[k] < weights[index]) )
                index = k;
        }
        if ( index == -1 )
            break;

        weights.erase(weights.begin() + index);
        bezier.points().removeAt(index);
        if ( index < int(weights.size()) )
            weights[index] = triangle_weight(bezier, index);
        if ( index >= 2 )
            weights[index - 1] = triangle_weight(bezier, index - 1);
    }

    auto_smooth(bezier, 0, bezier.size());
}

void auto_smooth(Bezier& bezier, int start, int end)
{
    // Knots K0 … Kn are the points start … end − 1, joined by n segments.
    int n = end - start - 1;
    if ( start < 0 || end > bezier.size() || n < 1 )
        return;

    auto knot = [&bezier, start](int i) { return bezier[start + i].pos; };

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
        point.tan_in = 2 * point.pos - first_controls[i];
        point.type = Smooth;
    }
}

QPointF get_quadratic_handle(const BezierSegment& segment, const QPointF& p, double t)
{
    if ( t == 0 )
        return segment[1];
    if ( t == 1 )
        return segment[2];

    double s = t * t * t + (1 - t) * (1 - t) * (1 - t);
    double u = (1 - t) * (1 - t) * (1 - t) / s;
    QPointF q = u * segment[0] + (1 - u) * segment[3];
    double ratio = std::abs((s - 1) / s);
    return p + (p - q) / ratio;
}

BezierSegment cubic_segment_from_struts(const BezierSegment& segment, const BezierStruts& struts)
{
    double t = struts.factor;
    if ( t == 0 || t == 1 )
        return segment;

    QPointF a = get_quadratic_handle(segment, struts.point, t);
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
    struts.factor = d1 / (d1 + d2);

    QPointF center = math::circle_center(p0, p, p3);
    double angle = std::atan2(p3.y() - p0.y(), p3.x() - p0.x()) - std::atan2(p.y() - p0.y(), p.x() - p0.x());
    angle = std::fmod(angle, 2 * pi);
    if ( angle < 0 )
        angle += 2 * pi;

    double de = math::length(p3 - p0) / 3;
    if ( angle < pi )
        de = -de;

    QPointF radial = p - center;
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
    struts.e1 = lerp_point(lerp_point(segment[0], segment[1], t), a, t) + moved;
    struts.e2 = lerp_point(a, lerp_point(segment[2], segment[3], t), t) + moved;
    return struts;
}

} // namespace kelvane::math::bezier
