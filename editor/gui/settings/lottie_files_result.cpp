/*
 * Turns one JSON element into a result, where a field of the wrong kind becomes an empty string, 0
 * or an invalid URL instead of an error. Each address passes allowed_address() on the way in, so
 * later code needs only isValid() to know that one may be used.
 */
#include "editor/gui/settings/lottie_files_result.hpp"

#include <limits>

#include <arpa/inet.h>

#include <QJsonObject>

namespace kelvane::gui {

namespace {

// Counts arrive as JSON doubles; only whole numbers that fit qint32 are kept. 12 gives 12, while
// 12.5, 3000000000 and the string "12" give 0.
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

/// Whether `host` is a loopback address, IPv4 or IPv6 (a v4-mapped one included). Parsed
/// here rather than by the network library, which the program loads only to go online.
bool is_loopback_address(const QString& host)
{
    const QByteArray text = host.toLatin1();
    in_addr v4{};
    if ( inet_pton(AF_INET, text.constData(), &v4) == 1 )
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if ( inet_pton(AF_INET6, text.constData(), &v6) != 1 )
        return false;
    return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
}

QUrl read_url(const QJsonValue& value)
{
    QUrl url(value.toString(), QUrl::TolerantMode);
    return LottieFilesResult::allowed_address(url) ? url : QUrl();
}

} // namespace

bool LottieFilesResult::allowed_address(const QUrl& url)
{
    // QUrl lower-cases scheme and host, so the exact comparisons below also match HTTPS or
    // LOCALHOST.
    if ( !url.isValid() || url.host().isEmpty() )
        return false;
    if ( url.scheme() == QLatin1String("https") )
        return true;
    if ( url.scheme() != QLatin1String("http") )
        return false;
    if ( url.host() == QLatin1String("localhost") )
        return true;
    return is_loopback_address(url.host());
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
