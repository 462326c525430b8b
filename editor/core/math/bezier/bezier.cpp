/*
 * Builds, edits, measures and draws one path, kept as a list of vertices with absolute handle
 * positions and a closed flag. The drawing commands append a vertex and also rewrite the outgoing
 * handle of the vertex before it, so their order matters. Splitting and bounds read the curve
 * through segment(), which wraps the last index round to point 0. Outlines and fills share one
 * drawing routine and differ only in whether straight segments may go in as lines.
 */
#include "editor/core/math/bezier/bezier.hpp"

#include <algorithm>
#include <cmath>

#include "editor/core/math/bezier/solver.hpp"
#include "editor/core/math/math.hpp"

namespace kelvane::math::bezier {

namespace {

QPointF lerp_point(const QPointF& a, const QPointF& b, double t)
{
    return a * (1 - t) + b * t;
}

/// The point inserted when splitting a segment, without its type.
Point split_point(const BezierSegment& s, double t, QPointF& new_out, QPointF& new_in)
{
    // With both handles on its ends a segment is a straight line, but its cubic runs along it at
    // uneven speed: t = 0.25 gives 15.6% of the way. Interpolating the ends puts the point at
    // exactly 25%, and the collapsed handles keep both halves straight.
    if ( s[0] == s[1] && s[2] == s[3] )
    {
        QPointF q = lerp_point(s[0], s[3], t);
        new_out = s[0];
        new_in = s[3];
        return Point(q, q, q);
    }

    // Three rounds of interpolation (De Casteljau) split the curve without changing its shape. q0
    // and q2 become the shortened outer handles, r0 and r1 the handles of the new point, which
    // lies between them.
    QPointF q0 = lerp_point(s[0], s[1], t);
    QPointF q1 = lerp_point(s[1], s[2], t);
    QPointF q2 = lerp_point(s[2], s[3], t);
    QPointF r0 = lerp_point(q0, q1, t);
    QPointF r1 = lerp_point(q1, q2, t);
    new_out = q0;
    new_in = q2;
    return Point(lerp_point(r0, r1, t), r0, r1);
}

} // namespace

void Bezier::clear()
{
    points_.clear();
    closed_ = false;
}

Bezier& Bezier::add_point(const QPointF& p, const QPointF& in_offset, const QPointF& out_offset)
{
    points_.push_back(Point(p, p + in_offset, p + out_offset, Corner));
    return *this;
}

Bezier& Bezier::add_smooth_point(const QPointF& p, const QPointF& in_offset)
{
    points_.push_back(Point(p, p + in_offset, p - in_offset, Smooth));
    return *this;
}

Bezier& Bezier::insert_point(int index, const Point& point)
{
    points_.insert(std::clamp(index, 0, size()), point);
    return *this;
}

Bezier& Bezier::remove_point(int index)
{
    if ( index >= 0 && index < size() )
        points_.removeAt(index);
    return *this;
}

Bezier& Bezier::line_to(const QPointF& p)
{
    // A handle left here by an earlier command would bend the line.
    if ( !points_.empty() )
        points_.back().tan_out = points_.back().pos;
    points_.push_back(Point(p));
    return *this;
}

Bezier& Bezier::quadratic_to(const QPointF& control, const QPointF& p)
{
    if ( !points_.empty() )
    {
        Point& last = points_.back();
        // A quadratic becomes a cubic by placing each handle two thirds of the way from its end to
        // the control. From (0,0) to (6,0) with control (3,3) the handles are (2,2) and (4,2).
        last.tan_out = last.pos + (control - last.pos) * 2.0 / 3.0;
    }
    Point end(p);
    end.tan_in = p + (control - p) * 2.0 / 3.0;
    points_.push_back(end);
    return *this;
}

Bezier& Bezier::cubic_to(const QPointF& handle1, const QPointF& handle2, const QPointF& p)
{
    if ( !points_.empty() )
        points_.back().tan_out = handle1;
    Point end(p);
    end.tan_in = handle2;
    points_.push_back(end);
    return *this;
}

Bezier& Bezier::add_close_point()
{
    if ( !closed_ || points_.empty() )
        return *this;
    // A last point that already lies on the first needs no copy.
    if ( math::fuzzy_compare(points_.front().pos, points_.back().pos) )
        return *this;

    // The copy carries the first point's incoming handle with it, so the closing curve keeps its
    // shape. The two handles facing the gap between the coincident ends are then collapsed. The
    // path stays flagged as closed.
    points_.push_back(points_.front());
    points_.front().tan_in = points_.front().pos;
    points_.back().tan_out = points_.back().pos;
    return *this;
}

int Bezier::segment_count() const
{
    if ( points_.empty() )
        return 0;
    // Closing adds the segment from the last point back to the first: four points give three
    // segments when open and four when closed.
    return closed_ ? size() : size() - 1;
}

BezierSegment Bezier::segment(int index) const
{
    const Point& a = points_[index];
    const Point& b = points_[(index + 1) % size()];
    return {a.pos, a.tan_out, b.tan_in, b.pos};
}

BezierSegment Bezier::inverted_segment(int index) const
{
    const Point& a = points_[index];
    const Point& b = points_[(index + 1) % size()];
    return {b.pos, b.tan_in, a.tan_out, a.pos};
}

void Bezier::set_segment(int index, const BezierSegment& segment)
{
    Point& a = points_[index];
    a.pos = segment[0];
    a.drag_tan_out(segment[1]);
    // For the last index this is point 0, so replacing the closing segment also moves the start of
    // the path.
    Point& b = points_[(index + 1) % size()];
    b.pos = segment[3];
    b.drag_tan_in(segment[2]);
}

void Bezier::split_segment(int index, double t)
{
    if ( points_.empty() )
        return;

    // An index outside the list repeats the end vertex with its handles, and t plays no part.
    if ( index < 0 )
    {
        points_.push_front(points_.front());
        return;
    }
    if ( index >= size() )
    {
        points_.push_back(points_.back());
        return;
    }

    int next = (index + 1) % size();
    QPointF new_out, new_in;
    Point point = split_point(segment(index), t, new_out, new_in);
    // At either end the new point falls on an existing vertex and takes over its type.
    if ( t <= 0 )
        point.type = points_[index].type;
    else if ( t >= 1 )
        point.type = points_[next].type;
    else
        point.type = Smooth;

    // Both neighbours are updated before the insertion, which shifts the later indices. For a
    // closing segment next is 0 and the new point goes to the end of the list.
    points_[index].tan_out = new_out;
    points_[next].tan_in = new_in;
    points_.insert(index + 1, point);
}

Point Bezier::split_segment_point(int index, double t) const
{
    if ( points_.empty() )
        return Point();
    if ( index < 0 )
        return points_.front();
    if ( index >= size() )
        return points_.back();
    if ( t <= 0 )
        return points_[index];
    if ( t >= 1 )
        return points_[(index + 1) % size()];

    QPointF new_out, new_in;
    Point point = split_point(segment(index), t, new_out, new_in);
    point.type = Smooth;
    return point;
}

Bezier Bezier::removed_points(const std::set<int>& indices) const
{
    Bezier result;
    result.closed_ = closed_;
    for ( int i = 0; i < size(); i++ )
    {
        // Indices refer to the original list, and those outside it match nothing. Kept points
        // retain their handles, so the neighbours of a gap are joined by a curve shaped by those
        // handles.
        if ( !indices.count(i) )
            result.points_.push_back(points_[i]);
    }
    return result;
}

void Bezier::reverse()
{
    std::reverse(points_.begin(), points_.end());
    // Reversing 0 1 2 3 gives 3 2 1 0; moving the last point to the front gives 0 3 2 1, which
    // still starts at the same vertex.
    if ( closed_ && size() > 1 )
    {
        Point first = points_.back();
        points_.pop_back();
        points_.push_front(first);
    }
    // Walking the other way, the handle that led into a point now leads out of it.
    for ( Point& point : points_ )
        std::swap(point.tan_in, point.tan_out);
}

Bezier Bezier::lerp(const Bezier& other, double t) const
{
    if ( other.closed_ != closed_ || other.size() != size() )
        return *this;

    Bezier result;
    result.closed_ = closed_;
    result.points_.reserve(size());
    for ( int i = 0; i < size(); i++ )
    {
        const Point& a = points_[i];
        const Point& b = other.points_[i];
        // t is not clamped, so values outside 0 to 1 extrapolate.
        QPointF pos = a.pos * (1 - t) + b.pos * t;
        QPointF tan_in = pos + (a.tan_in - a.pos) * (1 - t) + (b.tan_in - b.pos) * t;
        QPointF tan_out = pos + (a.tan_out - a.pos) * (1 - t) + (b.tan_out - b.pos) * t;
        // The blended vertices are Corner whatever types the two sources had.
        result.points_.push_back(Point(pos, tan_in, tan_out, Corner));
    }
    return result;
}

QRectF Bezier::bounding_box() const
{
    // Fewer than two points give a null rectangle, even for a closed path.
    if ( size() < 2 )
        return {};

    QRectF box;
    for ( int i = 0; i < segment_count(); i++ )
    {
        auto [min, max] = CubicBezierSolver<QPointF>(segment(i)).bounds();
        box |= QRectF(min, max);
    }
    return box;
}

namespace {

/// Whether the segment from a to b is a line that fills as one, as add_area_to_painter_path tells.
bool fills_as_line(const Point& a, const Point& b)
{
    // Exact comparisons: Qt's own point comparison is fuzzy.
    return a.pos.x() == a.tan_out.x() && a.pos.y() == a.tan_out.y() && b.pos.x() == b.tan_in.x() &&
           b.pos.y() == b.tan_in.y() &&
           std::abs(b.pos.x() - a.pos.x()) + std::abs(b.pos.y() - a.pos.y()) > 1;
}

void add_segment(QPainterPath& path, const Point& a, const Point& b, bool lines)
{
    if ( lines && fills_as_line(a, b) )
        path.lineTo(b.pos);
    else
        path.cubicTo(a.tan_out, b.tan_in, b.pos);
}

void add_points(QPainterPath& path, const QList<Point>& points, bool closed, bool lines)
{
    if ( points.size() < 2 )
        return;

    path.moveTo(points[0].pos);
    for ( int i = 1; i < points.size(); i++ )
        add_segment(path, points[i - 1], points[i], lines);

    // closeSubpath alone would join the ends with a straight line, so the closing segment is added
    // first with its handles.
    if ( closed )
    {
        add_segment(path, points.back(), points.front(), lines);
        path.closeSubpath();
    }
}

} // namespace

void Bezier::add_to_painter_path(QPainterPath& path) const
{
    add_points(path, points_, closed_, false);
}

void Bezier::add_area_to_painter_path(QPainterPath& path) const
{
    add_points(path, points_, closed_, true);
}

void Bezier::transform(const QTransform& t)
{
    for ( Point& point : points_ )
        point.transform(t);
}

Bezier Bezier::transformed(const QTransform& t) const
{
    Bezier copy = *this;
    copy.transform(t);
    return copy;
}

} // namespace kelvane::math::bezier
