/*
 * Keeps the tangent handles of a path vertex consistent while the vertex is moved, transformed or
 * edited. Handles are absolute positions, so a move carries all three points along. Dragging one
 * handle re-derives only the other through derive_partner, while a change of type may turn both
 * through adjust_handles_from_type.
 */
#include "editor/core/math/bezier/point.hpp"

#include <cmath>
#include <numbers>

#include "editor/core/math/math.hpp"

namespace kelvane::math::bezier {

namespace {

constexpr double pi = std::numbers::pi;

QPointF polar(double length, double angle)
{
    return {length * std::cos(angle), length * std::sin(angle)};
}

double angle_of(const QPointF& v)
{
    return std::atan2(v.y(), v.x());
}

/// Re-derives the partner of a tangent that has just been moved.
void derive_partner(const QPointF& pos, const QPointF& moved, QPointF& partner, PointType type)
{
    if ( type == Symmetrical )
    {
        partner = 2 * pos - moved;
    }
    else if ( type == Smooth )
    {
        // Only the direction follows the moved handle; the partner keeps its own length. A Corner
        // matches neither branch, so its partner stays put.
        double partner_length = math::length(partner - pos);
        partner = pos + polar(partner_length, angle_of(moved - pos) + pi);
    }
}

} // namespace

void Point::translate(const QPointF& delta)
{
    pos += delta;
    tan_in += delta;
    tan_out += delta;
}

void Point::translate_to(const QPointF& p)
{
    translate(p - pos);
}

void Point::transform(const QTransform& t)
{
    pos = t.map(pos);
    tan_in = t.map(tan_in);
    tan_out = t.map(tan_out);
}

void Point::drag_tan_in(const QPointF& p)
{
    tan_in = p;
    derive_partner(pos, tan_in, tan_out, type);
}

void Point::drag_tan_out(const QPointF& p)
{
    tan_out = p;
    derive_partner(pos, tan_out, tan_in, type);
}

void Point::set_point_type(PointType t)
{
    type = t;
    adjust_handles_from_type();
}

void Point::adjust_handles_from_type()
{
    if ( type == Corner )
        return;

    double length_in = math::length(tan_in - pos);
    double length_out = math::length(tan_out - pos);
    double angle_in = angle_of(tan_in - pos);
    double angle_out = angle_of(tan_out - pos);

    // Averages the incoming direction with the reverse of the outgoing one: 170° in and −30° out
    // give 160°, so the handles end at 160° and 340°.
    double direction = (angle_in + angle_out + pi) * 0.5;
    // Without this half turn, 0° in and 180° out would swap the two handles.
    if ( angle_out > angle_in )
        direction += pi;

    if ( type == Symmetrical )
        length_in = length_out = (length_in + length_out) * 0.5;

    tan_in = pos + polar(length_in, direction);
    tan_out = pos + polar(length_out, direction + pi);
}

} // namespace kelvane::math::bezier
