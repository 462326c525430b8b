#include "editor/gui/window/kelvane_window_private.hpp"

namespace kelvane::gui {

void KelvaneWindow::ipc_connect(const QString& name) { d->ipc_connect(name); }
void KelvaneWindow::ipc_signal_connections(bool) {}
void KelvaneWindow::ipc_write_time(model::FrameTime) {}
void KelvaneWindow::ipc_read() {}
void KelvaneWindow::ipc_error(QLocalSocket::LocalSocketError) {}
void KelvaneWindow::ipc_draw_background(QPainter*) {}

void KelvaneWindow::Private::ipc_connect(const QString& name)
{
}

} // namespace kelvane::gui
