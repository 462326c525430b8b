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

/// Decodes bytes of a raster format (told by their content); anything else is refused.
DecodedRaster decode_raster(const QByteArray& bytes);

/// The size of the image that bytes of a raster format would decode to, read from their
/// header alone; invalid when they are of no raster format or tell no size.
QSize raster_size(const QByteArray& bytes);

/// Whether the bytes look like an SVG drawing (plain or gzipped), which only the editor's own
/// SVG reader may read.
bool looks_like_svg(const QByteArray& bytes);

} // namespace kelvane::utils
