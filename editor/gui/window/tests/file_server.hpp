#pragma once

// A web server on this machine for the tests of what documents link: it answers each
// request with the bytes set for its path, at once or once let go.

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <utility>
#include <vector>

namespace kelvane::test {

/// Answers every request with the bytes set for its path, and counts the requests. While
/// held, requests wait unanswered until release().
class FileServer : public QTcpServer
{
public:
    FileServer()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while ( QTcpSocket* socket = nextPendingConnection() )
            {
                connections++;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    const QByteArray path = request.split(' ').value(1);
                    requests << QString::fromLatin1(path);
                    if ( held )
                        waiting.push_back({socket, path});
                    else
                        answer(socket, path);
                });
            }
        });
    }

    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }

    /// Answers the requests kept while held, and the later ones at once.
    void release()
    {
        held = false;
        for ( const auto& [socket, path] : std::exchange(waiting, {}) )
            if ( socket )
                answer(socket, path);
    }

    QMap<QByteArray, QByteArray> files;
    QStringList requests;
    int connections = 0;
    bool held = false;

private:
    void answer(QTcpSocket* socket, const QByteArray& path)
    {
        const QByteArray body = files.value(path);
        socket->write("HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    std::vector<std::pair<QPointer<QTcpSocket>, QByteArray>> waiting;
};

} // namespace kelvane::test
