/*
 * Generates the repeated class-body text of a model class: a public member built from the owner
 * and its own name, accessors that forward to it, and the Qt declarations that expose them by
 * name. Reads by name go through the get_ method; writes, where there is a set_ method, are
 * wrapped in a QVariant for the member's set_undoable. KELVANE_OBJECT adds cloning through a
 * virtual clone_impl, so a copy made through a base pointer has the class that last used the
 * macro. It also declares a static flag, which KELVANE_OBJECT_REGISTER defines. The class-body
 * macros end at private access, so later public declarations need their own specifier.
 */
#pragma once

/**
 * Declarations of model properties inside a model class (after Q_OBJECT).
 *
 * Each declares the property member (registered with the object in declaration order),
 * a meta-property of the same name for scripts and item models, and, except for
 * sub-objects, the class-info entry "property [kind ]Type" that the script bindings read.
 *
 *     KELVANE_PROPERTY(QString, name, {}, &DocumentNode::on_name_changed)
 *     KELVANE_PROPERTY_REFERENCE(BrushStyle, use, &Styler::valid_uses, &Styler::is_valid_use, &Styler::on_use_changed)
 *     KELVANE_PROPERTY_LIST(ShapeElement, shapes, ...callbacks)
 *     KELVANE_SUBOBJECT(Transform, transform)
 *
 * Writing a meta-property goes through the property's undoable setter with commit true.
 */

#include <memory>

#include <QVariant>
#include <QVariantList>

#include "editor/core/model/factory.hpp"
#include "editor/core/model/object_list_property.hpp"
#include "editor/core/model/property.hpp"
#include "editor/core/model/reference_property.hpp"
#include "editor/core/model/sub_object_property.hpp"

