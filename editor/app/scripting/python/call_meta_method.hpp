#pragma once

#include <QMetaMethod>
#include <QMetaObject>

#include "editor/app/scripting/python/argument_buffer.hpp"
#include "editor/app/scripting/python/casters.hpp"

namespace kelvane::app::scripting::python {

/// Runs a bridged method: converts the script's arguments after the method's parameter
/// types, lets Qt pick the method of that name that fits them, and returns its result.
template<class T>
T call_meta_method(const QMetaMethod& method, QObject* object, const pybind11::args& args)
{
    live_object(object);
    require_gui_thread();
    if ( args.size() > std::size_t(ArgumentBuffer::max_arguments) )
        throw pybind11::value_error("Invalid argument count");

    ArgumentBuffer buffer(method);
    buffer.allocate_return_type<T>(method.typeName());
    for ( int i = 0; i < int(args.size()); i++ )
    {
        pybind11::object item = args[i];
        if ( !convert_argument(method.parameterType(i), item, buffer) )
            throw pybind11::value_error("Invalid argument");
    }

    bool invoked = QMetaObject::invokeMethod(
        object, method.name().constData(), Qt::DirectConnection, buffer.return_argument(),
        buffer.arg(0), buffer.arg(1), buffer.arg(2), buffer.arg(3), buffer.arg(4),
        buffer.arg(5), buffer.arg(6), buffer.arg(7), buffer.arg(8), QGenericArgument()
    );
    if ( !invoked )
        throw pybind11::value_error("Invalid method invocation");
    return buffer.return_value<T>();
}

} // namespace kelvane::app::scripting::python
