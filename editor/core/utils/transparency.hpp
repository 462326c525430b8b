#pragma once

#include <QImage>

namespace kelvane::utils {

/// Whether some pixel of image is not wholly opaque.
bool has_transparency(const QImage& image);

} // namespace kelvane::utils
