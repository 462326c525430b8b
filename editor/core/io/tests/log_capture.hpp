/*
 * Collects what the application logs during a test. The constructor connects a lambda to the
 * logger singleton and the destructor disconnects it, because the lambda captures this and must
 * not run once the capture is gone.
 */
#pragma once

#include <QObject>
#include <QStringList>

#include "editor/app/log/logger.hpp"

namespace kelvane::io::test {

/// Log lines written while it lives, as "source: message".
class LogCapture
{
public:
    LogCapture()
    {
        connection = QObject::connect(&app::log::Logger::instance(), &app::log::Logger::logged,
                                      [this](const app::log::LogLine& line) {
                                          lines.push_back(line.source + ": " + line.message);
                                      });
    }
    ~LogCapture() { QObject::disconnect(connection); }

    QStringList lines;

private:
    QMetaObject::Connection connection;
};

} // namespace kelvane::io::test
