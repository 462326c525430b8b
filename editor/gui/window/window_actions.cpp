#include "editor/gui/window/kelvane_window_private.hpp"

namespace kelvane::gui {

void KelvaneWindow::document_open_recent(QAction*) {}

void KelvaneWindow::Private::init_actions()
{
}

void KelvaneWindow::Private::init_menus()
{
}

void KelvaneWindow::Private::init_template_menu()
{
}

void KelvaneWindow::Private::init_plugins()
{
}

void KelvaneWindow::Private::reload_recent_menu()
{
}

void KelvaneWindow::Private::most_recent_file(const QString& path)
{
}

void KelvaneWindow::Private::retranslateUi(QMainWindow* window)
{
}

} // namespace kelvane::gui
