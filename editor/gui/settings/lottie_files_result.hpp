#pragma once

#include <QJsonValue>
#include <QString>
#include <QUrl>

namespace kelvane::gui {

/// One animation of a search reply.
struct LottieFilesResult
{
    QString name;
    QString author;
    QUrl url;
    QUrl image_url;
    QUrl lottie_url;
    qint32 likes = 0;
    qint32 comments = 0;

    /// Reads one element of "results"; anything missing or of the wrong kind is left empty.
    static LottieFilesResult from_json(const QJsonValue& value);
    /**
     * The reply comes from the network, so its addresses are kept only when they are web
     * addresses that may be fetched or opened: https, or plain http to this machine.
     */
    static bool allowed_address(const QUrl& url);
};

} // namespace kelvane::gui
