/*
 * Gives the font tests a file reader that returns empty bytes when opening fails, and font
 * directories ending in a slash for appending names.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace kelvane::test {

inline QByteArray read_file(const QString& path)
{
    QFile file(path);
    if ( !file.open(QIODevice::ReadOnly) )
        return {};
    return file.readAll();
}

inline const QString dejavu_dir = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
inline const QString dejavu_woff_dir = QStringLiteral("/usr/share/fonts/woff/dejavu/");

} // namespace kelvane::test
