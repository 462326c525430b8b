#pragma once

// Parts of the direct fill (path_rasterizer.cpp), the only file that includes them.

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>
#include <span>
#include <utility>
#include <vector>

#include <QImage>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace kelvane::model::raster {

/// Each 8-bit channel of x times a / 255, rounded as the painter does.
inline quint32 byte_mul(quint32 x, quint32 a)
{
    quint32 t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

#if defined(__SSE2__) && defined(__x86_64__)
/// blend_premultiplied_run() four pixels at a time, as many fours as there are; returns the
/// first pixel left.
inline int blend_premultiplied_fours(quint32* pixels, int count, quint32 source, quint32 inverse)
{
    int i = 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i factor = _mm_set1_epi16(short(inverse));
    const __m128i half = _mm_set1_epi16(0x80);
    const __m128i added = _mm_set1_epi32(int(source));
    const auto scaled = [&](__m128i channels) {
        const __m128i product = _mm_mullo_epi16(channels, factor);
        return _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(product, _mm_srli_epi16(product, 8)), half), 8);
    };
    for ( ; i + 4 <= count; i += 4 )
    {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
        const __m128i low = scaled(_mm_unpacklo_epi8(four, zero));
        const __m128i high = scaled(_mm_unpackhi_epi8(four, zero));
        // A 32-bit sum, as the plain arithmetic adds.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i),
                         _mm_add_epi32(_mm_packus_epi16(low, high), added));
    }
    return i;
}
#endif

/// source + byte_mul(pixel, inverse) for each of count premultiplied pixels, in place. Each
/// channel's product and rounding fit in 16 bits, so they go eight channels at once where
/// the processor has the vectors for it, with the same results.
inline void blend_premultiplied_run(quint32* pixels, int count, quint32 source, quint32 inverse)
{
    int i = 0;
#if defined(__SSE2__) && defined(__x86_64__)
    if ( count >= 4 )
        i = blend_premultiplied_fours(pixels, count, source, inverse);
#endif
    // The few pixels left over (all of a short run across a small shape) are often clear,
    // over which the blend is the source as it stands.
    for ( ; i < count; i++ )
        if ( const quint32 pixel = pixels[i] )
            pixels[i] = source + byte_mul(pixel, inverse);
        else
            pixels[i] = source;
}

/// count pixels set to value. Short runs, the most, go in two stores that may overlap.
inline void fill_pixels(quint32* pixels, int count, quint32 value)
{
#if defined(__SSE2__) && defined(__x86_64__)
    if ( count >= 4 )
    {
        const __m128i four = _mm_set1_epi32(int(value));
        for ( int i = 0; i + 4 <= count; i += 4 )
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), four);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + count - 4), four);
        return;
    }
#endif
    if ( count >= 2 )
    {
        const quint64 two = quint64(value) << 32 | value;
        std::memcpy(pixels, &two, sizeof two);
        std::memcpy(pixels + count - 2, &two, sizeof two);
    }
    else if ( count == 1 )
    {
        *pixels = value;
    }
}

/// Premultiplied ARGB32 pixels are blended as they are.
struct PremultipliedPixels
{
    static quint32 load(quint32 pixel) { return pixel; }
    static quint32 store(quint32 pixel) { return pixel; }
};

/**
 * Straight pixels (RGBA8888, or ARGB32) are blended premultiplied and stored back straight.
 * The painter's own conversions are read into tables once, since its vector code rounds some
 * values apart from the plain formula.
 */
template <QImage::Format format>
class StraightPixels
{
public:
    static quint32 load(quint32 pixel) { return convert(pixel, tables().premultiplied); }
    static quint32 store(quint32 pixel) { return convert(pixel, tables().straight); }

private:
    using Table = std::array<std::array<quint8, 256>, 256>;
    /// RGBA orders the channels apart from ARGB: the first and third bytes change places.
    static constexpr bool swapped = format == QImage::Format_RGBA8888;

    struct Tables
    {
        /// [alpha][channel]: a straight channel premultiplied, and back.
        Table premultiplied, straight;
        /// Whether opaque pixels convert unchanged both ways.
        bool opaque_kept = true;
    };

    static quint32 reorder(quint32 pixel)
    {
        if constexpr ( swapped )
            return (pixel & 0xff00ff00) | (pixel & 0xff) << 16 | ((pixel >> 16) & 0xff);
        return pixel;
    }

    /// Both ways the colour channels go through the table row of their alpha.
    static quint32 convert(quint32 pixel, const Table& table)
    {
        const quint32 alpha = pixel >> 24;
        if ( alpha == 255 && tables().opaque_kept )
            return reorder(pixel);
        const auto& row = table[alpha];
        return reorder(alpha << 24 | quint32(row[(pixel >> 16) & 0xff]) << 16 |
                       quint32(row[(pixel >> 8) & 0xff]) << 8 | row[pixel & 0xff]);
    }

