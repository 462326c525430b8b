/*
 * Loads an image from embedded bytes, a file or a web address, and encodes it back for embedding
 * and data URLs. Writing data, filename or url runs on_refresh(), where refresh(false) picks the
 * source and show_image() replaces both the pixmap and the pixels that paint() draws. Loaders such
 * as from_raw_data() therefore set properties and then look at pixmap_. Non-empty data is what
 * makes a bitmap embedded; it wins over the file, which wins over the address. Encoding depends on
 * the format property, which decode() rewrites from the bytes it reads.
 */
#include "editor/core/model/assets/bitmap.hpp"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QIcon>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include "editor/app/log/log.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/network_downloader.hpp"
#include "editor/core/utils/png_texts.hpp"
#include "editor/core/utils/png_writer.hpp"
#include "editor/core/utils/raster_decode.hpp"
#include "editor/core/utils/resource_policy.hpp"

namespace kelvane::model {

KELVANE_OBJECT_REGISTER(Bitmap)

Bitmap::Bitmap(Document* document) : Asset(document) {}

void Bitmap::paint(QPainter* painter, bool smooth) const
{
    // Saving and restoring keeps the smoothing hint from leaking into what the caller draws next.
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter->drawImage(0, 0, pixels_);
    painter->restore();
}

QFileInfo Bitmap::file_info() const
{
    const QString& path = filename.get();
    // A relative name is resolved against the document's folder: with a document at
    // /work/scene.doc, img/a.png becomes /work/img/a.png. Without a document the name is left as
    // given.
    if ( QFileInfo(path).isAbsolute() || !document() )
        return QFileInfo(path);
    const QFileInfo document_file(document()->io_options().filename);
    return QFileInfo(QDir(document_file.absolutePath()), path);
}

QImage Bitmap::decode(const QByteArray& bytes)
{
    utils::DecodedRaster decoded = utils::decode_raster(bytes);
    // Set whether or not decoding succeeded, so the property follows the bytes just read and not
    // an earlier image. Empty input, the state of a bitmap without a source, gives no warning.
    format.set(QString::fromLatin1(decoded.format));
    if ( !bytes.isEmpty() && decoded.format.isEmpty() )
        app::log::Log(QStringLiteral("Bitmap"), name.get())
            .log(tr("%1 was not loaded: %2")
                     .arg(name.get().isEmpty() ? object_name() : name.get(), decoded.refusal),
                 app::log::Warning);
    return decoded.image;
}

std::optional<QByteArray> Bitmap::read_file() const
{
    // The editor's own documents name images anywhere on the machine, but only regular files.
    QString refusal;
    auto bytes = utils::ResourcePolicy::anywhere().read(file_info().absoluteFilePath(), &refusal);
    if ( !bytes )
        app::log::Log(QStringLiteral("Bitmap"), name.get())
            .log(tr("%1 was not loaded: %2").arg(filename.get(), refusal), app::log::Warning);
    return bytes;
}

void Bitmap::show_image(const QImage& image)
{
    pixmap_ = QPixmap::fromImage(image);
    // Read back from the pixmap, whose pixel format may differ from that of the image passed in,
    // so that painting matches pixmap().
    pixels_ = pixmap_.toImage();
    width.set(pixmap_.width());
    height.set(pixmap_.height());
}

void Bitmap::refresh(bool rebuild_embedded)
{
    QImage image;
    // With rebuild_embedded the stored bytes are passed over in favour of the linked file or
    // address. If neither is set, the last branch decodes the data after all.
    if ( !rebuild_embedded && !encoded_image_.isNull() )
    {
        image = encoded_image_;
    }
    else if ( !rebuild_embedded && !data.get().isEmpty() )
    {
        image = decode(data.get());
    }
    else if ( !filename.get().isEmpty() )
    {
        const std::optional<QByteArray> bytes = read_file();
        // When the file cannot be read, the previous picture stays and loaded() is not emitted.
        if ( !bytes )
            return;
        image = decode(*bytes);
        if ( rebuild_embedded && !data.get().isEmpty() )
        {
            // Setting the data decodes it again and reports the load.
            data.set(embeddable_bytes(image));
            return;
        }
    }
    else if ( !url.get().isEmpty() )
    {
        const QUrl address(url.get(), QUrl::TolerantMode);
        Assets* assets = document() ? document()->assets() : nullptr;
        if ( !assets || !is_downloadable(address) )
            return;
        // A document that does not fetch links gets the address as a pending image instead, and
        // the picture stays as it was.
        if ( !document()->fetches_links() )
        {
            document()->add_pending_image(address.fileName(), address);
            return;
        }
        // This branch returns without an image, so the callback takes over the closing
        // show_image() and loaded(). It also emits graphics_invalidated(), which the other
        // branches do not.
        assets->network_downloader()->get(
            address,
            [this, rebuild_embedded](const QByteArray& bytes) {
                QImage downloaded = decode(bytes);
                if ( rebuild_embedded && !data.get().isEmpty() )
                    data.set(build_embedded(downloaded));
                show_image(downloaded);
                emit document()->graphics_invalidated();
                emit loaded();
            },
            this);
        return;
    }
    else
    {
        image = decode(data.get());
    }

    show_image(image);
    emit loaded();
}

void Bitmap::on_refresh()
{
    refresh(false);
}

bool Bitmap::is_downloadable(const QUrl& url)
{
    // A document may name any address; only web addresses are fetched, never local
    // files or other resources through the network layer.
    return utils::ResourcePolicy::is_remote(url);
}

bool Bitmap::from_file(const QString& path)
{
    filename.set(path);
    return !pixmap_.isNull();
}

bool Bitmap::from_url(const QUrl& address)
{
    // A plain path has no scheme and is taken as a file. For a data URL, the path is the part
    // after the scheme, which is the form from_base64() splits.
    const QString scheme = address.scheme();
    if ( scheme.isEmpty() || scheme == QLatin1String("file") )
        return from_file(address.path(QUrl::FullyDecoded));
    if ( scheme == QLatin1String("data") )
        return from_base64(address.path(QUrl::FullyDecoded));
    url.set(address.toString());
    // True means that the address was stored, not that an image has been loaded.
    return true;
}

bool Bitmap::from_base64(const QString& text)
{
    // Accepts just the form type;base64,payload: image/png;base64,AAAA splits at the comma into
    // two chunks, and the first of them into image/png and base64. A further parameter, as in
    // image/png;charset=x;base64, makes three parts and is refused.
    const QStringList chunks = text.split(',');
    if ( chunks.size() != 2 )
        return false;
    const QStringList mime = chunks[0].split(';');
    if ( mime.size() != 2 || mime[1] != QLatin1String("base64") )
        return false;
    const QByteArray image_format = utils::image_format_for_mime_type(mime[0].toLatin1());
    // Refusing before a property is written leaves the present image and its source untouched.
    if ( image_format.isEmpty() || !refuse_unless_raster(image_format) )
        return false;

    format.set(QString::fromLatin1(image_format));
    data.set(QByteArray::fromBase64(chunks[1].toLatin1()));
    return !pixmap_.isNull();
}

bool Bitmap::from_raw_data(const QByteArray& bytes)
{
    const QByteArray detected = utils::image_format_of(bytes);
    if ( detected.isEmpty() || !refuse_unless_raster(detected) )
        return false;
    format.set(QString::fromLatin1(detected));
    data.set(bytes);
    return !pixmap_.isNull();
}

bool Bitmap::refuse_unless_raster(const QByteArray& image_format) const
{
    if ( utils::is_raster_format(image_format) )
        return true;
    app::log::Log(QStringLiteral("Bitmap"), name.get())
        .log(tr("Embedded image %1 of format %2 was not loaded: only raster images are read")
                 .arg(name.get(), QString::fromLatin1(image_format)),
             app::log::Warning);
    return false;
}

/**
 * What decoding image as PNG gives back, for the 32-bit formats that PNG holds exactly: the
 * same pixels with straight colours, opaque ones as they are. Null for any other.
 */
QImage Bitmap::as_decoded_png(const QImage& image)
{
    switch ( image.format() )
    {
        case QImage::Format_ARGB32_Premultiplied:
        case QImage::Format_RGBA8888:
            return image.convertToFormat(QImage::Format_ARGB32);
        case QImage::Format_ARGB32:
        case QImage::Format_RGB32:
            return image;
        // A null result leaves encoded_image_ null, so refresh() decodes the stored bytes instead.
        default:
            return {};
    }
}

void Bitmap::set_pixmap(const QImage& image, const QString& image_format)
{
    // build_embedded() reads the format property, so it has to be set first.
    format.set(image_format);
    const QByteArray bytes = build_embedded(image);
    // Shown as the bytes would decode, without decoding them again.
    if ( !bytes.isEmpty() && image_format.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0 )
        encoded_image_ = as_decoded_png(image);
    data.set(bytes);
    // refresh(false) prefers encoded_image_ to the data, so leaving it set would hide whatever
    // bytes are stored next.
    encoded_image_ = {};
}

QByteArray Bitmap::own_png(const QImage& image)
{
    // An empty result sends encode() on to QImageWriter, which is where images with a valid colour
    // space end up.
    if ( !utils::png::can_add_texts(image) || image.colorSpace().isValid() )
        return {};
    // Bytes in RGBA order are the same pixels as ARGB words.
    const QImage words = image.format() == QImage::Format_RGBA8888
                             ? image.convertToFormat(QImage::Format_ARGB32)
                             : image;
    // The writer takes the pixels without the texts, which are added after.
    QImage pixels(words.constBits(), words.width(), words.height(), words.bytesPerLine(),
                  words.format());
    // An image wrapped round raw memory does not take over the resolution of its source, so it is
    // copied here. The memory belongs to words, which must outlive pixels.
    pixels.setDotsPerMeterX(words.dotsPerMeterX());
    pixels.setDotsPerMeterY(words.dotsPerMeterY());
    if ( !utils::png::can_write(pixels) )
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if ( !utils::png::write(pixels, buffer) )
        return {};
    return image.textKeys().isEmpty() ? bytes : utils::png::with_texts(bytes, image);
}

QByteArray Bitmap::encode(const QImage& image, const QString& image_format)
{
    if ( image_format.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0 )
        if ( QByteArray png = own_png(image); !png.isEmpty() )
            return png;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, image_format.toLatin1());
    // An unsupported format writes nothing and leaves the result empty, a case embedded_url()
    // checks for.
    writer.write(image);
    return bytes;
}

