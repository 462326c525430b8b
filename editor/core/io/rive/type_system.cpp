/*
 * Turns the flat table of definitions into types with their inheritance resolved. get_type() has
 * gather_definitions() climb from a type to its root, then caches the result, so the pointer it
 * returns lasts as long as the TypeSystem. The properties themselves stay in the shared table, and
 * Object::find() looks values up by their addresses there.
 */
#include "editor/core/io/rive/type_system.hpp"

namespace kelvane::io::rive {

const Property* ObjectType::property(const QString& name) const
{
    auto it = property_from_name.find(name);
    return it == property_from_name.end() ? nullptr : it->second;
}

ObjectType* TypeSystem::get_type(TypeId id)
{
    auto it = types.find(id);
    if ( it != types.end() )
        return &it->second;

    ObjectType type;
    type.id = id;
    if ( !gather_definitions(type, id) )
        return nullptr;
    return &types.emplace(id, std::move(type)).first->second;
}

const ObjectDefinition* TypeSystem::get_definition(TypeId id)
{
    const auto& definitions = defined_objects();
    auto it = definitions.find(id);
    if ( it == definitions.end() )
    {
        emit type_not_found(int(id));
        return nullptr;
    }
    return &it->second;
}

QString TypeSystem::type_name(TypeId id)
{
    const ObjectDefinition* def = get_definition(id);
    return def ? def->name : QString();
}

bool TypeSystem::gather_definitions(ObjectType& type, TypeId id)
{
    const ObjectDefinition* def = get_definition(id);
    if ( !def )
        return false;
    type.definitions.push_back(def);
    if ( def->extends != TypeId(0) && !gather_definitions(type, def->extends) )
        return false;
    // Runs after the recursion into the base, so the root's properties come first. In the two maps
    // a type's own entry replaces an inherited one of the same name or key; the list would keep
    // both.
    for ( const Property& prop : def->properties )
    {
        type.property_from_name[prop.name] = &prop;
        type.property_from_key[prop.id] = &prop;
        type.properties.push_back(&prop);
    }
    return true;
}

std::unordered_map<const Property*, QVariant>::const_iterator
Object::find(const QString& name) const
{
    if ( !type )
        return properties.end();
    const Property* prop = type->property(name);
    if ( !prop )
        return properties.end();
    return properties.find(prop);
}

} // namespace kelvane::io::rive
