/*
 * Tells which image format some bytes hold and decodes them only if that format is on a fixed
 * raster list. raster_size() and decode_raster() both take the format from image_format_of(),
 * check it with is_raster_format(), and then pin a reader to it through read_only_as(), so the
 * format that was checked is the one that is read.
 */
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

/// The format whose signature bytes start with, as its reader checks it; empty for any other.
QByteArray format_by_signature(const QByteArray& bytes)
{
    if ( bytes.startsWith("\x89PNG\r\n\x1a\n") )
        return "png";
    if ( bytes.startsWith("\xff\xd8\xff") )
        return "jpeg";
    if ( bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a") )
        return "gif";
    return {};
}

} // namespace

QByteArray image_format_of(const QByteArray& bytes)
{
    if ( QByteArray format = format_by_signature(bytes); !format.isEmpty() )
        return format;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader::imageFormat(&buffer);
}

QByteArray image_format_for_mime_type(const QByteArray& mime_type)
{
    // The built-in reader comes first among those of its type.
    if ( mime_type == "image/png" )
        return "png";
    // value(0) yields an empty name when no reader lists the type, where indexing an empty list
    // would be invalid.
    return QImageReader::imageFormatsForMimeType(mime_type).value(0);
}

namespace {

/// A reader of the named format alone over bytes: no second guess from the content.
void read_only_as(QImageReader& reader, QBuffer& buffer, const QByteArray& bytes,
                  const QByteArray& format)
{
    // The data has to be set before the buffer is opened, as QBuffer ignores setData() while open.
    // The reader keeps only a pointer to the buffer, so callers declare the buffer first and it is
    // destroyed last.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    reader.setDevice(&buffer);
    reader.setFormat(format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
}

} // namespace

QSize raster_size(const QByteArray& bytes)
{
    const QByteArray detected = image_format_of(bytes);
    if ( detected.isEmpty() || !is_raster_format(detected) )
        return {};
    QBuffer buffer;
    QImageReader reader;
    read_only_as(reader, buffer, bytes, detected);
    return reader.size();
}

DecodedRaster decode_raster(const QByteArray& bytes)
{
    DecodedRaster result;
    const QByteArray detected = image_format_of(bytes);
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
    QBuffer buffer;
    QImageReader reader;
    read_only_as(reader, buffer, bytes, detected);
    result.image = reader.read();
    // The format is recorded even if the read fails; a null image with a refusal is what marks the
    // failure.
    result.format = detected;
    if ( result.image.isNull() )
        result.refusal = reader.errorString();
    return result;
}

bool looks_like_svg(const QByteArray& bytes)
{
    // Gzip is told by its two leading bytes without inflating, so any gzipped data counts as a
    // possible drawing.
    if ( bytes.startsWith("\x1f\x8b") )
        return true;
    // Only the first 4096 bytes are searched, which bounds the work on large input; a tag that
    // starts after them is not found.
    const QByteArray head = bytes.left(4096).toLower();
    return head.contains("<svg");
}

} // namespace kelvane::utils
