/*
 * Samples the animated centre and size at the requested time and builds from them a bounding box
 * or a bezier outline, keeping nothing between calls.
 */
#include "editor/core/model/shapes/ellipse.hpp"

#include <cmath>

#include "editor/core/math/ellipse_solver.hpp"
#include "editor/core/model/theme_icon.hpp"

namespace kelvane::model {

Ellipse::Ellipse(Document* document) : Shape(document) {}

QString Ellipse::type_name_human() const
{
    return tr("Ellipse");
}

QIcon Ellipse::tree_icon() const
{
    return theme_icon(QStringLiteral("draw-ellipse"));
}

QRectF Ellipse::local_bounding_rect(FrameTime t) const
{
    return centered_box(position.get_at(t), size.get_at(t));
}

math::bezier::Bezier Ellipse::to_bezier(FrameTime time) const
{
    QSizeF sz = size.get_at(time);
    // The solver takes half-extents: a size of 100 by 40 gives radii 50 and 20.
    QPointF radii(sz.width() * 0.5, sz.height() * 0.5);
    math::EllipseSolver solver(position.get_at(time), radii, 0);
    math::bezier::Bezier bezier = solver.to_bezier(-M_PI / 2, 2 * M_PI);
    // Flips the finished curve, so the bounding box does not depend on it.
    if ( reversed.get() )
        bezier.reverse();
    return bezier;
}

} // namespace kelvane::model

KELVANE_OBJECT_REGISTER(kelvane::model::Ellipse)
