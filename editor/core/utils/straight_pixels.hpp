#pragma once

#include <atomic>
#include <cstddef>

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

/**
 * Whether to convert pixels with straight_pixels() rather than with QImage: false until QImage
 * has converted about as many pixels as the check of converts_straight_pixels() converts (one
 * picture of 360 pixels a side), then as that check finds. A run that converts one small
 * picture never pays for the check, which would cost it more than the conversion; a run of many
 * frames pays for it at most twice over.
 */
class StraightPixelsChoice
{
public:
    /// Whether to convert count pixels more with straight_pixels(); false means QImage does.
    bool takes(std::size_t count);

private:
    std::atomic<std::size_t> converted_{0};
};

/// StraightPixelsChoice::takes() of the process's one choice.
bool takes_straight_pixels(std::size_t count);

/// Writes count premultiplied pixels of from as straight ones to to (which may be from), each
/// as QImage converts it; only where converts_straight_pixels().
void straight_pixels(const QRgb* from, QRgb* to, int count);

} // namespace kelvane::utils
