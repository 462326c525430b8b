#pragma once

#include <functional>
#include <map>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace kelvane::test {

/// Runs the event loop until done() holds or the time is up; returns done().
inline bool wait_until(const std::function<bool()>& done, int timeout_ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while ( !done() && timer.elapsed() < timeout_ms )
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

/**
 * A small HTTP/1.0 server on 127.0.0.1 with canned replies, some of them held after their
 * first bytes until the test releases them.
 */
class HttpServer : public QObject
{
public:
    struct Reply
    {
        int status = 200;
        QByteArray body;
        bool send_length = true;
        /// Bytes of the body sent at once; the rest waits for release(); -1 sends all.
        int initial = -1;
        /// Closes the connection after this many body bytes while announcing all of them.
        int cut_after = -1;
        /// The length announced in place of the body's own; -1 announces the body's.
        qint64 announced = -1;
    };

    HttpServer()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while ( QTcpSocket* socket = server.nextPendingConnection() )
                connect(socket, &QTcpSocket::readyRead, this,
                        [this, socket] { on_request(socket); });
        });
    }

    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path));
    }

    void set_reply(const QString& path, Reply reply) { replies[path] = std::move(reply); }

    void release(const QString& path)
    {
        auto it = held.find(path);
        if ( it == held.end() || !it->second.socket )
            return;
        // After the delayed byte of the first part.
        QTimer::singleShot(300, this, [socket = it->second.socket, rest = it->second.rest] {
            if ( !socket )
                return;
            socket->write(rest);
            socket->disconnectFromHost();
        });
        held.erase(it);
    }

    int requests = 0;

private:
    struct Held
    {
        QPointer<QTcpSocket> socket;
        QByteArray rest;
    };

    void on_request(QTcpSocket* socket)
    {
        QByteArray& buffer = pending[socket];
        buffer += socket->readAll();
        if ( !buffer.contains("\r\n\r\n") )
            return;
        requests++;
        const QString path = QString::fromLatin1(buffer.split(' ').value(1));
        pending.erase(socket);

        auto it = replies.find(path);
        Reply reply = it == replies.end() ? Reply{404, "not found"} : it->second;
        QByteArray head = "HTTP/1.0 " + QByteArray::number(reply.status) +
                          (reply.status == 200 ? " OK" : " Error") + "\r\n";
        if ( reply.send_length )
            head += "Content-Length: " +
                    QByteArray::number(reply.announced >= 0 ? reply.announced : reply.body.size()) +
                    "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head);

        if ( reply.cut_after >= 0 )
        {
            socket->write(reply.body.left(reply.cut_after));
            socket->flush();
            socket->abort();
            return;
        }
        if ( reply.initial >= 0 )
        {
            // The client reports progress at most every 100 ms: the last byte of the first
            // part comes later, so that the part shows up in the progress.
            socket->write(reply.body.left(reply.initial - 1));
            socket->flush();
            QPointer<QTcpSocket> guarded(socket);
            const QByteArray last = reply.body.mid(reply.initial - 1, 1);
            QTimer::singleShot(250, this, [guarded, last] {
                if ( guarded )
                    guarded->write(last);
            });
            held[path] = Held{socket, reply.body.mid(reply.initial)};
            return;
        }
        socket->write(reply.body);
        socket->disconnectFromHost();
    }

    QTcpServer server;
    std::map<QString, Reply> replies;
    std::map<QTcpSocket*, QByteArray> pending;
    std::map<QString, Held> held;
};

} // namespace kelvane::test
