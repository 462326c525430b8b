#include "editor/core/utils/png_writer.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include <QColorSpace>
#include <QtEndian>

#include <zlib.h>

#include "editor/core/utils/straight_rows.hpp"

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace kelvane::utils::png {

namespace {

/// Writes PNG chunks to a device, each with its length and checksum.
class ChunkWriter
{
public:
    explicit ChunkWriter(QIODevice& device) : device_(device) {}

    bool write(const char type[4], const unsigned char* data, std::size_t size)
    {
        std::array<unsigned char, 4> length{};
        qToBigEndian(quint32(size), length.data());
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
        if ( size > 0 ) // zlib answers 0 for no data
            crc = crc32(crc, data, uInt(size));
        std::array<unsigned char, 4> check{};
        qToBigEndian(quint32(crc), check.data());
        return put(length.data(), 4) && put(reinterpret_cast<const unsigned char*>(type), 4) &&
               (size == 0 || put(data, size)) && put(check.data(), 4);
    }

    bool put(const unsigned char* data, std::size_t size)
    {
        return device_.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
    }

private:
    QIODevice& device_;
};

/**
 * The Adler-32 sum of a zlib stream's data, as zlib's adler32() gives it. Written here with
 * vector steps because zlib's one byte at a time is a tenth of a frame's writing: per block
 * of 16-byte chunks the plain sum (s1) adds the chunks' byte sums, and the running sum (s2)
 * adds s1 once per byte, each chunk's bytes weighted 16 down to 1 and each chunk's sum 16
 * times for every chunk after it.
 */
quint32 adler32_of(quint32 adler, const unsigned char* data, std::size_t size)
{
    constexpr quint32 base = 65521;
    // The most bytes after which the sums still fit 32 bits before they are reduced.
    constexpr std::size_t block = 5552 / 16 * 16;
    quint32 s1 = adler & 0xffff, s2 = adler >> 16;
#if defined(__SSE2__) && defined(__x86_64__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i first_weights = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i last_weights = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    while ( size >= 16 )
    {
        const std::size_t chunks = std::min(size, block) / 16;
        __m128i sums = zero, earlier = zero, weighted = zero;
        for ( std::size_t c = 0; c < chunks; c++ )
        {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + c * 16));
            earlier = _mm_add_epi32(earlier, sums);
            sums = _mm_add_epi32(sums, _mm_sad_epu8(bytes, zero));
            weighted = _mm_add_epi32(weighted,
                                     _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), first_weights));
            weighted = _mm_add_epi32(weighted,
                                     _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), last_weights));
        }
        auto lanes = [](__m128i v) {
            alignas(16) quint32 lane[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(lane), v);
            return quint64(lane[0]) + lane[1] + lane[2] + lane[3];
        };
        const std::size_t bytes = chunks * 16;
        const quint64 sum = lanes(sums);
        s2 = quint32((s2 + quint64(bytes) * s1 + 16 * lanes(earlier) + lanes(weighted)) % base);
        s1 = quint32((s1 + sum) % base);
        data += bytes;
        size -= bytes;
    }
#endif
    while ( size > 0 )
    {
        const std::size_t n = std::min(size, block);
        for ( std::size_t i = 0; i < n; i++ )
        {
            s1 += data[i];
            s2 += s1;
        }
        s1 %= base;
        s2 %= base;
        data += n;
        size -= n;
    }
    return (s2 << 16) | s1;
}

/// The Adler-32 sum after count more zero bytes: the plain sum stays, the running sum adds it
/// once per byte.
quint32 adler32_of_zeros(quint32 adler, std::size_t count)
{
    constexpr quint32 base = 65521;
    const quint32 s1 = adler & 0xffff, s2 = adler >> 16;
    return quint32((s2 + quint64(count % base) * s1) % base) << 16 | s1;
}

/// How many bytes differ from the byte before them: the runs of equal bytes a row is made of.
/// Sixteen bytes at a time where the processor compares them in one step: each lane counts
/// its equal bytes, up to 255 steps before the lanes are summed.
std::size_t changes_in(const unsigned char* bytes, std::size_t size)
{
    std::size_t i = 1, equal = 0;
#if defined(__SSE2__) && defined(__x86_64__)
    const __m128i zero = _mm_setzero_si128();
    while ( i + 16 <= size )
    {
        __m128i counts = zero;
        for ( int steps = 0; steps < 255 && i + 16 <= size; steps++, i += 16 )
        {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i - 1));
            // Equal bytes compare to all ones, which subtracts one.
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(here, before));
        }
        const __m128i sums = _mm_sad_epu8(counts, zero);
        equal += std::size_t(_mm_cvtsi128_si64(sums)) +
                 std::size_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
