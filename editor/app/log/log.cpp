/*
 * Turns messages into LogLine records for the shared Logger: Log at once, LogStream when it is
 * destroyed.
 */
#include "editor/app/log/log.hpp"

#include <QIODevice>

namespace kelvane::app::log {

Log::Log(const QString& source, const QString& source_detail)
    : source_(source), source_detail_(source_detail)
{}

void Log::log(const QString& message, Severity severity) const
{
    Logger::instance().log(
        {severity, source_, source_detail_, message, QDateTime::currentDateTime()});
}

// `stream` writes into `text`, so `text` must stay declared before it, to be built first and
// destroyed last.
LogStream::LogStream(const QString& source, const QString& source_detail, Severity severity)
    : source(source), source_detail(source_detail), severity(severity),
      stream(&text, QIODevice::ReadWrite)
{}

LogStream::LogStream(const Log& log, Severity severity)
    : LogStream(log.source(), log.detail(), severity)
{}

LogStream::~LogStream()
{
    // Flushed first so that the test below sees everything written.
    stream.flush();
    if ( text.isEmpty() )
        return;
    // The time is that of destruction, not of the first part written.
    Logger::instance().log({severity, source, source_detail, text, QDateTime::currentDateTime()});
}

} // namespace kelvane::app::log
