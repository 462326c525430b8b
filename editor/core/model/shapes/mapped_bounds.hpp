// The bounds of a rectangle seen through a transform, as the shape lists and groups take them.
#pragma once

#include <QRectF>
#include <QTransform>

namespace kelvane::model {

/// The bounds of rect seen through matrix: those of its four corners mapped, the same numbers
/// to the last bit as the bounds of the mapped polygon of the rectangle, with no polygon made.
QRectF mapped_bounds(const QTransform& matrix, const QRectF& rect);

} // namespace kelvane::model
