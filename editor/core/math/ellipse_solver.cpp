/*
 * Turns arcs of a rotated ellipse into cubic Bezier paths. SVG arcs arrive as two end points with
 * flags; from_svg_arc converts them to a centre, a start angle and a signed sweep, and hands these
 * to to_bezier. That walks the sweep in steps of at most a quarter turn, taking positions from
 * point() and handles from derivative() scaled by _alpha().
 */
#include "editor/core/math/ellipse_solver.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "editor/core/math/math.hpp"

namespace kelvane::math {

namespace {

constexpr double pi = std::numbers::pi;

} // namespace

// The angle t runs on the unit circle before the radii stretch it, so it is not the direction seen
// from the centre. With radii 2 and 1, no rotation and t = 45°, the point lies at about (1.41,
// 0.71), a direction of about 27°.
QPointF EllipseSolver::point(double t) const
{
    double rx = radii.x(), ry = radii.y();
    double cr = std::cos(xrot), sr = std::sin(xrot);
    double ct = std::cos(t), st = std::sin(t);
    return center + QPointF(rx * cr * ct - ry * sr * st, rx * sr * ct + ry * cr * st);
}

QPointF EllipseSolver::derivative(double t) const
{
    double rx = radii.x(), ry = radii.y();
    double cr = std::cos(xrot), sr = std::sin(xrot);
    double ct = std::cos(t), st = std::sin(t);
    return {-rx * cr * st - ry * sr * ct, -rx * sr * st + ry * cr * ct};
}

bezier::Bezier EllipseSolver::to_bezier(double start, double sweep) const
{
    using bezier::Point;

    bezier::Bezier result;
    double dir = start + sweep < start ? -1 : 1;
    double remaining = std::abs(sweep);
    double angle = start;

    double step = dir * std::min(remaining, pi / 2);
    QPointF p = point(angle);
    // The incoming handle sits on the point itself because nothing precedes the start of the arc.
    result.points().push_back(
        Point(p, p, p + _alpha(step) * derivative(angle), bezier::Symmetrical));

    double previous_step = step;
    // The body runs at least once, so a zero sweep still yields two coinciding points.
    do
    {
        step = dir * std::min(remaining, pi / 2);
        if ( step != previous_step )
        {
            // The last segment spans less than a quarter turn: the handle leaving the point
            // before it must be sized for that shorter span, or the arc bulges away from the
            // ellipse. Its two handles then differ in length, so the point is only smooth.
            Point& previous = result.back();
            previous.tan_out = previous.pos + _alpha(step) * derivative(angle);
            previous.type = bezier::Smooth;
        }
        previous_step = step;
        angle += step;
        p = point(angle);
        // For a backward step _alpha is negative, which turns the handle around to match the
        // direction of travel.
        QPointF handle = _alpha(step) * derivative(angle);
        result.points().push_back(Point(p, p - handle, p + handle, bezier::Symmetrical));
        double left = remaining - std::abs(step);
        // An infinite or absurdly large sweep would never run down: stop instead of hanging.
        if ( left == remaining )
            break;
        remaining = left;
    } while ( remaining > 0 );

    // Four quarter steps leave a fifth point on top of the first. Its incoming handle moves to the
    // first point before it is removed, otherwise the closing segment would lose its curvature
    // there. A full negative turn does not match and stays open.
    if ( result.size() > 1 && fuzzy_compare(sweep, 2 * pi) )
    {
        result.close();
        result[0].tan_in = result.back().tan_in;
        result.points().pop_back();
    }

    return result;
}

bezier::Bezier EllipseSolver::from_svg_arc(const QPointF& start, double rx, double ry,
                                           double xrot_degrees, bool large_arc, bool sweep,
                                           const QPointF& end)
{
    rx = std::abs(rx);
    ry = std::abs(ry);
    double phi = xrot_degrees * pi / 180;
    double cp = std::cos(phi), sp = std::sin(phi);

    // From here on the work is done in a frame centred between the end points and aligned with the
    // ellipse axes.
    QPointF half = (start - end) / 2;
    double x1 = cp * half.x() + sp * half.y();
    double y1 = -sp * half.x() + cp * half.y();

    double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    // The radii are too small to span the end points and are enlarged until they just do. For end
    // points 10 apart and both radii 3, lambda is 25/9 and the radii become 5.
    if ( lambda > 1 )
    {
        double scale = std::sqrt(lambda);
        rx *= scale;
        ry *= scale;
    }

    double rx2 = rx * rx, ry2 = ry * ry;
    double s = (rx2 * ry2 - rx2 * y1 * y1 - ry2 * x1 * x1) / (rx2 * y1 * y1 + ry2 * x1 * x1);
    // After enlarging, the exact value is zero, but rounding can push it below, and the square
    // root would give NaN.
    if ( s < 0 )
        s = 0;
    double k = std::sqrt(s);
    // Two ellipses fit the end points, and the sign picks the centre. From (0, 0) to (6, 0) with
    // radii 5, k is ±4/3: differing flags give the centre (3, 4), equal flags (3, −4).
    if ( large_arc == sweep )
        k = -k;

    double cx1 = k * rx * y1 / ry;
    double cy1 = -k * ry * x1 / rx;
    QPointF center = QPointF(cp * cx1 - sp * cy1, sp * cx1 + cp * cy1) + (start + end) / 2;

    QPointF u((x1 - cx1) / rx, (y1 - cy1) / ry);
    QPointF v((-x1 - cx1) / rx, (-y1 - cy1) / ry);
    double theta1 = _angle(QPointF(1, 0), u);
    double delta = std::fmod(_angle(u, v), 2 * pi);
    // _angle returns the shorter way round; a full turn is added or removed when that runs against
    // the sweep flag. In the example above, 73.7° becomes −286.3° when sweep is off.
    if ( sweep && delta < 0 )
        delta += 2 * pi;
    else if ( !sweep && delta > 0 )
        delta -= 2 * pi;

    return EllipseSolver(center, QPointF(rx, ry), phi).to_bezier(theta1, delta);
}

double EllipseSolver::_alpha(double s)
{
    // The tangent grows without bound towards a half turn; to_bezier stays at a quarter turn or
    // less, where the factor is about 0.549. An eighth turn gives about 0.265.
    double tan_half = std::tan(s / 2);
    return std::sin(s) * (std::sqrt(4 + 3 * tan_half * tan_half) - 1) / 3;
}

double EllipseSolver::_angle(const QPointF& u, const QPointF& v)
{
    double cosine = QPointF::dotProduct(u, v) / (length(u) * length(v));
    // Rounding can take the cosine of parallel vectors just past ±1, where acos returns NaN.
    // Neither vector may have zero length.
    double angle = std::acos(std::clamp(cosine, -1.0, 1.0));
    if ( u.x() * v.y() - u.y() * v.x() < 0 )
        angle = -angle;
    return angle;
}

QPointF EllipseSolver::_matrix_mul(double angle, const QPointF& p, double sign)
{
    double c = std::cos(angle), s = std::sin(angle);
    return {c * p.x() - sign * s * p.y(), sign * s * p.x() + c * p.y()};
}

} // namespace kelvane::math