#endif
    for ( ; i < size; i++ )
        equal += bytes[i] == bytes[i - 1];
    return size > 0 ? size - 1 - equal : 0;
}

/**
 * Deflate's state and the buffers of an image's data, kept by each thread from one image to
 * the next. Made afresh for each frame, its quarter of a megabyte went back to the system
 * with the frame (a writer thread's heap gives back its top at once) and was faulted in and
 * cleared again for the next: on frames of small canvases, more than the deflating itself.
 * A stream taken again starts with a reset, as each segment after the first does.
 */
struct DeflateState
{
    z_stream stream{};
    std::vector<unsigned char> out = std::vector<unsigned char>(std::size_t(1) << 16);
    std::vector<unsigned char> segment;
    int strategy = Z_DEFAULT_STRATEGY;
    /// Whether the stream has deflated since it was made, so that the next image resets it.
    bool used = false;
    bool ok = false;

    DeflateState()
    {
        // Deflate's own hash table: a quarter of it, cleared for each segment at a quarter of
        // the cost, made frames of photographs 15% slower to write through the matches it
        // missed, for 1% off frames of flat colour.
        ok = deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        segment.reserve(segment_bytes);
    }
    ~DeflateState() { deflateEnd(&stream); }
    DeflateState(const DeflateState&) = delete;
    DeflateState& operator=(const DeflateState&) = delete;

    /// The most bytes a segment takes: deflate slides its window once a position is this far
    /// into its buffer of two windows (less the lookahead it keeps). A longer row is a
    /// segment of its own.
    static constexpr std::size_t segment_bytes = 2 * 32768 - 262 - 10;

    /// The thread's kept state, or a new one when it has none (or it is in use).
    static std::unique_ptr<DeflateState> take()
    {
        std::unique_ptr<DeflateState> state = std::move(kept());
        return state ? std::move(state) : std::make_unique<DeflateState>();
    }
    /// Keeps state for the thread's next image; a stream that failed is dropped.
    static void give_back(std::unique_ptr<DeflateState> state)
    {
        state->segment.clear();
        if ( state->ok )
            kept() = std::move(state);
    }

private:
    static std::unique_ptr<DeflateState>& kept()
    {
        thread_local std::unique_ptr<DeflateState> state;
        return state;
    }
};

/**
 * Deflates filtered rows into IDAT chunks of a bounded size: one zlib stream, whose header
 * and Adler-32 sum are written here around zlib's raw deflate.
 *
 * The rows are deflated in segments that each start afresh, ended by a flush to a byte
 * boundary: a raw deflate stream may go on with blocks from a new start, whose matches
 * simply reach no further back. A segment fits deflate's window buffer, so deflate never
 * slides its window: sliding rewrites the whole hash table and the chain of every position
 * once per window, which was over half of a frame's deflating.
 *
 * Each segment is deflated the way its bytes suit, told by how many of them differ from the
 * byte before (see method_for()), and never at more than the fastest level's cost where
 * that level does as well. Made of long runs (flat shapes, rows like the row above), it takes
 * runs of one byte only, which deflate finds without any hashing and codes in fewer bits
 * than the matches at any distance that quick matching takes for them: such frames come out
 * a tenth to a half smaller than in one go, in less time. Otherwise it is matched against the
 * bytes before it; the segments' fresh starts make those frames about a fifth larger.
 */
class ImageData
{
public:
    explicit ImageData(ChunkWriter& chunks)
        : chunks_(chunks), state_(DeflateState::take()), out_(state_->out), stream_(state_->stream),
          segment_(state_->segment), strategy_(state_->strategy)
    {
        ok_ = state_->ok;
        // Deflate with a 32 KiB window, at the fastest level.
        out_[0] = 0x78;
        out_[1] = 0x01;
        stream_.next_out = out_.data() + 2;
        stream_.avail_out = uInt(out_.size() - 2);
    }
    ~ImageData()
    {
        state_->ok = ok_;
        DeflateState::give_back(std::move(state_));
    }

    ImageData(const ImageData&) = delete;
    ImageData& operator=(const ImageData&) = delete;