QByteArray Bitmap::build_embedded(const QImage& image) const
{
    return encode(image, format.get());
}

Bitmap::Encoded Bitmap::embeddable(const QImage& image) const
{
    // Qt lists its formats in lower case, so a format stored as PNG has to be lowered to match.
    if ( QImageWriter::supportedImageFormats().contains(format.get().toLatin1().toLower()) )
        return {build_embedded(image), format.get()};
    // Qt reads formats it cannot write (GIF): keep the file's bytes as they are.
    if ( !filename.get().isEmpty() )
        if ( std::optional<QByteArray> bytes = read_file() )
            return {*bytes, format.get()};
    const QString png = QStringLiteral("png");
    return {encode(image, png), png};
}

QByteArray Bitmap::embeddable_bytes(const QImage& image)
{
    // The PNG fallback can change the format: a GIF without a readable file comes back as png. The
    // property is updated here so that it agrees with the bytes the caller is about to store.
    Encoded encoded = embeddable(image);
    if ( encoded.format != format.get() )
        format.set(encoded.format);
    return encoded.bytes;
}

QByteArray Bitmap::image_data() const
{
    // Stored bytes are returned untouched, so an embedded JPEG does not lose quality to a second
    // encoding.
    if ( embedded() )
        return data.get();
    if ( pixmap_.isNull() )
        return {};
    return build_embedded(pixmap_.toImage());
}

