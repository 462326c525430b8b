/*
 * Keeps painting within coordinates the device can handle. Points, rectangles and transforms are
 * tested for finite, bounded values; a path whose mapped bounds fit is returned as it is, and one
 * that reaches too far is flattened and cut in device space, then mapped back. Gradients and
 * transforms are not cut but refused, and the caller has to skip the painting. Refusals are logged
 * through warn_once, whose set of past messages is shared by all threads.
 */
#include "editor/core/model/rasterizer/device_reach.hpp"

#include <cmath>
#include <limits>
#include <mutex>

#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include "editor/app/log/log.hpp"

namespace kelvane::model {

namespace {

/// The part of a closed polygon on the inner side of one edge of a box, the edge given by
/// the axis, the side and the coordinate it runs along (Sutherland and Hodgman's cut).
QPolygonF cut_at_edge(const QPolygonF& polygon, bool vertical, bool below, double at)
{
    QPolygonF cut;
    const auto inside = [&](const QPointF& p) {
        const double v = vertical ? p.x() : p.y();
        return below ? v <= at : v >= at;
    };
    // Called only for ends on different sides of the edge, so the divisor is not zero. From (0, 0)
    // to (10, 20) with a vertical edge at 4, t is 0.4 and the result (4, 8). The edge's own
    // coordinate is copied, not computed, so rounding cannot put it outside.
    const auto crossing = [&](const QPointF& a, const QPointF& b) {
        const double t = vertical ? (at - a.x()) / (b.x() - a.x()) : (at - a.y()) / (b.y() - a.y());
        return vertical ? QPointF(at, a.y() + (b.y() - a.y()) * t)
                        : QPointF(a.x() + (b.x() - a.x()) * t, at);
    };
    for ( qsizetype i = 0, n = polygon.size(); i < n; i++ )
    {
        // For i = 0 this is the last point, which closes the polygon.
        const QPointF& from = polygon[(i + n - 1) % n];
        const QPointF& to = polygon[i];
        // The crossing must come before the end point to keep the outline's order; an edge that
        // leaves adds the crossing alone.
        if ( inside(to) != inside(from) )
            cut.append(crossing(from, to));
        if ( inside(to) )
            cut.append(to);
    }
    return cut;
}

/// A closed polygon in device coordinates cut to the device's reach.
QPolygonF cut_to_reach(QPolygonF polygon)
{
    polygon = cut_at_edge(polygon, true, false, -device_limit);
    polygon = cut_at_edge(polygon, true, true, device_limit);
    polygon = cut_at_edge(polygon, false, false, -device_limit);
    return cut_at_edge(polygon, false, true, device_limit);
}

QRectF spanned(const QPointF& a, const QPointF& b)
{
    // A gradient may run leftwards or upwards, which would give a negative size.
    return QRectF(a, b).normalized();
}

/// The rectangle in logical coordinates that a gradient's geometry spans.
QRectF gradient_span(const QGradient& gradient)
{
    switch ( gradient.type() )
    {
        case QGradient::LinearGradient:
        {
            const auto& linear = static_cast<const QLinearGradient&>(gradient);
            return spanned(linear.start(), linear.finalStop());
        }
        case QGradient::RadialGradient:
        {
            const auto& radial = static_cast<const QRadialGradient&>(gradient);
            const double r = std::max(radial.radius(), radial.focalRadius());
            const QPointF corner(r, r);
            return spanned(radial.center() - corner, radial.center() + corner) |
                   spanned(radial.focalPoint(), radial.focalPoint());
        }
        case QGradient::ConicalGradient:
        {
            const QPointF center = static_cast<const QConicalGradient&>(gradient).center();
            return spanned(center, center);
        }
        default:
            return {};
    }
}

} // namespace

bool within_reach(const QPointF& point, double limit)
{
    return within_reach(point.x(), limit) && within_reach(point.y(), limit);
}

bool within_reach(const QRectF& rect, double limit)
{
    // Two opposite corners are enough, as the reach is the same interval on both axes.
    return within_reach(rect.topLeft(), limit) &&
           within_reach(QPointF(rect.x() + rect.width(), rect.y() + rect.height()), limit);
}

bool finite(const QTransform& t)
{
    for ( double m :
          {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()} )
        if ( !std::isfinite(m) )
            return false;
    return true;
}

bool mapped_within_reach(const QTransform& transform, const QRectF& rect, double limit)
{
    // The order matters: NaN and infinite input is refused before mapRect computes with it, and a
    // result that overflows fails the last test.
    return finite(transform) && within_reach(rect, std::numeric_limits<double>::max()) &&
           within_reach(transform.mapRect(rect), limit);
}

QPainterPath within_device_reach(const QTransform& device, const QPainterPath& path)
{
    // The control points enclose the curve, so these bounds may be too large but never too small.
    const QRectF bounds = path.controlPointRect();
    if ( mapped_within_reach(device, bounds) )
        return path;
    bool invertible = false;
    const QTransform back = device.inverted(&invertible);
    // Far enough within the largest double that the cut's differences of coordinates stay
    // finite too.
    if ( !mapped_within_reach(device, bounds, std::numeric_limits<double>::max() / 4) ||
         !invertible || !finite(back) )
    {
        warn_out_of_reach(QStringLiteral("A clip"));
        return {};
    }
    QPainterPath within;
    // A new path starts with the odd-even rule, which would change how overlaps fill.
    within.setFillRule(path.fillRule());
    for ( const QPolygonF& polygon : path.toSubpathPolygons(device) )
    {
        const QPolygonF cut = cut_to_reach(polygon);
        // Fewer than three points enclose no area.
        if ( cut.size() > 2 )
            within.addPolygon(back.map(cut));
    }
    return within;
}

bool brush_within_reach(const QPainter* painter, const QBrush& brush)
{
    const QGradient* gradient = brush.gradient();
    // Coordinates in the other modes are not logical ones, so those gradients pass untested.
    if ( !gradient || gradient->coordinateMode() != QGradient::LogicalMode )
        return true;
    // The brush's own transform applies first, then the painter's.
    if ( mapped_within_reach(brush.transform() * painter->deviceTransform(),
                             gradient_span(*gradient)) )
        return true;
    warn_out_of_reach(QStringLiteral("A gradient"));
    return false;
}

bool paints_finitely(const QPainter* painter)
{
    if ( finite(painter->deviceTransform()) )
        return true;
    warn_out_of_reach(QStringLiteral("A transform"));
    return false;
}

void warn_out_of_reach(const QString& what)
{
    warn_once(QStringLiteral("%1 lies beyond the reach of the device and is left out").arg(what));
}

void warn_once(const QString& message)
{
    static std::mutex mutex;
    static QSet<QString> warned;
    {
        // The lock ends before the message is logged, so a slow log does not hold up other
        // threads.
        std::lock_guard lock(mutex);
        if ( warned.contains(message) )
            return;
        warned.insert(message);
    }
    app::log::Log(QStringLiteral("Shapes")).log(message, app::log::Warning);
}

} // namespace kelvane::model
