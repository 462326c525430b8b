/*
 * Forwards library log lines to the format that is currently exporting. The constructor stores the
 * format and level in shared state and then installs the static callback, which formats each line
 * and sends it on by severity. Both sides take the same mutex, so a line never sees a half-changed
 * state.
 */
#include "editor/core/io/video/av_logger.hpp"

#include <cstdio>

#include "compat/libav/libav_compat.h"
#include "editor/app/log/log.hpp"
#include "editor/core/io/base.hpp"

namespace kelvane::av {

Logger::LogData& Logger::LogData::instance()
{
    static LogData data;
    return data;
}

void Logger::LogData::static_callback(void*, int level, const char* format, va_list arguments)
{
    instance().callback(level, format, arguments);
}

void Logger::LogData::callback(int message_level, const char* text_format, va_list arguments)
{
    std::lock_guard lock(mutex);
    // Library levels grow with verbosity: a higher number is a less important message.
    if ( message_level > level )
        return;

    // vsnprintf never writes past the buffer; longer messages are cut short.
    char buffer[1024];
    std::vsnprintf(buffer, sizeof(buffer), text_format, arguments);
    QString text = QString::fromUtf8(buffer);
    if ( text.endsWith(QLatin1Char('\n')) )
        text.chop(1);

    // The format is null when no Logger is active, and the line is then dropped.
    if ( !format )
        return;

    if ( message_level > AV_LOG_WARNING )
    {
        emit format->message(text, app::log::Info);
    }
    else if ( message_level == AV_LOG_WARNING )
    {
        app::log::Log(QStringLiteral("libav")).log(text, app::log::Warning);
        emit format->message(text, app::log::Warning);
    }
    else
    {
        app::log::Log(QStringLiteral("libav")).log(text, app::log::Error);
        emit format->message(text, app::log::Error);
    }
}

Logger::Logger(io::ImportExport* format, int level) : previous_level(av_log_get_level())
{
    av_log_set_level(level);
    LogData& data = LogData::instance();
    std::lock_guard lock(data.mutex);
    data.level = level;
    data.format = format;
    av_log_set_callback(&LogData::static_callback);
}

Logger::~Logger()
{
    {
        LogData& data = LogData::instance();
        std::lock_guard lock(data.mutex);
        av_log_set_callback(av_log_default_callback);
        // Cleared under the mutex, so a callback on another thread finishes first and later ones
        // find no format to use.
        data.format = nullptr;
    }
    av_log_set_level(previous_level);
}

} // namespace kelvane::av
