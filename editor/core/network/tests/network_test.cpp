/*
 * Tests requests and local sockets against servers living in the test process, and the failures
 * that come when the network module is absent. Client and server share one thread, so nothing
 * moves unless wait_until() processes events; wait_for() builds on it to collect what a reply
 * reports at its end. The last test copies the program to a folder of its own and runs it there as
 * a child.
 */
#include "editor/core/network/access_manager.hpp"
#include "editor/core/network/local_socket.hpp"
#include "editor/core/network/reply.hpp"

#include <functional>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/child_test.hpp"

using namespace kelvane::network;

namespace {

// Processes events until the condition holds or the time is up. processEvents() returns when
// nothing is pending, so this loop polls rather than sleeps.
bool wait_until(const std::function<bool()>& done, int timeout_ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while ( !done() && timer.elapsed() < timeout_ms )
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, because the last round of events may have met the condition just as the
    // time ran out.
    return done();
}

/// An HTTP/1.0 server on 127.0.0.1: "/ok" answers "hello", "/echo" the method, the X-Test
/// header and the body it was sent, anything else 404.
class EchoServer : public QObject
{
public:
    EchoServer()
    {
        // Port 0 lets the system pick a free port, which url() reads back.
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One newConnection may stand for several waiting connections, so they are taken until
            // none is left.
            while ( QTcpSocket* socket = server.nextPendingConnection() )
                connect(socket, &QTcpSocket::readyRead, this, [socket] { answer(socket); });
        });
    }

    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path));
    }

private:
    static void answer(QTcpSocket* socket)
    {
        // A request can arrive in pieces. The bytes so far are kept as a property of their socket,
        // so that each readyRead continues where the last one stopped.
        QByteArray request = socket->property("request").toByteArray() + socket->readAll();
        socket->setProperty("request", request);
        int head_end = request.indexOf("\r\n\r\n");
        // Without the blank line the head is incomplete, and the next readyRead tries again.
        if ( head_end < 0 )
            return;
        QList<QByteArray> lines = request.left(head_end).split('\n');
        // "POST /echo HTTP/1.1" gives the method at index 0 and the path at index 1.
        QList<QByteArray> first = lines[0].trimmed().split(' ');
        // The default of "0" lets a request without a Content-Length, such as a plain GET, be
        // answered as soon as its head is complete.
        QByteArray length = "0", header;
        for ( const QByteArray& line : lines )
        {
            // Header names are compared in lower case, but the value is cut from the untouched
            // line: 15 is the length of "content-length:", so "Content-Length: 8" gives "8" after
            // trimming. The 7 below is the length of "x-test:".
            if ( line.toLower().startsWith("content-length:") )
                length = line.mid(15).trimmed();
            if ( line.toLower().startsWith("x-test:") )
                header = line.mid(7).trimmed();
        }
        QByteArray body = request.mid(head_end + 4);
        // The body is still short of the announced length. The post case sends 8 bytes, so with
        // only 5 of them here the answer waits for the next readyRead.
        if ( body.size() < length.toInt() )
            return;

        QByteArray status = "200 OK", content = "hello";
        if ( first.value(1) == "/echo" )
            content = first.value(0) + "\n" + header + "\n" + body;
        else if ( first.value(1) != "/ok" )
            status = "404 Not Found", content = "none";
        socket->write("HTTP/1.0 " + status + "\r\nContent-Length: " +
                      QByteArray::number(content.size()) + "\r\n\r\n" + content);
        // Qt closes the socket only after the pending bytes are written, so the answer is not cut
        // off.
        socket->disconnectFromHost();
    }

    QTcpServer server;
};

// What wait_for() saw. The initial values describe a reply that never ended: failed, with neither
// signal counted.
struct Answer
{
    bool failed = true;
    QVariant status;
    QString reason;
    QByteArray body;
    int finished = 0;
    int manager_finished = 0;
};

/// Waits for the reply's end, as its finished() and the manager's report it.
Answer wait_for(AccessManager& manager, Reply* reply)
{
    Answer answer;
    // The results are read inside the slot, which checks that they are available at the moment
    // finished() is emitted.
    QObject::connect(reply, &Reply::finished, reply, [&answer, reply] {
        answer.finished++;
        answer.failed = reply->failed();
        answer.status = reply->http_status();
        answer.reason = reply->http_reason();
        answer.body = reply->readAll();
    });
    // Adds the count of the reply's own signals instead of 1, which checks the order as well: if
    // the manager's signal came first it would add 0, and the wait below would run into its
    // timeout.
    QObject::connect(&manager, &AccessManager::finished, reply, [&answer, reply](Reply* done) {
        if ( done == reply )
            answer.manager_finished += answer.finished;
    });
    wait_until([&] { return answer.manager_finished > 0; });
    return answer;
}

} // namespace

