#pragma once

#include <QDir>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

namespace kelvane::io::lottie::test {

/// Serves the files of one folder over HTTP on 127.0.0.1 from a thread of its own, so the
/// test thread may block on a browser meanwhile.
class LocalHttpServer : public QThread
{
public:
    explicit LocalHttpServer(const QString& root);
    ~LocalHttpServer() override;

    /// The address of a file of the folder; waits until the server listens.
    QString url(const QString& file);

protected:
    void run() override;

private:
    QString root;
    quint16 port = 0;
    QMutex mutex;
    QWaitCondition ready;
};

} // namespace kelvane::io::lottie::test
