/*
 * Finds out whether an image has pixels that are not opaque and whether a format would lose them,
 * and gives one message when both hold. check goes from the cheapest test to the dearest and keeps
 * the format's answer, so a notice makes at most one trial write.
 */
#include "editor/core/utils/transparency.hpp"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageWriter>

namespace kelvane::utils {

bool has_transparency(const QImage& image)
{
    if ( !image.hasAlphaChannel() )
        return false;
    const bool argb = image.format() == QImage::Format_ARGB32 ||
                      image.format() == QImage::Format_ARGB32_Premultiplied;
    // Both ARGB32 formats hold alpha in the top byte of a QRgb, and premultiplying leaves alpha
    // itself unchanged, so neither needs converting.
    const QImage pixels = argb ? image : image.convertToFormat(QImage::Format_ARGB32);
    for ( int y = 0; y < pixels.height(); y++ )
    {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for ( int x = 0; x < pixels.width(); x++ )
            if ( qAlpha(row[x]) != 255 )
                return true;
    }
    return false;
}

bool keeps_transparency(const QByteArray& format)
{
    QImage probe(1, 1, QImage::Format_ARGB32);
    probe.fill(Qt::transparent);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if ( !writer.write(probe) )
        return true;
    const QImage back = QImage::fromData(buffer.data(), format.constData());
    // Data that cannot be read back counts as keeping transparency. A JPEG pixel comes back with
    // alpha 255, which gives false.
    return back.isNull() || qAlpha(back.pixel(0, 0)) == 0;
}

TransparencyNotice::TransparencyNotice(QByteArray format, std::function<void(const QString&)> tell,
                                       std::optional<bool> keeps)
    : format_(std::move(format)), tell_(std::move(tell)), keeps_(keeps)
{}

void TransparencyNotice::check(const QImage& image)
{
    if ( told_ || keeps_.value_or(false) || !has_transparency(image) )
        return;
    if ( !keeps_ )
        keeps_ = keeps_transparency(format_);
    if ( *keeps_ )
        return;
    // Set before the call, so a tell_ that leads back into check gives no second message.
    told_ = true;
    // One wording for every writer: pictures, sprite sheets and videos alike.
    tell_(QCoreApplication::translate(
              "QApplication",
              "%1 keeps no transparency: the output is black where the animation is transparent")
              .arg(QString::fromLatin1(format_.toUpper())));
}

} // namespace kelvane::utils