QUrl Bitmap::to_url() const
{
    // An image linked by address is named by that address, not by a file that is not there.
    if ( !embedded() && filename.get().isEmpty() && !url.get().isEmpty() )
        return QUrl(url.get(), QUrl::TolerantMode);
    if ( !embedded() )
        return QUrl::fromLocalFile(file_info().absoluteFilePath());
    return data_url(data.get(), format.get());
}

QUrl Bitmap::embedded_url() const
{
    if ( embedded() )
        return to_url();
    if ( pixmap_.isNull() )
        return {};
    // embeddable() reports the format without setting it, which keeps this method free of side
    // effects on the bitmap. The URL has to use the reported format and not the property, since
    // the two differ after a fallback to PNG.
    Encoded encoded = embeddable(pixmap_.toImage());
    if ( encoded.bytes.isEmpty() )
        return {};
    return data_url(encoded.bytes, encoded.format);
}

QUrl Bitmap::data_url(const QByteArray& bytes, const QString& format)
{
    // The bytes are stored as they are: a format Qt only reads (GIF) still has a MIME type.
    const QByteArray image_format = format.toLatin1();
    QByteArray mime_type;
    // Types that Qt can write are tried first, and the first match wins. For png the result starts
    // with data:image/png;base64, while a format found in neither list gives an empty URL.
    for ( const QByteArray& mime : QImageWriter::supportedMimeTypes() )
        if ( QImageWriter::imageFormatsForMimeType(mime).contains(image_format) )
        {
            mime_type = mime;
            break;
        }
    if ( mime_type.isEmpty() )
        for ( const QByteArray& mime : QImageReader::supportedMimeTypes() )
            if ( QImageReader::imageFormatsForMimeType(mime).contains(image_format) )
            {
                mime_type = mime;
                break;
            }
    if ( mime_type.isEmpty() )
        return {};
    return QUrl(QStringLiteral("data:%1;base64,%2")
                    .arg(QString::fromLatin1(mime_type), QString::fromLatin1(bytes.toBase64())));
}

void Bitmap::embed(bool embed)
{
    // Without this check, embedding an already embedded image would encode its pixels again.
    if ( embed == embedded() )
        return;
    // Storing empty data is what turns embedding off: refresh(false) then falls through to the
    // file or the address.
    if ( embed )
        data.set_undoable(QVariant::fromValue(embeddable_bytes(pixmap_.toImage())), true);
    else
        data.set_undoable(QVariant::fromValue(QByteArray()), true);
}

QString Bitmap::object_name() const
{
    if ( embedded() )
        return tr("Embedded image");
    return QFileInfo(filename.get()).fileName();
}

QString Bitmap::type_name_human() const
{
    return tr("Bitmap");
}

QIcon Bitmap::instance_icon() const
{
    return QIcon(pixmap_);
}

bool Bitmap::remove_if_unused(bool)
{
    // A bitmap that still has users is kept. True tells the caller that a removal command was
    // pushed.
    if ( !users().empty() )
        return false;
    document()->push_command(
        new command::RemoveObject<Bitmap>(this, &document()->assets()->images()->values));
    return true;
}

} // namespace kelvane::model
