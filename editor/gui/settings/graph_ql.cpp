#include "editor/gui/settings/graph_ql.hpp"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace kelvane::gui {

GraphQl::GraphQl(QUrl endpoint) : endpoint_(std::move(endpoint)) {}

void GraphQl::query(const QString& query, const QJsonObject& variables)
{
    QJsonObject body{{QStringLiteral("query"), query}, {QStringLiteral("variables"), variables}};
    QNetworkRequest request(endpoint_);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    Q_EMIT query_started();
    QNetworkReply* reply =
        network_.post(request, QJsonDocument(body).toJson(QJsonDocument::Indented));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { Q_EMIT query_finished(reply); });
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        Q_EMIT query_progress(quint64(received), quint64(total));
    });
}

} // namespace kelvane::gui
