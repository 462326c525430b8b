#include "editor/core/command/animation_commands.hpp"

#include "editor/core/model/animation/animated_position.hpp"

namespace kelvane::command {

using model::AnimatableBase;

namespace {

model::Document* document_of(const model::BaseProperty* property)
{
    return property && property->object() ? property->object()->document() : nullptr;
}

bool records_keyframes(const model::BaseProperty* property)
{
    auto document = document_of(property);
    return document && document->record_to_keyframe();
}

bool keyframe_at(const AnimatableBase* property, double time)
{
    if ( property->keyframe_count() == 0 )
        return false;
    return property->keyframe(property->keyframe_index(time))->time() == time;
}

} // namespace

SetMultipleAnimated::SetMultipleAnimated(const QString& name,
                                         const std::vector<AnimatableBase*>& props,
                                         const QVariantList& before, const QVariantList& after,
                                         bool commit, QUndoCommand* parent)
    : MergeableCommand(name, commit, parent), props(props), before(before), after(after)
{
    if ( before.empty() )
    {
        for ( auto prop : props )
            this->before.push_back(prop->value());
    }

    if ( !props.empty() )
    {
        keyframe_after = records_keyframes(props[0]);
        time = props[0]->time();
    }

    for ( auto prop : props )
        record_property(prop);
}

SetMultipleAnimated::SetMultipleAnimated(const QString& name, bool commit, QUndoCommand* parent)
    : MergeableCommand(name, commit, parent)
{}

SetMultipleAnimated::SetMultipleAnimated(AnimatableBase* property, const QVariant& value,
                                         bool commit, QUndoCommand* parent)
    : SetMultipleAnimated(auto_name(property), {property}, {}, {value}, commit, parent)
{}

void SetMultipleAnimated::record_property(AnimatableBase* prop)
{
    bool at_keyframe = keyframe_at(prop, time);
    keyframe_value_before.push_back(
        at_keyframe ? prop->keyframe(prop->keyframe_index(time))->value() : QVariant());
    mismatch_before.push_back(prop->value_mismatch());
    keyframe_before.push_back(at_keyframe ? 1 : 0);
    add_zero_keyframe.push_back(time != 0 && prop->keyframe_count() == 0 && keyframe_after);
}

void SetMultipleAnimated::push_property(AnimatableBase* property, const QVariant& value)
{
    keyframe_after = records_keyframes(property);
    time = property->time();
    int position = int(props.size());
    props.push_back(property);
    before.insert(position, property->value());
    after.insert(position, value);
    record_property(property);
}

void SetMultipleAnimated::push_property_not_animated(model::BaseProperty* property,
                                                     const QVariant& value)
{
    props_not_animated.push_back(property);
    before.push_back(property->value());
    after.push_back(value);
}

bool SetMultipleAnimated::empty() const
{
    return props.empty() && props_not_animated.empty();
}

QString SetMultipleAnimated::auto_name(AnimatableBase* property)
{
    double t = property->time();
    bool recording = records_keyframes(property);
    auto tr = [](const char* text) { return QObject::tr(text); };

    if ( property->keyframe_count() > 0 && keyframe_at(property, t) )
        return tr("Update %1 at %2").arg(property->name(), time_text(t));
    if ( recording )
        return tr("Add keyframe for %1 at %2").arg(property->name(), time_text(t));
    return tr("Update %1").arg(property->name());
}

void SetMultipleAnimated::redo()
{
    int count = int(props.size());
    for ( int i = 0; i < count; i++ )
    {
        AnimatableBase* prop = props[i];
        if ( add_zero_keyframe[i] )
            prop->set_keyframe(0, before[i], nullptr, false);

        if ( keyframe_after )
            prop->set_keyframe(time, after[i], nullptr, false);
        else if ( prop->keyframe_count() == 0 || prop->time() == time )
            prop->set_value(after[i]);
    }

    for ( int j = 0; j < int(props_not_animated.size()); j++ )
        props_not_animated[j]->set_value(after[count + j]);
}

void SetMultipleAnimated::undo()
{
    int count = int(props.size());
    for ( int i = 0; i < count; i++ )
    {
        AnimatableBase* prop = props[i];
        if ( add_zero_keyframe[i] )
            prop->remove_keyframe_at_time(0);

        if ( keyframe_before[i] )
        {
            prop->set_keyframe(time, keyframe_value_before[i], nullptr, false);
            if ( mismatch_before[i] && prop->time() == time )
                prop->set_value(before[i]);
        }
        else if ( keyframe_after )
        {
            prop->remove_keyframe_at_time(time);
            prop->set_value(before[i]);
            // The old value was the animation's own: it is the animation's again.
            if ( !mismatch_before[i] && prop->keyframe_count() > 0 && prop->time() == time )
                prop->set_time(prop->time());
        }
        else if ( prop->keyframe_count() == 0 || prop->time() == time )
        {
            prop->set_value(before[i]);
        }
    }

    for ( int j = 0; j < int(props_not_animated.size()); j++ )
        props_not_animated[j]->set_value(before[count + j]);
}

bool SetMultipleAnimated::merge_with(const SetMultipleAnimated& other)
{
    if ( other.props != props || other.keyframe_after != keyframe_after || other.time != time ||
         other.props_not_animated != props_not_animated )
        return false;
    after = other.after;
    return true;
}

SetPositionBezier::SetPositionBezier(model::detail::AnimatedPropertyPosition* property,
                                     math::bezier::Bezier before, math::bezier::Bezier after,
                                     bool commit, const QString& name, QUndoCommand* parent)
    : MergeableCommand(name.isEmpty() ? QObject::tr("Update animation path") : name, commit,
                       parent),
      property(property), before(std::move(before)), after(std::move(after))
{}

SetPositionBezier::SetPositionBezier(model::detail::AnimatedPropertyPosition* property,
                                     math::bezier::Bezier after, bool commit, const QString& name,
                                     QUndoCommand* parent)
    : SetPositionBezier(property, property->bezier(), std::move(after), commit, name, parent)
{}

void SetPositionBezier::redo()
{
    property->set_bezier(after);
}

void SetPositionBezier::undo()
{
    property->set_bezier(before);
}

bool SetPositionBezier::merge_with(const SetPositionBezier& other)
{
    if ( other.property != property )
        return false;
    after = other.after;
    return true;
}

} // namespace kelvane::command
