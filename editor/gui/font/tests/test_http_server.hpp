#pragma once

#include <map>

#include <QByteArray>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

namespace kelvane::gui::font::test {

/// One canned answer of the test server.
struct HttpResponse
{
    int status = 200;
    QByteArray reason = "OK";
    QByteArray body;
    /// Sent as the Location header when not empty (redirects).
    QByteArray location;
    /// Without a length the body is sent until the connection closes.
    bool with_length = true;
    /// Never answered: the request stays in flight.
    bool stall = false;
    /// Answered only after this many milliseconds.
    int delay_ms = 0;
};

/**
 * A small HTTP/1.0 server on 127.0.0.1 for the network tests: every request path (with its
 * query) gets its canned answer, unknown paths 404 "Not Found".
 */
class TestHttpServer : public QTcpServer
{
public:
    TestHttpServer();

    QUrl url(const QString& path) const;
    void set(const QString& path, const HttpResponse& response);
    void set_file(const QString& path, const QByteArray& body)
    {
        set(path, {200, "OK", body, {}, true});
    }
    /// A chain of `count` redirects from `path` ending at `target`.
    void set_redirects(const QString& path, int count, const QString& target);

    QStringList requests;

private:
    void serve(QTcpSocket* socket);
    std::map<QString, HttpResponse> responses;
};

} // namespace kelvane::gui::font::test
