#pragma once

#include <map>
#include <memory>

#include <QUndoCommand>

namespace kelvane::command {

/**
 * A composite whose children run in one order on redo and in another on undo.
 */
class ReorderedUndoCommand : public QUndoCommand
{
public:
    explicit ReorderedUndoCommand(const QString& name, QUndoCommand* parent = nullptr);
    ~ReorderedUndoCommand() override;

    /// Takes ownership; each index is used once per order.
    void add_command(std::unique_ptr<QUndoCommand> command, int redo_index, int undo_index);

    void redo() override;
    void undo() override;

private:
    std::map<int, std::unique_ptr<QUndoCommand>> redo_order;
    std::map<int, QUndoCommand*> undo_order;
};

} // namespace kelvane::command
