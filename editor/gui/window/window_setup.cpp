#include "editor/gui/window/kelvane_window_private.hpp"

namespace kelvane::gui {

void KelvaneWindow::tool_triggered(bool checked)
{
    if ( checked )
        d->switch_tool_action(qobject_cast<QAction*>(sender()));
}

void KelvaneWindow::Private::setupUi(bool, bool, KelvaneWindow* window)
{
    parent = window;
    Ui_KelvaneWindow::setupUi(window);
}

tools::Tool* KelvaneWindow::Private::init_tools_ui()
{
    return nullptr;
}

void KelvaneWindow::Private::init_docks()
{
}

void KelvaneWindow::Private::init_tools(tools::Tool* first)
{
}

void KelvaneWindow::Private::init_restore_state()
{
}

void KelvaneWindow::Private::layout_wide()
{
}

void KelvaneWindow::Private::layout_medium()
{
}

void KelvaneWindow::Private::layout_compact()
{
}

void KelvaneWindow::Private::layout_auto()
{
}

void KelvaneWindow::Private::layout_custom()
{
}

void KelvaneWindow::Private::switch_tool(tools::Tool* tool)
{
}

void KelvaneWindow::Private::switch_tool_action(QAction* action)
{
}

} // namespace kelvane::gui
