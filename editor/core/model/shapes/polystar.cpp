/*
 * Generates a star or polygon outline by walking once around a centre. to_bezier samples the
 * properties at one time and hands them to the static draw, which works from its arguments alone.
 * draw gets each vertex with its two handles from star_vertex.
 */
#include "editor/core/model/shapes/polystar.hpp"

#include <algorithm>
#include <cmath>
#include "editor/core/model/theme_icon.hpp"

namespace kelvane::model {

using math::bezier::Bezier;
using math::bezier::Point;

PolyStar::PolyStar(Document* document) : Shape(document) {}

QString PolyStar::type_name_human() const
{
    return tr("PolyStar");
}

QIcon PolyStar::tree_icon() const
{
    return theme_icon(type.get() == Star ? QStringLiteral("draw-star")
                                         : QStringLiteral("draw-polygon"));
}

QRectF PolyStar::local_bounding_rect(FrameTime t) const
{
    // The inner radius may exceed the outer, so the larger sets the square: 30 and 20 give a side
    // of 60.
    float radius = std::max(inner_radius.get_at(t), outer_radius.get_at(t));
    QPointF center = position.get_at(t);
    return QRectF(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
}

math::bezier::Bezier PolyStar::to_bezier(FrameTime time) const
{
    float radians = float(angle.get_at(time) * M_PI / 180);
    return draw(type.get(), position.get_at(time), inner_radius.get_at(time),
                outer_radius.get_at(time), radians, points.get_at(time),
                inner_roundness.get_at(time), outer_roundness.get_at(time), reversed.get());
}

namespace {

Point star_vertex(const QPointF& center, double angle, double radius, double handle, double sign)
{
    QPointF direction(0, 0);
    if ( radius != 0 )
        direction = QPointF(std::cos(angle), std::sin(angle));
    QPointF pos = center + radius * direction;
    // The radius direction turned by a quarter circle; sign flips it so that the outgoing handle
    // still follows the walk when reversed.
    QPointF tangent = handle * sign * QPointF(-direction.y(), direction.x());
    return Point(pos, pos - tangent, pos + tangent, math::bezier::Corner);
}

} // namespace

Bezier PolyStar::draw(StarType type, const QPointF& center, float inner_radius, float outer_radius,
                      float angle, int points, float inner_roundness, float outer_roundness,
                      bool reverse)
{
    Bezier bezier;
    bezier.set_closed(true);
    // Leaves before the divisions by points below, with a closed bezier that has no vertices.
    if ( points <= 0 )
        return bezier;
    // Capped before the step is derived, so the outline still makes one full turn.
    points = std::min(points, max_points);

    const double sign = reverse ? -1 : 1;
    // With 5 points this is 36 degrees: at angle 0 the first outer vertex lies at -90 and the
    // inner one after it at -54.
    const double half_step = (M_PI / points) * sign;
    const double start = angle - M_PI / 2;
    // At roundness 1, a quarter of the arc between neighbouring outer vertices: radius 100 and 5
    // points give about 31.4.
    const double outer_handle = double(outer_radius) * 2 * M_PI * outer_roundness / (4.0 * points);
    const double inner_handle = double(inner_radius) * 2 * M_PI * inner_roundness / (4.0 * points);

    bezier.points().reserve(type == Star ? 2 * points : points);
    for ( int i = 0; i < points; i++ )
    {
        double main_angle = start + 2 * i * half_step;
        bezier.points().push_back(
            star_vertex(center, main_angle, outer_radius, outer_handle, sign));
        if ( type == Star )
            bezier.points().push_back(
                star_vertex(center, main_angle + half_step, inner_radius, inner_handle, sign));
    }
    return bezier;
}

} // namespace kelvane::model

KELVANE_OBJECT_REGISTER(kelvane::model::PolyStar)
