#pragma once

#include <memory>
#include <utility>

#include <QObject>

#include "editor/app/log/log_line.hpp"

namespace kelvane::app::log {

/// Receives every line the logger handles.
class LogListener
{
public:
    virtual ~LogListener() = default;
    virtual void on_line(const LogLine& line) = 0;
};

/**
 * The process-wide log.
 *
 * Every line goes to each listener in registration order, then out through `logged`.
 * Lines may come from any thread: listeners never run for two lines at once, and
 * `logged` is emitted on the thread that logged (queued to receivers living elsewhere).
 * A listener or a slot may itself log on the same thread without deadlocking.
 */
class Logger : public QObject
{
    Q_OBJECT

public:
    static Logger& instance();

    /// Creates a listener of type T, which the logger owns until it is destroyed.
    template <class T, class... Args>
    T* add_listener(Args&&... args)
    {
        auto listener = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = listener.get();
        append_listener(std::move(listener));
        return raw;
    }

    /// "Info", "Warning", "Error", or "?" for any other value.
    static QString severity_name(Severity severity);

public Q_SLOTS:
    void log(const LogLine& line);

Q_SIGNALS:
    void logged(const LogLine& line);

private:
    Logger();
    ~Logger() override;
    void append_listener(std::unique_ptr<LogListener> listener);

    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::app::log
