/*
 * Builds a matrix from the animated properties and splits a matrix back into position, rotation
 * and scale. The split leaves the anchor point untouched and loses any shear, which none of the
 * properties can hold.
 */
#include "editor/core/model/animation/transform.hpp"

#include <cmath>
#include <numbers>

namespace kelvane::model {

KELVANE_OBJECT_REGISTER(Transform)

Transform::Transform(Document* document) : Object(document) {}

QString Transform::type_name_human() const
{
    return tr("Transform");
}

QTransform Transform::transform_matrix(FrameTime t, bool auto_orient) const
{
    QPointF p = position.get_at(t);
    float r = rotation.get_at(t);
    QVector2D s = scale.get_at(t);
    QPointF a = anchor_point.get_at(t);

    QTransform matrix;
    // Qt applies the last call to a point first, so the anchor moves to the origin before scaling
    // and rotating, and the position is added at the end.
    matrix.translate(p.x(), p.y());
    matrix.rotate(r);
    matrix.scale(s.x(), s.y());
    matrix.translate(-a.x(), -a.y());
    if ( auto_orient )
    {
        if ( auto direction = position.derivative_at(t) )
            matrix.rotate(std::atan2(direction->y(), direction->x()) * 180 / std::numbers::pi);
    }
    return matrix;
}

void Transform::set_transform_matrix(const QTransform& matrix)
{
    double a = matrix.m11();
    double b = matrix.m12();
    double c = matrix.m21();
    double d = matrix.m22();
    double det = a * d - b * c;

    position.set(QPointF(matrix.dx(), matrix.dy()));

    if ( a != 0 || b != 0 )
    {
        double r = std::sqrt(a * a + b * b);
        // acos yields only 0 to 180 degrees, so the sign comes from b: a = 0, b = -1 gives -90.
        double angle = std::acos(a / r) / std::numbers::pi * 180;
        rotation.set(float(b < 0 ? -angle : angle));
        scale.set(QVector2D(float(r), float(det / r)));
    }
    else if ( c != 0 || d != 0 )
    {
        double r = std::sqrt(c * c + d * d);
        double s = d < 0 ? -1 : 1;
        rotation.set(
            float(-(std::acos(c / r) * s + std::numbers::pi / 2) / std::numbers::pi * 180));
        scale.set(QVector2D(float(det / r), float(r)));
    }
    else
    {
        // A matrix that collapses everything onto a point has no rotation to recover.
        rotation.set(0);
        scale.set(QVector2D(0, 0));
    }
}

void Transform::copy(Transform* other)
{
    // Null and the transform itself are ignored.
    if ( other && other != this )
        other->clone_into(this);
}

} // namespace kelvane::model
