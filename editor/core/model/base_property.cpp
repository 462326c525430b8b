#include "editor/core/model/base_property.hpp"

#include <cstring>
#include <mutex>
#include <unordered_map>

#include <QHash>

#include "editor/core/model/object.hpp"
#include "editor/core/command/property_commands.hpp"

namespace kelvane::model {

namespace {

/**
 * The one copy of a property name. Names are few (those the classes declare) while a
 * document holds millions of properties: sharing them saves each property 16 bytes, about
 * half a kilobyte for every rectangle an SVG file brings. Copies live as long as the program.
 */
const QString* shared_name(const QString& name)
{
    // Names written as literals keep their text in place, so their address finds them
    // without hashing or locking; the text is compared all the same.
    const bool literal = !name.data_ptr().isMutable();
    thread_local std::unordered_map<const QChar*, const QString*> by_address;
    if ( literal )
    {
        auto found = by_address.find(name.constData());
        // Compared as bytes, which is all equality of two texts asks, and inline: every
        // property of every object built passes here.
        if ( found != by_address.end() && found->second->size() == name.size() &&
             std::memcmp(found->second->constData(), name.constData(),
                         std::size_t(name.size()) * sizeof(QChar)) == 0 )
            return found->second;
    }

    static std::mutex mutex;
    static auto* by_text = new QHash<QString, const QString*>();
    const QString* shared;
    {
        std::lock_guard lock(mutex);
        auto found = by_text->constFind(name);
        if ( found == by_text->cend() )
        {
            // Text of its own: the name may be text it does not own, which changes later.
            auto own = new QString(name.constData(), name.size());
            found = by_text->insert(*own, own);
        }
        shared = *found;
    }
    if ( literal )
        by_address[name.constData()] = shared;
    return shared;
}

} // namespace

BaseProperty::BaseProperty(Object* object, const QString& name, PropertyTraits traits)
    : object_(object), name_(shared_name(name)), traits_(traits)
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
        Object::log_no_document(object_, *name_);
        return false;
    }

    object_->push_command(new command::SetPropertyValue(this, this->value(), value, commit));
    return true;
}

void BaseProperty::transfer(Document*) {}

bool BaseProperty::assign_from(const BaseProperty* other)
{
    return set_value(other->value());
}

void BaseProperty::stretch_time(double) {}

} // namespace kelvane::model
