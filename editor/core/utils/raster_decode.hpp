#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

/**
 * Decoding images that a document carries as bytes.
 *
 * Image readers that guess from the content would hand bytes that are really a drawing to a
 * vector renderer, which loads whatever that drawing names. Document bytes are decoded only as
 * the raster formats below, by the reader of that format alone.
 */
namespace kelvane::utils {

/// Whether format (a reader's format name, any case) is a raster format read from documents.
bool is_raster_format(const QByteArray& format);

struct DecodedRaster
{
    QImage image;
    /// The format the bytes were read as, empty when they were refused.
    QByteArray format;
    /// Why nothing was decoded: the bytes are of another kind, or no raster reader took them.
    QString refusal;
};

/**
 * The image format that bytes are of as the image readers tell it from their content, empty
 * when no reader takes them. PNG, JPEG and GIF are told by their signature alone: asking the
 * readers loads every image format plugin installed, with the libraries of each, a good part
 * of a small conversion. (Without the plugin of JPEG or GIF their bytes then fail to decode
 * rather than to be told.)
 */
QByteArray image_format_of(const QByteArray& bytes);

/// The first image format of mime_type, as the image readers list them; empty for none. PNG,
/// whose reader is built in, is told without loading the plugins.
QByteArray image_format_for_mime_type(const QByteArray& mime_type);

/// Decodes bytes of a raster format (told by their content); anything else is refused.
DecodedRaster decode_raster(const QByteArray& bytes);

/// The size of the image that bytes of a raster format would decode to, read from their
/// header alone; invalid when they are of no raster format or tell no size.
QSize raster_size(const QByteArray& bytes);

/// Whether the bytes look like an SVG drawing (plain or gzipped), which only the editor's own
/// SVG reader may read.
bool looks_like_svg(const QByteArray& bytes);

} // namespace kelvane::utils
