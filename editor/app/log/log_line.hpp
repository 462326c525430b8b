#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

namespace kelvane::app::log {

/// How serious a logged message is. Any other value is accepted and shown as "?".
enum Severity : int
{
    Info = 0,
    Warning = 1,
    Error = 2,
};

/// One log record, copied freely (also across threads in queued signals).
struct LogLine
{
    Severity severity = Info;
    /// The source word, such as "tar" or "Python".
    QString source;
    /// A further qualifier, often empty (an event type, a file or plugin name).
    QString source_detail;
    QString message;
    /// Local date and time at which the line was built.
    QDateTime time;
};

} // namespace kelvane::app::log

Q_DECLARE_METATYPE(kelvane::app::log::Severity)
Q_DECLARE_METATYPE(kelvane::app::log::LogLine)
