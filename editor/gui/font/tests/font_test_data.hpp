#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace kelvane::gui::font::test {

inline QString dejavu_path(const QString& name = "DejaVuSans.ttf")
{
    return "/usr/share/fonts/truetype/dejavu/" + name;
}

/// The bytes of one of Debian's DejaVu fonts (fonts-dejavu-core).
inline QByteArray dejavu(const QString& name = "DejaVuSans.ttf")
{
    QFile file(dejavu_path(name));
    if ( !file.open(QIODevice::ReadOnly) )
        return {};
    return file.readAll();
}

} // namespace kelvane::gui::font::test
