// The loadable network module's entry: built apart from the program so that the network
// library, and the Kerberos, proxy and compression libraries it brings, are loaded only by a
// run that goes on the network.
#include "editor/core/network/network_module.hpp"
#include "editor/core/utils/program_module.hpp"

#include <QLocalSocket>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace {

using namespace kelvane::network;

// Wraps one QNetworkReply and passes its signals on to a ReplyEvents. The Qt reply can go in two
// ways, with this wrapper or earlier with its access manager, so every accessor checks the pointer
// and has an answer for when it is null.
class QtReply : public ReplyBackend
{
public:
    QtReply(QNetworkReply* reply, ReplyEvents* events) : reply(reply)
    {
        // The reply is its own context object, so these connections end with it. The lambdas hold
        // a bare events pointer, which must stay valid until the destructor below disconnects
        // them.
        QObject::connect(
            reply, &QNetworkReply::downloadProgress, reply,
            [events](qint64 received, qint64 total) { events->reply_progress(received, total); });
        QObject::connect(reply, &QNetworkReply::finished, reply,
                         [events] { events->reply_finished(); });
    }

    ~QtReply() override
    {
        if ( !reply )
            return;
        // Whoever made the reply hears nothing more, even of its abort.
        reply->disconnect();
        // abort() emits finished(), hence the disconnect before it. Deletion is deferred because
        // the wrapper may be destroyed from inside one of the reply's own signals.
        if ( reply->isRunning() )
            reply->abort();
        reply->deleteLater();
    }

    QIODevice* device() override { return reply; }
    // A reply that went with its manager counts as failed. One still running without an error does
    // not, so false alone does not mean the transfer is complete.
    bool failed() const override { return !reply || reply->error() != QNetworkReply::NoError; }
    QString error_string() const override { return reply ? reply->errorString() : QString(); }
    QVariant http_status() const override
    {
        return reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute) : QVariant();
    }
    QString http_reason() const override
    {
        return reply ? reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()
                     : QString();
    }
    QUrl url() const override { return reply ? reply->url() : QUrl(); }
    bool is_running() const override { return reply && reply->isRunning(); }
    void abort() override
    {
        // Unlike the destructor, this leaves the connections in place, so aborting a running
        // transfer still reaches reply_finished().
        if ( reply )
            reply->abort();
    }

private:
    /// The access manager deletes its replies with itself.
    QPointer<QNetworkReply> reply;
};

// Starts transfers on a manager of its own. Each returned QtReply belongs to the caller, while the
// Qt reply inside it is also a child of that manager.
class QtAccess : public AccessBackend
{
public:
    ReplyBackend* get(const Request& request, ReplyEvents* events) override
    {
        return new QtReply(manager.get(qt_request(request)), events);
    }

    ReplyBackend* post(const Request& request, const QByteArray& body, ReplyEvents* events) override
    {
        return new QtReply(manager.post(qt_request(request), body), events);
    }

private:
    static QNetworkRequest qt_request(const Request& request)
    {
        QNetworkRequest qt(request.url);
        for ( const auto& [name, value] : request.headers )
            qt.setRawHeader(name, value);
        // Zero is passed on and allows no redirect at all; only a negative value, such as the
        // default -1, keeps Qt's own limit.
        if ( request.max_redirects >= 0 )
            qt.setMaximumRedirectsAllowed(request.max_redirects);
        // Under this policy a redirect from http to https is followed, but one from https to http
        // is refused and ends the transfer with an error.
        qt.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                        QNetworkRequest::NoLessSafeRedirectPolicy);
        if ( request.transfer_timeout_ms > 0 )
            qt.setTransferTimeout(request.transfer_timeout_ms);
        return qt;
    }

    // Destroying it deletes the Qt replies still alive, and the QPointer in each remaining QtReply
    // then becomes null.
    QNetworkAccessManager manager;
};

/// The module's errors as LocalSocket::Error counts them.
int socket_error(QLocalSocket::LocalSocketError error)
{
    // The numbers follow the order of LocalSocket::Error, which casts them back: PeerClosedError
    // becomes 1 and is read as PeerClosedError again. A timeout, like any error without a case
    // here, becomes 3, OtherError. Changing the enum's order means changing this switch.
    switch ( error )
    {
        case QLocalSocket::ConnectionRefusedError:
            return 0;
        case QLocalSocket::PeerClosedError:
            return 1;
        case QLocalSocket::ServerNotFoundError:
            return 2;
        default:
            return 3;
    }
}

// Owns one QLocalSocket and reports its connection and errors to a LocalSocketEvents. The socket
// is made in the constructor and lives as long as this object, so the methods use it without a
// null check.
class QtLocalSocket : public LocalSocketBackend
{
public:
    explicit QtLocalSocket(LocalSocketEvents* events) : socket(new QLocalSocket)
    {
        QObject::connect(socket, &QLocalSocket::connected, socket,
                         [events] { events->socket_connected(); });
        QObject::connect(socket, &QLocalSocket::errorOccurred, socket,
                         [events](QLocalSocket::LocalSocketError error) {
                             // Translated here so that the program's side needs no Qt network
                             // type.
                             events->socket_error(socket_error(error));
                         });
    }

    ~QtLocalSocket() override
    {
        // Disconnecting first keeps whatever abort() emits from reaching the events object, which
        // may itself be in the middle of its destruction.
        socket->disconnect();
        socket->abort();
        // It may be in the middle of one of its signals.
        socket->deleteLater();
    }

    QIODevice* device() override { return socket; }
    void connect_to_server(const QString& name) override
    {
        socket->connectToServer(name, QIODevice::ReadWrite);
    }
    QString server_name() const override { return socket->serverName(); }
    qintptr descriptor() const override { return socket->socketDescriptor(); }
    bool flush() override { return socket->flush(); }
    void disconnect_from_server() override { socket->disconnectFromServer(); }
    void abort() override { socket->abort(); }

private:
    // It has no parent, so the deleteLater() in the destructor is what frees it.
    QLocalSocket* socket;
};

AccessBackend* create_access()
{
    return new QtAccess();
}

LocalSocketBackend* create_local_socket(LocalSocketEvents* events)
{
    return new QtLocalSocket(events);
}

// The values are matched to NetworkModule's fields by position, so their order must follow the
// struct. The table has static storage, which lets the entry function hand out its address.
const NetworkModule module = {
    network_module_abi,
    &create_access,
    &create_local_socket,
};

} // namespace

// The second argument must spell the same name as network_module_entry, which the program passes
// to its loader to find this function.
KV_PROGRAM_MODULE_ENTRY(kelvane::network::NetworkModule, kelvane_network_module)
{
    return &module;
}
