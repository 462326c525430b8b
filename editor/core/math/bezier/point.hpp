#pragma once

#include <array>
#include <cstdint>

#include <QPointF>
#include <QTransform>

namespace kelvane::math::bezier {

/// The four control points of one cubic segment: start, its outgoing handle, the end's
/// incoming handle, end.
using BezierSegment = std::array<QPointF, 4>;

/// How the two tangent handles of a vertex are tied together.
enum PointType : std::int32_t
{
    Corner = 0,      ///< the tangents are independent
    Smooth = 1,      ///< the tangents are collinear through the vertex, lengths independent
    Symmetrical = 2, ///< as Smooth, with equal lengths
};

/// One vertex of a path. The tangents are absolute positions; a tangent lying on pos means
/// the vertex has no handle on that side.
struct Point
{
    QPointF pos;
    QPointF tan_in;
    QPointF tan_out;
    PointType type = Corner;

    Point() = default;
    explicit Point(const QPointF& pos) : pos(pos), tan_in(pos), tan_out(pos) {}
    Point(const QPointF& pos, const QPointF& tan_in, const QPointF& tan_out,
          PointType type = Corner)
        : pos(pos), tan_in(tan_in), tan_out(tan_out), type(type)
    {}

    QPointF position() const { return pos; }

    /// Moves the vertex and both handles by delta.
    void translate(const QPointF& delta);
    /// Moves the vertex with its handles so that it lies on p.
    void translate_to(const QPointF& p);
    void transform(const QTransform& t);

    /// Sets tan_in and re-derives tan_out from the vertex type.
    void drag_tan_in(const QPointF& p);
    /// Sets tan_out and re-derives tan_in from the vertex type.
    void drag_tan_out(const QPointF& p);

    void set_point_type(PointType t);
    /// Re-derives both tangents so that they satisfy the vertex type.
    void adjust_handles_from_type();

    bool operator==(const Point& other) const = default;
};

} // namespace kelvane::math::bezier
