/*
 * Hands out a Reply for every request, whether or not the network module can be loaded. Both
 * request kinds get the backend through access(), create the Reply as the manager's child, and
 * attach a transfer only when a backend exists. Otherwise the Reply carries just the load error.
 */
#include "editor/core/network/access_manager.hpp"

#include "editor/core/network/loaded_module.hpp"
#include "editor/core/network/reply.hpp"

namespace kelvane::network {

AccessManager::AccessManager(QObject* parent) : QObject(parent) {}

AccessManager::~AccessManager()
{
    // The replies first: each aborts its transfer while the module's manager still exists.
    qDeleteAll(findChildren<Reply*>(Qt::FindDirectChildrenOnly));
    backend.reset();
}

AccessBackend* AccessManager::access(QString& error)
{
    // A failed load leaves the backend null, so the next request asks again and is given the
    // reason too.
    if ( !backend )
        if ( const NetworkModule* module = loaded_network_module(error) )
            backend.reset(module->create_access());
    return backend.get();
}

Reply* AccessManager::get(const Request& request)
{
    QString error;
    AccessBackend* network = access(error);
    // The Reply comes first because the backend takes it as the receiver of its events.
    auto reply = new Reply(this, request.url, error);
    if ( network )
        reply->set_backend(std::unique_ptr<ReplyBackend>(network->get(request, reply)));
    return reply;
}

Reply* AccessManager::post(const Request& request, const QByteArray& body)
{
    QString error;
    AccessBackend* network = access(error);
    auto reply = new Reply(this, request.url, error);
    if ( network )
        reply->set_backend(std::unique_ptr<ReplyBackend>(network->post(request, body, reply)));
    return reply;
}

} // namespace kelvane::network
