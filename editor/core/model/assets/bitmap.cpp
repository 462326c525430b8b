#include "editor/core/model/assets/bitmap.hpp"

#include <QBuffer>
#include <QDir>
#include <QIcon>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/network_downloader.hpp"

namespace kelvane::model {

KELVANE_OBJECT_REGISTER(Bitmap)

Bitmap::Bitmap(Document* document) : Asset(document) {}

void Bitmap::paint(QPainter* painter) const
{
    // A picture scaled up or turned is smoothed, not drawn in blocks.
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(0, 0, pixmap_);
    painter->restore();
}

QFileInfo Bitmap::file_info() const
{
    const QString& path = filename.get();
    if ( QFileInfo(path).isAbsolute() || !document() )
        return QFileInfo(path);
    const QFileInfo document_file(document()->io_options().filename);
    return QFileInfo(QDir(document_file.absolutePath()), path);
}

QImage Bitmap::decode(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    format.set(QString::fromLatin1(reader.format()));
    return reader.read();
}

void Bitmap::show_image(const QImage& image)
{
    pixmap_ = QPixmap::fromImage(image);
    width.set(pixmap_.width());
    height.set(pixmap_.height());
}

void Bitmap::refresh(bool rebuild_embedded)
{
    QImage image;
    if ( !rebuild_embedded && !data.get().isEmpty() )
    {
        image = decode(data.get());
    }
    else if ( !filename.get().isEmpty() )
    {
        const QFileInfo info = file_info();
        if ( !info.exists() || !info.isFile() )
            return;
        QImageReader reader(info.absoluteFilePath());
        format.set(QString::fromLatin1(reader.format()));
        image = reader.read();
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
        if ( !document()->fetches_links() )
        {
            document()->add_pending_asset(address.fileName(), address);
            return;
        }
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
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool Bitmap::from_file(const QString& path)
{
    filename.set(path);
    return !pixmap_.isNull();
}

bool Bitmap::from_url(const QUrl& address)
{
    const QString scheme = address.scheme();
    if ( scheme.isEmpty() || scheme == QLatin1String("file") )
        return from_file(address.path(QUrl::FullyDecoded));
    if ( scheme == QLatin1String("data") )
        return from_base64(address.path(QUrl::FullyDecoded));
    url.set(address.toString());
    return true;
}

bool Bitmap::from_base64(const QString& text)
{
    const QStringList chunks = text.split(',');
    if ( chunks.size() != 2 )
        return false;
    const QStringList mime = chunks[0].split(';');
    if ( mime.size() != 2 || mime[1] != QLatin1String("base64") )
        return false;
    const QList<QByteArray> formats = QImageReader::imageFormatsForMimeType(mime[0].toLatin1());
    if ( formats.empty() )
        return false;

    format.set(QString::fromLatin1(formats[0]));
    data.set(QByteArray::fromBase64(chunks[1].toLatin1()));
    return !pixmap_.isNull();
}

bool Bitmap::from_raw_data(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray detected = QImageReader::imageFormat(&buffer);
    if ( detected.isEmpty() )
        return false;
    format.set(QString::fromLatin1(detected));
    data.set(bytes);
    return !pixmap_.isNull();
}

void Bitmap::set_pixmap(const QImage& image, const QString& image_format)
{
    format.set(image_format);
    data.set(build_embedded(image));
}

QByteArray Bitmap::build_embedded(const QImage& image) const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format.get().toLatin1());
    writer.write(image);
    return bytes;
}

QByteArray Bitmap::embeddable_bytes(const QImage& image)
{
    if ( QImageWriter::supportedImageFormats().contains(format.get().toLatin1().toLower()) )
        return build_embedded(image);
    // Qt reads formats it cannot write (GIF): keep the file's bytes as they are.
    const QFileInfo info = file_info();
    if ( !filename.get().isEmpty() && info.isFile() )
    {
        QFile file(info.absoluteFilePath());
        if ( file.open(QIODevice::ReadOnly) )
            return file.readAll();
    }
    format.set(QStringLiteral("png"));
    return build_embedded(image);
}

QByteArray Bitmap::image_data() const
{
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

    // The bytes are stored as they are: a format Qt only reads (GIF) still has a MIME type.
    const QByteArray image_format = format.get().toLatin1();
    QByteArray mime_type;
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
    return QUrl(
        QStringLiteral("data:%1;base64,%2")
            .arg(QString::fromLatin1(mime_type), QString::fromLatin1(data.get().toBase64())));
}

void Bitmap::embed(bool embed)
{
    if ( embed == embedded() )
        return;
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
    if ( !users().empty() )
        return false;
    document()->push_command(
        new command::RemoveObject<Bitmap>(this, &document()->assets()->images()->values));
    return true;
}

} // namespace kelvane::model
