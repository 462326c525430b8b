#include "editor/core/utils/bmp_writer.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include <QtEndian>

#include "editor/core/utils/straight_rows.hpp"

namespace kelvane::utils::bmp {

namespace {

constexpr int file_header_size = 14;
constexpr int info_header_size = 40;

template <class T>
void put_le(unsigned char* at, T value)
{
    qToLittleEndian(value, at);
}

std::array<unsigned char, file_header_size + info_header_size> headers(const QImage& image,
                                                                       quint32 row_bytes)
{
    std::array<unsigned char, file_header_size + info_header_size> bytes{};
    const quint32 data_size = row_bytes * quint32(image.height());
    bytes[0] = 'B';
    bytes[1] = 'M';
    put_le(bytes.data() + 2, quint32(file_header_size + info_header_size) + data_size);
    put_le(bytes.data() + 10, quint32(file_header_size + info_header_size));
    unsigned char* info = bytes.data() + file_header_size;
    put_le(info, quint32(info_header_size));
    put_le(info + 4, qint32(image.width()));
    put_le(info + 8, qint32(image.height()));
    put_le(info + 12, quint16(1));  // planes
    put_le(info + 14, quint16(24)); // bits per pixel
    put_le(info + 16, quint32(0));  // no compression
    put_le(info + 20, data_size);
    put_le(info + 24, qint32(image.dotsPerMeterX()));
    put_le(info + 28, qint32(image.dotsPerMeterY()));
    return bytes;
}

/// Stores blue, green and red at out, and one byte more that the next pixel overwrites.
inline void put_bgr(unsigned char* out, QRgb pixel)
{
    const quint32 bgr = pixel & 0x00ffffffu;
    qToLittleEndian(bgr, out);
}

/// The buffer each writing thread keeps from one image to the next. A render writes a file a
/// frame, and a buffer taken fresh for each would cost a fault a page whenever the allocator
/// gives its pages back in between.
std::vector<unsigned char>& thread_buffer()
{
    thread_local std::vector<unsigned char> buffer;
    return buffer;
}

} // namespace

bool can_write(const QImage& image)
{
    return !image.isNull() &&
           (image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32 ||
            image.format() == QImage::Format_ARGB32_Premultiplied);
}

bool write(const QImage& image, QIODevice& device, QString* error)
{
    auto fail = [&](const QString& reason) {
        if ( error )
            *error = reason;
        return false;
    };
    if ( !can_write(image) )
        return fail(QStringLiteral("Unsupported image format"));

    const int width = image.width(), height = image.height();
    // Rows are padded to whole 32-bit words.
    const quint32 row_bytes = (quint32(width) * 24 + 31) / 32 * 4;
    const auto header = headers(image, row_bytes);

    // Rows go out bottom first, a band at a time, the headers with the first: a small frame
    // is one write. A premultiplied image is made straight a band at a time, so no second
    // whole image is held. A band stays under the size the allocator maps fresh pages for.
    constexpr std::size_t band_bytes = 64 * 1024;
    const int band_rows =
        int(std::clamp<std::size_t>(band_bytes / row_bytes, 1, std::size_t(height)));
    StraightRows straight(image, band_rows);
    std::vector<unsigned char>& out = thread_buffer();
    // One byte of room past the band: each pixel is stored as four bytes, the fourth
    // overwritten by the next pixel.
    out.resize(header.size() + std::size_t(row_bytes) * band_rows + 1);
    std::copy(header.begin(), header.end(), out.begin());
    std::size_t band_offset = header.size();
    for ( int band_end = height; band_end > 0; band_end -= band_rows )
    {
        const int rows = band_end - std::max(0, band_end - band_rows);
        for ( int i = 0; i < rows; i++ )
        {
            const QRgb* pixels = straight.row(band_end - 1 - i);
            if ( !pixels )
                return fail(QStringLiteral("Out of memory"));
            unsigned char* row = out.data() + band_offset + std::size_t(i) * row_bytes;
            for ( int x = 0; x < width; x++ )
                put_bgr(row + std::size_t(x) * 3, pixels[x]);
            // The padding after the last pixel is zero, whatever an earlier band left there.
            std::fill(row + std::size_t(width) * 3, row + row_bytes, 0);
        }
        const qint64 size = qint64(band_offset) + qint64(row_bytes) * rows;
        if ( device.write(reinterpret_cast<const char*>(out.data()), size) != size )
            return fail(device.errorString());
        band_offset = 0;
    }
    return true;
}

} // namespace kelvane::utils::bmp
