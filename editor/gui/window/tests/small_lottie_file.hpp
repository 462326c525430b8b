#pragma once

// A Lottie file the link and start-up tests open: a 300 x 200 composition of 90 frames with
// no layers, so that a document opened from it tells itself apart from a new one.

#include <QFile>
#include <QString>

namespace kelvane::test {

inline bool write_small_lottie(const QString& path)
{
    QFile file(path);
    if ( !file.open(QIODevice::WriteOnly) )
        return false;
    file.write(R"({"v":"5.7.0","fr":30,"ip":0,"op":90,"w":300,"h":200,"layers":[]})");
    return true;
}

} // namespace kelvane::test
