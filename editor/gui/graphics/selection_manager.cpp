#include "selection_manager.hpp"

namespace kelvane::gui {

SelectionManager::SelectionManager()
    : undo_group(new QUndoGroup())
{
}

SelectionManager::~SelectionManager()
{
    delete undo_group;
}

} // namespace kelvane::gui
