#pragma once

#include <optional>

#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QUrl>

#include "editor/core/model/assets/asset.hpp"
#include "editor/core/model/property_macros.hpp"

class QPainter;

namespace kelvane::model {

/**
 * A raster image of the document: embedded (its encoded bytes in "data") or linked (a file
 * relative to the document's folder, or a network address), decoded into a pixmap.
 */
class Bitmap : public Asset
{
    Q_OBJECT
    KELVANE_OBJECT(Bitmap)
    KELVANE_PROPERTY(QByteArray, data, {}, &Bitmap::on_refresh)
    KELVANE_PROPERTY(QString, filename, {}, &Bitmap::on_refresh)
    KELVANE_PROPERTY(QString, url, {}, &Bitmap::on_refresh)
    KELVANE_PROPERTY_RO(QString, format, {}, {}, {}, PropertyTraits::ReadOnly)
    KELVANE_PROPERTY_RO(int, width, -1, {}, {}, PropertyTraits::ReadOnly)
    KELVANE_PROPERTY_RO(int, height, -1, {}, {}, PropertyTraits::ReadOnly)

    Q_PROPERTY(bool embedded READ embedded WRITE embed)
    Q_PROPERTY(QImage image READ image)

public:
    explicit Bitmap(Document* document);

    bool embedded() const { return !data.get().isEmpty(); }
    QSize size() const { return {width.get(), height.get()}; }
    QImage image() const { return pixmap_.toImage(); }
    const QPixmap& pixmap() const { return pixmap_; }
    /// Draws the pixels with their top-left corner at (0, 0): smoothed where the painter
    /// scales or turns them, or each pixel as a sharp block (nearest sampling) without smooth.
    void paint(QPainter* painter, bool smooth = true) const;
    QFileInfo file_info() const;

    bool from_file(const QString& filename);
    bool from_url(const QUrl& url);
    bool from_base64(const QString& text);
    bool from_raw_data(const QByteArray& bytes);
    void set_pixmap(const QImage& image, const QString& format);
    QUrl to_url() const;
    /// The data URL the image would have once embedded, the bitmap left as it is (an export
    /// that embeds linked images changes nothing of the document); empty when there is
    /// nothing to embed.
    QUrl embedded_url() const;
    QByteArray image_data() const;
    QByteArray build_embedded(const QImage& image) const;
    /// The bytes to embed for image: re-encoded where Qt can write the format; otherwise the
    /// linked file's own bytes, or PNG when there is no file to take them from.
    QByteArray embeddable_bytes(const QImage& image);

    Q_INVOKABLE void embed(bool embed);
    Q_INVOKABLE void refresh(bool rebuild_embedded);

    QString object_name() const override;
    QString type_name_human() const override;
    QIcon instance_icon() const override;
    bool remove_if_unused(bool clean_lists) override;

    /// Only these schemes are fetched for a linked image.
    static bool is_downloadable(const QUrl& url);

public slots:
    void on_refresh();

signals:
    void loaded();

private:
    /// Encoded bytes and the format they are in.
    struct Encoded
    {
        QByteArray bytes;
        QString format;
    };
    /// What embeddable_bytes stores for image, and in which format, without storing it.
    Encoded embeddable(const QImage& image) const;
    static QByteArray encode(const QImage& image, const QString& format);
    /// PNG bytes of image by the editor's own writer, which stores the pixels and texts as
    /// the platform's writer does in a fraction of its time; empty where it cannot.
    static QByteArray own_png(const QImage& image);
    static QImage as_decoded_png(const QImage& image);
    static QUrl data_url(const QByteArray& bytes, const QString& format);

    QImage decode(const QByteArray& bytes);
    /// The linked file's bytes; nothing (with a warning) for what is not a regular file.
    std::optional<QByteArray> read_file() const;
    /// True for a raster format; otherwise warns that the image is not loaded.
    bool refuse_unless_raster(const QByteArray& image_format) const;
    void show_image(const QImage& image);

    QPixmap pixmap_;
    /**
     * The pixmap's own pixels (a raster pixmap shares them with the image it gives), which
     * painting draws: frames are painted on several threads at once, and a pixmap may be used
     * only on the GUI thread on some platforms, where an image may be read on any.
     */
    QImage pixels_;
    /// While set_pixmap() stores an image's PNG bytes: what they decode to.
    QImage encoded_image_;
};

} // namespace kelvane::model
