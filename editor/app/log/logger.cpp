#include "editor/app/log/logger.hpp"

#include <mutex>
#include <vector>

namespace kelvane::app::log {

class Logger::Private
{
public:
    // Recursive so that a listener or a directly connected slot may log again.
    std::recursive_mutex mutex;
    std::vector<std::unique_ptr<LogListener>> listeners;
};

Logger::Logger() : d(std::make_unique<Private>())
{
    qRegisterMetaType<Severity>("app::log::Severity");
    qRegisterMetaType<LogLine>("app::log::LogLine");
}

Logger::~Logger()
{
    std::lock_guard lock(d->mutex);
    // First registered, first destroyed.
    for ( auto& listener : d->listeners )
        listener.reset();
}

Logger& Logger::instance()
{
    static Logger singleton;
    return singleton;
}

void Logger::append_listener(std::unique_ptr<LogListener> listener)
{
    std::lock_guard lock(d->mutex);
    d->listeners.push_back(std::move(listener));
}

void Logger::log(const LogLine& line)
{
    {
        std::lock_guard lock(d->mutex);
        // By index: a listener may register another one while it runs. Listeners already
        // destroyed at exit are skipped should a later one log from its destructor.
        for ( std::size_t i = 0; i < d->listeners.size(); ++i )
            if ( auto* listener = d->listeners[i].get() )
                listener->on_line(line);
    }
    Q_EMIT logged(line);
}

QString Logger::severity_name(Severity severity)
{
    switch ( severity )
    {
        case Info:
            return QStringLiteral("Info");
        case Warning:
            return QStringLiteral("Warning");
        case Error:
            return QStringLiteral("Error");
    }
    return QStringLiteral("?");
}

} // namespace kelvane::app::log
