/*
 * Builds model objects from property groups by looking up each child's match name in a table. An
 * ObjectFactory maps the match name of a group to an object converter; that converter creates the
 * object, sets its defaults and passes each child to the property converter registered for it.
 * FallbackConverter links several object converters so that one group can fill several existing
 * objects. Tables are filled once through chained calls to prop and ignore and are only read while
 * loading, since the load methods are const.
 */
#pragma once

// Table-driven binding of a property group to one model object: each match name names a
// property converter (target property, value conversion, optional default).

#include <memory>
#include <optional>
#include <unordered_map>

#include "editor/core/io/aep/aep_loader.hpp"
#include "editor/core/io/aep/property_conversion.hpp"
#include "editor/core/model/document/document.hpp"

namespace kelvane::io::aep::detail {

// Gives the value type of a model property from the type of the member. The primary template has
// no definition, so binding a member of another type fails to compile; a new kind of property
// needs a specialization here.
template <class PropT>
struct property_value;
template <class T>
struct property_value<model::AnimatedProperty<T>>
{
    using type = T;
};
template <class T>
struct property_value<model::Property<T>>
{
    using type = T;
};

// Hides the member, value and conversion types, so that one table can hold converters for
// different properties of the same T.
template <class T>
class PropertyConverterBase
{
public:
    virtual ~PropertyConverterBase() = default;
    virtual void load(ImportExport* io, T* target, const PropertyBase& value) const = 0;
    virtual void set_default(T* target) const = 0;
};

// Owner is the class that declares the member and may be a base of T: a pointer to an inherited
// member has the base's type, which is why the target is cast to Owner before the member is
// applied.
template <class T, class Owner, class PropT, class ValueT, class Conv>
class PropertyConverter : public PropertyConverterBase<T>
{
public:
    PropertyConverter(PropT Owner::*property, QString match_name, Conv converter,
                      std::optional<ValueT> default_value)
        : property(property), match_name(std::move(match_name)), converter(converter),
          default_value(std::move(default_value))
    {}

    void load(ImportExport* io, T* target, const PropertyBase& value) const override
    {
        load_property_check(io, static_cast<Owner*>(target)->*property, value, match_name,
                            converter);
    }

    void set_default(T* target) const override
    {
        // Without a default the property keeps whatever the object's constructor gave it.
        if ( default_value )
            (static_cast<Owner*>(target)->*property).set(*default_value);
    }

    PropT Owner::*property;
    QString match_name;
    Conv converter;
    std::optional<ValueT> default_value;
};

template <class Base>
class ObjectConverterBase
{
public:
    virtual ~ObjectConverterBase() = default;
    virtual std::unique_ptr<Base> load(ImportExport* io, model::Document* document,
                                       const PropertyPair& pair) const = 0;
};

template <class T, class Base>
class ObjectConverter : public ObjectConverterBase<Base>
{
public:
    std::unique_ptr<Base> load(ImportExport* io, model::Document* document,
                               const PropertyPair& pair) const override
    {
        auto object = std::make_unique<T>(document);
        // Defaults go in before the children are read; the other way round they would overwrite
        // loaded values.
        set_defaults(object.get());
        // A pair without a value still produces an object, holding only the defaults.
        if ( pair.value )
            for ( const PropertyPair* child = pair.value->begin(); child != pair.value->end();
                  ++child )
                load_property(io, object.get(), pair, *child);
        return object;
    }

    void set_defaults(T* object) const
    {
        // The map has no fixed order, so defaults must not depend on one another, and two match
        // names bound to one member should not carry different defaults. Ignored names have a null
        // converter and are skipped.
        for ( const auto& [name, converter] : properties )
            if ( converter )
                converter->set_default(object);
    }

    /// Loads one child; false when the match name is not registered at all.
    bool load_known(ImportExport* io, T* object, const PropertyPair& child) const
    {
        auto it = properties.find(child.match_name);
        if ( it == properties.end() )
            return false;
        // An ignored name or a child without a value loads nothing but still counts as known, so
        // no message about an unknown name follows.
        if ( it->second && child.value )
            it->second->load(io, object, *child.value);
        return true;
    }

    void load_property(ImportExport* io, T* object, const PropertyPair& parent,
                       const PropertyPair& child) const
    {
        if ( !load_known(io, object, child) )
            unknown_mn(io, parent.match_name, child.match_name);
    }

    // Binds a member without a default. Owner and PropT are deduced from the member pointer, and
    // the conversion is DefaultConverter for the value type unless one is passed.
    template <class Owner, class PropT,
              class Conv = DefaultConverter<typename property_value<PropT>::type>>
    ObjectConverter& prop(PropT Owner::*member, const char* match_name, Conv converter = {})
    {
        using ValueT = typename property_value<PropT>::type;
        return add(match_name,
                   std::make_unique<PropertyConverter<T, Owner, PropT, ValueT, Conv>>(
                       member, QString::fromLatin1(match_name), converter, std::nullopt));
    }

