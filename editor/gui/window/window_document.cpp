#include "editor/gui/window/kelvane_window_private.hpp"

namespace kelvane::gui {

void KelvaneWindow::document_new() { d->setup_document_new(tr("New Animation")); }
void KelvaneWindow::document_open_dialog() { d->document_open(); }
void KelvaneWindow::document_open(const QString& filename) { d->document_open_from_filename(filename, {}); }
void KelvaneWindow::document_open_settings(const QString& filename, const QVariantMap& settings)
{
    d->document_open_from_filename(filename, settings);
}
void KelvaneWindow::document_reload() { d->document_reload(); }
void KelvaneWindow::document_save() {}
void KelvaneWindow::document_save_as() {}
void KelvaneWindow::show_startup_dialog() { d->show_startup_dialog(); }
void KelvaneWindow::preferences() {}

bool KelvaneWindow::Private::close_document()
{
    return false;
}

void KelvaneWindow::Private::setup_document_new(const QString& filename)
{
}

void KelvaneWindow::Private::setup_document_ptr(std::unique_ptr<model::Document> document)
{
}

bool KelvaneWindow::Private::setup_document_open(QIODevice* device, const io::Options& options, bool is_file)
{
    return false;
}

void KelvaneWindow::Private::do_setup_document()
{
}

void KelvaneWindow::Private::document_open_from_filename(const QString& filename, const QVariantMap& settings)
{
}

void KelvaneWindow::Private::document_open()
{
}

void KelvaneWindow::Private::document_reload()
{
}

void KelvaneWindow::Private::load_remote_document(const QUrl& url, io::Options options, bool open)
{
}

void KelvaneWindow::Private::load_pending()
{
}

void KelvaneWindow::Private::cleanup_document()
{
}

QString KelvaneWindow::Private::backup_name()
{
    return {};
}

void KelvaneWindow::Private::load_backup(model::Document* document)
{
}

void KelvaneWindow::Private::autosave_timer_start(int minutes)
{
}

void KelvaneWindow::Private::autosave_timer_load_settings()
{
}

void KelvaneWindow::Private::autosave_timer_tick()
{
}

void KelvaneWindow::Private::shutdown()
{
}

void KelvaneWindow::Private::show_startup_dialog()
{
}

} // namespace kelvane::gui