TEST(AccessManager, RequestsReachTheServerAndAnswersComeBack)
{
    EchoServer server;
    AccessManager manager;
    struct Case
    {
        const char* name;
        std::function<Reply*()> send;
        bool failed;
        int status;
        QString reason;
        QByteArray body;
    };
    // An HTTP error status makes the reply fail, yet its status, reason and body remain readable,
    // as the "missing" row expects with 404 and "none".
    const Case cases[] = {
        {"get", [&] { return manager.get({server.url("/ok")}); }, false, 200, "OK", "hello"},
        {"missing", [&] { return manager.get({server.url("/gone")}); }, true, 404, "Not Found",
         "none"},
        {"post",
         [&] {
             return manager.post(
                 {server.url("/echo"), {{"X-Test", "yes"}, {"Content-Type", "application/json"}}},
                 "{\"q\": 1}");
         },
         false, 200, "OK", "POST\nyes\n{\"q\": 1}"},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        Reply* reply = c.send();
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->parent(), &manager);
        Answer answer = wait_for(manager, reply);
        EXPECT_EQ(answer.finished, 1);
        EXPECT_EQ(answer.manager_finished, 1);
        EXPECT_EQ(answer.failed, c.failed);
        EXPECT_EQ(answer.status.toInt(), c.status);
        EXPECT_EQ(answer.reason, c.reason);
        EXPECT_EQ(answer.body, c.body);
        EXPECT_FALSE(reply->isRunning());
        // As a child of the manager, the reply would otherwise stay until the manager is
        // destroyed.
        delete reply;
    }

    // Nobody listens here: no HTTP answer at all.
    QTcpServer closed;
    // Listening and closing again yields a port number that was free a moment ago, so that the
    // connection is refused.
    closed.listen(QHostAddress::LocalHost, 0);
    QUrl refused(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()));
    closed.close();
    Answer answer = wait_for(manager, manager.get({refused}));
    EXPECT_TRUE(answer.failed);
    EXPECT_FALSE(answer.status.isValid());
}

TEST(LocalSocket, ConnectsToAServerAndCarriesBytes)
{
    QTemporaryDir folder;
    QLocalServer server;
    ASSERT_TRUE(server.listen(folder.filePath("socket")));

    LocalSocket socket;
    ASSERT_NE(socket.device(), nullptr);
    QSignalSpy connected(&socket, &LocalSocket::connected);
    socket.connect_to_server(server.fullServerName());
    // Both ends must have noticed the connection: the server has a peer to hand out, and the
    // client has emitted connected() exactly once.
    ASSERT_TRUE(
        wait_until([&] { return server.hasPendingConnections() && connected.size() == 1; }));
    QLocalSocket* peer = server.nextPendingConnection();
    EXPECT_EQ(socket.server_name(), server.fullServerName());
    EXPECT_GE(socket.descriptor(), 0);

    socket.device()->write("ping");
    EXPECT_TRUE(socket.flush());
    // Waits for all four bytes before reading, since readAll() takes only what has arrived so far.
    ASSERT_TRUE(wait_until([&] { return peer->bytesAvailable() == 4; }));
    EXPECT_EQ(peer->readAll(), "ping");
    peer->write("pong");
    peer->flush();
    ASSERT_TRUE(wait_until([&] { return socket.device()->bytesAvailable() == 4; }));
    EXPECT_EQ(socket.device()->readAll(), "pong");

    QSignalSpy errors(&socket, &LocalSocket::error_occurred);
    // An orderly close by the peer reaches the client as an error, PeerClosedError.
    peer->disconnectFromServer();
    ASSERT_TRUE(wait_until([&] { return errors.size() > 0; }));
    EXPECT_EQ(errors[0][0].value<LocalSocket::Error>(), LocalSocket::PeerClosedError);

    LocalSocket nowhere;
    QSignalSpy not_found(&nowhere, &LocalSocket::error_occurred);
    nowhere.connect_to_server(folder.filePath("no-such-socket"));
    ASSERT_TRUE(wait_until([&] { return not_found.size() > 0; }));
    EXPECT_EQ(not_found[0][0].value<LocalSocket::Error>(), LocalSocket::ServerNotFoundError);
}

// The module lies beside the program: a copy of this test without it runs the checks below,
// where every request and socket fails with the reason instead of crashing.
TEST(NetworkModule, WithoutItRequestsAndSocketsFailWithTheReason)
{
    // The parent run only prepares the copy and reports whether the child passed. The child skips
    // this branch and does the checks below.
    if ( !kelvane::test::in_child_test() )
    {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QDir().mkpath(folder.filePath("bin"));
        QString copy = folder.filePath("bin/network_test");
        ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        EXPECT_TRUE(kelvane::test::passes_in_child({}, copy));
        return;
    }

    AccessManager manager;
    // The second round checks that a later request reports the reason too, not only the first one
    // that finds the module absent.
    for ( int request = 0; request < 2; ++request )
    {
        SCOPED_TRACE(request);
        Reply* reply = manager.get({QUrl("http://127.0.0.1:1/")});
        // The failure is queued by the constructor of the reply, which leaves wait_for() time to
        // connect before finished() is emitted.
        Answer answer = wait_for(manager, reply);
        EXPECT_EQ(answer.finished, 1);
        EXPECT_TRUE(answer.failed);
        EXPECT_TRUE(reply->errorString().contains("kelvane_network.so"))
            << reply->errorString().toStdString();
        EXPECT_EQ(reply->url(), QUrl("http://127.0.0.1:1/"));
        EXPECT_EQ(reply->device(), nullptr);
    }

    LocalSocket socket;
    EXPECT_EQ(socket.device(), nullptr);
    QSignalSpy errors(&socket, &LocalSocket::error_occurred);
    socket.connect_to_server("anything");
    ASSERT_TRUE(wait_until([&] { return errors.size() > 0; }));
    EXPECT_EQ(errors[0][0].value<LocalSocket::Error>(), LocalSocket::OtherError);
    EXPECT_TRUE(socket.errorString().contains("kelvane_network.so"));
}
