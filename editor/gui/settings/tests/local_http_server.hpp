/*
 * Collects the bytes of each connection until a whole request has arrived, records it, asks the
 * handler for a response, and then sends that and closes or drops the connection. All of this is
 * driven by socket signals, so the event loop of the server's thread must run while a test waits
 * for an answer. Without a handler the answer is 404.
 */
#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace kelvane::test {

/// A small HTTP/1.1 server on 127.0.0.1 for the tests: one request per connection, answered
/// by the test's handler, every request kept.
class LocalHttpServer : public QObject
{
    Q_OBJECT

public:
    // Header names are stored in lower case, so look them up as "content-type"; the path keeps its
    // query string.
    struct Request
    {
        QByteArray method;
        QByteArray path;
        std::map<QByteArray, QByteArray> headers;
        QByteArray body;
    };

    struct Response
    {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray content_type = "application/json";
        QByteArray body;
        /// Close the connection without answering.
        bool drop = false;
    };

    LocalHttpServer()
    {
        // Port 0 lets the system choose a free port, which url() then reads back from the server.
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, &LocalHttpServer::accept);
    }

    QUrl url(const QString& path = "/") const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path));
    }

    std::function<Response(const Request&)> handler;
    std::vector<Request> requests;

private:
    void accept()
    {
        // One signal may stand for several waiting connections, so all of them are taken.
        while ( QTcpSocket* socket = server.nextPendingConnection() )
        {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void read(QTcpSocket* socket)
    {
        // A request may arrive in pieces, so the bytes are kept per socket and parsing starts over
        // with each new piece until the request is complete.
        QByteArray& buffer = buffers[socket];
        buffer += socket->readAll();
        int header_end = buffer.indexOf("\r\n\r\n");
        if ( header_end < 0 )
            return;

        Request request;
        // Splitting at the line feed leaves a carriage return that trimming removes. "GET /a
        // HTTP/1.1" gives the method "GET" and the path "/a".
        QList<QByteArray> lines = buffer.left(header_end).split('\n');
        QList<QByteArray> start = lines.value(0).trimmed().split(' ');
        request.method = start.value(0);
        request.path = start.value(1);
        for ( int i = 1; i < lines.size(); i++ )
        {
            int colon = lines[i].indexOf(':');
            if ( colon > 0 )
                request.headers[lines[i].left(colon).trimmed().toLower()] =
                    lines[i].mid(colon + 1).trimmed();
        }
        int length = request.headers["content-length"].toInt();
        // The 4 is the blank line's "\r\n\r\n". With the header ending at 40 and a length of 10,
        // 54 bytes are needed. A missing length counts as 0.
        if ( buffer.size() < header_end + 4 + length )
            return;
        request.body = buffer.mid(header_end + 4, length);
        // Ends the life of the buffer reference, so the body has to be copied out before this.
        buffers.erase(socket);
        // Recorded before the handler runs, so during the first request the handler already finds
        // one entry.
        requests.push_back(request);

        Response response =
            handler ? handler(request) : Response{404, "Not Found", "text/plain", {}, false};
        if ( response.drop )
        {
            socket->abort();
            socket->deleteLater();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " " +
                          response.reason + "\r\n" + "Content-Type: " + response.content_type +
                          "\r\n" + "Content-Length: " + QByteArray::number(response.body.size()) +
                          "\r\n" + "Connection: close\r\n\r\n";
        socket->write(head + response.body);
        // Qt closes the connection only after the pending bytes are written, whereas abort() above
        // discards them.
        socket->disconnectFromHost();
    }

    QTcpServer server;
    std::map<QTcpSocket*, QByteArray> buffers;
};

} // namespace kelvane::test
