#pragma once

#include <QImage>
#include <QIODevice>
#include <QString>

namespace kelvane::utils::bmp {

/// Whether write() takes the image: 32-bit RGB or ARGB, straight or premultiplied. Others go
/// to the platform's image writer.
bool can_write(const QImage& image);

/**
 * Writes image to device as the platform's BMP writer does (a 24-bit bottom-up bitmap with
 * the image's resolution; alpha is dropped), byte for byte, without going through the image
 * writer: that looks through every image plugin, loading each one with the libraries it needs,
 * before it settles on its own built-in format, which is most of a short render's time.
 * A premultiplied image has its colours converted to straight ones by QImage first, as the
 * frames handed to that writer always were.
 * On failure error (when given) says why; part of the file may have been written.
 */
bool write(const QImage& image, QIODevice& device, QString* error = nullptr);

} // namespace kelvane::utils::bmp
