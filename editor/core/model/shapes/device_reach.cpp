/*
 * Decides whether transforms, rectangles, clip paths and gradients remain finite and near enough
 * once mapped to the device. The checks build on one another, from single points up to whole
 * brushes. Those given a painter read its device transform at the time of the call, so its
 * transform must be set first. A refused gradient or transform is also logged, once per kind,
 * whereas a refused clip is only reported to the caller.
 */
#include "editor/core/model/shapes/device_reach.hpp"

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

/// Elements of a far outline the path clipper still takes at once.
constexpr int far_clip_elements = 64;

QRectF spanned(const QPointF& a, const QPointF& b)
{
    // A gradient may run right to left or upwards, which would give a negative size without
    // normalizing.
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
    // Two opposite corners are enough, since the other two share their coordinates.
    return within_reach(rect.topLeft(), limit) &&
           within_reach(QPointF(rect.x() + rect.width(), rect.y() + rect.height()), limit);
}

bool finite(const QTransform& t)
{
    for ( double m : {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()} )
        if ( !std::isfinite(m) )
            return false;
    return true;
}

bool mapped_within_reach(const QTransform& transform, const QRectF& rect, double limit)
{
    // The order matters: transform and rectangle are known to be finite before mapping. A product
    // that still overflows is caught by the last test.
    return finite(transform) && within_reach(rect, std::numeric_limits<double>::max()) &&
           within_reach(transform.mapRect(rect), limit);
}

// Within the default limit a path may have any number of elements. Beyond it, the mapped bounds
// must be finite and the path short: a plain rectangle, with 5 elements, passes, but a path of 65
// does not.
bool clippable(const QPainter* painter, const QPainterPath& path)
{
    const QTransform& device = painter->deviceTransform();
    const QRectF bounds = path.controlPointRect();
    if ( mapped_within_reach(device, bounds) )
        return true;
    return finite(device) && within_reach(device.mapRect(bounds), std::numeric_limits<double>::max()) &&
           path.elementCount() <= far_clip_elements;
}

bool brush_within_reach(const QPainter* painter, const QBrush& brush)
{
    const QGradient* gradient = brush.gradient();
    // Only logical coordinates can be mapped by the painter's transform as they stand; plain
    // brushes and other gradient modes pass untested.
    if ( !gradient || gradient->coordinateMode() != QGradient::LogicalMode )
        return true;
    // The brush transform applies first, then the device's: a shift by 10 followed by a scale of 2
    // takes x = 1 to 22.
    if ( mapped_within_reach(brush.transform() * painter->deviceTransform(), gradient_span(*gradient)) )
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
    static std::mutex mutex;
    static QSet<QString> warned;
    {
        // The lock covers only the lookup and insertion. It is released before logging, so a log
        // receiver that ends up here again does not deadlock.
        std::lock_guard lock(mutex);
        if ( warned.contains(what) )
            return;
        warned.insert(what);
    }
    app::log::Log(QStringLiteral("Shapes"))
        .log(QStringLiteral("%1 lies beyond the reach of the device and is left out").arg(what),
             app::log::Warning);
}

} // namespace kelvane::model
