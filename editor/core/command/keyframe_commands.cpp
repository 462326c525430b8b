#include "editor/core/command/keyframe_commands.hpp"

#include <QCoreApplication>

#include <cmath>

#include "editor/app/log/log.hpp"
#include "editor/core/model/animation/animatable.hpp"

namespace kelvane::command {

using model::AnimatableBase;
using model::KeyframeTransition;

namespace {

QString tr(const char* text)
{
    return QObject::tr(text);
}

/// The keyframe exactly at time, −1 when there is none.
int keyframe_exactly_at(const AnimatableBase* property, double time)
{
    if ( property->keyframe_count() == 0 )
        return -1;
    int index = property->keyframe_index(time);
    return property->keyframe(index)->time() == time ? index : -1;
}

/**
 * The keyframe a command recorded by index, checked again when the command runs: the list may
 * have changed behind the command's back (a script, a reload). A keyframe that is gone, or
 * no longer at the recorded time (when one is given), is logged and null is returned.
 */
model::KeyframeBase* recorded_keyframe(AnimatableBase* property, int index, double time = NAN)
{
    model::KeyframeBase* kf = property->keyframe(index);
    if ( kf && (std::isnan(time) || kf->time() == time) )
        return kf;
    app::log::Log(QStringLiteral("Undo"))
        .log(QStringLiteral("Keyframe %1 of %2 is not the one this command changed; left as it is")
                 .arg(index)
                 .arg(property->name()),
             app::log::Warning);
    return nullptr;
}

/**
 * Brings the current value in step with the keyframes after an easing or a keyframe time
 * changed; a value written over the animation (mismatch) stays as it is.
 */
void refresh(AnimatableBase* property)
{
    if ( !property->value_mismatch() )
        property->set_time(property->time());
}

} // namespace

// SetKeyframe

SetKeyframe::SetKeyframe(AnimatableBase* property, double time, const QVariant& value, bool commit,
                         bool force_insert, QUndoCommand* parent)
    : MergeableCommand(tr("Update %1 keyframe at %2").arg(property->name(), time_text(time)),
                       commit, parent),
      property(property), time(time), after(value), force_insert(force_insert)
{
    before = property->value(time);
    int existing = force_insert ? -1 : keyframe_exactly_at(property, time);
    had_keyframe = existing >= 0;
    // The keyframe's own value: for a position it carries the tangents, and it differs from
    // value(time) when the current value was written without a keyframe.
    if ( had_keyframe )
        before = property->keyframe(existing)->value();

    was_static = property->keyframe_count() == 0;
    if ( was_static )
        static_value = property->value();
}

void SetKeyframe::redo()
{
    AnimatableBase::MidTransition mid = property->mid_transition(time);
    AnimatableBase::SetKeyframeInfo info;
    model::KeyframeBase* kf = property->set_keyframe(time, after, &info, force_insert);
    set_index = kf ? info.index : -1;

    if ( kf && info.inserted && info.index >= 1 && info.index + 1 < property->keyframe_count() )
    {
        if ( mid.kind == AnimatableBase::InsideTransition )
        {
            insert_index = info.index;
            previous_transition = property->keyframe(info.index - 1)->transition();
            left_transition = mid.from_previous;
            right_transition = mid.to_next;
        }
        else
        {
            insert_index = -1;
        }
    }

    if ( insert_index > 0 )
    {
        auto left = recorded_keyframe(property, insert_index - 1);
        auto right = recorded_keyframe(property, insert_index, time);
        if ( left && right )
        {
            left->set_transition(left_transition);
            right->set_transition(right_transition);
        }
        refresh(property);
    }
}

void SetKeyframe::undo()
{
    if ( had_keyframe )
    {
        property->set_keyframe(time, before, nullptr, false);
    }
    else if ( force_insert )
    {
        // Remove the keyframe this command inserted, not the one that already sat at that time.
        model::KeyframeBase* kf = property->keyframe(set_index);
        if ( kf && kf->time() == time )
        {
            property->remove_keyframe(set_index);
            property->set_time(property->time());
        }
    }
    else
    {
        property->remove_keyframe_at_time(time);
    }

    if ( insert_index > 0 )
    {
        if ( auto left = recorded_keyframe(property, insert_index - 1) )
            left->set_transition(previous_transition);
        refresh(property);
    }

    if ( was_static && property->keyframe_count() == 0 )
        property->set_value(static_value);
}

bool SetKeyframe::merge_with(const SetKeyframe& other)
{
    // Only steps on the same keyframe merge: merging across times would drop a keyframe.
    if ( other.property != property || other.time != time || other.force_insert != force_insert )
        return false;
    after = other.after;
    return true;
}

// Removing keyframes

RemoveKeyframeIndex::RemoveKeyframeIndex(AnimatableBase* property, int index, QUndoCommand* parent)
    : RemoveKeyframeIndex(property, tr("Remove %1 keyframe %2").arg(property->name()).arg(index),
                          index, true, parent)
{}

RemoveKeyframeIndex::RemoveKeyframeIndex(AnimatableBase* property, const QString& name, int index,
                                         bool force_on_undo, QUndoCommand* parent)
    : QUndoCommand(name, parent), property(property), force_on_undo(force_on_undo)
{
    record(index);
}

void RemoveKeyframeIndex::record(int kf_index)
{
    const model::KeyframeBase* kf = property->keyframe(kf_index);
    if ( !kf )
    {
        index = -1;
        return;
    }

    index = kf_index;
    time = kf->time();
    value = kf->value();
    own_transition = kf->transition();
    if ( index > 0 )
    {
        previous_before = previous_after = property->keyframe(index - 1)->transition();
        if ( !previous_after.hold() )
            previous_after.set_after(kf->transition().after());
    }
}

void RemoveKeyframeIndex::redo()
{
    if ( index < 0 || !recorded_keyframe(property, index, time) )
        return;
    if ( index > 0 )
        if ( auto previous = recorded_keyframe(property, index - 1) )
            previous->set_transition(previous_after);
    property->remove_keyframe(index);
    refresh(property);
}

void RemoveKeyframeIndex::undo()
{
    if ( index < 0 )
        return;
    if ( auto kf = property->set_keyframe(time, value, nullptr, force_on_undo) )
        kf->set_transition(own_transition);
    if ( index > 0 )
        if ( auto previous = recorded_keyframe(property, index - 1) )
            previous->set_transition(previous_before);
    refresh(property);
}

RemoveKeyframeTime::RemoveKeyframeTime(AnimatableBase* property, double time, QUndoCommand* parent)
    : RemoveKeyframeIndex(property,
                          tr("Remove %1 keyframe at %2").arg(property->name(), time_text(time)),
                          keyframe_exactly_at(property, time), false, parent)
{}

// RemoveAllKeyframes

RemoveAllKeyframes::RemoveAllKeyframes(AnimatableBase* property, const QVariant& value,
                                       QUndoCommand* parent)
    : QUndoCommand(tr("Remove animations from %1").arg(property->name()), parent),
      property(property), before(property->value()), before_mismatched(property->value_mismatch()),
      after(value)
{
    for ( int i = 0; i < property->keyframe_count(); i++ )
    {
        const model::KeyframeBase* kf = property->keyframe(i);
        keyframes.push_back({kf->time(), kf->value(), kf->transition()});
    }
}

void RemoveAllKeyframes::redo()
{
    property->clear_keyframes();
    property->set_value(after);
}

void RemoveAllKeyframes::undo()
{
    for ( const Saved& saved : keyframes )
    {
        if ( auto kf = property->set_keyframe(saved.time, saved.value, nullptr, true) )
            kf->set_transition(saved.transition);
    }
    property->set_time(property->time());
    // Without keyframes the old value is all there is; with them it is written back only
    // when it had been written over the animation, so the mismatch state comes back as well.
    if ( keyframes.empty() || before_mismatched )
        property->set_value(before);
}

// MoveKeyframe

MoveKeyframe::MoveKeyframe(AnimatableBase* property, int keyframe_index, double time_after,
                           QUndoCommand* parent)
    : QUndoCommand(tr("Move keyframe"), parent), property(property), index_before(keyframe_index),
      time_after(time_after)
{
    if ( auto kf = property->keyframe(keyframe_index) )
    {
        time_before = kf->time();
        valid = true;
    }
}

void MoveKeyframe::redo()
{
    if ( valid && recorded_keyframe(property, index_before, time_before) )
    {
        transitions_before.clear();
        for ( int i = 0; i < property->keyframe_count(); i++ )
            transitions_before.push_back(property->keyframe(i)->transition());
        index_after = property->move_keyframe(index_before, time_after);
        refresh(property);
    }
}

void MoveKeyframe::undo()
{
    if ( valid && recorded_keyframe(property, index_after, time_after) )
    {
        property->move_keyframe(index_after, time_before);
        for ( int i = 0; i < property->keyframe_count() && i < int(transitions_before.size()); i++ )
        {
            if ( !(property->keyframe(i)->transition() == transitions_before[i]) )
                property->keyframe(i)->set_transition(transitions_before[i]);
        }
        refresh(property);
    }
}

// SetKeyframeTransition

SetKeyframeTransition::SetKeyframeTransition(AnimatableBase* property, int keyframe_index,
                                             const KeyframeTransition& transition,
                                             QUndoCommand* parent)
    : QUndoCommand(tr("Update keyframe transition"), parent), property(property),
      index(keyframe_index), after(transition)
{
    if ( auto kf = property->keyframe(index) )
        before = kf->transition();
    else
        index = -1;
}

SetKeyframeTransition::SetKeyframeTransition(AnimatableBase* property, int keyframe_index,
                                             KeyframeTransition::Descriptive kind,
                                             const QPointF& point, bool before_transition,
                                             QUndoCommand* parent)
    : SetKeyframeTransition(property, keyframe_index, KeyframeTransition(), parent)
{
    after = before;
    if ( kind == KeyframeTransition::Custom )
    {
        if ( before_transition )
            after.set_before(point);
        else
            after.set_after(point);
    }
    else if ( before_transition )
    {
        after.set_before_descriptive(kind);
    }
    else
    {
        after.set_after_descriptive(kind);
    }
}

model::KeyframeBase* SetKeyframeTransition::keyframe() const
{
    return index < 0 ? nullptr : recorded_keyframe(property, index);
}

void SetKeyframeTransition::redo()
{
    if ( auto kf = keyframe() )
    {
        kf->set_transition(after);
        refresh(property);
    }
}

void SetKeyframeTransition::undo()
{
    if ( auto kf = keyframe() )
    {
        kf->set_transition(before);
        refresh(property);
    }
}

} // namespace kelvane::command
