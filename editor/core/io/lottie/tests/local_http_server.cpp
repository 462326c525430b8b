/*
 * Answers GET requests for the files of one folder, with the server and its sockets living in the
 * object's own thread. The constructor starts the thread; run() opens a port chosen by the system,
 * publishes it under the mutex and serves from the event loop until the destructor stops it. url()
 * is where the two threads meet: it blocks until the port is known.
 */
#include "local_http_server.hpp"

#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>

namespace kelvane::io::lottie::test {

LocalHttpServer::LocalHttpServer(const QString& root) : root(QFileInfo(root).canonicalFilePath())
{
    start();
}

LocalHttpServer::~LocalHttpServer()
{
    // run() uses members of this object, so the thread has to end before they are destroyed.
    quit();
    wait();
}

QString LocalHttpServer::url(const QString& file)
{
    QMutexLocker lock(&mutex);
    // Port 0 means not published yet; the loop copes with a spurious wake and with a port set
    // before the call.
    while ( port == 0 )
        ready.wait(&mutex);
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(file);
}

namespace {

QByteArray content_type(const QString& path)
{
    if ( path.endsWith(QLatin1String(".html")) )
        return "text/html; charset=utf-8";
    if ( path.endsWith(QLatin1String(".js")) )
        return "application/javascript";
    if ( path.endsWith(QLatin1String(".json")) )
        return "application/json";
    if ( path.endsWith(QLatin1String(".wasm")) )
        return "application/wasm";
    return "application/octet-stream";
}

void respond(QTcpSocket* socket, const QString& root)
{
    const QByteArray request = socket->readAll();
    const QList<QByteArray> words = request.left(request.indexOf('\r')).split(' ');
    QByteArray status = "404 Not Found";
    QByteArray body;
    QByteArray type = "text/plain";
    if ( words.size() >= 2 && words[0] == "GET" )
    {
        // canonicalFilePath() resolves links and ".." and is empty for a missing file, so the
        // prefix test below answers 404 both for that and for a path outside the root.
        const QString path =
            QFileInfo(root + QString::fromUtf8(words[1]).section('?', 0, 0)).canonicalFilePath();
        QFile file(path);
        if ( path.startsWith(root + '/') && file.open(QIODevice::ReadOnly) )
        {
            status = "200 OK";
            body = file.readAll();
            type = content_type(path);
        }
    }
    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
}

} // namespace

void LocalHttpServer::run()
{
    QTcpServer server;
    const bool listening = server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QTcpServer::newConnection, [&server, this] {
        while ( QTcpSocket* socket = server.nextPendingConnection() )
        {
            QObject::connect(socket, &QTcpSocket::readyRead, [socket, this] {
                // peek() leaves the bytes in the socket, so a request that comes in pieces stays
                // whole until its blank line is there.
                if ( socket->peek(1 << 20).contains("\r\n\r\n") )
                    respond(socket, root);
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    {
        QMutexLocker lock(&mutex);
        // Port 1 answers nothing, so a failed listen shows as a failed page load.
        port = listening ? server.serverPort() : 1;
        ready.wakeAll();
    }
    exec();
}

} // namespace kelvane::io::lottie::test
