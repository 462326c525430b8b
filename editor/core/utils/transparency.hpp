#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QImage>
#include <QString>

namespace kelvane::utils {

/// Whether some pixel of image is not wholly opaque.
bool has_transparency(const QImage& image);

/// Whether pictures the image writer writes in format keep what is transparent: a
/// transparent pixel written and read again is still transparent. True for a format it
/// cannot write, whose writing fails on its own.
bool keeps_transparency(const QByteArray& format);

/**
 * Tells once, at the first image checked that is transparent somewhere, that the pictures
 * written keep no transparency, naming format (an image format, or a video codec whose
 * keeps is given) in capitals. Whether they do is known from the start (keeps) or asked of
 * the image writer for format only then, so that a run of opaque frames asks nothing.
 */
class TransparencyNotice
{
public:
    TransparencyNotice(QByteArray format, std::function<void(const QString& message)> tell,
                       std::optional<bool> keeps = std::nullopt);

    /// Looks at image, unless told already or the pictures keep transparency.
    void check(const QImage& image);

private:
    QByteArray format_;
    std::function<void(const QString&)> tell_;
    std::optional<bool> keeps_;
    bool told_ = false;
};

} // namespace kelvane::utils
