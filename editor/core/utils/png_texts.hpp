#pragma once

#include <QByteArray>
#include <QImage>

namespace kelvane::utils::png {

/**
 * Whether with_texts() holds every text of image as the platform's PNG writer stores it, in a
 * plain tEXt chunk: keys of 1 to 79 Latin-1 characters, values of fewer than 40 characters of
 * Latin-1 print or line breaks. Longer values, which that writer compresses, and others are
 * left to it.
 */
bool can_add_texts(const QImage& image);

/// A whole PNG file, png, with a tEXt chunk for each text of image put before its first IDAT
/// chunk, where the platform's writer puts them; only where can_add_texts(image). Empty when
/// png has no IDAT chunk.
QByteArray with_texts(const QByteArray& png, const QImage& image);

} // namespace kelvane::utils::png
