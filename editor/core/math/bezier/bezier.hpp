#pragma once

#include <set>

#include <QDataStream>
#include <QList>
#include <QMetaType>
#include <QPainterPath>
#include <QRectF>

#include "editor/core/math/bezier/point.hpp"

namespace kelvane::math::bezier {

/// One piecewise-cubic path, open or closed. Segment i joins point i to point (i + 1) mod size;
/// a closed path's closing segment is implicit.
class Bezier
{
public:
    Bezier() = default;
    explicit Bezier(const QList<Point>& points, bool closed = false)
        : points_(points), closed_(closed)
    {}

    QList<Point>& points() { return points_; }
    const QList<Point>& points() const { return points_; }

    int size() const { return int(points_.size()); }
    bool empty() const { return points_.empty(); }
    Point& operator[](int index) { return points_[index]; }
    const Point& operator[](int index) const { return points_[index]; }
    Point& back() { return points_.back(); }
    const Point& back() const { return points_.back(); }
    auto begin() { return points_.begin(); }
    auto end() { return points_.end(); }
    auto begin() const { return points_.begin(); }
    auto end() const { return points_.end(); }

    bool closed() const { return closed_; }
    void set_closed(bool closed) { closed_ = closed; }
    void close() { closed_ = true; }
    /// Removes every point and opens the path.
    void clear();

    /// Appends a corner point whose tangents are given as offsets from p.
    Bezier& add_point(const QPointF& p, const QPointF& in_offset = {},
                      const QPointF& out_offset = {});
    /// Appends a smooth point with mirrored tangent offsets.
    Bezier& add_smooth_point(const QPointF& p, const QPointF& in_offset);
    /// Inserts at index clamped to [0, size].
    Bezier& insert_point(int index, const Point& point);
    /// Erases a point; out-of-range indices do nothing.
    Bezier& remove_point(int index);
    Bezier& line_to(const QPointF& p);
    Bezier& quadratic_to(const QPointF& control, const QPointF& p);
    Bezier& cubic_to(const QPointF& handle1, const QPointF& handle2, const QPointF& p);
    /// On a closed path, makes the closing segment explicit by repeating the first point.
    Bezier& add_close_point();

    int segment_count() const;
    /// The control points of segment i (0 ≤ i < size).
    BezierSegment segment(int index) const;
    /// Segment i walked backwards (0 ≤ i < size).
    BezierSegment inverted_segment(int index) const;
    /// Replaces segment i, dragging the handles so that the vertex types still hold.
    void set_segment(int index, const BezierSegment& segment);
    /// Inserts a point splitting segment i at factor t.
    void split_segment(int index, double t);
    /// The point split_segment would insert (the path must not be empty).
    Point split_segment_point(int index, double t) const;

    /// A copy without the points whose indices are in the set.
    Bezier removed_points(const std::set<int>& indices) const;
    /// Reverses the direction, keeping the start of a closed path.
    void reverse();
    /// Interpolates towards a path with the same point count and closed flag; otherwise a copy.
    Bezier lerp(const Bezier& other, double t) const;

    /// Tight bounds from the extrema of each segment.
    QRectF bounding_box() const;

    void add_to_painter_path(QPainterPath& path) const;
    /**
     * As add_to_painter_path, for paths whose enclosed area alone counts (fills): a straight
     * segment, both handles on its ends, that spans more than one unit goes in as a line.
     * Flattening turns such a curve into its end point alone, so it fills exactly as the
     * line does, in a third of the elements; shorter ones may be cut into pieces on the
     * way to pixels and stay curves.
     */
    void add_area_to_painter_path(QPainterPath& path) const;

    void transform(const QTransform& t);
    Bezier transformed(const QTransform& t) const;

    bool operator==(const Bezier& other) const = default;

private:
    QList<Point> points_;
    bool closed_ = false;
};

/// The whole geometry of a shape: a list of paths, built with drawing commands.
class MultiBezier
{
public:
    MultiBezier() = default;

    QList<Bezier>& beziers() { return beziers_; }
    const QList<Bezier>& beziers() const { return beziers_; }

    int size() const { return int(beziers_.size()); }
    bool empty() const { return beziers_.empty(); }
    Bezier& back() { return beziers_.back(); }
    const Bezier& back() const { return beziers_.back(); }
    auto begin() { return beziers_.begin(); }
    auto end() { return beziers_.end(); }
    auto begin() const { return beziers_.begin(); }
    auto end() const { return beziers_.end(); }

    /// Whether the next drawing command opens a new path.
    bool at_end() const { return at_end_; }

    MultiBezier& move_to(const QPointF& p);
    MultiBezier& line_to(const QPointF& p);
    MultiBezier& quadratic_to(const QPointF& control, const QPointF& p);
    MultiBezier& cubic_to(const QPointF& handle1, const QPointF& handle2, const QPointF& p);
    /// Closes the last path; the next drawing command starts a new one.
    MultiBezier& close();
    /// Opens a new path, starting at the end of the previous one, when the last one is finished.
    void handle_end();

    /// Appends the sub-paths of a painter path.
    void append(const QPainterPath& path);
    static MultiBezier from_painter_path(const QPainterPath& path);

    void transform(const QTransform& t);
    QRectF bounding_box() const;

    bool operator==(const MultiBezier& other) const = default;

private:
    QList<Bezier> beziers_;
    bool at_end_ = true;
};

QDataStream& operator<<(QDataStream& stream, const Point& point);
QDataStream& operator>>(QDataStream& stream, Point& point);
QDataStream& operator<<(QDataStream& stream, const Bezier& bezier);
/// Reads a path; a stream that is short or announces a negative count leaves the path empty
/// and the stream's status failed.
QDataStream& operator>>(QDataStream& stream, Bezier& bezier);

/// Registers Point, Bezier and MultiBezier with Qt's meta-type system (with the stream
/// operators of Point and Bezier) and the Point ↔ QPointF converters. Runs once at program
/// start; calling it again does nothing.
void register_meta();

} // namespace kelvane::math::bezier

Q_DECLARE_METATYPE(kelvane::math::bezier::Point)
Q_DECLARE_METATYPE(kelvane::math::bezier::Bezier)
Q_DECLARE_METATYPE(kelvane::math::bezier::MultiBezier)
