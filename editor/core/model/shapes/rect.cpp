#include "editor/core/model/shapes/rect.hpp"

#include <algorithm>

namespace kelvane::model {

using math::bezier::Bezier;
using math::bezier::Point;

Rect::Rect(Document* document)
    : Shape(document)
{
}

QString Rect::type_name_human() const
{
    return tr("Rectangle");
}

QIcon Rect::tree_icon() const
{
    return QIcon::fromTheme(QStringLiteral("draw-rectangle"));
}

QRectF Rect::local_bounding_rect(FrameTime t) const
{
    return centered_box(position.get_at(t), size.get_at(t));
}

math::bezier::Bezier Rect::to_bezier(FrameTime time) const
{
    QRectF box = local_bounding_rect(time);
    float limit = float(std::min(box.height() / 2, box.width() / 2));
    float radius = std::min(limit, rounded.get_at(time));
    return draw(box, radius, rounded.keyframe_count() > 0, reversed.get());
}

Bezier Rect::draw(const QRectF& box, float radius, bool force_rounded, bool reverse)
{
    const double left = box.left();
    const double top = box.top();
    const double right = left + box.width();
    const double bottom = top + box.height();

    Bezier bezier;
    if ( radius == 0 && !force_rounded )
    {
        bezier.points() = {
            Point(QPointF(right, top)),
            Point(QPointF(right, bottom)),
            Point(QPointF(left, bottom)),
            Point(QPointF(left, top)),
        };
    }
    else
    {
        const double r = radius;
        const double k = float(0.5f * radius);
        auto corner = [](QPointF pos, QPointF tan_in, QPointF tan_out) {
            return Point(pos, tan_in, tan_out, math::bezier::Corner);
        };
        QPointF p1(right, top + r), p2(right, bottom - r), p3(right - r, bottom), p4(left + r, bottom);
        QPointF p5(left, bottom - r), p6(left, top + r), p7(left + r, top), p8(right - r, top);
        bezier.points() = {
            corner(p1, QPointF(right, top + r - k), p1),
            corner(p2, p2, QPointF(right, bottom - r + k)),
            corner(p3, QPointF(right - r + k, bottom), p3),
            corner(p4, p4, QPointF(left + r - k, bottom)),
            corner(p5, QPointF(left, bottom - r + k), p5),
            corner(p6, p6, QPointF(left, top + r - k)),
            corner(p7, QPointF(left + r - k, top), p7),
            corner(p8, p8, QPointF(right - r + k, top)),
        };
    }
    bezier.set_closed(true);
    if ( reverse )
        bezier.reverse();
    return bezier;
}

} // namespace kelvane::model

KELVANE_OBJECT_REGISTER(kelvane::model::Rect)
