#include "editor/app/log/log_listener.hpp"

#include <mutex>

#include <QDebug>
#include <QFile>
#include <QStringList>

namespace kelvane::app::log {

namespace {

QString iso_time(const QDateTime& time)
{
    // Local time to the second, without fractions or zone suffix.
    return time.toLocalTime().toString(Qt::ISODate);
}

} // namespace

class ListenerFile::Private
{
public:
    QFile file;
};

ListenerFile::ListenerFile(const QString& file_name) : d(std::make_unique<Private>())
{
    d->file.setFileName(file_name);
    // Emptied once here, then every entry goes to the end of the file as it is then: another
    // run that empties the file while this one still logs leaves its later lines at the start,
    // where writing on from the old offset would put them after a run of zero bytes.
    d->file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Append | QIODevice::Text);
}

ListenerFile::~ListenerFile() = default;

QString ListenerFile::format_line(const LogLine& line)
{
    return QStringList{
        iso_time(line.time), Logger::severity_name(line.severity), line.source, line.source_detail,
        line.message,
    }
        .join(QLatin1Char(' '));
}

void ListenerFile::on_line(const LogLine& line)
{
    if ( !d->file.isOpen() )
        return;
    d->file.write((format_line(line) + QLatin1Char('\n')).toUtf8());
    d->file.flush();
}

void ListenerStderr::on_line(const LogLine& line)
{
    auto stream = line.severity == Info ? qInfo() : qWarning();
    stream << iso_time(line.time) << Logger::severity_name(line.severity) << line.source
           << line.source_detail << line.message;
}

class ListenerStore::Private
{
public:
    mutable std::mutex mutex;
    std::vector<LogLine> lines;
};

ListenerStore::ListenerStore() : d(std::make_unique<Private>()) {}

ListenerStore::~ListenerStore() = default;

void ListenerStore::on_line(const LogLine& line)
{
    std::lock_guard lock(d->mutex);
    d->lines.push_back(line);
}

std::vector<LogLine> ListenerStore::lines() const
{
    std::lock_guard lock(d->mutex);
    return d->lines;
}

} // namespace kelvane::app::log
