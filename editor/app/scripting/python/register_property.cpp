/*
 * Builds the Python getter and setter for one Qt property. register_property filters and logs,
 * type_dispatch maps the meta-type id to a C++ type, and RegisterProperty makes the functions,
 * each with its own copy of the QMetaProperty. Reads and writes both pass the target through
 * live_object. A write then goes through write_property, which packs the value into a variant, to
 * checked_write, which raises on refusal.
 */
#include "editor/app/scripting/python/register_property.hpp"

#include "editor/app/log/log.hpp"
#include "editor/app/scripting/python/casters.hpp"
#include "editor/app/scripting/python/register_method.hpp"
#include "editor/app/scripting/python/supported_types.hpp"

namespace py = pybind11;

namespace kelvane::app::scripting::python {

namespace {

template <class T>
T read_property(const QMetaProperty& property, const QObject* object)
{
    // The cast only serves live_object, which takes a non-const pointer; the read itself accepts a
    // const object.
    QVariant value = property.read(live_object(const_cast<QObject*>(object)));
    if constexpr ( std::is_same_v<T, QVariant> )
        return value;
    else
        return qvariant_cast<T>(value);
}

/// Writes through the meta-property; a value the model or Qt refuses raises instead of
/// passing as done.
void checked_write(const QMetaProperty& property, QObject* object, const QVariant& value)
{
    require_gui_thread();
    // The check is optional. An empty answer accepts the value; other text becomes the message of
    // a ValueError, and the property is left unwritten.
    if ( PropertyWriteCheck check = property_write_check() )
    {
        QString refusal = check(object, property.name(), value);
        if ( !refusal.isEmpty() )
            throw py::value_error(refusal.toStdString());
    }
    // Qt returns false when it cannot convert the variant to the property's type, for instance
    // when an object is of an unrelated class. Without this test the script would carry on as if
    // the value were set.
    if ( !property.write(object, value) )
        throw py::type_error(std::string("Cannot assign this value to property ") +
                             property.name());
}

template <class T>
void write_property(const QMetaProperty& property, QObject* object, const T& value)
{
    live_object(object);
    if constexpr ( std::is_same_v<T, QVariant> )
        checked_write(property, object, value);
    else if constexpr ( std::is_same_v<T, QObject*> )
    {
        // Qt cannot tell which class a null QObject pointer would be: a pointer property gets
        // a null pointer of its own type.
        if ( !value && is_object_pointer(property.metaType().id()) )
            checked_write(property, object, QVariant(property.metaType()));
        else
            checked_write(property, object,
                          QVariant::fromValue(value ? live_object(value) : nullptr));
    }
    else
        checked_write(property, object, QVariant::fromValue(value));
}

template <class T>
py::cpp_function make_setter(const QMetaProperty& property)
{
    if constexpr ( is_value_class<T> )
    {
        // None passes the conversion of a bound class as a null pointer, and is refused here.
        return py::cpp_function([property](QObject* object, const T* value) {
            if ( !value )
                throw std::runtime_error("");
            write_property<T>(property, object, *value);
        });
    }
    else
    {
        return py::cpp_function([property](QObject* object, const T& value) {
            write_property<T>(property, object, value);
        });
    }
}

template <class T>
struct RegisterProperty
{
    static PyPropertyInfo do_the_thing(const QMetaProperty& property)
    {
        PyPropertyInfo info;
        info.name = property.name();
        std::string doc = "Type: " + fix_type(property.typeName());
        info.get = py::cpp_function(
            [property](const QObject* object) -> T { return read_property<T>(property, object); },
            py::return_value_policy::automatic_reference, doc.c_str());
        // A read-only property keeps an empty setter, which pybind11 turns into a Python property
        // that refuses assignment.
        if ( property.isWritable() )
            info.set = make_setter<T>(property);
        return info;
    }
};

PyPropertyInfo type_dispatch(int id, const QMetaProperty& property)
{
    // Ids above 65535 are settled first, since the list names only Qt's built-in ids. Enumerations
    // cross as plain integers, and other registered types are treated as object pointers.
    if ( is_user_type(id) )
    {
        if ( is_enumeration(id) )
            return RegisterProperty<int>::do_the_thing(property);
        return RegisterProperty<QObject*>::do_the_thing(property);
    }
    PyPropertyInfo result;
    type_dispatch_impl<RegisterProperty>(SupportedTypes{}, id, result, property);
    return result;
}

} // namespace

PyPropertyInfo register_property(const QMetaProperty& property, const QMetaObject& meta)
{
    // Properties declared as not scriptable are left out silently, unlike unsupported types, which
    // are logged below.
    if ( !property.isScriptable() )
        return {};

    // An invalid meta-type becomes id 0, which matches no entry and so ends in the log line.
    int id = property.metaType().isValid() ? property.metaType().id() : 0;
    PyPropertyInfo result = type_dispatch(id, property);
    if ( !result.name )
    {
        log::LogStream("Python", "", log::Error)
            << "Invalid property" << meta.className() << "::" << property.name() << "of type" << id
            << property.typeName();
    }
    return result;
}

} // namespace kelvane::app::scripting::python
