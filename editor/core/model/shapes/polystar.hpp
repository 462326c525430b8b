#pragma once

#include <limits>

#include "editor/core/model/shapes/shape.hpp"

namespace kelvane::model {

/**
 * The regular star or polygon: centre, outer and inner radius, rotation, number of points
 * and roundness of the outer and inner vertices.
 */
class PolyStar : public Shape
{
    Q_OBJECT
    KELVANE_OBJECT(PolyStar)

public:
    enum StarType
    {
        Star = 1,
        Polygon = 2,
    };
    Q_ENUM(StarType)

    /**
     * The most points an outline is drawn with. A document may ask for any count; beyond
     * this one the outline stops growing, so a hostile file cannot make drawing hang or
     * exhaust memory (a star then has twice as many vertices).
     */
    static constexpr int max_points = 10000;

private:
    KELVANE_PROPERTY(StarType, type, Star, {}, {}, PropertyTraits::Visual)
    KELVANE_ANIMATABLE(QPointF, position, QPointF(0, 0))
    KELVANE_ANIMATABLE(float, outer_radius, 0.f, {}, 0.f, std::numeric_limits<float>::max(), false)
    KELVANE_ANIMATABLE(float, inner_radius, 0.f, {}, 0.f, std::numeric_limits<float>::max(), false)
    KELVANE_ANIMATABLE(float, angle, 0.f, {}, 0.f, 360.f, true)
    KELVANE_ANIMATABLE(int, points, 5)
    // A negative roundness turns the handles around, which pinches the corners into loops.
    KELVANE_ANIMATABLE(float, outer_roundness, 0.f, {}, -100.f, 100.f, false,
                       PropertyTraits::Percent)
    KELVANE_ANIMATABLE(float, inner_roundness, 0.f, {}, -100.f, 100.f, false,
                       PropertyTraits::Percent)

public:
    explicit PolyStar(Document* document);

    QString type_name_human() const override;
    QIcon tree_icon() const override;
    QRectF local_bounding_rect(FrameTime t) const override;
    bool geometry_still() const override
    {
        return position.keyframe_count() == 0 && outer_radius.keyframe_count() == 0 &&
               inner_radius.keyframe_count() == 0 && angle.keyframe_count() == 0 &&
               points.keyframe_count() == 0 && outer_roundness.keyframe_count() == 0 &&
               inner_roundness.keyframe_count() == 0;
    }
    math::bezier::Bezier to_bezier(FrameTime time) const override;

    /// The outline; angle in radians. Counts above max_points draw max_points.
    static math::bezier::Bezier draw(StarType type, const QPointF& center, float inner_radius,
                                     float outer_radius, float angle, int points,
                                     float inner_roundness, float outer_roundness, bool reverse);
};

} // namespace kelvane::model
