#pragma once

#include <memory>
#include <vector>

#include <QObject>
#include <QUndoCommand>

#include "editor/core/model/object_list_property.hpp"

namespace kelvane::command {

/**
 * Puts a new object into a list; while the object is out of the list (before the first
 * redo and after undo) the command owns it.
 */
template <class T, class List = model::ObjectListProperty<T>>
class AddObject : public QUndoCommand
{
public:
    AddObject(List* parent, std::unique_ptr<T> object, int position = -1,
              QUndoCommand* parent_command = nullptr, const QString& name = {})
        : QUndoCommand(
              name.isEmpty()
                  ? QObject::tr("Create %1").arg(object ? object->object_name() : QString())
                  : name,
              parent_command),
          parent(parent), object_ptr(object.get()), object(std::move(object)),
          position(position == -1 && parent ? parent->size() : position)
    {}

    void redo() override
    {
        if ( object && parent )
            parent->insert(std::move(object), position);
    }

    void undo() override
    {
        if ( !parent || !object_ptr )
            return;
        // Take back the very object we inserted, wherever later edits left it.
        int index = parent->find_index(object_ptr);
        if ( index != -1 )
            object = parent->remove(index);
    }

    T* object_pointer() const { return object_ptr; }

private:
    List* parent;
    T* object_ptr;
    std::unique_ptr<T> object;
    int position;
};

namespace detail {

/**
 * One object out of its list: the place it had, and the object itself while it is out.
 */
template <class T, class List>
struct Removal
{
    Removal(T* object, List* parent)
        : parent(parent), object_ptr(object),
          index(parent && object ? parent->find_index(object) : -1)
    {}

    void take()
    {
        if ( index == -1 )
            return;
        // The very object named at construction; nothing when something else took it out.
        int current = parent->find_index(object_ptr);
        if ( current == -1 )
            return;
        object = parent->remove(current);
    }

    void put_back()
    {
        if ( object )
            parent->insert(std::move(object), index);
    }

    List* parent;
    T* object_ptr;
    std::unique_ptr<T> object;
    int index;
};

} // namespace detail

/**
 * Takes an object out of a list and keeps it until undo puts it back.
 */
template <class T, class List = model::ObjectListProperty<T>>
class RemoveObject : public QUndoCommand
{
public:
    RemoveObject(T* object, List* parent, QUndoCommand* parent_command = nullptr)
        : QUndoCommand(QObject::tr("Remove %1").arg(object ? object->object_name() : QString()),
                       parent_command),
          removal(object, parent)
    {}

    void redo() override { removal.take(); }

    void undo() override { removal.put_back(); }

private:
    detail::Removal<T, List> removal;
};

/**
 * Takes many objects out of their lists, in the order they were added, and puts them back in
 * the reverse order on undo. One command holds them all: a deletion of thousands of objects
 * makes no command, nor a title nobody reads, for each of them.
 */
template <class T, class List = model::ObjectListProperty<T>>
class RemoveObjects : public QUndoCommand
{
public:
    explicit RemoveObjects(QUndoCommand* parent_command = nullptr, const QString& name = {})
        : QUndoCommand(name, parent_command)
    {}

    void reserve(std::size_t count) { removals.reserve(count); }

    /// Notes where object is in parent now; the object goes at the next redo.
    void add(T* object, List* parent) { removals.emplace_back(object, parent); }

    void redo() override
    {
        for ( detail::Removal<T, List>& removal : removals )
            removal.take();
    }

    void undo() override
    {
        for ( auto it = removals.rbegin(); it != removals.rend(); ++it )
            it->put_back();
    }

private:
    std::vector<detail::Removal<T, List>> removals;
};

/**
 * Moves an object within one list or from one list to another.
 */
template <class T, class List = model::ObjectListProperty<T>>
class MoveObject : public QUndoCommand
{
public:
    MoveObject(T* object, List* parent_before, List* parent_after, int position_after,
               QUndoCommand* parent_command = nullptr)
        : QUndoCommand(QObject::tr("Move Object"), parent_command), parent_before(parent_before),
          position_before(parent_before && object ? parent_before->find_index(object) : -1),
          parent_after(parent_after), position_after(position_after)
    {}

    void redo() override
    {
        if ( !parent_before || !parent_after )
            return;
        if ( parent_before == parent_after )
        {
            parent_before->move(position_before, position_after);
        }
        else if ( position_before >= 0 && position_before < parent_before->size() )
        {
            T* moved = parent_after->insert(parent_before->remove(position_before), position_after);
            // Where it really went: an append position is remembered as the index it got.
            inserted_at = parent_after->find_index(moved);
        }
    }

    void undo() override
    {
        if ( !parent_before || !parent_after )
            return;
        if ( parent_before == parent_after )
        {
            int to = position_after;
            if ( to >= parent_after->size() )
                to = parent_after->size() - 1;
            parent_before->move(to, position_before);
        }
        else if ( inserted_at >= 0 && inserted_at < parent_after->size() )
        {
            parent_before->insert(parent_after->remove(inserted_at), position_before);
            inserted_at = -1;
        }
    }

private:
    List* parent_before;
    int position_before;
    List* parent_after;
    int position_after;
    int inserted_at = -1;
};

} // namespace kelvane::command
