#pragma once

#include <QPointF>

#include "editor/core/math/bezier/bezier.hpp"

namespace kelvane::math::bezier {

/// The point of a path closest to a given point.
struct ProjectResult
{
    int index = 0;       ///< segment of the closest point
    double factor = 0;   ///< parameter on that segment
    double distance = 0; ///< squared distance to the projected point
    QPointF point;       ///< the closest point found
};

/// What a reshaped segment must pass through: the point, its parameter, and the two
/// second-level de Casteljau points that fix the tangent there.
struct BezierStruts
{
    QPointF point;
    double factor = 0;
    QPointF e1;
    QPointF e2;
};

/// Closest point of a path; the search on each segment assumes a single minimum.
ProjectResult project(const Bezier& bezier, const QPointF& p);
/// Closest point of one segment (index 0).
ProjectResult project(const BezierSegment& segment, const QPointF& p);

/// Removes points whose triangle with their neighbours is below the threshold, then lays
/// smooth tangents through the rest.
void simplify(Bezier& bezier, double threshold);

/// Lays smooth tangents through the points start … end − 1; the last of them is left as is.
void auto_smooth(Bezier& bezier, int start, int end);

/// Handle point of the quadratic "ABC" construction for a curve through p at t.
QPointF get_quadratic_handle(const BezierSegment& segment, const QPointF& p, double t);

/// The segment reshaped to pass through the struts.
BezierSegment cubic_segment_from_struts(const BezierSegment& segment, const BezierStruts& struts);

/// Struts for dragging a segment through p, without a previous projection.
BezierStruts cubic_struts_idealized(const BezierSegment& segment, const QPointF& p);

/// Struts for dragging the projected point of a segment to p.
BezierStruts cubic_struts_projection(const BezierSegment& segment, const QPointF& p,
                                     const ProjectResult& projection);

} // namespace kelvane::math::bezier
