#pragma once

#include <memory>
#include <vector>

#include <QUndoCommand>

#include "editor/core/command/base.hpp"
#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/model/shapes/group.hpp"

namespace kelvane::command {

/**
 * A step whose children change shape lists, run inside one model::ShapeListBatch on redo and
 * on undo alike: deleting many siblings of a long list renumbers the list once per step, not
 * once per removed element.
 */
class ShapeListBatchCommand : public QUndoCommand
{
public:
    explicit ShapeListBatchCommand(const QString& name, QUndoCommand* parent = nullptr)
        : QUndoCommand(name, parent)
    {}

    void redo() override
    {
        model::ShapeListBatch batch;
        QUndoCommand::redo();
    }

    void undo() override
    {
        model::ShapeListBatch batch;
        QUndoCommand::undo();
    }
};

/**
 * Moves a shape to another index of its own list; the menus call the last index the top.
 */
class ReorderCommand : public DeferredCommandBase
{
public:
    enum SpecialPosition
    {
        MoveUp = -1,
        MoveDown = -2,
        MoveTop = -3,
        MoveBottom = -4,
    };

    ReorderCommand(model::ShapeElement* shape, int new_position);

    static QString name(model::DocumentNode* node);
    /// Replaces a special position by its index; false when the move would change nothing.
    static bool resolve_position(model::ShapeElement* shape, int& position);
};

/**
 * Wraps shapes into a new group placed in their common list where the topmost of them was.
 */
class GroupShapes : public detail::RedoInCtor
{
public:
    struct Data
    {
        std::vector<model::ShapeElement*> shapes;
        /// The list receiving the group; null when the selection cannot be grouped.
        model::ShapeListProperty* parent = nullptr;
    };

    explicit GroupShapes(const Data& data);

    /// The shapes of a selection and the list a group of them would go into.
    static Data collect_shapes(const std::vector<model::VisualNode*>& selection);

    model::Group* created() const { return group; }

private:
    model::Group* group = nullptr;
};

/**
 * Dissolves a group: its shapes take its place in its list.
 */
class UngroupShapes : public detail::RedoInCtor
{
public:
    explicit UngroupShapes(model::Group* group);
};

/// A command inserting a copy of shape right above it (not yet pushed).
std::unique_ptr<AddObject<model::ShapeElement, model::ShapeListProperty>>
duplicate_shape(model::ShapeElement* shape);

} // namespace kelvane::command
