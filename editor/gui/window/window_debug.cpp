#include "editor/gui/window/kelvane_window_private.hpp"

namespace kelvane::gui {

void KelvaneWindow::Private::init_debug()
{
}

} // namespace kelvane::gui
