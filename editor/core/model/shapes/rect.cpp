#include "editor/core/model/shapes/rect.hpp"

#include <algorithm>

#include "editor/core/math/math.hpp"
#include "editor/core/model/theme_icon.hpp"

namespace kelvane::model {

using math::bezier::Bezier;
using math::bezier::Point;

Rect::Rect(Document* document) : Shape(document) {}

QString Rect::type_name_human() const
{
    return tr("Rectangle");
}

QIcon Rect::tree_icon() const
{
    return theme_icon(QStringLiteral("draw-rectangle"));
}

QRectF Rect::local_bounding_rect(FrameTime t) const
{
    return centered_box(position.get_at(t), size.get_at(t));
}

math::bezier::Bezier Rect::to_bezier(FrameTime time) const
{
    Bezier bezier;
    to_bezier_into(time, bezier);
    return bezier;
}

// Both are taken whole into the drawing functions, which run for every rectangle at every frame.
[[gnu::always_inline]] inline float Rect::radius_at(FrameTime time, const QRectF& box) const
{
    float limit = float(std::min(box.height() / 2, box.width() / 2));
    return std::min(limit, rounded.get_at(time));
}

[[gnu::always_inline]] inline Rect::Corners Rect::square_corners(const QRectF& box, bool reverse)
{
    const double left = box.left();
    const double top = box.top();
    const double right = left + box.width();
    const double bottom = top + box.height();
    // Reversed, a closed outline keeps its first point and runs through the others backwards.
    if ( reverse )
        return {QPointF(right, top), QPointF(left, top), QPointF(left, bottom),
                QPointF(right, bottom)};
    return {QPointF(right, top), QPointF(right, bottom), QPointF(left, bottom), QPointF(left, top)};
}

void Rect::to_bezier_into(FrameTime time, math::bezier::Bezier& out) const
{
    // This class's own bounds, asked without a virtual call.
    const QRectF box = Rect::local_bounding_rect(time);
    draw_into(out, box, radius_at(time, box), rounded.keyframe_count() > 0, reversed.get());
}

bool Rect::corners_into(FrameTime time, Corners& out) const
{
    const QRectF box = Rect::local_bounding_rect(time);
    if ( !drawn_square(radius_at(time, box), rounded.keyframe_count() > 0) )
        return false;
    out = square_corners(box, reversed.get());
    return true;
}

Bezier Rect::draw(const QRectF& box, float radius, bool force_rounded, bool reverse)
{
    Bezier bezier;
    draw_into(bezier, box, radius, force_rounded, reverse);
    return bezier;
}

void Rect::draw_into(Bezier& bezier, const QRectF& box, float radius, bool force_rounded,
                     bool reverse)
{
    bezier.set_closed(true);
    if ( drawn_square(radius, force_rounded) )
    {
        // Written over the points already there: a bezier used for one rectangle after
        // another keeps its memory. Corners without handles read the same either way round,
        // so they are written in the order asked for.
        const Corners corners = square_corners(box, reverse);
        QList<Point>& list = bezier.points();
        list.resize(4);
        // One check that the list is not shared, rather than one a point.
        Point* points = list.data();
        for ( std::size_t i = 0; i < corners.size(); i++ )
            points[i] = Point(corners[i]);
        return;
    }

    const double left = box.left();
    const double top = box.top();
    const double right = left + box.width();
    const double bottom = top + box.height();
    const double r = radius;
    // Each corner is a quarter circle, as every file format and player draws it.
    const double k = float(math::quarter_circle_handle * radius);
    auto corner = [](QPointF pos, QPointF tan_in, QPointF tan_out) {
        return Point(pos, tan_in, tan_out, math::bezier::Corner);
    };
    // Where the corners take a whole side, its straight part has no length; rounding must
    // not turn it backwards, or a stroke's miter at the turn spikes out of the shape.
    const double x1 = left + r, x2 = std::max(x1, right - r);
    const double y1 = top + r, y2 = std::max(y1, bottom - r);
    QPointF p1(right, y1), p2(right, y2), p3(x2, bottom), p4(x1, bottom);
    QPointF p5(left, y2), p6(left, y1), p7(x1, top), p8(x2, top);
    bezier.points() = {
        corner(p1, QPointF(right, y1 - k), p1),  corner(p2, p2, QPointF(right, y2 + k)),
        corner(p3, QPointF(x2 + k, bottom), p3), corner(p4, p4, QPointF(x1 - k, bottom)),
        corner(p5, QPointF(left, y2 + k), p5),   corner(p6, p6, QPointF(left, y1 - k)),
        corner(p7, QPointF(x1 - k, top), p7),    corner(p8, p8, QPointF(x2 + k, top)),
    };
    if ( reverse )
        bezier.reverse();
}

} // namespace kelvane::model

KELVANE_OBJECT_REGISTER(kelvane::model::Rect)
