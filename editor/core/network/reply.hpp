#pragma once

#include <memory>

#include <QObject>
#include <QUrl>
#include <QVariant>

#include "editor/core/network/network_module.hpp"

class QIODevice;

namespace kelvane::network {

class AccessManager;

/**
 * The answer to one request of an AccessManager, whose child it is: the body arrives in
 * device(), and finished() comes once, after which the manager's finished() follows.
 * Destroying the reply aborts its transfer.
 */
class Reply : public QObject, private ReplyEvents
{
    Q_OBJECT

public:
    ~Reply() override;

    /// The body as it arrives, a device to read or hand to a reader; null once the
    /// manager is gone.
    QIODevice* device() const;
    QByteArray readAll();
    /// Closes the body; what was not read is dropped.
    void close();

    /// Whether the transfer ended with a network error, an HTTP error status, or was
    /// aborted.
    bool failed() const;
    QString errorString() const;
    /// The HTTP status code; invalid when no HTTP answer arrived.
    QVariant http_status() const;
    /// The HTTP reason phrase; empty when no HTTP answer arrived.
    QString http_reason() const;
    QUrl url() const;
    bool isRunning() const;
    void abort();

Q_SIGNALS:
    void finished();
    void downloadProgress(qint64 received, qint64 total);

private:
    friend class AccessManager;
    /// A reply of `backend`; without one (no network module), a reply that fails with
    /// `error` as soon as the event loop runs.
    Reply(AccessManager* manager, const QUrl& url, const QString& error);
    void set_backend(std::unique_ptr<ReplyBackend> backend);

    void reply_progress(qint64 received, qint64 total) override;
    void reply_finished() override;

    AccessManager* manager;
    std::unique_ptr<ReplyBackend> backend;
    QUrl requested_url;
    QString load_error;
    bool done = false;
};

} // namespace kelvane::network
