#include "editor/gui/window/kelvane_window_private.hpp"

namespace kelvane::gui {

void KelvaneWindow::document_export() {}
void KelvaneWindow::document_export_as() {}
void KelvaneWindow::document_export_sequence() {}
void KelvaneWindow::save_frame_bmp() {}
void KelvaneWindow::save_frame_svg() {}
void KelvaneWindow::validate_tgs() {}
QVariant KelvaneWindow::choose_option(const QString&, const QVariantMap&, const QString&) const { return {}; }

bool KelvaneWindow::Private::save_document(bool force_dialog, bool export_)
{
    return false;
}

void KelvaneWindow::Private::validate_discord()
{
}

void KelvaneWindow::Private::preview_lottie(const QString& renderer)
{
}

void KelvaneWindow::Private::preview_svg()
{
}

void KelvaneWindow::Private::preview_rive()
{
}

void KelvaneWindow::Private::preview(io::ImportExport& format, const QVariantMap& setting_values)
{
}

io::Options KelvaneWindow::Private::options_from_filename(const QString& filename, const QVariantMap& settings)
{
    return {};
}

} // namespace kelvane::gui
