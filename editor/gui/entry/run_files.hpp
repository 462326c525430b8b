#pragma once

#include <QString>
#include <QStringList>

namespace kelvane::model {
class Document;
} // namespace kelvane::model

namespace kelvane::gui {

/**
 * The files a window-less run reads and writes: none it writes may be one it reads (the input
 * and the image files its document links to), and a render may not take the place of the
 * export the same run wrote before it.
 */
struct RunFiles
{
    QStringList read;
    QString exported;

    /// The input and, once the document is open, every image file it links to and every
    /// file it drew on opening.
    static RunFiles of_input(const QString& input, const model::Document* document = nullptr);

    /// Why path may not be written (one line), or empty when it may: never over a file the
    /// run reads, however either is spelled, never over the run's export, and never under a
    /// name too long to reach the file whole.
    QString refusal(const QString& path) const;
};

} // namespace kelvane::gui
