#pragma once

#include <string>
#include <utility>

#include <QByteArray>
#include <QMetaMethod>
#include <QMetaObject>

#include "editor/app/scripting/python/pybind.hpp"

namespace kelvane::app::scripting::python {

/// A bridged method: its name (empty when nothing was bridged) and the Python function.
using PyMethodInfo = std::pair<QByteArray, pybind11::object>;

/// The function that scripts call for a public method or slot of `meta`, chained to what
/// `cls` already holds under that name; an empty pair (logged) when it cannot be bridged.
PyMethodInfo register_method(const QMetaMethod& method, pybind11::handle& cls,
                             const QMetaObject& meta);

/// The annotation shown in docstrings for a native type name.
std::string fix_type(QByteArray type_name);

} // namespace kelvane::app::scripting::python
