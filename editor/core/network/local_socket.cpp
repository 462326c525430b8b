/*
 * Forwards a local socket's calls to the module's backend and turns the backend's events into Qt
 * signals. The constructor loads the module and passes itself as the event receiver. Without a
 * module the backend stays null for the object's whole life, so each method has a fallback answer.
 */
#include "editor/core/network/local_socket.hpp"

#include <QIODevice>

#include "editor/core/network/loaded_module.hpp"

namespace kelvane::network {

LocalSocket::LocalSocket(QObject* parent) : QObject(parent)
{
    if ( const NetworkModule* module = loaded_network_module(load_error) )
        backend.reset(module->create_local_socket(this));
}

LocalSocket::~LocalSocket() = default;

QIODevice* LocalSocket::device() const
{
    return backend ? backend->device() : nullptr;
}

void LocalSocket::connect_to_server(const QString& name)
{
    // Queued, so that error_occurred arrives after this call has returned and a caller may connect
    // to the signal just after it.
    if ( backend )
        backend->connect_to_server(name);
    else
        QMetaObject::invokeMethod(
            this, [this] { socket_error(OtherError); }, Qt::QueuedConnection);
}

QString LocalSocket::server_name() const
{
    return backend ? backend->server_name() : QString();
}

qintptr LocalSocket::descriptor() const
{
    return backend ? backend->descriptor() : -1;
}

bool LocalSocket::flush()
{
    return backend && backend->flush();
}

void LocalSocket::disconnect_from_server()
{
    if ( backend )
        backend->disconnect_from_server();
}

void LocalSocket::abort()
{
    if ( backend )
        backend->abort();
}

QString LocalSocket::errorString() const
{
    // load_error is filled only when the module failed to load, which is exactly when there is no
    // backend to ask.
    return backend ? backend->device()->errorString() : load_error;
}

void LocalSocket::socket_connected()
{
    Q_EMIT connected();
}

void LocalSocket::socket_error(int error)
{
    // The cast relies on the module numbering its errors in the order of the Error enum.
    Q_EMIT error_occurred(Error(error));
}

} // namespace kelvane::network
