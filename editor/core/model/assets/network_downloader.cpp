/*
 * Runs downloads and keeps two sums over them, bytes received and bytes expected. Each reply has
 * an entry recording its share of the sums, which progress reports update and finish() takes out
 * again.
 */
#include "editor/core/model/assets/network_downloader.hpp"

#include "editor/app/log/log.hpp"
#include "editor/core/utils/resource_limits.hpp"


namespace kelvane::model {

NetworkDownloader::PendingRequest::~PendingRequest()
{
    if ( !reply )
        return;
    // Set before abort(), so that a finished signal sent from within it makes finish() leave this
    // entry alone.
    aborted = true;
    if ( reply->isRunning() )
        reply->abort();
    // This can run inside the reply's own finished signal, where deleting it at once would destroy
    // the sender.
    reply->deleteLater();
}

NetworkDownloader::~NetworkDownloader()
{
    // Abort first, while the access manager still exists; no callback runs afterwards.
    for ( auto& entry : requests )
        entry.first->disconnect();
    requests.clear();
}

network::Reply* NetworkDownloader::start(const QUrl& url)
{
    network::Reply* reply = manager.get({url, {}, -1, transfer_timeout_ms});
    requests.emplace(reply, std::make_unique<PendingRequest>(reply));
    connect(reply, &network::Reply::downloadProgress, this,
            &NetworkDownloader::on_download_progress);
    return reply;
}

void NetworkDownloader::finish(network::Reply* reply)
{
    auto it = requests.find(reply);
    if ( it == requests.end() || it->second->aborted )
        return;

    bytes_received_ -= it->second->received;
    bytes_total_ -= it->second->total;
    requests.erase(it);
    if ( requests.empty() )
        emit download_finished();
}

void NetworkDownloader::on_download_progress(qlonglong received, qlonglong total)
{
    // Finds the reply through sender(), so this works only as a slot called by a reply's signal.
    auto it = requests.find(qobject_cast<network::Reply*>(sender()));
    if ( it == requests.end() )
        return;

    PendingRequest& request = *it->second;
    // An address may serve without end: past the cap the download is given up, and an
    // aborted reply never reaches the callback.
    if ( received > utils::limits::max_resource_bytes || total > utils::limits::max_resource_bytes )
    {
        app::log::Log(QStringLiteral("Download"))
            .log(tr("%1 is larger than %2 bytes: not loaded")
                     .arg(request.reply->url().toString())
                     .arg(utils::limits::max_resource_bytes),
                 app::log::Warning);
        request.reply->abort();
        // Aborting may already have erased the entry through finish(), so request must not be used
        // after it.
        return;
    }
    // An unknown size counts as 0 in the sum.
    if ( total == -1 )
        total = 0;
    if ( total != request.total )
    {
        bytes_total_ += total - request.total;
        request.total = total;
    }
    // Reports are cumulative, so only the difference is added: 400 and then 1000 adds 600.
    bytes_received_ += received - request.received;
    request.received = received;

    if ( total > 0 )
        emit download_progress(bytes_received_, bytes_total_);
}

} // namespace kelvane::model
