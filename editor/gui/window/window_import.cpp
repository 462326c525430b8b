#include "editor/gui/window/kelvane_window_private.hpp"

namespace kelvane::gui {

void KelvaneWindow::dragEnterEvent(QDragEnterEvent*) {}
void KelvaneWindow::dragMoveEvent(QDragMoveEvent*) {}
void KelvaneWindow::dragLeaveEvent(QDragLeaveEvent*) {}
void KelvaneWindow::dropEvent(QDropEvent*) {}
QString KelvaneWindow::get_open_image_file(const QString& title, const QString& dir) const
{
    return d->get_open_image_file(title, dir);
}
void KelvaneWindow::trace_dialog(model::DocumentNode* object) { d->trace_dialog(object); }

QString KelvaneWindow::Private::drop_event_data(QDropEvent* event)
{
    return {};
}

void KelvaneWindow::Private::drop_file(const QString& path)
{
}

void KelvaneWindow::Private::drop_document(const QString& path, bool as_composition)
{
}

void KelvaneWindow::Private::dropped(const QMimeData* data)
{
}

void KelvaneWindow::Private::import_file()
{
}

void KelvaneWindow::Private::import_file(QIODevice* device, const io::Options& options)
{
}

void KelvaneWindow::Private::import_file(const QString& filename, const QVariantMap& settings)
{
}

QString KelvaneWindow::Private::get_open_image_file(const QString& title, const QString& dir, QString* out_dir)
{
    return {};
}

void KelvaneWindow::Private::import_image()
{
}

void KelvaneWindow::Private::insert_emoji()
{
}

void KelvaneWindow::Private::import_from_lottiefiles()
{
}

void KelvaneWindow::Private::trace_dialog(model::DocumentNode* object)
{
}

} // namespace kelvane::gui
