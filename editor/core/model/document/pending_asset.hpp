#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace kelvane::model {

/// A resource a document refers to but does not hold yet (a font file or a style sheet, or an
/// image that waits for the user's say before it is fetched).
struct PendingAsset
{
    int id = -1;
    QUrl url;
    QByteArray data;
    QString name;
    bool loaded = false;
    /// An image, never handed to the font loader.
    bool image = false;
};

} // namespace kelvane::model
