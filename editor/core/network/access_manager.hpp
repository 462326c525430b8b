#pragma once

#include <memory>

#include <QObject>

#include "editor/core/network/network_module.hpp"

namespace kelvane::network {

class Reply;

/**
 * Requests over the network. The network library is loaded with the first request of the
 * run, from the program's network module: most runs never make one. Without the module each
 * request fails with the reason, as a request to an unreachable host does.
 */
class AccessManager : public QObject
{
    Q_OBJECT

public:
    explicit AccessManager(QObject* parent = nullptr);
    ~AccessManager() override;

    /// The reply is a child of the manager, never null.
    Reply* get(const Request& request);
    Reply* post(const Request& request, const QByteArray& body);

Q_SIGNALS:
    /// After the reply's own finished().
    void finished(kelvane::network::Reply* reply);

private:
    friend class Reply;
    /// The module's access, made with the first request; null without the module.
    AccessBackend* access(QString& error);

    std::unique_ptr<AccessBackend> backend;
};

} // namespace kelvane::network
