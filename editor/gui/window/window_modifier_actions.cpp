#include "editor/gui/window/kelvane_window_private.hpp"

namespace kelvane::gui {

NodeMenuWindow* KelvaneWindow::Private::node_menu_window()
{
    return nullptr;
}

} // namespace kelvane::gui