    static Tables read_tables()
    {
        Tables t;
        QImage straight(256, 256, format);
        QImage premultiplied(256, 256, QImage::Format_ARGB32_Premultiplied);
        for ( int alpha = 0; alpha < 256; alpha++ )
        {
            uchar* line = straight.scanLine(alpha);
            auto* pixels = reinterpret_cast<quint32*>(premultiplied.scanLine(alpha));
            for ( int channel = 0; channel < 256; channel++ )
            {
                // Grey, which reads the same in either order of the colour channels.
                std::fill_n(line + channel * 4, 3, uchar(channel));
                line[channel * 4 + 3] = uchar(alpha);
                pixels[channel] = quint32(alpha) << 24 | quint32(channel) * 0x010101u;
            }
        }
        const QImage to_premultiplied =
            straight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage to_straight = premultiplied.convertToFormat(format);
        for ( int alpha = 0; alpha < 256; alpha++ )
        {
            const auto* from_straight =
                reinterpret_cast<const quint32*>(to_premultiplied.constScanLine(alpha));
            const uchar* from_premultiplied = to_straight.constScanLine(alpha);
            for ( int channel = 0; channel < 256; channel++ )
            {
                t.premultiplied[std::size_t(alpha)][std::size_t(channel)] =
                    quint8(from_straight[channel] & 0xff);
                t.straight[std::size_t(alpha)][std::size_t(channel)] =
                    from_premultiplied[channel * 4];
            }
        }
        for ( int channel = 0; channel < 256; channel++ )
            t.opaque_kept = t.opaque_kept &&
                            t.premultiplied[255][std::size_t(channel)] == channel &&
                            t.straight[255][std::size_t(channel)] == channel;
        return t;
    }

    static const Tables& tables()
    {
        static const Tables t = read_tables();
        return t;
    }
};

using StraightRgbaPixels = StraightPixels<QImage::Format_RGBA8888>;
using StraightArgbPixels = StraightPixels<QImage::Format_ARGB32>;

/// x / 255 rounded, as the painter combines a coverage with a clip's.
inline int div_255(int x)
{
    return (x + (x >> 8) + 0x80) >> 8;
}

/// Blends a premultiplied colour over runs of one image row, source over.
template <class Pixels>
class RowBlender
{
public:
    explicit RowBlender(quint32 color)
        : color_(color), stored_(Pixels::store(color)), opaque_(qAlpha(color) == 255)
    {
        known_.fill(false);
    }

    void run(quint32* pixels, int count, int coverage)
    {
        if ( coverage == 255 && opaque_ )
            return fill_pixels(pixels, count, stored_);
        // One source for the whole run. The blend of a clear pixel is the source as it
        // stands, so premultiplied pixels need no test and the loop goes a vector at a time;
        // straight ones spare their two table look-ups where a shape first covers the image.
        const quint32 source = coverage == 255 ? color_ : byte_mul(color_, quint32(coverage));
        const quint32 inverse = 255 - qAlpha(source);
        if constexpr ( std::is_same_v<Pixels, PremultipliedPixels> )
        {
            blend_premultiplied_run(pixels, count, source, inverse);
        }
        else
        {
            const quint32 over_clear = Pixels::store(source);
            for ( int i = 0; i < count; i++ )
            {
                const quint32 pixel = pixels[i];
                pixels[i] = pixel == 0
                                ? over_clear
                                : Pixels::store(source + byte_mul(Pixels::load(pixel), inverse));
            }
        }
    }

    void at(quint32* pixel, int coverage) { *pixel = blend(*pixel, coverage); }

    /// A pixel the painter blends at no coverage (where a clip's coverage and the fill's
    /// multiply to nothing): it still loads and stores it, which straight pixels can change.
    void at_none(quint32* pixel) { *pixel = Pixels::store(Pixels::load(*pixel)); }

    quint32 blend(quint32 pixel, int coverage)
    {
        // Over a clear pixel the result hangs on the coverage alone; edges meet many of them.
        if ( pixel == 0 )
        {
            if ( !known_[std::size_t(coverage)] )
            {
                over_clear_[std::size_t(coverage)] = blend_over(0, coverage);
                known_[std::size_t(coverage)] = true;
            }
            return over_clear_[std::size_t(coverage)];
        }
        return blend_over(pixel, coverage);
    }

private:
    quint32 blend_over(quint32 pixel, int coverage) const
    {
        const quint32 source = coverage == 255 ? color_ : byte_mul(color_, quint32(coverage));
        return Pixels::store(source + byte_mul(Pixels::load(pixel), 255 - qAlpha(source)));
    }

    quint32 color_;
    quint32 stored_;
    bool opaque_;
    std::array<quint32, 256> over_clear_;
    std::array<bool, 256> known_;
};

/**
 * The coverage of a clip over a rectangle of the device, as the painter keeps it: a pixel's
 * coverage is the alpha of the pixel in mask, whose first pixel sits at area's top left.
 */
struct ClipCoverage
{
    QRect area;
    QImage mask;
    /// Whether the painter keeps the clip as the rectangle area, in whole pixels.
    bool rectangle = false;

    int at(int x, int y) const
    {
        return int(
            reinterpret_cast<const quint32*>(mask.constScanLine(y - area.top()))[x - area.left()] >>
            24);
    }

