#include "editor/core/model/base_property.hpp"

#include "editor/core/model/object.hpp"
#include "editor/core/command/property_commands.hpp"

namespace kelvane::model {

BaseProperty::BaseProperty(Object* object, const QString& name, PropertyTraits traits)
    : object_(object), name_(name), traits_(traits)
{
    if ( object_ )
        object_->add_property(this);
}

void BaseProperty::value_changed()
{
    if ( object_ )
        object_->property_value_changed(this, value());
}

bool BaseProperty::set_undoable(const QVariant& value, bool commit)
{
    if ( !valid_value(value) )
        return false;

    if ( !object_ || !object_->document() )
    {
        Object::log_no_document(object_, name_);
        return false;
    }

    object_->push_command(new command::SetPropertyValue(this, this->value(), value, commit));
    return true;
}

void BaseProperty::transfer(Document*)
{
}

bool BaseProperty::assign_from(const BaseProperty* other)
{
    return set_value(other->value());
}

void BaseProperty::stretch_time(double)
{
}

} // namespace kelvane::model
