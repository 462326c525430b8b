/*
 * Helpers for the settings tests: two objects that record log lines or opened addresses for as
 * long as they exist, plus access to the application and to files. Both recorders attach in the
 * constructor and detach in the destructor.
 */
#pragma once

#include <vector>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QUrl>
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
        // The direct connection runs the lambda inside the logging call, so a line is recorded
        // before that call returns, without an event loop.
        connection = QObject::connect(
            &app::log::Logger::instance(), &app::log::Logger::logged, &app::log::Logger::instance(),
            [this](const app::log::LogLine& line) { lines.push_back(line); }, Qt::DirectConnection);
    }
    // The lambda holds this object's address and must not be called after it is gone.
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

/// Receives the addresses of one scheme handed to the desktop, instead of opening them.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    explicit UrlCatcher(const QString& scheme) : scheme(scheme)
    {
        // Qt calls the handler by name, so open() has to remain a slot.
        QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(scheme); }

    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl& url) { urls.push_back(url); }

private:
    QString scheme;
};

inline app::Application& application()
{
    // The cast is unchecked: main() must have created an app::Application.
    return *static_cast<app::Application*>(QCoreApplication::instance());
}

inline void write_file(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed assertion leaves only this function; the calling test goes on.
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
