#pragma once

#include <QMetaObject>
#include <QMetaProperty>

#include "editor/app/scripting/python/pybind.hpp"

namespace kelvane::app::scripting::python {

/// What a Python property needs for one Qt property; `name` is null when nothing is exposed.
struct PyPropertyInfo
{
    const char* name = nullptr;
    pybind11::cpp_function get;
    pybind11::cpp_function set;

    PyPropertyInfo() = default;
    PyPropertyInfo(PyPropertyInfo&&) = default;
    PyPropertyInfo& operator=(PyPropertyInfo&& other)
    {
        name = other.name;
        if ( this != &other )
        {
            get = std::move(other.get);
            set = std::move(other.set);
        }
        return *this;
    }
};

/// Getter and setter typed after the property's meta type; an empty record (logged for an
/// unsupported type) when the property cannot be exposed.
PyPropertyInfo register_property(const QMetaProperty& property, const QMetaObject& meta);

} // namespace kelvane::app::scripting::python
