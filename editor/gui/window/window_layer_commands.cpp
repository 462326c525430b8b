#include "editor/gui/window/kelvane_window_private.hpp"

namespace kelvane::gui {

void KelvaneWindow::layer_new_menu() { d->layer_new_layer(); }
void KelvaneWindow::layer_delete() { d->layer_delete(); }
void KelvaneWindow::layer_duplicate() { d->layer_duplicate(); }
void KelvaneWindow::copy() const { SelectionManager::copy(); }
void KelvaneWindow::cut() { SelectionManager::cut(); }
void KelvaneWindow::paste() { SelectionManager::paste(); }
void KelvaneWindow::delete_selected() { SelectionManager::delete_selected(); }
void KelvaneWindow::duplicate_selection() const { d->duplicate_selection(); }
void KelvaneWindow::layer_top() { d->move_current(command::ReorderCommand::MoveTop); }
void KelvaneWindow::layer_raise() { d->move_current(command::ReorderCommand::MoveUp); }
void KelvaneWindow::layer_lower() { d->move_current(command::ReorderCommand::MoveDown); }
void KelvaneWindow::layer_bottom() { d->move_current(command::ReorderCommand::MoveBottom); }
void KelvaneWindow::group_shapes() { d->group_shapes(); }
void KelvaneWindow::ungroup_shapes() { d->ungroup_shapes(); }
void KelvaneWindow::move_to() { d->move_to(); }
QMenu* KelvaneWindow::create_layer_menu() const { return d->menu_new_layer; }

void KelvaneWindow::Private::layer_new_layer()
{
}

void KelvaneWindow::Private::layer_new_group()
{
}

void KelvaneWindow::Private::layer_new_fill()
{
}

void KelvaneWindow::Private::layer_new_stroke()
{
}

void KelvaneWindow::Private::layer_new_comp_action(QAction* action)
{
}

void KelvaneWindow::Private::layer_duplicate()
{
}

void KelvaneWindow::Private::layer_delete()
{
}

void KelvaneWindow::Private::move_current(command::ReorderCommand::SpecialPosition position)
{
}

void KelvaneWindow::Private::group_shapes()
{
}

void KelvaneWindow::Private::ungroup_shapes()
{
}

void KelvaneWindow::Private::move_to()
{
}

void KelvaneWindow::Private::duplicate_selection()
{
}

} // namespace kelvane::gui
