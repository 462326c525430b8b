#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace kelvane::model {

/// A resource a document refers to but does not hold yet (a font file or a style sheet).
struct PendingAsset
{
    int id = -1;
    QUrl url;
    QByteArray data;
    QString name;
    bool loaded = false;
};

} // namespace kelvane::model
