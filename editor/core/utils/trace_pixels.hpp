#pragma once

#include <QImage>
#include <QRectF>
#include <QRgb>

#include <map>
#include <vector>

namespace kelvane::utils::trace {

/// Working record of trace_pixels: a rectangle of pixels of one colour.
struct PixelRect
{
    QRectF rect;
    QRgb color = 0;
};

/// Rectangles of one colour each, ordered by colour (as an unsigned number).
using PixelRectMap = std::map<QRgb, std::vector<QRectF>>;

/**
 * Covers every pixel whose alpha is not zero with axis-aligned rectangles of one colour
 * (alpha included), merging runs within a row and runs of the same width across rows.
 */
PixelRectMap trace_pixels(QImage image);

} // namespace kelvane::utils::trace
