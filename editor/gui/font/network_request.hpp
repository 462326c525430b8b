#pragma once

#include <QUrl>

#include "editor/core/network/access_manager.hpp"
#include "editor/core/network/reply.hpp"

namespace kelvane::gui::font {

/// A GET request of the font and emoji downloads: at most 3 redirects, none to a less safe scheme.
inline network::Request download_request(const QUrl& url)
{
    network::Request request{url};
    request.max_redirects = 3;
    return request;
}

/// Only a complete answer counts: no network error and HTTP status 200.
inline bool download_succeeded(network::Reply* reply)
{
    return !reply->failed() && reply->http_status().toInt() == 200;
}

/// The HTTP reason phrase of the answer; empty when no HTTP answer arrived.
inline QString download_reason(network::Reply* reply)
{
    return reply->http_reason();
}

/// Cuts every connection of the manager and its replies, so that replies destroyed with
/// their owner report nothing to a half-destroyed receiver.
inline void silence_downloads(network::AccessManager& manager)
{
    manager.disconnect();
    for ( network::Reply* reply : manager.findChildren<network::Reply*>() )
        reply->disconnect();
}

} // namespace kelvane::gui::font
