#pragma once

#include <QPointF>

#include "editor/core/math/bezier/bezier.hpp"

namespace kelvane::math {

/// A rotated ellipse, turned into cubic Bezier arcs.
class EllipseSolver
{
public:
    /// radii are the x and y radius before rotation; xrot is the rotation in radians.
    EllipseSolver(const QPointF& center, const QPointF& radii, double xrot)
        : center(center), radii(radii), xrot(xrot)
    {}

    /// Point at angle t (radians).
    QPointF point(double t) const;
    /// Derivative of point() at angle t.
    QPointF derivative(double t) const;

    /// Arc from angle start over sweep (negative sweeps run backwards), one segment per quarter
    /// turn at most. A full positive turn gives a closed path.
    bezier::Bezier to_bezier(double start, double sweep) const;

    /// The elliptical arc of SVG path data from start to end. Zero radii and coincident end
    /// points are the caller's business.
    static bezier::Bezier from_svg_arc(const QPointF& start, double rx, double ry,
                                       double xrot_degrees, bool large_arc, bool sweep,
                                       const QPointF& end);

    /// Handle length factor for a segment spanning the angle s.
    static double _alpha(double s);
    /// Signed angle from u to v.
    static double _angle(const QPointF& u, const QPointF& v);
    /// p rotated by angle (sign 1) or by −angle (sign −1).
    static QPointF _matrix_mul(double angle, const QPointF& p, double sign = 1);

    QPointF center;
    QPointF radii;
    double xrot;
};

} // namespace kelvane::math