    // The default is given in the value type of the property, not in the units of the file, as it
    // is set directly without passing through the converter.
    template <class Owner, class PropT, class Conv>
    ObjectConverter& prop(PropT Owner::*member, const char* match_name, Conv converter,
                          const typename property_value<PropT>::type& default_value)
    {
        using ValueT = typename property_value<PropT>::type;
        return add(match_name,
                   std::make_unique<PropertyConverter<T, Owner, PropT, ValueT, Conv>>(
                       member, QString::fromLatin1(match_name), converter, default_value));
    }

    /// A match name that is known and skipped without a message.
    ObjectConverter& ignore(const char* match_name) { return add(match_name, nullptr); }

    std::unordered_map<QString, std::unique_ptr<PropertyConverterBase<T>>> properties;

private:
    ObjectConverter& add(const char* match_name,
                         std::unique_ptr<PropertyConverterBase<T>> converter)
    {
        // try_emplace keeps the first registration of a match name; a second one for the same name
        // changes nothing.
        properties.try_emplace(QString::fromLatin1(match_name), std::move(converter));
        return *this;
    }
};

// Wraps a callable for groups that the table cannot describe. As load is const, the callable must
// be invocable as const, which rules out a mutable lambda. Defaults and unknown children are left
// entirely to it.
template <class T, class Base, class F>
class ObjectConverterFunctor : public ObjectConverterBase<Base>
{
public:
    explicit ObjectConverterFunctor(F functor) : functor(std::move(functor)) {}
    std::unique_ptr<Base> load(ImportExport* io, model::Document* document,
                               const PropertyPair& pair) const override
    {
        return functor(io, document, pair);
    }
    F functor;
};

// Leaves out the target type, so links that fill objects of unrelated classes can point to one
// another.
class FallbackConverterBase
{
public:
    virtual ~FallbackConverterBase() = default;
    virtual void set_default() const = 0;
    virtual void load_property(ImportExport* io, model::Document* document,
                               const PropertyPair& parent, const PropertyPair& child) const = 0;
};

/// One link of a chain through which one group fills several objects: each child goes
/// to the first link that knows its match name; the last link reports unknown ones.
template <class T, class Base>
class FallbackConverter : public FallbackConverterBase
{
public:
    FallbackConverter(T* target, const ObjectConverter<T, Base>* converter,
                      const FallbackConverterBase* next = nullptr)
        : target(target), converter(converter), next(next)
    {}

    void set_default() const override
    {
        // Sets the defaults of every object in the chain. It has to be called on the first link
        // and before any load_property, or it resets what has been loaded.
        converter->set_defaults(target);
        if ( next )
            next->set_default();
    }

    void load_property(ImportExport* io, model::Document* document, const PropertyPair& parent,
                       const PropertyPair& child) const override
    {
        // A name that this link ignores ends the search as well: if the first link ignores a name
        // and the second registers it, the second never sees it.
        if ( converter->load_known(io, target, child) )
            return;
        if ( next )
            next->load_property(io, document, parent, child);
        else
            unknown_mn(io, parent.match_name, child.match_name);
    }

    // The link owns none of these three; the target, the converter and the next link must outlive
    // it.
    T* target;
    const ObjectConverter<T, Base>* converter;
    const FallbackConverterBase* next;
};

template <class Base>
class ObjectFactory
{
public:
    template <class T>
    ObjectConverter<T, Base>& obj(const char* match_name)
    {
        auto converter = std::make_unique<ObjectConverter<T, Base>>();
        // Taken before the move, which leaves the local pointer empty. The map stores the
        // converter by pointer, so the returned reference stays good while further names are added
        // and the table grows.
        auto* raw = converter.get();
        converters.try_emplace(QString::fromLatin1(match_name), std::move(converter));
        return *raw;
    }

    template <class T, class F>
    void functor(const char* match_name, F f)
    {
        converters.try_emplace(QString::fromLatin1(match_name),
                               std::make_unique<ObjectConverterFunctor<T, Base, F>>(f));
    }

    // Null means that no converter is registered under the name. The factory keeps ownership of
    // what it returns.
    const ObjectConverterBase<Base>* find(const QString& match_name) const
    {
        auto it = converters.find(match_name);
        return it == converters.end() ? nullptr : it->second.get();
    }

    std::unordered_map<QString, std::unique_ptr<ObjectConverterBase<Base>>> converters;
};

} // namespace kelvane::io::aep::detail
