#pragma once

#include <QDir>
#include <QString>
#include <QVariantMap>

namespace kelvane::io {

class ImportExport;

/**
 * The remembered choice of a document's open or save: the format, the folder, the file
 * name and the format's settings. The folder is where relative file names resolve.
 */
struct Options
{
    ImportExport* format = nullptr;
    QDir path;
    QString filename;
    QVariantMap settings;
};

} // namespace kelvane::io
