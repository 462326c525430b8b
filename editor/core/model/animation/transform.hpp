#pragma once

#include <QTransform>
#include <QVector2D>

#include "editor/core/model/animation/animated_macros.hpp"
#include "editor/core/model/property_macros.hpp"

namespace kelvane::model {

/**
 * The animated affine transformation of a node: anchor point, position, scale and rotation,
 * optionally turned along the direction of motion.
 */
class Transform : public Object
{
    Q_OBJECT
    KELVANE_OBJECT(Transform)

    KELVANE_ANIMATABLE(QPointF, anchor_point, QPointF(0, 0))
    KELVANE_ANIMATABLE(QPointF, position, QPointF(0, 0))
    KELVANE_ANIMATABLE(QVector2D, scale, QVector2D(1, 1))
    KELVANE_ANIMATABLE(float, rotation, 0.f, {}, std::numeric_limits<float>::lowest(),
                       std::numeric_limits<float>::max(), false)

public:
    explicit Transform(Document* document);

    QString type_name_human() const override;

    QTransform transform_matrix(FrameTime t, bool auto_orient = false) const;
    /// Sets position, rotation and scale (plain values, not undoable) to reproduce matrix
    /// with the anchor point at the origin.
    void set_transform_matrix(const QTransform& matrix);
    /// Copies every property of other, values and keyframes.
    void copy(Transform* other);
};

} // namespace kelvane::model
