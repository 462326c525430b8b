/*
 * Forwards queries to a backend when one is set, and otherwise answers from the values stored in
 * the reply itself. Either way the end of a transfer passes through reply_finished(), which
 * announces it on the reply first and on the manager second.
 */
#include "editor/core/network/reply.hpp"

#include <QIODevice>
#include <QPointer>

#include "editor/core/network/access_manager.hpp"

namespace kelvane::network {

Reply::Reply(AccessManager* manager, const QUrl& url, const QString& error)
    : QObject(manager), manager(manager), requested_url(url), load_error(error)
{
    // As a failed connection does, it fails once the caller has connected to it.
    if ( !error.isEmpty() )
        QMetaObject::invokeMethod(
            this, [this] { reply_finished(); }, Qt::QueuedConnection);
}

Reply::~Reply() = default;

void Reply::set_backend(std::unique_ptr<ReplyBackend> reply_backend)
{
    backend = std::move(reply_backend);
}

QIODevice* Reply::device() const
{
    return backend ? backend->device() : nullptr;
}

QByteArray Reply::readAll()
{
    QIODevice* body = device();
    return body ? body->readAll() : QByteArray();
}

void Reply::close()
{
    if ( QIODevice* body = device() )
        body->close();
}

bool Reply::failed() const
{
    // A reply without a backend counts as failed from the start, even before finished() is
    // emitted.
    return !backend || backend->failed();
}

QString Reply::errorString() const
{
    return backend ? backend->error_string() : load_error;
}

QVariant Reply::http_status() const
{
    return backend ? backend->http_status() : QVariant();
}

QString Reply::http_reason() const
{
    return backend ? backend->http_reason() : QString();
}

QUrl Reply::url() const
{
    return backend ? backend->url() : requested_url;
}

bool Reply::isRunning() const
{
    // Without a backend the reply still runs until the queued call from the constructor, or an
    // abort(), sets done.
    return backend ? backend->is_running() : !done;
}

void Reply::abort()
{
    if ( backend )
        backend->abort();
    else
        reply_finished();
}

void Reply::reply_progress(qint64 received, qint64 total)
{
    Q_EMIT downloadProgress(received, total);
}

void Reply::reply_finished()
{
    if ( done )
        return;
    // Set before emitting: a slot that calls abort(), or the constructor's queued call arriving
    // after an abort(), then returns above instead of emitting again.
    done = true;
    // A receiver may delete the reply.
    QPointer<Reply> alive(this);
    // A receiver may delete the manager too, and the reply with it as its child.
    QPointer<AccessManager> owner(manager);
    Q_EMIT finished();
    if ( alive && owner )
        Q_EMIT owner->finished(this);
}

} // namespace kelvane::network