// One name token gives the member, the meta-property, the accessors and the class-info key, so
// they cannot drift apart. KELVANE_PROPERTY(QString, name, {}, &DocumentNode::on_name_changed)
// yields get_name, set_name and the entry "property QString", and passes {} and the callback to
// the constructor after the owner and the name, in the order written. The entry holds the type as
// spelled, so an alias appears under its alias. A type with a comma outside parentheses, such as a
// map of two types, would be split into two macro arguments and needs an alias first.
#define KELVANE_PROPERTY(type, name, ...)                                                          \
    Q_PROPERTY(type name READ get_##name WRITE set_##name)                                         \
    Q_CLASSINFO(#name, "property " #type)                                                          \
public:                                                                                            \
    ::kelvane::model::Property<type> name{this, QStringLiteral(#name), __VA_ARGS__};               \
    type get_##name() const                                                                        \
    {                                                                                              \
        return name.get();                                                                         \
    }                                                                                              \
    void set_##name(const type& v)                                                                 \
    {                                                                                              \
        name.set_undoable(QVariant::fromValue(v), true);                                           \
    }                                                                                              \
                                                                                                   \
private:

/// A value property whose meta-property cannot be written (identifiers, derived values).
#define KELVANE_PROPERTY_RO(type, name, ...)                                                       \
    Q_PROPERTY(type name READ get_##name)                                                          \
    Q_CLASSINFO(#name, "property " #type)                                                          \
public:                                                                                            \
    ::kelvane::model::Property<type> name{this, QStringLiteral(#name), __VA_ARGS__};               \
    type get_##name() const                                                                        \
    {                                                                                              \
        return name.get();                                                                         \
    }                                                                                              \
                                                                                                   \
private:

/// A value property with suggested values: (type, list type, name, default, emitter,
/// validator, options source, option flags[, trait flags]).
#define KELVANE_OPTION_LIST_PROPERTY(type, list, name, ...)                                        \
    Q_PROPERTY(type name READ get_##name WRITE set_##name)                                         \
    Q_CLASSINFO(#name, "property " #type)                                                          \
public:                                                                                            \
    ::kelvane::model::OptionListProperty<type, list> name{this, QStringLiteral(#name),             \
                                                          __VA_ARGS__};                            \
    type get_##name() const                                                                        \
    {                                                                                              \
        return name.get();                                                                         \
    }                                                                                              \
    void set_##name(const type& v)                                                                 \
    {                                                                                              \
        name.set_undoable(QVariant::fromValue(v), true);                                           \
    }                                                                                              \
                                                                                                   \
private:

// The type is given without its star: BrushStyle makes the accessors and the meta-property use
// BrushStyle*, while the entry reads "property ref BrushStyle". The setter puts exactly that
// pointer type in the QVariant, so setting null passes a variant that holds a null BrushStyle*,
// not an invalid variant. It tests nothing itself; the callbacks reach the member only through its
// constructor, in the order they are written. The getter is const but hands out a pointer through
// which the referenced object can be changed.
#define KELVANE_PROPERTY_REFERENCE(type, name, ...)                                                \
    Q_PROPERTY(type* name READ get_##name WRITE set_##name)                                        \
    Q_CLASSINFO(#name, "property ref " #type)                                                      \
public:                                                                                            \
    ::kelvane::model::ReferenceProperty<type> name{this, QStringLiteral(#name), __VA_ARGS__};      \
    type* get_##name() const                                                                       \
    {                                                                                              \
        return name.get();                                                                         \
    }                                                                                              \
    void set_##name(type* v)                                                                       \
    {                                                                                              \
        name.set_undoable(QVariant::fromValue(v), true);                                           \
    }                                                                                              \
                                                                                                   \
private:

// The meta-property has no writer, and its getter builds a new list on each call, in the member's
// iteration order: three shapes give three variants, each holding a ShapeElement*, and an empty
// list gives an empty one. Adding to or removing from the returned list leaves the property as it
// was, but its pointers lead to the live children. As QVariantList says nothing of the element
// type, the class-info entry is where it can be read. The locals need names that no property has,
// since one equal to the property's name would hide the member inside the getter.
#define KELVANE_PROPERTY_LIST(type, name, ...)                                                     \
    Q_PROPERTY(QVariantList name READ get_##name)                                                  \
    Q_CLASSINFO(#name, "property list " #type)                                                     \
public:                                                                                            \
    ::kelvane::model::ObjectListProperty<type> name{this, QStringLiteral(#name), __VA_ARGS__};     \
    QVariantList get_##name() const                                                                \
    {                                                                                              \
        QVariantList kv_list_values_;                                                              \
        for ( type * kv_child_ : name )                                                            \
            kv_list_values_.push_back(QVariant::fromValue(kv_child_));                             \
        return kv_list_values_;                                                                    \
    }                                                                                              \
                                                                                                   \
private:

// Takes no further arguments: the member is built from the owner and the name alone. With no
// writer, the sub-object cannot be replaced through the meta-property, but it can be edited in
// place: get_transform() returns a plain Transform*. The cast is there for that, as the getter is
// const and the member is therefore reached as const; it drops a const on the pointer from get()
// and makes no copy.
#define KELVANE_SUBOBJECT(type, name)                                                              \
    Q_PROPERTY(type* name READ get_##name)                                                         \
public:                                                                                            \
    ::kelvane::model::SubObjectProperty<type> name{this, QStringLiteral(#name)};                   \
    type* get_##name() const                                                                       \
    {                                                                                              \
        return const_cast<type*>(name.get());                                                      \
    }                                                                                              \
                                                                                                   \
private:

/**
 * The per-class declaration of a concrete model class: a copy of the very class
 * (clone_covariant) and the generic clone, both built on the source's document.
 * KELVANE_OBJECT_REGISTER(Class) in the source file registers the class with the factory.
 */
#define KELVANE_OBJECT(cls)                                                                        \
public:                                                                                            \
    std::unique_ptr<cls> clone_covariant() const                                                   \
    {                                                                                              \
        auto object = std::make_unique<cls>(this->document());                                     \
        this->clone_into(object.get());                                                            \
        return object;                                                                             \
    }                                                                                              \
    std::unique_ptr<::kelvane::model::Object> clone_impl() const override                          \
    {                                                                                              \
        return clone_covariant();                                                                  \
    }                                                                                              \
    static bool _reg;                                                                              \
                                                                                                   \
private:

// Defines the flag that KELVANE_OBJECT declares; registration is a side effect of initialising it,
// normally before main runs or as a library is loaded. Use it in exactly one source file for each
// class, in a namespace where cls::_reg can be defined: in a header it would give several
// definitions. The macros here never read the flag, so forgetting this line need not break the
// build; the class is just not registered by this route. The order between source files is not
// fixed, so another static initialiser must not count on a class being registered already.
#define KELVANE_OBJECT_REGISTER(cls)                                                               \
    bool cls::_reg = ::kelvane::model::Factory::instance().register_class<cls>();
