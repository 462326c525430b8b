#pragma once

#include <memory>

namespace kelvane::gui {

class KelvaneWindow;
class NodeMenuWindow;

/**
 * The window's side of the node context menus of the layers view and the timeline: the
 * entries on bitmaps and precomposition layers, and the window operations the menus offer.
 */
std::unique_ptr<NodeMenuWindow> make_node_menu_window(KelvaneWindow* window);

} // namespace kelvane::gui