    /// Adds size bytes; when rest_zero, every byte after the first is zero, which the sum
    /// and the count of changes then take at once.
    bool add(const unsigned char* data, std::size_t size, bool rest_zero = false)
    {
        if ( size == 0 )
            return ok_;
        if ( !segment_.empty() && segment_.size() + size > segment_bytes &&
             !deflate_segment(Z_SYNC_FLUSH) )
            return false;
        if ( rest_zero )
        {
            adler_ = adler32_of_zeros(adler32_of(adler_, data, 1), size - 1);
            changes_ += size > 1 && data[0] != 0;
        }
        else
        {
            adler_ = adler32_of(adler_, data, size);
            changes_ += changes_in(data, size);
        }
        segment_.insert(segment_.end(), data, data + size);
        return ok_;
    }

    bool finish()
    {
        if ( !deflate_segment(Z_FINISH) || (stream_.avail_out < 4 && !write_out()) )
            return false;
        qToBigEndian(adler_, stream_.next_out);
        stream_.next_out += 4;
        stream_.avail_out -= 4;
        return write_out();
    }

private:
    static constexpr std::size_t segment_bytes = DeflateState::segment_bytes;

    /// How deflate takes a segment: the fastest level's quick matching (which never defers a
    /// match), with a strategy and, where tuned, a longer search.
    struct Method
    {
        int strategy = Z_DEFAULT_STRATEGY;
        bool tuned = false;
        int nice = 0;  ///< a match this long ends the search
        int chain = 0; ///< earlier positions tried for a match
    };

    /**
     * The method for a segment of size bytes, changes of which differ from the byte before
     * them. Deflate searches once for each match or literal it codes, about once a change,
     * trying up to its chain of earlier positions each time. The shares below come from the
     * frames of real Lottie files, many small shapes, gradients and pictures: each method is
     * the one that gave the smallest segments without taking more time than the fastest
     * level's own.
     *  - Below one byte in twenty, runs of one byte: smaller and quicker than any matching.
     *  - Below one in ten, the fastest level trying 8 earlier positions for matches of up to
     *    32 bytes rather than 4 for 8: rows that repeat rows further up (many small shapes)
     *    are found and skipped over, down to a third of the level's bytes in less of its time.
     *  - Otherwise (gradients, pictures, noise) the fastest level as it is: longer searches
     *    made those a tenth to a third smaller in 1.3 to 2.8 times its time.
     */
    static Method method_for(std::size_t changes, std::size_t size)
    {
        if ( changes * 20 < size )
            return {Z_RLE};
        if ( changes * 10 < size )
            return {Z_DEFAULT_STRATEGY, true, 32, 8};
        return {};
    }

    /// Deflates the segment gathered, from a fresh start after the first, and ends it with
    /// flush: a flush to a byte boundary, or the stream's end.
    bool deflate_segment(int flush)
    {
        if ( !ok_ )
            return false;
        const Method method = method_for(changes_, segment_.size());
        // A fresh start takes the fastest level's own search again.
        if ( (started_ || state_->used) && deflateReset(&stream_) != Z_OK )
            return ok_ = false;
        if ( method.strategy != strategy_ && deflateParams(&stream_, 1, method.strategy) != Z_OK )
            return ok_ = false;
        // The fastest level inserts the positions of matches up to 4 long, as tuned here.
        if ( method.tuned && deflateTune(&stream_, 4, 4, method.nice, method.chain) != Z_OK )
            return ok_ = false;
        strategy_ = method.strategy;
        started_ = true;
        state_->used = true;
        const bool done = step(segment_.data(), segment_.size(), flush);
        segment_.clear();
        changes_ = 0;
        return done;
    }

    bool step(const unsigned char* data, std::size_t size, int flush)
    {
        if ( !ok_ )
            return false;
        stream_.next_in = const_cast<Bytef*>(data);
        stream_.avail_in = uInt(size);
        for ( ;; )
        {
            int result = deflate(&stream_, flush);
            if ( result == Z_STREAM_ERROR )
                return ok_ = false;
            const bool full = stream_.avail_out == 0;
            if ( full && !write_out() )
                return false;
            if ( flush == Z_FINISH ? result == Z_STREAM_END : (stream_.avail_in == 0 && !full) )
                return true;
        }
    }

