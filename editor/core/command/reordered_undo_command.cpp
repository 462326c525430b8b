#include "editor/core/command/reordered_undo_command.hpp"

namespace kelvane::command {

ReorderedUndoCommand::ReorderedUndoCommand(const QString& name, QUndoCommand* parent)
    : QUndoCommand(name, parent)
{}

ReorderedUndoCommand::~ReorderedUndoCommand()
{
    undo_order.clear();
    redo_order.clear();
}

void ReorderedUndoCommand::add_command(std::unique_ptr<QUndoCommand> command, int redo_index,
                                       int undo_index)
{
    // An index used twice would leave a command without an owner or run one twice;
    // keep the first and drop the newcomer.
    if ( redo_order.count(redo_index) || undo_order.count(undo_index) )
        return;
    undo_order.emplace(undo_index, command.get());
    redo_order.emplace(redo_index, std::move(command));
}

void ReorderedUndoCommand::redo()
{
    for ( auto& entry : redo_order )
        entry.second->redo();
}

void ReorderedUndoCommand::undo()
{
    for ( auto& entry : undo_order )
        entry.second->undo();
}

} // namespace kelvane::command
