#pragma once

#include <limits>

#include "editor/core/model/shapes/shape.hpp"

namespace kelvane::model {

/**
 * The axis-aligned rectangle: centre, size and corner radius.
 */
class Rect : public Shape
{
    Q_OBJECT
    KELVANE_OBJECT(Rect)

    KELVANE_ANIMATABLE(QPointF, position, QPointF(0, 0))
    KELVANE_ANIMATABLE(QSizeF, size, QSizeF())
    KELVANE_ANIMATABLE(float, rounded, 0.f, {}, 0.f, std::numeric_limits<float>::max(), false)

public:
    explicit Rect(Document* document);

    QString type_name_human() const override;
    QIcon tree_icon() const override;
    QRectF local_bounding_rect(FrameTime t) const override;
    bool geometry_still() const override
    {
        return position.keyframe_count() == 0 && size.keyframe_count() == 0 &&
               rounded.keyframe_count() == 0;
    }
    math::bezier::Bezier to_bezier(FrameTime time) const override;
    void to_bezier_into(FrameTime time, math::bezier::Bezier& out) const override;
    bool corners_into(FrameTime time, Corners& out) const override;

    /// The outline of a rectangle with corner radius; always eight points when force_rounded.
    static math::bezier::Bezier draw(const QRectF& box, float radius, bool force_rounded,
                                     bool reverse);
    /// The same written into bezier, over what it held.
    static void draw_into(math::bezier::Bezier& bezier, const QRectF& box, float radius,
                          bool force_rounded, bool reverse);

private:
    /// The corner radius drawn at time for the box then, rounding no more than half a side.
    float radius_at(FrameTime time, const QRectF& box) const;
    /// Whether a rectangle of that radius is drawn as its four corners alone.
    static bool drawn_square(float radius, bool force_rounded)
    {
        return radius == 0 && !force_rounded;
    }
    /// The box's corners in drawing order from its top right, down first (up when reversed).
    static Corners square_corners(const QRectF& box, bool reverse);
};

} // namespace kelvane::model
