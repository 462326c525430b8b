#include "editor/core/utils/png_writer.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include <QColorSpace>
#include <QtEndian>

#include <zlib.h>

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

/// Deflates filtered rows into IDAT chunks of a bounded size as they come.
class ImageData
{
public:
    explicit ImageData(ChunkWriter& chunks) : chunks_(chunks), out_(std::size_t(1) << 16)
    {
        ok_ = deflateInit(&stream_, Z_DEFAULT_COMPRESSION) == Z_OK;
        stream_.next_out = out_.data();
        stream_.avail_out = uInt(out_.size());
    }
    ~ImageData() { deflateEnd(&stream_); }

    ImageData(const ImageData&) = delete;
    ImageData& operator=(const ImageData&) = delete;

    bool add(const unsigned char* data, std::size_t size) { return step(data, size, Z_NO_FLUSH); }
    bool finish() { return step(nullptr, 0, Z_FINISH); }

private:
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
            if ( full || (flush == Z_FINISH && result == Z_STREAM_END) )
            {
                if ( !chunks_.write("IDAT", out_.data(), out_.size() - stream_.avail_out) )
                    return ok_ = false;
                stream_.next_out = out_.data();
                stream_.avail_out = uInt(out_.size());
            }
            if ( flush == Z_FINISH ? result == Z_STREAM_END : (stream_.avail_in == 0 && !full) )
                return true;
        }
    }

    ChunkWriter& chunks_;
    std::vector<unsigned char> out_;
    z_stream stream_{};
    bool ok_ = false;
};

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
        up(row_bytes + 1);
    sub[0] = 1;
    up[0] = 2;
    // A premultiplied image is converted by QImage, as the platform writer's input was, a band
    // of rows at a time: no second whole image is held.
    const bool straight = image.format() == QImage::Format_ARGB32;
    constexpr int band_rows = 16;
    QImage band;
    ImageData data(chunks);
    for ( int y = 0; y < height; y++ )
    {
        if ( !straight && y % band_rows == 0 )
        {
            const int rows = std::min(band_rows, height - y);
            band = QImage(image.constScanLine(y), width, rows, image.bytesPerLine(), image.format())
                       .convertToFormat(QImage::Format_ARGB32);
            if ( band.isNull() )
                return fail(QStringLiteral("Out of memory"));
        }
        const QRgb* pixels = reinterpret_cast<const QRgb*>(
            straight ? image.constScanLine(y) : band.constScanLine(y % band_rows));
        for ( int x = 0; x < width; x++ )
        {
            const QRgb pixel = pixels[x];
            unsigned char* out = rgba.data() + std::size_t(x) * 4;
            out[0] = static_cast<unsigned char>(qRed(pixel));
            out[1] = static_cast<unsigned char>(qGreen(pixel));
            out[2] = static_cast<unsigned char>(qBlue(pixel));
            out[3] = static_cast<unsigned char>(qAlpha(pixel));
        }
        unsigned sub_cost = 0, up_cost = 0;
        for ( std::size_t i = 0; i < row_bytes; i++ )
        {
            const auto left = static_cast<unsigned char>(rgba[i] - (i >= 4 ? rgba[i - 4] : 0));
            const auto top = static_cast<unsigned char>(rgba[i] - above[i]);
            sub[i + 1] = left;
            up[i + 1] = top;
            sub_cost += left < 128 ? left : 256u - left;
            up_cost += top < 128 ? top : 256u - top;
        }
        const std::vector<unsigned char>& line = up_cost < sub_cost ? up : sub;
        if ( !data.add(line.data(), line.size()) )
            return fail(device.errorString());
        rgba.swap(above);
    }
    if ( !data.finish() || !chunks.write("IEND", nullptr, 0) )
        return fail(device.errorString());
    return true;
}

} // namespace kelvane::utils::png
