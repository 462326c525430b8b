#pragma once

#include <QJsonObject>
#include <QObject>
#include <QUrl>

#include "editor/core/network/access_manager.hpp"
#include "editor/core/network/reply.hpp"

namespace kelvane::gui {

/// Posts GraphQL queries to one endpoint; replies come back through query_finished.
class GraphQl : public QObject
{
    Q_OBJECT

public:
    explicit GraphQl(QUrl endpoint);

    void query(const QString& query, const QJsonObject& variables = {});

    const QUrl& endpoint() const { return endpoint_; }
    network::AccessManager& network() { return network_; }

Q_SIGNALS:
    void query_started();
    /// The reply stays owned by the network manager.
    void query_finished(kelvane::network::Reply* reply);
    void query_progress(quint64 received, quint64 total);

private:
    QUrl endpoint_;
    network::AccessManager network_;
};

} // namespace kelvane::gui
