#include "editor/core/command/property_commands.hpp"

#include <QObject>

#include "editor/core/model/base_property.hpp"

namespace kelvane::command {

SetPropertyValue::SetPropertyValue(model::BaseProperty* property, const QVariant& before,
                                   const QVariant& after, bool commit, QUndoCommand* parent)
    : MergeableCommand(QObject::tr("Update %1").arg(property->name()), commit, parent),
      property(property), before(before), after(after)
{}

void SetPropertyValue::redo()
{
    property->set_value(after);
}

void SetPropertyValue::undo()
{
    property->set_value(before);
}

bool SetPropertyValue::merge_with(const SetPropertyValue& other)
{
    if ( other.property != property )
        return false;
    after = other.after;
    return true;
}

SetMultipleProperties::SetMultipleProperties(const QString& name, bool commit,
                                             const QList<model::BaseProperty*>& props,
                                             const QVariantList& after, QUndoCommand* parent)
    : MergeableCommand(name, commit, parent), props(props), after(after)
{
    for ( model::BaseProperty* prop : props )
        before.push_back(prop->value());
    // One new value per property; missing ones keep the old value.
    while ( this->after.size() < before.size() )
        this->after.push_back(before[this->after.size()]);
}

void SetMultipleProperties::redo()
{
    for ( int i = 0; i < props.size(); i++ )
        props[i]->set_value(after[i]);
}

void SetMultipleProperties::undo()
{
    for ( int i = 0; i < props.size(); i++ )
        props[i]->set_value(before[i]);
}

bool SetMultipleProperties::merge_with(const SetMultipleProperties& other)
{
    if ( other.props != props )
        return false;
    after = other.after;
    return true;
}

} // namespace kelvane::command
