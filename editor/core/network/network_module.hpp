#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <utility>

class QIODevice;

namespace kelvane::network {

/// What a request asks for besides its address.
struct Request
{
    QUrl url;
    /// Headers sent as they stand, such as "Content-Type".
    QList<std::pair<QByteArray, QByteArray>> headers = {};
    /// How many redirects are followed (never one to a less safe scheme); negative: the
    /// library's default.
    int max_redirects = -1;
    /// A transfer that makes no progress for this long is given up; 0: no limit.
    int transfer_timeout_ms = 0;
};

/// What a reply tells the program that made it, as it happens.
class ReplyEvents
{
public:
    virtual void reply_progress(qint64 received, qint64 total) = 0;
    virtual void reply_finished() = 0;

protected:
    ~ReplyEvents() = default;
};

/// One request's answer, inside the module.
class ReplyBackend
{
public:
    virtual ~ReplyBackend() = default;
    /// The body, as it arrives; null once the module's manager is gone.
    virtual QIODevice* device() = 0;
    /// Whether the transfer ended with a network error, an HTTP error status, or was aborted.
    virtual bool failed() const = 0;
    virtual QString error_string() const = 0;
    /// The HTTP status code; invalid when no HTTP answer arrived.
    virtual QVariant http_status() const = 0;
    virtual QString http_reason() const = 0;
    virtual QUrl url() const = 0;
    virtual bool is_running() const = 0;
    virtual void abort() = 0;
};

/// The module's access to the network, one per AccessManager.
class AccessBackend
{
public:
    virtual ~AccessBackend() = default;
    /// The answer to a GET; the caller owns it, `events` hears of it until it is destroyed.
    virtual ReplyBackend* get(const Request& request, ReplyEvents* events) = 0;
    /// The answer to a POST of `body`.
    virtual ReplyBackend* post(const Request& request, const QByteArray& body,
                               ReplyEvents* events) = 0;
};

/// What a local socket tells the program that made it.
class LocalSocketEvents
{
public:
    virtual void socket_connected() = 0;
    /// `error` is one of LocalSocket::Error.
    virtual void socket_error(int error) = 0;

protected:
    ~LocalSocketEvents() = default;
};

/// A local (Unix domain) socket, inside the module.
class LocalSocketBackend
{
public:
    virtual ~LocalSocketBackend() = default;
    /// The socket as a device, to read, write and hear readyRead from.
    virtual QIODevice* device() = 0;
    virtual void connect_to_server(const QString& name) = 0;
    virtual QString server_name() const = 0;
    /// The connected socket's descriptor; -1 when not connected.
    virtual qintptr descriptor() const = 0;
    virtual bool flush() = 0;
    /// Closes the connection once what was written has gone out.
    virtual void disconnect_from_server() = 0;
    virtual void abort() = 0;
};

/**
 * What the program's loadable network module offers: the network library behind a few
 * small interfaces. The module holds no code of the program, only the library's; `abi`
 * tells modules of another build apart.
 */
struct NetworkModule
{
    int abi;
    /// A new access to the network; the caller owns it.
    AccessBackend* (*create_access)();
    /// A new local socket, reporting to `events`; the caller owns it.
    LocalSocketBackend* (*create_local_socket)(LocalSocketEvents* events);
};

inline constexpr int network_module_abi = 1;
/// The name of the module's one exported function, which returns its NetworkModule.
inline constexpr char network_module_entry[] = "kelvane_network_module";
/// Where the module lies, relative to the program's folder.
inline constexpr char network_module_path[] = "../lib/kelvane/kelvane_network.so";

} // namespace kelvane::network