    /// Writes what the buffer holds as a chunk and empties it.
    bool write_out()
    {
        if ( !chunks_.write("IDAT", out_.data(), out_.size() - stream_.avail_out) )
            return ok_ = false;
        stream_.next_out = out_.data();
        stream_.avail_out = uInt(out_.size());
        return true;
    }

    ChunkWriter& chunks_;
    std::unique_ptr<DeflateState> state_;
    std::vector<unsigned char>& out_;
    z_stream& stream_;
    std::vector<unsigned char>& segment_;
    int& strategy_;
    std::size_t changes_ = 0;
    quint32 adler_ = 1;
    bool started_ = false;
    bool ok_ = false;
};

/// How far a filtered byte is from zero, either way: rows with the smaller sum deflate better.
inline unsigned distance_from_zero(unsigned char byte)
{
    return byte < 128 ? byte : 256u - byte;
}

/**
 * Stores each byte of from less the byte of less at the same place, and returns the
 * differences' distance from zero: a row filtered and its cost in one pass, sixteen bytes at a
 * time where the processor does that in a few steps (the distance is the lesser of a byte and
 * its negation, summed by the sum of absolute differences from zero). Stops early, with a sum
 * of at least limit, once the sum reaches it: the row will not be taken then.
 */
unsigned difference(const unsigned char* from, const unsigned char* less, unsigned char* out,
                    std::size_t size, unsigned limit = ~0u)
{
    std::size_t i = 0;
    unsigned total = 0;
#if defined(__SSE2__) && defined(__x86_64__)
    const __m128i zero = _mm_setzero_si128();
    // The sum is looked at every few hundred bytes, which costs little more than not at all.
    constexpr std::size_t stretch = 512;
    const std::size_t whole = size / 16 * 16;
    while ( i < whole )
    {
        const std::size_t end = std::min(whole, i + stretch);
        __m128i sums = zero;
        for ( ; i < end; i += 16 )
        {
            const __m128i v =
                _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(less + i)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
            sums = _mm_add_epi64(sums, _mm_sad_epu8(_mm_min_epu8(v, _mm_sub_epi8(zero, v)), zero));
        }
        total += unsigned(quint64(_mm_cvtsi128_si64(sums)) +
                          quint64(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums))));
        if ( total >= limit )
            return total;
    }
#endif
    for ( ; i < size; i++ )
    {
        out[i] = static_cast<unsigned char>(from[i] - less[i]);
        total += distance_from_zero(out[i]);
    }
    return total;
}

/// Filters a row of size bytes into out, each byte less the one above it ("Up"), and returns
/// the filtered bytes' distance from zero, or at least limit once it reaches that.
unsigned filter_up(const unsigned char* row, const unsigned char* above, unsigned char* out,
                   std::size_t size, unsigned limit)
{
    return difference(row, above, out, size, limit);
}

/// Filters a row of size bytes into out, each byte less the one a pixel to its left ("Sub";
/// the first pixel as it is), and returns the filtered bytes' distance from zero.
unsigned filter_sub(const unsigned char* row, unsigned char* out, std::size_t size)
{
    const std::size_t first = std::min<std::size_t>(4, size);
    unsigned total = 0;
    for ( std::size_t i = 0; i < first; i++ )
    {
        out[i] = row[i];
        total += distance_from_zero(row[i]);
    }
    return total + difference(row + first, row, out + first, size - first);
}

/// The pixels' bytes in the order a PNG keeps them (red, green, blue, alpha): red and blue
/// change places in each word, four pixels a step where the processor can.
void to_rgba(const QRgb* pixels, unsigned char* out, int width)
{
    int x = 0;
#if defined(__SSE2__) && defined(__x86_64__)
    // Blue and red alone, each the low byte of a 16-bit word, trade words within each pixel.
    const __m128i blue_red = _mm_set1_epi32(0x00ff00ff);
    for ( ; x + 4 <= width; x += 4 )
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x));
        __m128i swapped = _mm_and_si128(v, blue_red);
        swapped = _mm_shufflelo_epi16(swapped, _MM_SHUFFLE(2, 3, 0, 1));
        swapped = _mm_shufflehi_epi16(swapped, _MM_SHUFFLE(2, 3, 0, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + std::size_t(x) * 4),
                         _mm_or_si128(_mm_andnot_si128(blue_red, v), swapped));
    }
