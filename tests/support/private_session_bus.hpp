#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace kelvane::test {

/// A D-Bus session bus of the run's own, which can start no service. `address` stays empty
/// when dbus-daemon is missing or does not start.
class PrivateSessionBus
{
public:
    PrivateSessionBus()
    {
        QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        if ( daemon.isEmpty() || !folder.isValid() )
            return;
        QFile config(folder.filePath("bus.conf"));
        if ( !config.open(QIODevice::WriteOnly) )
            return;
        config.write(QStringLiteral(R"(<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <policy context="default">
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
    <allow own="*"/>
  </policy>
</busconfig>)")
                         .arg(folder.path())
                         .toUtf8());
        config.close();
        daemon_process.start(
            daemon, {"--nofork", "--print-address=1", "--config-file=" + config.fileName()});
        while ( !daemon_process.canReadLine() && daemon_process.waitForReadyRead(10000) )
        {}
        address = QString::fromUtf8(daemon_process.readLine()).trimmed();
    }

    ~PrivateSessionBus()
    {
        if ( named )
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        daemon_process.kill();
        daemon_process.waitForFinished();
    }

    /// Names the bus in this process's DBUS_SESSION_BUS_ADDRESS, until the bus goes.
    void name_in_environment()
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        named = true;
    }

    QString address;

private:
    QTemporaryDir folder;
    QProcess daemon_process;
    bool named = false;
};

} // namespace kelvane::test
