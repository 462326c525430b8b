#include "editor/gui/settings/lottie_files_result.hpp"

#include <limits>

#include <QHostAddress>
#include <QJsonObject>

namespace kelvane::gui {

namespace {

qint32 read_int(const QJsonValue& value)
{
    if ( !value.isDouble() )
        return 0;
    double number = value.toDouble();
    if ( number != qint64(number) || number < std::numeric_limits<qint32>::min() ||
         number > std::numeric_limits<qint32>::max() )
        return 0;
    return qint32(number);
}

QUrl read_url(const QJsonValue& value)
{
    QUrl url(value.toString(), QUrl::TolerantMode);
    return LottieFilesResult::allowed_address(url) ? url : QUrl();
}

} // namespace

bool LottieFilesResult::allowed_address(const QUrl& url)
{
    if ( !url.isValid() || url.host().isEmpty() )
        return false;
    if ( url.scheme() == QLatin1String("https") )
        return true;
    if ( url.scheme() != QLatin1String("http") )
        return false;
    if ( url.host() == QLatin1String("localhost") )
        return true;
    return QHostAddress(url.host()).isLoopback();
}

LottieFilesResult LottieFilesResult::from_json(const QJsonValue& value)
{
    QJsonObject object = value.toObject();
    LottieFilesResult result;
    result.name = object[QLatin1String("name")].toString();
    result.author =
        object[QLatin1String("createdBy")].toObject()[QLatin1String("username")].toString();
    result.url = read_url(object[QLatin1String("url")]);
    result.image_url = read_url(object[QLatin1String("imageUrl")]);
    result.lottie_url = read_url(object[QLatin1String("lottieUrl")]);
    result.likes = read_int(object[QLatin1String("likesCount")]);
    result.comments = read_int(object[QLatin1String("commentsCount")]);
    return result;
}

} // namespace kelvane::gui
