#pragma once

#include <memory>

#include <QObject>

#include "editor/core/network/network_module.hpp"

class QIODevice;

namespace kelvane::network {

/**
 * A local (Unix domain) socket, from the program's network module, loaded with the first
 * socket of the run. Read and write it through device(); without the module there is no
 * device, and connecting fails with the reason.
 */
class LocalSocket : public QObject, private LocalSocketEvents
{
    Q_OBJECT

public:
    enum Error
    {
        ConnectionRefusedError,
        PeerClosedError,
        ServerNotFoundError,
        OtherError,
    };
    Q_ENUM(Error)

    explicit LocalSocket(QObject* parent = nullptr);
    ~LocalSocket() override;

    /// The socket as a device; null without the network module.
    QIODevice* device() const;
    void connect_to_server(const QString& name);
    QString server_name() const;
    /// The connected socket's descriptor; -1 when not connected.
    qintptr descriptor() const;
    bool flush();
    /// Closes the connection once what was written has gone out.
    void disconnect_from_server();
    void abort();
    QString errorString() const;

Q_SIGNALS:
    void connected();
    void error_occurred(kelvane::network::LocalSocket::Error error);

private:
    void socket_connected() override;
    void socket_error(int error) override;

    std::unique_ptr<LocalSocketBackend> backend;
    QString load_error;
};

} // namespace kelvane::network
