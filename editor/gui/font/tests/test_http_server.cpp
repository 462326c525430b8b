/*
 * Serves prepared HTTP answers on the local machine and records the target of each complete
 * request. Answers are looked up by the exact target, query included, with a 404 for the rest. A
 * connection gets at most one answer and is then closed.
 */
#include "test_http_server.hpp"

#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>

namespace kelvane::gui::font::test {

TestHttpServer::TestHttpServer()
{
    // A proxy from the environment must not stand between the tests and this server.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    // Port 0 lets the system pick a free port, so addresses must be built with url().
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while ( QTcpSocket* socket = nextPendingConnection() )
        {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
        }
    });
}

QUrl TestHttpServer::url(const QString& path) const
{
    return QUrl(QString("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
}

void TestHttpServer::set(const QString& path, const HttpResponse& response)
{
    responses[path] = response;
}

void TestHttpServer::set_redirects(const QString& path, int count, const QString& target)
{
    QString from = path;
    // With path "/a" and count 2, "/a" leads to "/a/r1" and that to the target. A count of 0
    // registers nothing.
    for ( int i = 1; i <= count; i++ )
    {
        QString to = i == count ? target : QString("%1/r%2").arg(path).arg(i);
        set(from, {302, "Found", {}, url(to).toEncoded(), true});
        from = to;
    }
}

void TestHttpServer::serve(QTcpSocket* socket)
{
    // A request may arrive in pieces, so the bytes are kept on the socket until the blank line
    // that ends the headers. The "answered" flag stops later bytes from causing a second reply.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    if ( !buffer.contains("\r\n\r\n") || socket->property("answered").toBool() )
        return;
    socket->setProperty("answered", true);

    QList<QByteArray> request_line = buffer.left(buffer.indexOf("\r\n")).split(' ');
    QString path = request_line.size() > 1 ? QString::fromLatin1(request_line[1]) : QString();
    requests.push_back(path);

    HttpResponse response{404, "Not Found", "missing", {}, true};
    auto found = responses.find(path);
    if ( found != responses.end() )
        response = found->second;
    if ( response.stall )
        return;

    QByteArray head =
        "HTTP/1.0 " + QByteArray::number(response.status) + " " + response.reason + "\r\n";
    if ( !response.location.isEmpty() )
        head += "Location: " + response.location + "\r\n";
    if ( response.with_length )
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    QByteArray answer = head + response.body;
    if ( response.delay_ms > 0 )
    {
        // The socket is the timer's context, so nothing is written if it is deleted during the
        // delay.
        QTimer::singleShot(response.delay_ms, socket, [socket, answer] {
            socket->write(answer);
            socket->disconnectFromHost();
        });
        return;
    }
    socket->write(answer);
    socket->disconnectFromHost();
}

} // namespace kelvane::gui::font::test
