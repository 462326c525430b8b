#pragma once

#include <vector>

#include <QDir>
#include <QFile>
#include <QObject>
#include <gtest/gtest.h>

#include "editor/app/application.hpp"
#include "editor/app/log/logger.hpp"

namespace kelvane::test {

/// Collects the log lines written while it exists.
class LogCapture
{
public:
    LogCapture()
    {
        connection = QObject::connect(&app::log::Logger::instance(), &app::log::Logger::logged, &app::log::Logger::instance(),
                                      [this](const app::log::LogLine& line) { lines.push_back(line); }, Qt::DirectConnection);
    }
    ~LogCapture() { QObject::disconnect(connection); }

    QStringList messages() const
    {
        QStringList result;
        for ( const auto& line : lines )
            result << line.message;
        return result;
    }

    std::vector<app::log::LogLine> lines;

private:
    QMetaObject::Connection connection;
};

inline app::Application& application()
{
    return *static_cast<app::Application*>(QCoreApplication::instance());
}

inline void write_file(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

inline QByteArray read_file(const QString& path)
{
    QFile file(path);
    if ( !file.open(QIODevice::ReadOnly) )
        return {};
    return file.readAll();
}

} // namespace kelvane::test
