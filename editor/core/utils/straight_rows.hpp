#pragma once

#include <algorithm>

#include <QImage>

namespace kelvane::utils {

/// The most rows of an image width pixels across that straight_rows() converts on the calling
/// thread: QImage cuts a conversion of more than 65,536 pixels into parts for the global
/// thread pool, whose hand-overs cost a frame's writer more than the conversion itself.
inline int straight_band_rows(int width)
{
    constexpr int band_pixels = 1 << 16;
    return std::max(1, band_pixels / std::max(1, width));
}

/// Rows [first, first + count) of a premultiplied ARGB32 image as a straight one, converted by
/// QImage as the whole image would be; a null image when there is no memory for it.
inline QImage straight_rows(const QImage& premultiplied, int first, int count)
{
    return QImage(premultiplied.constScanLine(first), premultiplied.width(), count,
                  premultiplied.bytesPerLine(), QImage::Format_ARGB32_Premultiplied)
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace kelvane::utils
