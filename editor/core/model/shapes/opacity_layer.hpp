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

/**
 * Paints content through the coverage of a mask: paint_content and paint_mask each paint at
 * full opacity into a transparent layer over the part of the device they can reach (within
 * area, in the painter's coordinates, when that is given), every pixel of the content's layer
 * is scaled by the alpha the mask painted there (by one minus it when inverted), and the
 * content's layer then goes onto the painter at the painter's opacity, under its clip. So a
 * translucent, graded or antialiased mask shows the content as faintly as it covers it.
 *
 * On a device whose pixels cannot be reached it paints nothing and returns false; the caller
 * then masks by other means.
 */
bool paint_through_mask(QPainter* painter, const std::optional<QRectF>& area, bool inverted,
                        const std::function<void(QPainter*)>& paint_content,
                        const std::function<void(QPainter*)>& paint_mask);

} // namespace kelvane::model
