#pragma once

#include <vector>

#include <QPointF>
#include <QUndoCommand>
#include <QVariant>

#include "editor/core/command/base.hpp"
#include "editor/core/model/animation/keyframe_transition.hpp"

namespace kelvane::model {
class AnimatableBase;
class KeyframeBase;
} // namespace kelvane::model

namespace kelvane::command {

/**
 * Adds or updates the keyframe at a time; a keyframe inserted inside an eased span splits
 * the easing so that the animation keeps its shape.
 */
class SetKeyframe : public MergeableCommand<SetKeyframeId, SetKeyframe>
{
public:
    SetKeyframe(model::AnimatableBase* property, double time, const QVariant& value, bool commit,
                bool force_insert = false, QUndoCommand* parent = nullptr);

    void redo() override;
    void undo() override;
    bool merge_with(const SetKeyframe& other);

private:
    model::AnimatableBase* property;
    double time;
    QVariant before;
    QVariant after;
    bool had_keyframe = false;
    int insert_index = -1;
    model::KeyframeTransition previous_transition;
    model::KeyframeTransition left_transition;
    model::KeyframeTransition right_transition;
    bool force_insert;
    /// The property had no keyframes: undo gives back its static value.
    bool was_static = false;
    QVariant static_value;
    /// Where the last redo put the keyframe (a forced insertion is removed from there).
    int set_index = -1;
};

/**
 * Removes one keyframe (found by index or by its exact time); the previous keyframe takes
 * over the arrival easing of the removed one.
 */
class RemoveKeyframeIndex : public QUndoCommand
{
public:
    RemoveKeyframeIndex(model::AnimatableBase* property, int index, QUndoCommand* parent = nullptr);

    void redo() override;
    void undo() override;

    /// False when the index named no keyframe: the command then does nothing.
    bool valid() const { return index >= 0; }

protected:
    RemoveKeyframeIndex(model::AnimatableBase* property, const QString& name, int index,
                        bool force_on_undo, QUndoCommand* parent);

private:
    void record(int index);

    model::AnimatableBase* property;
    int index = -1;
    double time = 0;
    QVariant value;
    model::KeyframeTransition previous_before;
    model::KeyframeTransition previous_after;
    /// The removed keyframe's own easing, given back on undo.
    model::KeyframeTransition own_transition;
    bool force_on_undo;
};

class RemoveKeyframeTime : public RemoveKeyframeIndex
{
public:
    RemoveKeyframeTime(model::AnimatableBase* property, double time,
                       QUndoCommand* parent = nullptr);
};

/**
 * Removes the whole animation of a property and keeps a plain value.
 */
class RemoveAllKeyframes : public QUndoCommand
{
public:
    RemoveAllKeyframes(model::AnimatableBase* property, const QVariant& value,
                       QUndoCommand* parent = nullptr);

    void redo() override;
    void undo() override;

private:
    struct Saved
    {
        double time;
        QVariant value;
        model::KeyframeTransition transition;
    };

    model::AnimatableBase* property;
    std::vector<Saved> keyframes;
    QVariant before;
    bool before_mismatched;
    QVariant after;
};

class MoveKeyframe : public QUndoCommand
{
public:
    MoveKeyframe(model::AnimatableBase* property, int keyframe_index, double time_after,
                 QUndoCommand* parent = nullptr);

    void redo() override;
    void undo() override;

    int redo_index() const { return index_after; }

private:
    model::AnimatableBase* property;
    int index_before;
    int index_after = -1;
    double time_before = 0;
    double time_after;
    bool valid = false;
    /// The easings before the move: the hand-overs of a move and of the move back do not
    /// cancel out, so undo writes them back.
    std::vector<model::KeyframeTransition> transitions_before;
};

class SetKeyframeTransition : public QUndoCommand
{
public:
    SetKeyframeTransition(model::AnimatableBase* property, int keyframe_index,
                          const model::KeyframeTransition& transition,
                          QUndoCommand* parent = nullptr);
    SetKeyframeTransition(model::AnimatableBase* property, int keyframe_index,
                          model::KeyframeTransition::Descriptive kind, const QPointF& point,
                          bool before_transition, QUndoCommand* parent = nullptr);

    void redo() override;
    void undo() override;

    model::KeyframeBase* keyframe() const;

private:
    model::AnimatableBase* property;
    int index;
    model::KeyframeTransition before;
    model::KeyframeTransition after;
};

} // namespace kelvane::command
