/*
 * Numeric helpers for interpolation, plane geometry, polynomial roots and tolerant comparison. The
 * functions keep no state; cubic_roots falls back to quadratic_roots, which in turn falls back to
 * the linear case, when the leading coefficient nearly vanishes. Roots are neither sorted nor
 * limited to a range, so callers must filter them.
 */
#include "editor/core/math/math.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvane::math {

namespace {

float lerp_channel(float a, float b, double t)
{
    // Clamped because t outside 0 to 1 extrapolates past the range of a colour channel.
    return static_cast<float>(std::clamp(a * (1 - t) + b * t, 0.0, 1.0));
}

} // namespace

QColor lerp(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(
        lerp_channel(a.redF(), b.redF(), t), lerp_channel(a.greenF(), b.greenF(), t),
        lerp_channel(a.blueF(), b.blueF(), t), lerp_channel(a.alphaF(), b.alphaF(), t));
}

QGradientStops lerp(const QGradientStops& a, const QGradientStops& b, double t)
{
    // Lists of different length have no stop-by-stop pairing, so a holds until t reaches 1 and
    // then b takes over.
    if ( a.size() != b.size() )
        return t >= 1 ? b : a;

    QGradientStops result;
    result.reserve(a.size());
    for ( int i = 0; i < a.size(); i++ )
        result.push_back(
            {a[i].first * (1 - t) + b[i].first * t, lerp(a[i].second, b[i].second, t)});
    return result;
}

QPointF line_closest_point(const QPointF& a, const QPointF& b, const QPointF& p)
{
    QPointF ab = b - a;
    // t is not clamped, so the result may lie beyond a or b: for a = (0, 0), b = (10, 0) and p =
    // (15, 3), t is 1.5 and the point (15, 0). a and b must differ.
    double t = QPointF::dotProduct(p - a, ab) / QPointF::dotProduct(ab, ab);
    return a + t * ab;
}

QPointF circle_center(const QPointF& p1, const QPointF& p2, const QPointF& p3)
{
    double x1 = p1.x(), y1 = p1.y();
    double x2 = p2.x(), y2 = p2.y();
    double x3 = p3.x(), y3 = p3.y();
    double s1 = x1 * x1 + y1 * y1;
    double s2 = x2 * x2 + y2 * y2;
    double s3 = x3 * x3 + y3 * y3;
    // Zero when the three points are collinear, so they must not be. For (0, 0), (2, 0), (0, 2) it
    // is 8 and the centre (1, 1).
    double d = 2 * (x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2));
    return {
        (s1 * (y2 - y3) + s2 * (y3 - y1) + s3 * (y1 - y2)) / d,
        (s1 * (x3 - x2) + s2 * (x1 - x3) + s3 * (x2 - x1)) / d,
    };
}

std::optional<QPointF> line_intersection(const QPointF& p1, const QPointF& p2, const QPointF& p3,
                                         const QPointF& p4)
{
    double x1 = p1.x(), y1 = p1.y();
    double x2 = p2.x(), y2 = p2.y();
    double x3 = p3.x(), y3 = p3.y();
    double x4 = p4.x(), y4 = p4.y();
    // Cross product of the two directions, so it shrinks with the lengths as well as with the
    // angle between them. The lines are treated as endless; the crossing may lie outside both
    // pairs of points.
    double det = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
    if ( std::abs(det) <= 1e-5 )
        return {};
    double cross12 = x1 * y2 - y1 * x2;
    double cross34 = x3 * y4 - y3 * x4;
    return QPointF((cross12 * (x3 - x4) - (x1 - x2) * cross34) / det,
                   (cross12 * (y3 - y4) - (y1 - y2) * cross34) / det);
}

std::vector<double> quadratic_roots(double a, double b, double c)
{
    if ( std::abs(a) <= 1e-12 )
    {
        // A constant has no single root to report; the result is empty even if c is zero.
        if ( std::abs(b) <= 1e-12 )
            return {};
        return {-c / b};
    }

    double disc = b * b - 4 * a * c;
    if ( disc < 0 )
        return {};

    double h = -b / (2 * a);
    if ( disc <= 1e-12 )
        return {h};

    // s takes the sign of a, so the smaller root comes first only for positive a.
    double s = std::sqrt(disc) / (2 * a);
    return {h - s, h + s};
}

std::vector<double> cubic_roots(double a, double b, double c, double d)
{
    if ( std::abs(a) <= 1e-12 )
        return quadratic_roots(b, c, d);

    // Dividing by a and substituting t = x − e/3 removes the square term, leaving x³ + 3·p3·x + q
    // = 0. Every root found below is shifted back by e/3.
    double e = b / a;
    double f = c / a;
    double g = d / a;
    double p3 = (3 * f - e * e) / 9;
    double q = (27 * g + 2 * e * e * e - 9 * e * f) / 27;
    double h = q / 2;
    double disc = h * h + p3 * p3 * p3;
    double shift = e / 3;

    if ( disc < 0 )
    {
        // A negative disc implies a negative p3, so the root is real. The three solutions come
        // from cosines a third of a turn apart: t³ − 6t² + 11t − 6 gives 3, 1, 2 in that order.
        double r = std::sqrt(-p3 * p3 * p3);
        double phi = std::acos(std::clamp(-q / (2 * r), -1.0, 1.0));
        double m = 2 * std::cbrt(r);
        constexpr double pi = std::numbers::pi;
        return {
            m * std::cos(phi / 3) - shift,
            m * std::cos((phi + 2 * pi) / 3) - shift,
            m * std::cos((phi + 4 * pi) / 3) - shift,
        };
    }

    if ( disc <= 1e-12 )
    {
        // u is the repeated root: t³ − 6t² + 9t − 4 gives u = −1 and the roots 4 and 1. A triple
        // root appears twice.
        double u = std::cbrt(h);
        return {-2 * u - shift, u - shift};
    }

    double sq = std::sqrt(disc);
    return {std::cbrt(sq - h) - std::cbrt(sq + h) - shift};
}

bool fuzzy_compare(double a, double b)
{
    // The tolerance is relative to the smaller magnitude, so zero equals only zero, however tiny
    // the other value is.
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

bool fuzzy_compare(const QPointF& p, const QPointF& q)
{
    return fuzzy_compare(p.x(), q.x()) && fuzzy_compare(p.y(), q.y());
}

double length(const QPointF& v)
{
    return std::sqrt(v.x() * v.x() + v.y() * v.y());
}

} // namespace kelvane::math
