#pragma once

#include <unordered_map>
#include <vector>

#include <QObject>
#include <QVariant>

#include "editor/core/io/rive/type_table.hpp"

namespace kelvane::io::rive {

/// A type with its whole inheritance chain resolved.
struct ObjectType
{
    TypeId id = TypeId(0);
    /// Root's properties first, the type's own last.
    std::vector<const Property*> properties;
    /// The type's own definition first, the root last.
    std::vector<const ObjectDefinition*> definitions;
    std::unordered_map<unsigned long long, const Property*> property_from_key;
    std::unordered_map<QString, const Property*> property_from_name;

    const Property* property(const QString& name) const;
    QString name() const { return definitions.empty() ? QString() : definitions.front()->name; }
};

class TypeSystem : public QObject
{
    Q_OBJECT

public:
    /// Null when the type or one of its bases is unknown; not cached then.
    ObjectType* get_type(TypeId id);
    const ObjectDefinition* get_definition(TypeId id);
    QString type_name(TypeId id);
    bool gather_definitions(ObjectType& type, TypeId id);

signals:
    void type_not_found(int type_id);

private:
    std::unordered_map<TypeId, ObjectType, TypeIdHash> types;
};

class Object;

struct PropertyAnimation
{
    const Property* property = nullptr;
    std::vector<Object*> keyframes;
    /// Which linear animation of its artboard the keyframes belong to, counting from 0.
    std::size_t animation = 0;
};

/// One record: its type and the values it carries. Null type marks a record that could not
/// be read, kept so that the objects after it keep their positions.
class Object
{
public:
    Object(const ObjectType* type = nullptr) : type(type) {}

    template <class T>
    T get(const QString& name, T default_value) const
    {
        auto it = find(name);
        if ( it == properties.end() )
            return default_value;
        return qvariant_cast<T>(it->second);
    }

    bool has(const QString& name) const { return find(name) != properties.end(); }

    template <class T>
    bool set(const QString& name, T value)
    {
        if ( !type )
            return false;
        const Property* prop = type->property(name);
        if ( !prop )
            return false;
        properties[prop] = QVariant::fromValue(value);
        return true;
    }

    const ObjectType* type;
    /// The type key as the file has it, known or not.
    qint32 type_key = 0;
    /// Keys read past because the type does not define them.
    std::vector<unsigned long long> skipped_keys;
    std::unordered_map<const Property*, QVariant> properties;
    std::vector<PropertyAnimation> animations;
    std::vector<Object*> children;

private:
    std::unordered_map<const Property*, QVariant>::const_iterator find(const QString& name) const;
};

namespace detail {
inline const QVariant& noop(const QVariant& value, double)
{
    return value;
}
} // namespace detail

} // namespace kelvane::io::rive
