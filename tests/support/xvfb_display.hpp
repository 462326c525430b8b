#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace kelvane::test {

/// A private X display for the run; Xvfb picks a free number and writes it on its output.
/// `display` stays empty when Xvfb is missing or does not start.
class XvfbDisplay
{
public:
    XvfbDisplay()
    {
        if ( QStandardPaths::findExecutable("Xvfb").isEmpty() )
            return;
        // -noreset: a server that resets whenever its last client leaves refuses a client
        // that connects meanwhile.
        server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1920x1200x24", "-nolisten", "tcp",
                              "-noreset"});
        if ( !server.waitForStarted(10000) )
            return;
        while ( !server.canReadLine() && server.waitForReadyRead(20000) )
        {}
        QString number = QString::fromUtf8(server.readLine()).trimmed();
        if ( !number.isEmpty() )
            display = ":" + number;
    }

    ~XvfbDisplay()
    {
        server.terminate();
        if ( !server.waitForFinished(5000) )
            server.kill();
        server.waitForFinished(5000);
    }

    QProcess server;
    QString display;
};

} // namespace kelvane::test
