#pragma once

#include <QImage>
#include <QIODevice>
#include <QString>

namespace kelvane::utils::png {

/// Whether write() takes the image: 32-bit ARGB with no texts and no colour space, which the
/// platform's writer would add chunks for. Others go to the platform's image writer.
bool can_write(const QImage& image);

/**
 * Writes image to device as an 8-bit RGBA PNG with the pixels, the chunks and the resolution
 * that the platform's PNG writer gives it, in a fraction of its time (a sixth or less for
 * frames from 240 pixels a side): every row takes the better of two cheap filters instead of
 * trying five, which rendered frames, mostly flat or empty, gain nothing from, and deflate
 * runs at its fastest level, searching longer only where that costs it no time. Files come
 * out about as large as the platform writer's for most frames, half as large again for
 * gradients, up to three times for frames of many tiny shapes, and smaller than the platform
 * writer gives at the fastest level.
 * A premultiplied image is written with straight alpha, as converted by QImage.
 * On failure error (when given) says why; part of the file may have been written.
 */
bool write(const QImage& image, QIODevice& device, QString* error = nullptr);

} // namespace kelvane::utils::png
