#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace kelvane::gui::font {

/// A GET request of the font and emoji downloads: at most 3 redirects, none to a less safe scheme.
inline QNetworkRequest download_request(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setMaximumRedirectsAllowed(3);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

/// Only a complete answer counts: no network error and HTTP status 200.
inline bool download_succeeded(QNetworkReply* reply)
{
    return reply->error() == QNetworkReply::NoError
        && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
}

/// The HTTP reason phrase of the answer; empty when no HTTP answer arrived.
inline QString download_reason(QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
}

/// Cuts every connection of the manager and its replies, so that replies destroyed with
/// their owner report nothing to a half-destroyed receiver.
inline void silence_downloads(QNetworkAccessManager& manager)
{
    manager.disconnect();
    for ( QNetworkReply* reply : manager.findChildren<QNetworkReply*>() )
        reply->disconnect();
}

} // namespace kelvane::gui::font
