#include "editor/core/utils/straight_rows.hpp"

#include "editor/core/utils/straight_pixels.hpp"

#include <new>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace kelvane::utils {

namespace {

/// Taken as a signed word, an opaque pixel lies from 0xff000000 (the least, -2^24) up to -1,
/// and the all-zero pixel right after them: one range, which a pixel plus 2^24 leaves for any
/// other pixel, wrapping round to above 2^24.
inline bool pixel_reads_straight(QRgb pixel)
{
    return pixel + 0x01000000u <= 0x01000000u;
}

} // namespace

bool reads_straight(const QRgb* pixels, int count)
{
    int x = 0;
#if defined(__SSE2__) && defined(__x86_64__)
    // The same test without an unsigned comparison: adding 2^31 more turns the range into the
    // signed words from the least up to the least plus 2^24 (the very word added), so that one
    // signed comparison finds any other pixel. Thirty-two pixels a step.
    const __m128i shift = _mm_set1_epi32(int(0x81000000u));
    const __m128i most = _mm_set1_epi32(int(0x81000000u));
    auto outside = [&](int at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + at));
        return _mm_cmpgt_epi32(_mm_add_epi32(v, shift), most);
    };
    for ( ; x + 32 <= count; x += 32 )
    {
        __m128i any = outside(x);
        for ( int i = 4; i < 32; i += 4 )
            any = _mm_or_si128(any, outside(x + i));
        if ( _mm_movemask_epi8(any) != 0 )
            return false;
    }
    for ( ; x + 4 <= count; x += 4 )
    {
        if ( _mm_movemask_epi8(outside(x)) != 0 )
            return false;
    }
#endif
    for ( ; x < count; x++ )
    {
        if ( !pixel_reads_straight(pixels[x]) )
            return false;
    }
    return true;
}

StraightRows::StraightRows(const QImage& image, int band_rows)
    : image_(image), band_rows_(band_rows > 0 ? band_rows : straight_band_rows(image.width())),
      premultiplied_(image.format() == QImage::Format_ARGB32_Premultiplied),
      bits_(image.constBits()), bytes_per_line_(image.bytesPerLine())
{}

const QRgb* StraightRows::row(int y)
{
    const QRgb* own = own_row(y);
    if ( !premultiplied_ )
        return own;
    if ( y / band_rows_ != band_ )
        classify_band(y / band_rows_);
    if ( plain_[std::size_t(y - band_ * band_rows_)] )
        return own;
    if ( (y < run_first_ || y >= run_end_) && !convert_run(y) )
        return nullptr;
    if ( own_conversion_ )
        return own_conversion_.get() + std::size_t(y - run_first_) * std::size_t(image_.width());
    return reinterpret_cast<const QRgb*>(converted_.constBits() +
                                         (y - run_first_) * converted_.bytesPerLine());
}

/// Looking costs about as much as QImage spends on a row that reads straight, so a row below
/// one that does not is converted unlooked at (the rows across a shape are mostly alike),
/// but for every fourth row, which finds where such rows end. Converting a row that would
/// have read straight changes none of its pixels.
void StraightRows::classify_band(int band)
{
    band_ = band;
    const int first = band * band_rows_;
    plain_.resize(std::size_t(std::min(band_rows_, image_.height() - first)));
    for ( std::size_t i = 0; i < plain_.size(); i++ )
    {
        const int y = first + int(i);
        const bool look = i == 0 || plain_[i - 1] || y % 4 == 0;
        plain_[i] = look && reads_straight(own_row(y), image_.width());
    }
}

/// Converts the run of rows about y, within its band, that do not read straight.
bool StraightRows::convert_run(int y)
{
    const int band_first = band_ * band_rows_;
    const int band_end = band_first + int(plain_.size());
    int first = y, end = y + 1;
    while ( first > band_first && !plain_[first - 1 - band_first] )
        first--;
    while ( end < band_end && !plain_[end - band_first] )
        end++;
    run_first_ = run_end_ = 0;
    if ( takes_straight_pixels(std::size_t(end - first) * std::size_t(image_.width())) )
    {
        // Converted here, row by row, as QImage would: no image is made around the run.
        // Its room grows to the longest run, taken anew (what it held is of no more use) and
        // left unwritten until converted into.
        const std::size_t width = std::size_t(image_.width());
        const std::size_t needed = std::size_t(end - first) * width;
        if ( needed > own_room_ )
        {
            own_conversion_.reset(new (std::nothrow) QRgb[needed]);
            own_room_ = own_conversion_ ? needed : 0;
            if ( !own_conversion_ )
                return false;
        }
        for ( int row = first; row < end; row++ )
            straight_pixels(own_row(row), own_conversion_.get() + std::size_t(row - first) * width,
                            image_.width());
    }
    else
    {
        converted_ = QImage(reinterpret_cast<const uchar*>(own_row(first)), image_.width(),
                            end - first, bytes_per_line_, QImage::Format_ARGB32_Premultiplied)
                         .convertToFormat(QImage::Format_ARGB32);
        if ( converted_.isNull() )
            return false;
    }
    run_first_ = first;
    run_end_ = end;
    return true;
}

} // namespace kelvane::utils