#endif
    for ( ; x < width; x++ )
    {
        const quint32 pixel = pixels[x];
        const quint32 rgba =
            (pixel & 0xff00ff00u) | ((pixel >> 16) & 0xffu) | ((pixel & 0xffu) << 16);
        qToLittleEndian(rgba, out + std::size_t(x) * 4);
    }
}

} // namespace

bool can_write(const QImage& image)
{
    return !image.isNull() &&
           (image.format() == QImage::Format_ARGB32 ||
            image.format() == QImage::Format_ARGB32_Premultiplied) &&
           image.textKeys().isEmpty() && !image.colorSpace().isValid();
}

bool write(const QImage& source, QIODevice& device, QString* error)
{
    auto fail = [&](const QString& reason) {
        if ( error )
            *error = reason;
        return false;
    };
    if ( !can_write(source) )
        return fail(QStringLiteral("Unsupported image format"));
    const QImage& image = source;
    ChunkWriter chunks(device);
    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::array<unsigned char, 13> header{};
    qToBigEndian(quint32(image.width()), header.data());
    qToBigEndian(quint32(image.height()), header.data() + 4);
    header[8] = 8; // bits per channel
    header[9] = 6; // RGBA
    bool ok = chunks.put(signature, sizeof(signature)) &&
              chunks.write("IHDR", header.data(), header.size());
    if ( ok && image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0 )
    {
        std::array<unsigned char, 9> resolution{};
        qToBigEndian(quint32(image.dotsPerMeterX()), resolution.data());
        qToBigEndian(quint32(image.dotsPerMeterY()), resolution.data() + 4);
        resolution[8] = 1; // metres
        ok = chunks.write("pHYs", resolution.data(), resolution.size());
    }
    if ( !ok )
        return fail(device.errorString());

    // Each row is filtered with "Sub" (the difference to the pixel on its left) or "Up" (to
    // the pixel above), whichever leaves the smaller differences: both are zero across flat
    // runs and deflate to almost nothing.
    const int width = image.width(), height = image.height();
    const std::size_t row_bytes = std::size_t(width) * 4;
    std::vector<unsigned char> rgba(row_bytes), above(row_bytes), sub(row_bytes + 1),
        up(row_bytes + 1), same(row_bytes + 1, 0);
    sub[0] = 1;
    up[0] = 2;
    same[0] = 2;
    // A premultiplied image is converted by QImage, as the platform writer's input was, a few
    // rows at a time, just before they are written: no second whole image is held.
    StraightRows straight(image, std::min(16, straight_band_rows(width)));
    ImageData data(chunks);
    const QRgb* previous = nullptr;
    for ( int y = 0; y < height; y++ )
    {
        const QRgb* pixels = straight.row(y);
        if ( !pixels )
            return fail(QStringLiteral("Out of memory"));
        // A row the same as the one above, all zeros once filtered "Up", needs no other try;
        // comparing the rows costs a fraction of filtering one. Two rows of the image itself
        // are compared before their bytes are put in order, which such a row is spared.
        const bool own_rows =
            y > 0 && previous == reinterpret_cast<const QRgb*>(image.constScanLine(y - 1)) &&
            pixels == reinterpret_cast<const QRgb*>(image.constScanLine(y));
        bool repeated = own_rows && std::memcmp(pixels, previous, row_bytes) == 0;
        if ( !repeated )
        {
            to_rgba(pixels, rgba.data(), width);
            repeated = y > 0 && !own_rows && std::memcmp(rgba.data(), above.data(), row_bytes) == 0;
        }
        previous = pixels;
        // Otherwise the filter with the smaller cost, "Sub" on a tie: a row that "Sub" leaves all
        // zeros (a row of one colour, a blank one above all) needs no other try either.
        const std::vector<unsigned char>* line = &same;
        if ( !repeated )
        {
            const unsigned sub_cost = filter_sub(rgba.data(), sub.data() + 1, row_bytes);
            const bool up_better =
                y > 0 && sub_cost > 0 &&
                filter_up(rgba.data(), above.data(), up.data() + 1, row_bytes, sub_cost) < sub_cost;
            line = up_better ? &up : &sub;
            // The row's bytes are the row above for the next; a repeated one's are already.
            rgba.swap(above);
        }
        if ( !data.add(line->data(), line->size(), repeated) )
            return fail(device.errorString());
    }
    if ( !data.finish() || !chunks.write("IEND", nullptr, 0) )
        return fail(device.errorString());
    return true;
}

} // namespace kelvane::utils::png
