/*
 * Error codes become text through av_strerror, whose arguments a lambda reorders for to_str; other
 * messages are translated by Qt.
 */
#include "editor/core/io/video/av_error.hpp"

#include <QCoreApplication>

#include "compat/libav/libav_compat.h"

namespace kelvane::av {

QString err2str(int error)
{
    return to_str<64>([](char* buffer, int size, int code) { av_strerror(code, buffer, size); },
                      error);
}

QString tr(const char* text)
{
    return QCoreApplication::translate("kelvane::av", text);
}

} // namespace kelvane::av
