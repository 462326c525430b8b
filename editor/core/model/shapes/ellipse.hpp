/*
 * Declares a shape whose box and outline both derive from two animatable properties, evaluated at
 * the time passed in.
 */
#pragma once

#include "editor/core/model/shapes/shape.hpp"

namespace kelvane::model {

/**
 * The axis-aligned ellipse: centre and bounding-box size.
 */
class Ellipse : public Shape
{
    Q_OBJECT
    KELVANE_OBJECT(Ellipse)

    KELVANE_ANIMATABLE(QPointF, position, QPointF(0, 0))
    KELVANE_ANIMATABLE(QSizeF, size, QSizeF())

public:
    explicit Ellipse(Document* document);

    QString type_name_human() const override;
    QIcon tree_icon() const override;
    QRectF local_bounding_rect(FrameTime t) const override;
    // A single keyframe on either property makes this false, even if the value never changes.
    bool geometry_still() const override
    {
        return position.keyframe_count() == 0 && size.keyframe_count() == 0;
    }
    math::bezier::Bezier to_bezier(FrameTime time) const override;
};

} // namespace kelvane::model
