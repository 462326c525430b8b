#include "editor/core/utils/raster_decode.hpp"

#include <set>

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>

namespace kelvane::utils {

bool is_raster_format(const QByteArray& format)
{
    // Formats whose files hold pixels and nothing that names other files.
    static const std::set<QByteArray> raster = {
        "png",  "jpeg", "jpg",  "gif",  "webp", "bmp", "dib",  "ico", "cur",
        "pbm",  "pgm",  "ppm",  "tif",  "tiff", "tga", "wbmp", "xbm", "xpm",
        "icns", "jp2",  "avif", "heic", "heif", "jxl", "qoi",
    };
    return raster.count(format.toLower()) > 0;
}

namespace {

/// The raster format of bytes in buffer (open for reading), empty for any other kind.
QByteArray raster_format_of(QBuffer& buffer)
{
    QByteArray detected = QImageReader::imageFormat(&buffer);
    buffer.seek(0);
    return detected;
}

/// A reader of the named format alone over buffer: no second guess from the content.
void read_only_as(QImageReader& reader, QBuffer& buffer, const QByteArray& format)
{
    reader.setDevice(&buffer);
    reader.setFormat(format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
}

} // namespace

QSize raster_size(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray detected = raster_format_of(buffer);
    if ( detected.isEmpty() || !is_raster_format(detected) )
        return {};
    QImageReader reader;
    read_only_as(reader, buffer, detected);
    return reader.size();
}

DecodedRaster decode_raster(const QByteArray& bytes)
{
    DecodedRaster result;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray detected = raster_format_of(buffer);
    if ( detected.isEmpty() || !is_raster_format(detected) )
    {
        result.refusal =
            detected.isEmpty()
                ? QCoreApplication::translate("RasterDecode", "it is of no known raster format")
                : QCoreApplication::translate("RasterDecode",
                                              "it is of format %1, and only raster images are read")
                      .arg(QString::fromLatin1(detected));
        return result;
    }
    QImageReader reader;
    read_only_as(reader, buffer, detected);
    result.image = reader.read();
    result.format = detected;
    if ( result.image.isNull() )
        result.refusal = reader.errorString();
    return result;
}

bool looks_like_svg(const QByteArray& bytes)
{
    if ( bytes.startsWith("\x1f\x8b") )
        return true;
    const QByteArray head = bytes.left(4096).toLower();
    return head.contains("<svg");
}

} // namespace kelvane::utils
