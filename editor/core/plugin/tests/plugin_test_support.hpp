#pragma once

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "editor/app/log/logger.hpp"

namespace kelvane::plugin::test {

/// The two data roots of the test application: the writable one first.
inline QString writable_root()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

inline QString other_root()
{
    return QStandardPaths::standardLocations(QStandardPaths::AppDataLocation).back();
}

/// Writes a plugin folder `id` with the given manifest under the `plugins` folder of root.
inline QString write_plugin(const QString& root, const QString& id, const QByteArray& manifest)
{
    QDir dir(root + "/plugins/" + id);
    dir.mkpath(".");
    QFile file(dir.filePath("plugin.json"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(manifest);
    return dir.filePath("plugin.json");
}

/// Copies a plugin folder of the test data into the `plugins` folder of root.
inline void install_fixture(const QString& root, const QString& id)
{
    QDir source(QString(KV_TEST_DATA_DIR) + "/plugins/" + id);
    QDir target(root + "/plugins/" + id);
    target.mkpath(".");
    for ( const QString& name : source.entryList(QDir::Files) )
    {
        target.remove(name);
        EXPECT_TRUE(QFile::copy(source.filePath(name), target.filePath(name)));
    }
}

/// Collects the lines logged under a source while it lives.
class LogCapture
{
public:
    explicit LogCapture(const QString& source = "Plugins")
    {
        connection = QObject::connect(&app::log::Logger::instance(), &app::log::Logger::logged,
                                      [this, source](const app::log::LogLine& line) {
                                          if ( line.source == source )
                                              lines.push_back(line);
                                      });
    }
    ~LogCapture() { QObject::disconnect(connection); }

    QStringList messages() const
    {
        QStringList result;
        for ( const auto& line : lines )
            result.push_back(line.message);
        return result;
    }

    QList<app::log::LogLine> lines;

private:
    QMetaObject::Connection connection;
};

} // namespace kelvane::plugin::test
