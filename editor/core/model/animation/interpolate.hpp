#pragma once

#include <cmath>
#include <limits>

#include <QColor>
#include <QGradientStops>
#include <QPointF>
#include <QSizeF>
#include <QVector2D>

#include "editor/core/math/bezier/bezier.hpp"
#include "editor/core/math/math.hpp"

namespace kelvane::model::detail {

/// Value of an animated T between a and b at the interpolation factor f (not clamped).
inline float interpolate(float a, float b, double f)
{
    return float(double(a) * (1 - f) + double(b) * f);
}

/// Truncated toward zero; a result outside the range of int is held at its limit.
inline int interpolate(int a, int b, double f)
{
    double v = double(a) * (1 - f) + double(b) * f;
    if ( std::isnan(v) )
        return a;
    if ( v >= double(std::numeric_limits<int>::max()) )
        return std::numeric_limits<int>::max();
    if ( v <= double(std::numeric_limits<int>::min()) )
        return std::numeric_limits<int>::min();
    return int(v);
}

/// Per channel on the floating-point values; every channel, alpha included, stays in 0..1
/// (math::lerp clamps) so an overshooting easing still gives a valid colour.
inline QColor interpolate(const QColor& a, const QColor& b, double f)
{
    return math::lerp(a, b, f);
}

inline QSizeF interpolate(const QSizeF& a, const QSizeF& b, double f)
{
    return QSizeF(a.width() * (1 - f) + b.width() * f, a.height() * (1 - f) + b.height() * f);
}

inline QVector2D interpolate(const QVector2D& a, const QVector2D& b, double f)
{
    float g = float(1 - f);
    float h = float(f);
    return QVector2D(a.x() * g + b.x() * h, a.y() * g + b.y() * h);
}

inline QGradientStops interpolate(const QGradientStops& a, const QGradientStops& b, double f)
{
    return math::lerp(a, b, f);
}

inline math::bezier::Bezier interpolate(const math::bezier::Bezier& a,
                                        const math::bezier::Bezier& b, double f)
{
    return a.lerp(b, f);
}

inline QPointF interpolate(const QPointF& a, const QPointF& b, double f)
{
    return a * (1 - f) + b * f;
}

} // namespace kelvane::model::detail
