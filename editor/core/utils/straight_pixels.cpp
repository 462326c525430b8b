#include "editor/core/utils/straight_pixels.hpp"

#include <cstring>
#include <vector>

#include <QImage>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KV_STRAIGHT_PIXELS_X86 1
#endif

namespace kelvane::utils {

namespace {

using Convert = void (*)(const QRgb*, QRgb*, int);

#ifdef KV_STRAIGHT_PIXELS_X86

/*
 * Four pixels a step, or eight in two halves of four: each channel is taken apart into a lane
 * of its own and multiplied by 255 / alpha, estimated and refined once as QImage does, then
 * rounded to the nearest (even) integer and packed back down with saturation, first to 16
 * bits, then to 8 from signed 16 bits: a colour greater than its alpha, which no premultiplied
 * painting gives, comes out as from QImage too. An alpha of zero makes the estimate infinite,
 * and every channel zero. The packed bytes lie channel by channel; one shuffle puts them back
 * in pixel order.
 */

/// One channel of four pixels, at shift in each, times inverse, rounded.
__attribute__((target("sse4.1"))) inline __m128i times(__m128i pixels, int shift, __m128 inverse)
{
    const __m128i c = _mm_and_si128(_mm_srli_epi32(pixels, shift), _mm_set1_epi32(0xff));
    return _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(c), inverse));
}

__attribute__((target("avx2"))) inline __m256i times(__m256i pixels, int shift, __m256 inverse)
{
    const __m256i c = _mm256_and_si256(_mm256_srli_epi32(pixels, shift), _mm256_set1_epi32(0xff));
    return _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(c), inverse));
}

__attribute__((target("sse4.1"))) inline __m128i straight_four(__m128i pixels)
{
    const __m128i alpha = _mm_srli_epi32(pixels, 24);
    const __m128 a = _mm_cvtepi32_ps(alpha);
    __m128 inverse = _mm_rcp_ps(a);
    inverse = _mm_sub_ps(_mm_add_ps(inverse, inverse), _mm_mul_ps(inverse, _mm_mul_ps(inverse, a)));
    inverse = _mm_mul_ps(inverse, _mm_set1_ps(255.0f));
    const __m128i planes =
        _mm_packus_epi16(_mm_packus_epi32(times(pixels, 0, inverse), times(pixels, 8, inverse)),
                         _mm_packus_epi32(times(pixels, 16, inverse), alpha));
    return _mm_shuffle_epi8(planes,
                            _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
}

/// Four pixels, or eight, whose alphas are all zero or all 255 come out of the steps as zero
/// and as they are: written so without the arithmetic, as QImage writes them. Most rows of a
/// frame with a few shapes on a clear canvas are long runs of such pixels.
__attribute__((target("sse4.1"))) inline __m128i straight_step(__m128i pixels)
{
    const __m128i alpha_mask = _mm_set1_epi32(int(0xff000000u));
    if ( _mm_testz_si128(pixels, alpha_mask) )
        return _mm_setzero_si128();
    return _mm_testc_si128(pixels, alpha_mask) ? pixels : straight_four(pixels);
}

__attribute__((target("avx2"))) inline __m256i straight_eight(__m256i pixels)
{
    const __m256i alpha = _mm256_srli_epi32(pixels, 24);
    const __m256 a = _mm256_cvtepi32_ps(alpha);
    __m256 inverse = _mm256_rcp_ps(a);
    inverse = _mm256_sub_ps(_mm256_add_ps(inverse, inverse),
                            _mm256_mul_ps(inverse, _mm256_mul_ps(inverse, a)));
    inverse = _mm256_mul_ps(inverse, _mm256_set1_ps(255.0f));
    // The packs and the shuffle work within each half, as four pixels apiece.
    const __m256i planes = _mm256_packus_epi16(
        _mm256_packus_epi32(times(pixels, 0, inverse), times(pixels, 8, inverse)),
        _mm256_packus_epi32(times(pixels, 16, inverse), alpha));
    return _mm256_shuffle_epi8(planes, _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3,
                                                        7, 11, 15, 0, 4, 8, 12, 1, 5, 9, 13, 2, 6,
                                                        10, 14, 3, 7, 11, 15));
}

