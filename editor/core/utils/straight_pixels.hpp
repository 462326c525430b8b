#pragma once

#include <QRgb>

namespace kelvane::utils {

/**
 * Whether straight_pixels() converts on this processor. QImage picks its conversion of
 * premultiplied pixels by the processor: where it has SSE4.1 it multiplies each channel by an
 * estimate of 255 / alpha in single precision, which rounds otherwise than an exact division.
 * The same steps are taken here, a row at a time with no image built around it, once every
 * colour and alpha have been found to come out as QImage gives them; false elsewhere, where
 * QImage has to convert.
 */
bool converts_straight_pixels();

/// Writes count premultiplied pixels of from as straight ones to to (which may be from), each
/// as QImage converts it; only where converts_straight_pixels().
void straight_pixels(const QRgb* from, QRgb* to, int count);

} // namespace kelvane::utils
