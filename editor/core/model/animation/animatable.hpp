#pragma once

#include <atomic>

#include <QObject>
#include <QUndoCommand>
#include <QVariant>

#include "editor/core/model/animation/keyframe.hpp"
#include "editor/core/model/base_property.hpp"

namespace kelvane::model {

/**
 * The interface of every keyframed property, whatever its value type: keyframe lookup and
 * edits, the value at any time, the current time and the undoable edits shared by all.
 */
class AnimatableBase : public QObject, public BaseProperty
{
    Q_OBJECT
    Q_PROPERTY(int keyframe_count READ keyframe_count)
    Q_PROPERTY(QVariant value READ value WRITE write_value_property)
    Q_PROPERTY(bool animated READ animated)

public:
    /// What a keyframe write did.
    struct SetKeyframeInfo
    {
        bool inserted = false;
        int index = -1;
    };

    enum MidTransitionKind
    {
        NotAnimated = 0,
        AtKeyframe = 1,
        InsideTransition = 2,
    };

    /// What a keyframe inserted at some time must hold so that the animation keeps its shape.
    struct MidTransition
    {
        MidTransitionKind kind = NotAnimated;
        QVariant value;
        KeyframeTransition from_previous;
        KeyframeTransition to_next;
    };

    AnimatableBase(Object* object, const QString& name, PropertyTraits traits);

    virtual int keyframe_count() const = 0;
    virtual const KeyframeBase* keyframe(int index) const = 0;
    virtual KeyframeBase* keyframe(int index) = 0;
    /// Adds or updates the keyframe at time; null when value does not convert.
    virtual KeyframeBase* set_keyframe(FrameTime time, const QVariant& value,
                                       SetKeyframeInfo* info = nullptr,
                                       bool force_insert = false) = 0;
    virtual void remove_keyframe(int index) = 0;
    virtual void clear_keyframes() = 0;
    virtual bool remove_keyframe_at_time(FrameTime time) = 0;
    QVariant value() const override = 0;
    virtual QVariant value(FrameTime time) const = 0;
    bool set_undoable(const QVariant& value, bool commit = true) override;
    /// Moves a keyframe in time; returns its new index.
    virtual int move_keyframe(int index, FrameTime time) = 0;
    /// The current value was written directly while keyframes exist.
    Q_INVOKABLE virtual bool value_mismatch() const = 0;
    bool assign_from(const BaseProperty* other) override;
    void set_time(FrameTime time) override;
    /// Removes every keyframe as one undo step, keeping value (the current value when null).
    virtual void clear_keyframes_undoable(QVariant value = {});
    /// Adds a keyframe at time as one undo step, splitting the easing around it.
    virtual void add_smooth_keyframe_undoable(FrameTime time, const QVariant& value);

    /// The keyframe exactly at time (the first of several), else the last one before it;
    /// 0 before the first keyframe, −1 without keyframes.
    Q_INVOKABLE int keyframe_index(double time) const;
    MidTransition mid_transition(FrameTime time) const;

    /// The time of the last move; a property without keyframes is passed by when its owner
    /// moves, and then reports the owner's time.
    FrameTime time() const;
    bool animated() const { return keyframe_count() != 0; }
    /// Only a property with keyframes changes when time moves.
    bool follows_time() const override { return keyframe_count() > 0; }

signals:
    void keyframe_added(int index, kelvane::model::KeyframeBase* keyframe);
    void keyframe_removed(int index);
    void keyframe_updated(int index, kelvane::model::KeyframeBase* keyframe);

protected:
    virtual void on_set_time(FrameTime time) = 0;
    virtual QVariant do_mid_transition_value(const KeyframeBase* before, const KeyframeBase* after,
                                             double ratio) const = 0;
    MidTransition do_mid_transition(const KeyframeBase* before, const KeyframeBase* after,
                                    double ratio, int index) const;

    /// Pushes a command through the owner; false (and the command deleted) without a document.
    bool push_through_owner(QUndoCommand* command);

    /// Stores the time of a move, made by the owner or on the property alone.
    void record_time(FrameTime time);
    /// Whether the owner moved in time since this property last did (it had no keyframes).
    bool passed_by() const;
    /// Before the first keyframe goes in: the time catches up with the owner's moves, and
    /// the owner is told to move this property from now on.
    void keyframes_starting();
    /// After the last keyframe went: the owner may pass this property by.
    void keyframes_ended();

    FrameTime current_time = 0;

private:
    void write_value_property(const QVariant& value) { set_undoable(value, true); }

    /// Whether time falls strictly inside the span that starts at keyframe index (or after
    /// the last keyframe), where the index is the one keyframe_index gives.
    bool inside_span(int index, int count, double time) const;

    /// The owner's count of moves in time when this property last moved.
    quint64 owner_moves = 0;
    /// Where keyframe_index last found its keyframe: frames are mostly asked for in order, and
    /// the next one falls in the same span or the one after. Only a guess, checked against the
    /// keyframes before it is used, so any thread may read and replace it.
    mutable std::atomic<int> last_index_{0};
};

} // namespace kelvane::model
