// The link to a host application: text commands over a local socket, the editor's time sent
// back, and a picture from shared memory painted behind the current composition.
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

#include <QPainter>

#include "editor/app/log/log.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/window/kelvane_window_private.hpp"

namespace kelvane::gui {

namespace {

void ipc_log(const QString& message, app::log::Severity severity)
{
    app::log::Log(QStringLiteral("ipc")).log(message, severity);
}

/// The header the host writes in front of the pixel rows of its frame.
struct FrameHeader
{
    qint32 width = 0;
    qint32 height = 0;
    qint32 format = 0;
    qint32 bytes_per_line = 0;
};

constexpr qint64 frame_header_size = 16;

/// Formats whose pixels are complete in the rows: indexed ones would need a colour table
/// the host has no way to send.
bool is_direct_format(qint32 format)
{
    if ( format <= QImage::Format_Invalid || format >= QImage::NImageFormats )
        return false;
    switch ( QImage::Format(format) )
    {
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
        case QImage::Format_Indexed8:
            return false;
        default:
            return true;
    }
}

/// Why the header cannot describe a picture inside a segment of `size` bytes, empty when it can.
QString frame_header_problem(const FrameHeader& header, qint64 size)
{
    if ( header.width <= 0 || header.height <= 0 )
        return QStringLiteral("bad size %1x%2").arg(header.width).arg(header.height);
    if ( !is_direct_format(header.format) )
        return QStringLiteral("unknown image format %1").arg(header.format);
    qint64 depth = QImage::toPixelFormat(QImage::Format(header.format)).bitsPerPixel();
    qint64 min_line = (qint64(header.width) * depth + 7) / 8;
    if ( header.bytes_per_line < min_line )
        return QStringLiteral("%1 bytes per line for %2 pixels")
            .arg(header.bytes_per_line)
            .arg(header.width);
    if ( frame_header_size + qint64(header.height) * header.bytes_per_line > size )
        return QStringLiteral("%1 rows of %2 bytes do not fit in %3 bytes")
            .arg(header.height)
            .arg(header.bytes_per_line)
            .arg(size);
    return {};
}

/// The user the process at the other end of a connected local socket runs as, -1 when unknown.
qint64 peer_user(const network::LocalSocket* socket)
{
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if ( getsockopt(int(socket->descriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) !=
         0 )
        return -1;
    return credentials.uid;
}

/// Where a picture of `aspect` goes so that it covers the composition, centred.
QRectF cover_rect(double aspect, const QSizeF& comp)
{
    if ( aspect >= comp.width() / comp.height() )
        return QRectF((comp.width() - aspect * comp.height()) * 0.5, 0, aspect * comp.height(),
                      comp.height());
    return QRectF(0, (comp.height() - comp.width() / aspect) * 0.5, comp.width(),
                  comp.width() / aspect);
}

} // namespace

void KelvaneWindow::ipc_connect(const QString& name)
{
    d->ipc_connect(name);
}

void KelvaneWindow::ipc_signal_connections(bool enable)
{
    if ( enable )
    {
        // Unique connections: a host greeting twice still gets each time once.
        if ( d->current_document )
            connect(d->current_document.get(), &model::Document::current_time_changed, this,
                    &KelvaneWindow::ipc_write_time, Qt::UniqueConnection);
        connect(&d->scene, &graphics::DocumentScene::drawing_background, this,
                &KelvaneWindow::ipc_draw_background, Qt::UniqueConnection);
    }
    else
    {
        if ( d->current_document )
            disconnect(d->current_document.get(), &model::Document::current_time_changed, this,
                       &KelvaneWindow::ipc_write_time);
        disconnect(&d->scene, &graphics::DocumentScene::drawing_background, this,
                   &KelvaneWindow::ipc_draw_background);
    }
}

void KelvaneWindow::ipc_write_time(model::FrameTime t)
{
    // Views that follow the time may set it again to the same value while it changes.
    if ( d->ipc_time_sent && *d->ipc_time_sent == t )
        return;
    d->ipc_send_time(t);
}

void KelvaneWindow::ipc_read()
{
    // Opening a file may run nested event loops (save prompts, option dialogs). The socket
    // does not signal readyRead again inside its own slot, and the flag keeps any other
    // caller from reading in the middle of a command: the outer loop reads what arrives.
    if ( d->ipc_reading || !d->ipc_peer_checked )
        return;
    d->ipc_reading = true;
    while ( d->ipc_stream && !d->ipc_stream->atEnd() )
    {
        QString command;
        // A command whose bytes are still on their way stays in the socket until they are all there.
        d->ipc_stream->startTransaction();
        *d->ipc_stream >> command;
        if ( !d->ipc_stream->commitTransaction() )
        {
            if ( d->ipc_stream->status() == QDataStream::ReadPastEnd )
                break;
            ipc_log(QStringLiteral("IPC server sent corrupt data"), app::log::Warning);
            d->ipc_stream->resetStatus();
            continue;
        }
        d->ipc_run_command(command);
    }
    d->ipc_reading = false;
}

void KelvaneWindow::ipc_error(network::LocalSocket::Error socketError)
{
    QString name = d->ipc_socket ? d->ipc_socket->server_name() : QStringLiteral("???");
    switch ( socketError )
    {
        case network::LocalSocket::ServerNotFoundError:
            ipc_log(QStringLiteral("IPC server not found: ") + name, app::log::Warning);
            break;
        case network::LocalSocket::ConnectionRefusedError:
            ipc_log(QStringLiteral("IPC server refused connection: ") + name, app::log::Warning);
            break;
        case network::LocalSocket::PeerClosedError:
            ipc_log(QStringLiteral("IPC server closed the connection: ") + name, app::log::Info);
            d->ipc_drop();
            break;
        default:
            ipc_log(QStringLiteral("IPC error: ") +
                        (d->ipc_socket ? d->ipc_socket->errorString() : QString()),
                    app::log::Warning);
            break;
    }
}

void KelvaneWindow::ipc_draw_background(QPainter* painter)
{
    if ( !d->comp )
        return;
    QImage frame = d->ipc_frame();
    if ( frame.isNull() )
        return;
    QSizeF comp_size = d->comp->size();
    if ( comp_size.isEmpty() )
        return;
    double aspect = double(frame.width()) / frame.height();
    painter->drawImage(cover_rect(aspect, comp_size), frame);
}

void KelvaneWindow::Private::ipc_connect(const QString& name)
{
    if ( ipc_socket )
    {
        // The old link says nothing more: its errors would be taken for the new one's.
        ipc_unlink();
        ipc_socket->deleteLater();
    }
    // A child of the window, so the window deletes it with itself.
    ipc_socket = new network::LocalSocket(parent);

    ipc_stream = std::make_unique<QDataStream>(ipc_socket->device());
    ipc_stream->setVersion(QDataStream::Qt_5_13); // version 19, what hosts speak

    // Before connecting: a local connection may be made, and reported, at once, from inside
    // the socket's own connecting; the check runs after that, and nothing is read before it.
    ipc_peer_checked = false;
    QObject::connect(
        ipc_socket, &network::LocalSocket::connected, parent, [this] { ipc_check_peer(); },
        Qt::QueuedConnection);
    QObject::connect(ipc_socket, &network::LocalSocket::error_occurred, parent,
                     &KelvaneWindow::ipc_error);
    if ( QIODevice* device = ipc_socket->device() )
        QObject::connect(device, &QIODevice::readyRead, parent, &KelvaneWindow::ipc_read);

    ipc_memory = std::make_unique<QSharedMemory>(name);
    ipc_refused_header.clear();
    ipc_time_sent.reset();

    ipc_socket->connect_to_server(name);
}

void KelvaneWindow::Private::ipc_check_peer()
{
    // The server's name lives in a folder every user can write to: a server that another
    // user set up there could open files and raise prompts in this editor.
    if ( !ipc_socket )
        return;
    qint64 user = peer_user(ipc_socket);
    if ( user == qint64(::getuid()) )
    {
        ipc_peer_checked = true;
        parent->ipc_read();
        return;
    }
    ipc_log(QStringLiteral("IPC server refused, it does not run as this user: ") +
                ipc_socket->server_name(),
            app::log::Warning);
    ipc_drop();
}

void KelvaneWindow::Private::ipc_unlink()
{
    QObject::disconnect(ipc_socket, nullptr, parent, nullptr);
    if ( QIODevice* device = ipc_socket->device() )
        QObject::disconnect(device, nullptr, parent, nullptr);
}

void KelvaneWindow::Private::ipc_drop()
{
    // The stream goes with its socket, so nothing reads from a deleted device.
    ipc_stream.reset();
    if ( ipc_socket )
    {
        ipc_unlink();
        ipc_socket->abort();
        ipc_socket->deleteLater();
    }
    ipc_socket = nullptr;
    ipc_memory.reset();
}

void KelvaneWindow::Private::ipc_send_time(model::FrameTime t)
{
    if ( !ipc_stream || !ipc_socket || !ipc_socket->device() || !ipc_socket->device()->isOpen() ||
         !ipc_stream->atEnd() )
        return;
    if ( ipc_stream->status() != QDataStream::Ok )
        ipc_stream->resetStatus();
    *ipc_stream << t;
    ipc_socket->flush();
    ipc_time_sent = t;
}

void KelvaneWindow::Private::ipc_run_command(const QString& command)
{
    if ( command == QLatin1String("hello") )
    {
        *ipc_stream << QStringLiteral("version 1");
        ipc_socket->flush();
        parent->ipc_signal_connections(true);
        if ( current_document )
            ipc_send_time(current_document->current_time());
    }
    else if ( command == QLatin1String("redraw") )
    {
        if ( canvas )
            canvas->viewport()->update();
    }
    else if ( command == QLatin1String("clear") )
    {
        parent->ipc_signal_connections(false);
    }
    else if ( command.startsWith(QLatin1String("open ")) )
    {
        parent->document_open(command.mid(5));
        parent->ipc_signal_connections(true);
        if ( current_document )
            ipc_send_time(current_document->current_time());
    }
    else if ( command == QLatin1String("bye") )
    {
        ipc_socket->disconnect_from_server();
    }
    else
    {
        ipc_log(QStringLiteral("IPC server sent unknown command: ") + command, app::log::Info);
    }
}

QImage KelvaneWindow::Private::ipc_frame()
{
    if ( !ipc_memory || !ipc_memory->attach(QSharedMemory::ReadOnly) )
        return {};

    QImage copy;
    QString problem;
    FrameHeader header;
    ipc_memory->lock();
    qint64 size = ipc_memory->size();
    if ( size < frame_header_size )
    {
        problem = QStringLiteral("the segment is smaller than the frame header");
    }
    else
    {
        const auto* data = static_cast<const uchar*>(ipc_memory->constData());
        std::memcpy(&header, data, sizeof(header));
        problem = frame_header_problem(header, size);
        if ( problem.isEmpty() )
            copy = QImage(data + frame_header_size, header.width, header.height,
                          header.bytes_per_line, QImage::Format(header.format))
                       .copy();
    }
    ipc_memory->unlock();
    ipc_memory->detach();

    if ( !problem.isEmpty() )
    {
        // Once per header: the same bad frame comes back at every repaint.
        QByteArray key(reinterpret_cast<const char*>(&header), sizeof(header));
        key += QByteArray::number(size);
        if ( key != ipc_refused_header )
        {
            ipc_refused_header = key;
            ipc_log(QStringLiteral("IPC frame refused: ") + problem, app::log::Warning);
        }
    }
    return copy;
}

} // namespace kelvane::gui
