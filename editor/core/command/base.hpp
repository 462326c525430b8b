#pragma once

#include <memory>

#include <QLocale>
#include <QString>
#include <QUndoCommand>

namespace kelvane::command {

/// Merge identifiers of the mergeable commands.
enum Id
{
    SetPropertyValueId = 0,
    SetMultiplePropertiesId = 1,
    SetKeyframeId = 2,
    SetMultipleAnimatedId = 3,
    SetPositionBezierId = 3,
};

/// A time as it appears in command titles: the shortest text that reads back as the same number.
inline QString time_text(double time)
{
    return QString::number(time, 'g', QLocale::FloatingPointShortest);
}

/**
 * Base of the commands of continuous edits: uncommitted steps merge into the first one of
 * their chain; the committed last step closes the chain.
 *
 * Derived supplies `bool merge_with(const Derived& other)`.
 */
template <Id id_value, class Derived>
class MergeableCommand : public QUndoCommand
{
public:
    MergeableCommand(const QString& name, bool commit, QUndoCommand* parent = nullptr)
        : QUndoCommand(name, parent), commit(commit)
    {}

    int id() const override { return id_value; }

    bool mergeWith(const QUndoCommand* other) override
    {
        if ( commit )
            return false;
        auto typed = dynamic_cast<const Derived*>(other);
        if ( !typed )
            return false;
        if ( !static_cast<Derived*>(this)->merge_with(*typed) )
            return false;
        commit = typed->commit;
        return true;
    }

    bool committed() const { return commit; }

protected:
    bool commit;
};

namespace detail {

/**
 * Base of commands that build and run their child commands in their constructor: the
 * first redo after the push does nothing.
 */
class RedoInCtor : public QUndoCommand
{
public:
    explicit RedoInCtor(const QString& name, QUndoCommand* parent = nullptr)
        : QUndoCommand(name, parent)
    {}

    void redo() override
    {
        if ( did )
            return;
        QUndoCommand::redo();
        did = true;
    }

    void undo() override
    {
        QUndoCommand::undo();
        did = false;
    }

private:
    bool did = true;
};

} // namespace detail

/**
 * A command that wraps an action which may turn out to be absent.
 */
class DeferredCommandBase : public QUndoCommand
{
public:
    explicit DeferredCommandBase(const QString& name, QUndoCommand* parent = nullptr)
        : QUndoCommand(name, parent)
    {}

    void redo() override
    {
        if ( action )
            action->redo();
    }

    void undo() override
    {
        if ( action )
            action->undo();
    }

    bool has_action() const { return bool(action); }

protected:
    std::unique_ptr<QUndoCommand> action;
};

} // namespace kelvane::command
