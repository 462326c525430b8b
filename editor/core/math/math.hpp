#pragma once

#include <optional>
#include <vector>

#include <QColor>
#include <QGradientStops>
#include <QPointF>

namespace kelvane::math {

/// Handle length, as a fraction of the radius, of a cubic that draws a quarter circle:
/// 4/3 · (√2 − 1), which puts the arc's middle on the circle.
constexpr double quarter_circle_handle = 0.5522847498307936;

/// Linear interpolation a·(1 − t) + b·t; t is not clamped.
template <class T>
T lerp(const T& a, const T& b, double t)
{
    return static_cast<T>(a * (1 - t) + b * t);
}

/// Per-channel interpolation of the floating-point red, green, blue and alpha values.
/// The channels are kept within [0, 1] so that overshooting factors still give a valid
/// RGB colour.
QColor lerp(const QColor& a, const QColor& b, double t);

/// Stop-by-stop interpolation of offsets and colours when both lists have the same length;
/// otherwise the whole of b when t ≥ 1 and the whole of a for any smaller t.
QGradientStops lerp(const QGradientStops& a, const QGradientStops& b, double t);

/// Point of the infinite line through a and b closest to p (the factor is not clamped).
QPointF line_closest_point(const QPointF& a, const QPointF& b, const QPointF& p);

/// Centre of the circle through three points.
QPointF circle_center(const QPointF& p1, const QPointF& p2, const QPointF& p3);

/// Intersection of the line through p1 and p2 with the line through p3 and p4; none when
/// the determinant is at most 1e-5 in magnitude.
std::optional<QPointF> line_intersection(const QPointF& p1, const QPointF& p2, const QPointF& p3,
                                         const QPointF& p4);

/// Real roots of a·t² + b·t + c.
std::vector<double> quadratic_roots(double a, double b, double c);

/// Real roots of a·t³ + b·t² + c·t + d, neither sorted nor limited to an interval.
std::vector<double> cubic_roots(double a, double b, double c, double d);

/// Relative comparison of two doubles: |a − b|·10^12 ≤ min(|a|, |b|); 0 equals only 0.
bool fuzzy_compare(double a, double b);

/// Both coordinates pass the relative comparison.
bool fuzzy_compare(const QPointF& p, const QPointF& q);

/// Length of a vector.
double length(const QPointF& v);

} // namespace kelvane::math
