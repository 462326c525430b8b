#pragma once

#include <string>
#include <vector>

#include <QMetaClassInfo>
#include <QMetaEnum>
#include <QMetaObject>

#include "editor/app/scripting/python/casters.hpp"
#include "editor/app/scripting/python/register_method.hpp"
#include "editor/app/scripting/python/register_property.hpp"

namespace kelvane::app::scripting::python {

/// The enumerations to register with a class, in order.
template <class... Enums>
struct enums
{};

struct PyEnumInfo
{
    const char* name = nullptr;
    pybind11::handle enum_type;
};

/// A Python enumeration type with the meta-enum's members in key order.
template <class E>
PyEnumInfo register_enum(const QMetaEnum& meta_enum, pybind11::handle& scope)
{
    pybind11::enum_<E> type(scope, meta_enum.name());
    for ( int i = 0; i < meta_enum.keyCount(); i++ )
        type.value(meta_enum.key(i), E(meta_enum.value(i)));
    return {meta_enum.name(), type};
}

/// Declares the Python class of T, named after its meta-object class without namespaces.
template <class T, class... Bases>
pybind11::class_<T, Bases...> declare_from_meta(pybind11::handle scope)
{
    std::string name = T::staticMetaObject.className();
    auto colon = name.rfind(':');
    if ( colon != std::string::npos )
        name = name.substr(colon + 1);
    return pybind11::class_<T, Bases...>(scope, name.c_str());
}

namespace detail {

void add_properties(pybind11::handle cls, const QMetaObject& meta);
void add_methods(pybind11::handle cls, const QMetaObject& meta);
void add_class_infos(pybind11::handle cls, const QMetaObject& meta);
void set_attribute(pybind11::handle target, const char* name, pybind11::handle value);

} // namespace detail

/// Fills a declared class with what T's own meta-object declares: properties, methods and
/// slots, class infos and the listed enumerations.
template <class T, class... Bases, class... Enums>
pybind11::class_<T, Bases...>& register_from_meta(pybind11::class_<T, Bases...>& cls,
                                                  enums<Enums...> = {})
{
    const QMetaObject& meta = T::staticMetaObject;
    detail::add_properties(cls, meta);
    detail::add_methods(cls, meta);
    detail::add_class_infos(cls, meta);

    [[maybe_unused]] pybind11::handle scope = cls;
    std::vector<PyEnumInfo> registered;
    (registered.push_back(register_enum<Enums>(QMetaEnum::fromType<Enums>(), scope)), ...);
    for ( const auto& info : registered )
        detail::set_attribute(cls, info.name, info.enum_type);
    return cls;
}

/// Declares and fills the class in one step.
template <class T, class... Bases, class... Enums>
pybind11::class_<T, Bases...> register_from_meta(pybind11::handle scope, enums<Enums...> tag = {})
{
    auto cls = declare_from_meta<T, Bases...>(scope);
    register_from_meta(cls, tag);
    return cls;
}

} // namespace kelvane::app::scripting::python
