/*
 * Builds the menu entries that create shape modifiers, and keeps the adapter through which node
 * context menus reach the window. An entry makes its modifier for the document that is current
 * when it is clicked, not when the menu was built, and hands it over to the window's
 * layer_new_impl().
 */
#include "editor/gui/window/kelvane_window_private.hpp"

#include "editor/core/model/shapes/modifiers/inflate_deflate.hpp"
#include "editor/core/model/shapes/modifiers/offset_path.hpp"
#include "editor/core/model/shapes/modifiers/repeater.hpp"
#include "editor/core/model/shapes/modifiers/round_corners.hpp"
#include "editor/core/model/shapes/modifiers/trim.hpp"
#include "editor/core/model/shapes/modifiers/zig_zag.hpp"
#include "editor/gui/timeline/node_menu_window.hpp"
#include "editor/gui/window/window_node_menu.hpp"

namespace kelvane::gui {

template <class T>
void KelvaneWindow::Private::add_modifier_menu_action(QMenu* menu)
{
    QAction* action = menu->addAction(T::static_tree_icon(), T::static_type_name_human());
    // The object name is the bare class name in lower case: kelvane::model::ZigZag gives
    // action_new_zigzag.
    QString class_name =
        QString::fromLatin1(T::staticMetaObject.className()).section(QStringLiteral("::"), -1);
    action->setObjectName(QStringLiteral("action_new_") + class_name.toLower());
    QObject::connect(action, &QAction::triggered, action, [this] {
        if ( current_document )
            parent->layer_new_impl(std::make_unique<T>(current_document.get()));
    });
}

// The template's body is only in this file, so other files can link just the types listed here; a
// new modifier needs its own line.
template void KelvaneWindow::Private::add_modifier_menu_action<model::Repeater>(QMenu*);
template void KelvaneWindow::Private::add_modifier_menu_action<model::Trim>(QMenu*);
template void KelvaneWindow::Private::add_modifier_menu_action<model::InflateDeflate>(QMenu*);
template void KelvaneWindow::Private::add_modifier_menu_action<model::RoundCorners>(QMenu*);
template void KelvaneWindow::Private::add_modifier_menu_action<model::OffsetPath>(QMenu*);
template void KelvaneWindow::Private::add_modifier_menu_action<model::ZigZag>(QMenu*);

NodeMenuWindow* KelvaneWindow::Private::node_menu_window()
{
    // Made on the first call and kept here; callers borrow the pointer.
    if ( !node_menu_adapter )
        node_menu_adapter = make_node_menu_window(parent);
    return node_menu_adapter.get();
}

} // namespace kelvane::gui
