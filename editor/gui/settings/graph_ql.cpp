/*
 * Wraps a query and its variables in a JSON body, posts it and relays the reply's signals as its
 * own.
 */
#include "editor/gui/settings/graph_ql.hpp"

#include <QJsonDocument>

namespace kelvane::gui {

GraphQl::GraphQl(QUrl endpoint) : endpoint_(std::move(endpoint)) {}

void GraphQl::query(const QString& query, const QJsonObject& variables)
{
    QJsonObject body{{QStringLiteral("query"), query}, {QStringLiteral("variables"), variables}};
    network::Request request{endpoint_, {{"Content-Type", "application/json"}}};
    // Emitted before the post, so listeners hear of the start ahead of any progress or finish.
    Q_EMIT query_started();
    network::Reply* reply =
        network_.post(request, QJsonDocument(body).toJson(QJsonDocument::Indented));
    connect(reply, &network::Reply::finished, this,
            [this, reply] { Q_EMIT query_finished(reply); });
    connect(reply, &network::Reply::downloadProgress, this, [this](qint64 received, qint64 total) {
        Q_EMIT query_progress(quint64(received), quint64(total));
    });
}

} // namespace kelvane::gui
