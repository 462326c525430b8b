#pragma once

#include <functional>
#include <optional>

#include <QRectF>

class QPainter;

namespace kelvane::model {

/**
 * Paints parts that are translucent as a whole, not each on its own: paint_parts paints at
 * full opacity into a transparent layer over the part of the device it can reach (within
 * area, in the painter's coordinates, when that is given), and the layer then goes onto the
 * painter at the painter's opacity, under its clip. Where the parts overlap, the one on top
 * hides the one below, as in an opaque drawing.
 *
 * On a device whose pixels cannot be reached (a printer, say) the parts paint one by one.
 */
void paint_as_one_layer(QPainter* painter, const std::optional<QRectF>& area,
                        const std::function<void(QPainter*)>& paint_parts);

} // namespace kelvane::model
