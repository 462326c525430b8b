#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>

class QBrush;
class QPainter;
class QPainterPath;

namespace kelvane::model {

/// Device coordinates, in pixels from the origin, that painting handles: well past any image
/// painted here, well within the painter's integer coordinates.
inline constexpr double device_limit = 1 << 20;

/// Finite and no further than limit from zero (false for NaN).
constexpr bool within_reach(double value, double limit = device_limit)
{
    return value >= -limit && value <= limit;
}

/// The value brought within limit of zero; 0 for NaN, which no clamp brings anywhere.
constexpr double clamped_to_reach(double value, double limit = device_limit)
{
    return value != value ? 0 : value < -limit ? -limit : value > limit ? limit : value;
}

bool within_reach(const QPointF& point, double limit = device_limit);

/// Every edge of the rectangle within reach.
bool within_reach(const QRectF& rect, double limit = device_limit);

/// Every coefficient of the transform finite.
bool finite(const QTransform& transform);

/// Whether the rectangle, mapped through the transform, lies within reach: false where either
/// is not finite.
bool mapped_within_reach(const QTransform& transform, const QRectF& rect,
                         double limit = device_limit);

/**
 * The part of a path within the device's reach, for a painter with this device transform, in
 * the path's own coordinates: each subpath flattened on the device and cut to the reach, so
 * that inside the reach it winds round every point as before. Empty, with a warning, where
 * the path or the transform is not finite or the transform cannot be undone.
 */
QPainterPath within_device_reach(const QTransform& device, const QPainterPath& path);

/// Whether a gradient brush (any other brush passes) lies within the device's reach on this
/// painter: the painter's gradient fill indexes its colour table out of bounds beyond it. A
/// fill or stroke with a gradient beyond it is left out, with a warning.
bool brush_within_reach(const QPainter* painter, const QBrush& brush);

/// Whether the painter's transform is finite; where it is not, what it paints is left out,
/// with a warning.
bool paints_finitely(const QPainter* painter);

/// Logs that what (a phrase such as "A mask") lies beyond the device's reach and is left out:
/// once in a run for each phrase, however often it is left out.
void warn_out_of_reach(const QString& what);

/// Logs a warning of what painting drew otherwise than the document asks: once in a run for
/// each message, however often it is drawn so.
void warn_once(const QString& message);

} // namespace kelvane::model
