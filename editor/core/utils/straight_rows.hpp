#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include <QImage>

namespace kelvane::utils {

/// The most rows of an image width pixels across that StraightRows converts at once on the
/// calling thread: QImage cuts a conversion of more than 65,536 pixels into parts for the
/// global thread pool, whose hand-overs cost a frame's writer more than the conversion itself.
inline int straight_band_rows(int width)
{
    constexpr int band_pixels = 1 << 16;
    return std::max(1, band_pixels / std::max(1, width));
}

/// Whether premultiplied pixels read the same with straight colours: each is opaque or all
/// zero, as every pixel of a frame of opaque shapes or of an opaque background is.
bool reads_straight(const QRgb* pixels, int count);

/**
 * The rows of a 32-bit ARGB image with straight colours, read in any order.
 *
 * A premultiplied image's rows are converted as QImage converts the whole image (its conversion
 * rounds otherwise than its function for one pixel), a run of rows at a time, at most
 * band_rows of them. Rows that read the same straight are read where they are: all
 * of a frame of opaque shapes on an opaque background, and the empty rows around shapes.
 */
class StraightRows
{
public:
    /// image is read as long as this is, and only rows already read may change meanwhile;
    /// band_rows 0 takes straight_band_rows().
    explicit StraightRows(const QImage& image, int band_rows = 0);

    /// Row y's pixels with straight colours: the image's own, or ones converted, valid until a
    /// row of another run is read. Null when there is no memory to convert them.
    const QRgb* row(int y);

private:
    const QRgb* own_row(int y) const
    {
        return reinterpret_cast<const QRgb*>(bits_ + y * bytes_per_line_);
    }
    void classify_band(int band);
    bool convert_run(int y);

    const QImage& image_;
    int band_rows_;
    bool premultiplied_;
    // Kept, as a row is read, without a call into QImage each time.
    const uchar* bits_;
    qsizetype bytes_per_line_;
    int band_ = -1;                    ///< the band whose rows plain_ tells
    std::vector<unsigned char> plain_; ///< for each row of the band, whether it reads straight
    std::unique_ptr<QRgb[]> own_conversion_; ///< rows run_first_ up to run_end_, converted here
    std::size_t own_room_ = 0;               ///< the pixels own_conversion_ has room for
    QImage converted_;                       ///< or by QImage, where this processor needs it
    int run_first_ = 0;
    int run_end_ = 0;
};

} // namespace kelvane::utils
