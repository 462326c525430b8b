#pragma once

#include <QString>
#include <QTextStream>

#include "editor/app/log/log_line.hpp"
#include "editor/app/log/logger.hpp"

namespace kelvane::app::log {

/// Logs messages under a fixed source word and detail.
class Log
{
public:
    explicit Log(const QString& source, const QString& source_detail = {});

    void log(const QString& message, Severity severity = Info) const;

    const QString& source() const { return source_; }
    const QString& detail() const { return source_detail_; }
    void set_detail(const QString& detail) { source_detail_ = detail; }

private:
    QString source_;
    QString source_detail_;
};

/**
 * Collects parts written with `<<` into one message, a space between parts, and logs it
 * when destroyed. Nothing is logged when the collected text is empty.
 *
 *     LogStream("tar", "", Error) << "Cannot read" << path;
 */
class LogStream
{
public:
    LogStream(const QString& source, const QString& source_detail, Severity severity = Info);
    LogStream(const Log& log, Severity severity = Info);
    ~LogStream();

    LogStream(const LogStream&) = delete;
    LogStream& operator=(const LogStream&) = delete;

    /// Any value QTextStream can write: strings, character strings (UTF-8), byte arrays
    /// (UTF-8), numbers.
    template <class T>
    LogStream& operator<<(const T& value)
    {
        stream.flush();
        if ( !text.isEmpty() )
            stream << QLatin1Char(' ');
        stream << value;
        return *this;
    }

private:
    QString source;
    QString source_detail;
    Severity severity;
    QString text;
    QTextStream stream;
};

} // namespace kelvane::app::log
