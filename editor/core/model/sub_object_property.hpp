/*
 * Embeds a whole model object by value inside another object and presents it as a property. The
 * base class gives access that doesn't depend on the type, and the template adds typed access and
 * forwards time and document changes to the embedded object. Values cross the property interface
 * as T pointers: value() hands out the embedded object's address, while set_value() assigns from
 * the object pointed to.
 */
#pragma once

#include "editor/core/model/base_property.hpp"
#include "editor/core/model/object.hpp"
#include "editor/core/model/variant_cast.hpp"

namespace kelvane::model {

/**
 * A model object embedded in its owner and built, timed, moved and copied with it.
 */
class SubObjectPropertyBase : public BaseProperty
{
public:
    SubObjectPropertyBase(Object* object, const QString& name)
        : BaseProperty(object, name,
                       PropertyTraits{PropertyTraits::Object, PropertyTraits::NoFlags})
    {}

    virtual const Object* sub_object() const = 0;
    virtual Object* sub_object() = 0;
};

template <class T>
class SubObjectProperty : public SubObjectPropertyBase
{
public:
    SubObjectProperty(Object* object, const QString& name)
        : SubObjectPropertyBase(object, name), embedded(object ? object->document() : nullptr)
    {
        embedded.set_sub_object_owner(object);
    }

    const Object* sub_object() const override { return &embedded; }
    Object* sub_object() override { return &embedded; }

    T* get() { return &embedded; }
    const T* get() const { return &embedded; }
    T* operator->() { return &embedded; }
    const T* operator->() const { return &embedded; }

    // The const_cast is needed because read() looks for a plain T*. The caller gets the live
    // object, not a copy.
    QVariant value() const override { return QVariant::fromValue(const_cast<T*>(&embedded)); }

    bool set_value(const QVariant& value) override
    {
        if ( !QMetaType::canConvert(value.metaType(), QMetaType::fromType<T*>()) )
            return false;
        // A null T* passes the conversion test above, so it is refused here, before assign_from()
        // runs.
        T* other = read(value);
        if ( !other )
            return false;
        embedded.assign_from(other);
        return true;
    }

    bool valid_value(const QVariant& value) const override { return read(value) != nullptr; }

    void set_time(FrameTime time) override { embedded.set_time(time); }
    void stretch_time(double multiplier) override { embedded.stretch_time(multiplier); }
    void transfer(Document* document) override { embedded.transfer(document); }

private:
    // Null stands for both a failed conversion and a stored null pointer, which lets valid_value()
    // be a single comparison.
    static T* read(const QVariant& value)
    {
        if ( value.metaType() == QMetaType::fromType<T*>() )
            return value.value<T*>();
        if ( auto converted = detail::variant_cast<T*>(value) )
            return *converted;
        return nullptr;
    }

    T embedded;
};

} // namespace kelvane::model