    /// A run of pixels of one coverage in a row, as the painter keeps its clip.
    struct Run
    {
        int x, length, coverage;
    };

    /// The runs of row y (on the device) left to right: each the most pixels of one coverage
    /// side by side, none of them of no coverage. Read from the mask when first asked for.
    std::span<const Run> runs(int y) const
    {
        if ( y < area.top() || y > area.bottom() )
            return {};
        if ( row_first_.empty() )
            read_runs();
        const auto row = std::size_t(y - area.top());
        return {runs_.data() + row_first_[row], std::size_t(row_first_[row + 1] - row_first_[row])};
    }

    /// Reads the runs of every row at once, so that threads may then share them.
    void read_all_runs() const
    {
        if ( row_first_.empty() && !area.isEmpty() )
            read_runs();
    }

private:
    void read_runs() const
    {
        row_first_.reserve(std::size_t(area.height()) + 1);
        for ( int y = 0; y < area.height(); y++ )
        {
            row_first_.push_back(int(runs_.size()));
            // A rectangle covers each of its rows wholly: a precomposition's frame, clipped
            // anew at every frame, would otherwise cost a read of every pixel it spans.
            if ( rectangle )
            {
                if ( area.width() > 0 )
                    runs_.push_back({area.left(), area.width(), 255});
                continue;
            }
            const auto* line = reinterpret_cast<const quint32*>(mask.constScanLine(y));
            for ( int x = 0; x < area.width(); )
            {
                const int coverage = int(line[x] >> 24);
                const int end = run_end(line, x + 1, area.width(), quint32(coverage));
                if ( coverage )
                    runs_.push_back({area.left() + x, end - x, coverage});
                x = end;
            }
        }
        row_first_.push_back(int(runs_.size()));
    }

    /// The first pixel from x on (up to width) whose alpha is not alpha. A clip's mask is
    /// mostly long runs of none or all: they are passed four pixels at a time.
    static int run_end(const quint32* line, int x, int width, quint32 alpha)
    {
        constexpr quint64 alphas = 0xff000000ff000000ULL;
        const quint64 pair = (quint64(alpha) << 56) | (quint64(alpha) << 24);
        for ( ; x + 4 <= width; x += 4 )
        {
            quint64 first, second;
            std::memcpy(&first, line + x, sizeof first);
            std::memcpy(&second, line + x + 2, sizeof second);
            if ( (((first ^ pair) | (second ^ pair)) & alphas) != 0 )
                break;
        }
        while ( x < width && (line[x] >> 24) == alpha )
            x++;
        return x;
    }

    mutable std::vector<Run> runs_;
    /// Where each row's runs begin in runs_, and where the last ends.
    mutable std::vector<int> row_first_;
};

/// A blender that paints only where the clip lets it, each coverage taken with the clip's.
template <class Inner>
class ClippedBlender
{
public:
    ClippedBlender(Inner inner, const ClipCoverage& clip, const uchar* image_bits,
                   qsizetype bytes_per_line, QPoint origin)
        : inner_(inner), clip_(clip), bits_(image_bits), bytes_per_line_(bytes_per_line),
          origin_(origin)
    {}

    /// The clip's runs must have been read (ClipCoverage::read_all_runs) before blenders on
    /// several threads share it.
    void run(quint32* pixels, int count, int coverage)
    {
        const auto [x, y] = where(pixels);
        // Each of the clip's runs the fill's run meets blends as one run: inside an exposed
        // rectangle, say, and nothing where the clip covers nothing.
        const std::span<const ClipCoverage::Run> runs = clip_.runs(y);
        auto run = std::upper_bound(runs.begin(), runs.end(), x,
                                    [](int x, const auto& run) { return x < run.x + run.length; });
        for ( ; run != runs.end() && run->x < x + count; ++run )
        {
            const int from = std::max(x, run->x), to = std::min(x + count, run->x + run->length);
            quint32* first = pixels + (from - x);
            if ( const int combined = div_255(coverage * run->coverage) )
                inner_.run(first, to - from, combined);
            else
                for ( int k = 0; k < to - from; k++ )
                    inner_.at_none(first + k);
        }
    }

    void at(quint32* pixel, int coverage)
    {
        const auto [x, y] = where(pixel);
        if ( const int clip = clip_.at(x, y) )
            blend(pixel, coverage, clip);
    }

private:
    /// Where the clip covers the pixel the painter blends it, even at no coverage.
    void blend(quint32* pixel, int coverage, int clip)
    {
        if ( const int combined = div_255(coverage * clip) )
            inner_.at(pixel, combined);
        else
            inner_.at_none(pixel);
    }

    std::pair<int, int> where(const quint32* pixel) const
    {
        const qsizetype offset = reinterpret_cast<const uchar*>(pixel) - bits_;
        return {origin_.x() + int(offset % bytes_per_line_ / 4),
                origin_.y() + int(offset / bytes_per_line_)};
    }

    Inner inner_;
    const ClipCoverage& clip_;
    const uchar* bits_;
    qsizetype bytes_per_line_;
    QPoint origin_;
};

} // namespace kelvane::model::raster