__attribute__((target("avx2"))) inline __m256i straight_step(__m256i pixels)
{
    const __m256i alpha_mask = _mm256_set1_epi32(int(0xff000000u));
    if ( _mm256_testz_si256(pixels, alpha_mask) )
        return _mm256_setzero_si256();
    return _mm256_testc_si256(pixels, alpha_mask) ? pixels : straight_eight(pixels);
}

__attribute__((target("sse4.1"))) void straight_sse4(const QRgb* from, QRgb* to, int count)
{
    int x = 0;
    for ( ; x + 4 <= count; x += 4 )
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(to + x),
            straight_step(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x))));
    if ( x < count )
    {
        // The last few pixels of a row, padded to four.
        QRgb rest[4] = {};
        std::memcpy(rest, from + x, std::size_t(count - x) * sizeof(QRgb));
        const __m128i v = straight_four(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rest)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rest), v);
        std::memcpy(to + x, rest, std::size_t(count - x) * sizeof(QRgb));
    }
}

__attribute__((target("avx2"))) void straight_avx2(const QRgb* from, QRgb* to, int count)
{
    int x = 0;
    for ( ; x + 8 <= count; x += 8 )
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(to + x),
            straight_step(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + x))));
    straight_sse4(from + x, to + x, count - x);
}

#endif

/**
 * Whether convert gives every colour with every alpha as QImage does, among pixels like it and
 * among opaque and empty ones (QImage leaves alone steps of only those), and last in a row,
 * past the whole steps, for some of each alpha. Checked in bands that QImage converts on this
 * thread.
 */
constexpr int checked_colours = 256, checked_width = checked_colours + 3, checked_alphas = 256;
/// The pixels converts_like_qimage() converts, each both by QImage and by the candidate.
constexpr std::size_t checked_pixels = std::size_t(checked_width) * 2 * checked_alphas;

bool converts_like_qimage(Convert convert)
{
    constexpr int colours = checked_colours, width = checked_width, band = 128;
    QImage image(width, band, QImage::Format_ARGB32_Premultiplied);
    std::vector<QRgb> row(std::size_t(width), 0);
    for ( int first = 0; first < 2 * checked_alphas; first += band )
    {
        for ( int y = 0; y < band; y++ )
        {
            const int alpha = (first + y) / 2;
            const bool mixed = (first + y) % 2;
            auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(y));
            for ( int x = 0; x < width; x++ )
            {
                const int c = x < colours ? x : (alpha * 3 + x) % 256;
                pixels[x] = qRgba(c, 255 - c, (c * 7 + alpha) % 256, alpha);
                if ( mixed && x % 2 && x < colours )
                    pixels[x] = x % 4 == 1 ? 0xff000000u | pixels[x] : 0u;
            }
        }
        const QImage expected = image.convertToFormat(QImage::Format_ARGB32);
        for ( int y = 0; y < band; y++ )
        {
            convert(reinterpret_cast<const QRgb*>(image.constScanLine(y)), row.data(), width);
            const std::size_t bytes = row.size() * sizeof(QRgb);
            if ( std::memcmp(row.data(), expected.constScanLine(y), bytes) != 0 )
                return false;
        }
    }
    return true;
}

Convert chosen_conversion()
{
#ifdef KV_STRAIGHT_PIXELS_X86
    __builtin_cpu_init();
    Convert candidate = nullptr;
    if ( __builtin_cpu_supports("avx2") )
        candidate = straight_avx2;
    else if ( __builtin_cpu_supports("sse4.1") )
        candidate = straight_sse4;
    if ( candidate && converts_like_qimage(candidate) )
        return candidate;
#endif
    return nullptr;
}

Convert conversion()
{
    static const Convert chosen = chosen_conversion();
    return chosen;
}

} // namespace

bool converts_straight_pixels()
{
    return conversion() != nullptr;
}

bool StraightPixelsChoice::takes(std::size_t count)
{
    if ( converted_.fetch_add(count, std::memory_order_relaxed) + count < checked_pixels )
        return false;
    return converts_straight_pixels();
}

bool takes_straight_pixels(std::size_t count)
{
    static StraightPixelsChoice choice;
    return choice.takes(count);
}

void straight_pixels(const QRgb* from, QRgb* to, int count)
{
    conversion()(from, to, count);
}

} // namespace kelvane::utils
