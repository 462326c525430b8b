#pragma once

#include <memory>
#include <unordered_map>
#include <utility>

#include <QObject>
#include <QPointer>
#include <QUrl>

#include "editor/core/network/access_manager.hpp"
#include "editor/core/network/arrival_hold.hpp"
#include "editor/core/network/reply.hpp"

namespace kelvane::model {

/**
 * Fetches the resources a document links by URL and sums the progress of all running
 * downloads. Destroying it aborts whatever is still running.
 */
class NetworkDownloader : public QObject
{
    Q_OBJECT

public:
    /// One running download; destroying it aborts the reply and deletes it later.
    struct PendingRequest
    {
        explicit PendingRequest(network::Reply* reply) : reply(reply) {}
        PendingRequest(const PendingRequest&) = delete;
        PendingRequest& operator=(const PendingRequest&) = delete;
        ~PendingRequest();

        network::Reply* reply = nullptr;
        qint64 received = 0;
        qint64 total = 0;
        bool aborted = false;
    };

    NetworkDownloader() = default;
    ~NetworkDownloader() override;

    /// Fetches url; on success callback(bytes) runs while receiver still exists (once no
    /// network::ArrivalHold lives).
    template <class Callback>
    void get(const QUrl& url, Callback callback, QObject* receiver)
    {
        network::Reply* reply = start(url);
        connect(reply, &network::Reply::finished, receiver,
                [reply, receiver, callback = std::move(callback)]() mutable {
                    if ( reply->failed() )
                        return;
                    QByteArray bytes = reply->readAll();
                    if ( network::ArrivalHold::active() )
                        network::ArrivalHold::after(
                            receiver, [callback, bytes]() mutable { callback(bytes); });
                    else
                        callback(bytes);
                });
        // The bookkeeping runs even when the receiver is gone, so the sums and the
        // finished signal stay right.
        connect(reply, &network::Reply::finished, this, [this, reply] { finish(reply); });
    }

    /// Downloads that make no progress for this long are given up.
    static constexpr int transfer_timeout_ms = 30000;

    qint64 bytes_received() const { return bytes_received_; }
    qint64 bytes_total() const { return bytes_total_; }
    int running_downloads() const { return int(requests.size()); }

signals:
    void download_progress(qlonglong bytes_received, qlonglong bytes_total);
    void download_finished();

public slots:
    void on_download_progress(qlonglong bytes_received, qlonglong bytes_total);

private:
    network::Reply* start(const QUrl& url);
    void finish(network::Reply* reply);

    network::AccessManager manager;
    std::unordered_map<network::Reply*, std::unique_ptr<PendingRequest>> requests;
    qint64 bytes_total_ = 0;
    qint64 bytes_received_ = 0;
};

} // namespace kelvane::model
