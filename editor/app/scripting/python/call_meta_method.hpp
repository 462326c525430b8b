#pragma once

#include <QMetaMethod>
#include <QMetaObject>

#include "editor/app/scripting/python/argument_buffer.hpp"
#include "editor/app/scripting/python/casters.hpp"

namespace kelvane::app::scripting::python {

/// Converts the script's arguments after the method's parameter types and invokes it: Qt
/// picks the method of that name that fits them. The buffer's return slot is set already.
inline void invoke_meta_method(const QMetaMethod& method, QObject* object,
                               const pybind11::args& args, ArgumentBuffer& buffer)
{
    for ( int i = 0; i < int(args.size()); i++ )
    {
        pybind11::object item = args[i];
        if ( !convert_argument(method.parameterType(i), item, buffer) )
            throw pybind11::value_error("Invalid argument");
    }

    bool invoked = QMetaObject::invokeMethod(
        object, method.name().constData(), Qt::DirectConnection, buffer.return_argument(),
        buffer.arg(0), buffer.arg(1), buffer.arg(2), buffer.arg(3), buffer.arg(4), buffer.arg(5),
        buffer.arg(6), buffer.arg(7), buffer.arg(8), QGenericArgument());
    if ( !invoked )
        throw pybind11::value_error("Invalid method invocation");
}

inline void check_call(QObject* object, const pybind11::args& args)
{
    live_object(object);
    require_gui_thread();
    if ( args.size() > std::size_t(ArgumentBuffer::max_arguments) )
        throw pybind11::value_error("Invalid argument count");
}

/// Runs a bridged method and returns its result.
template <class T>
T call_meta_method(const QMetaMethod& method, QObject* object, const pybind11::args& args)
{
    check_call(object, args);
    ArgumentBuffer buffer(method);
    buffer.allocate_return_type<T>(method.typeName());
    invoke_meta_method(method, object, args, buffer);
    return buffer.return_value<T>();
}

/// Runs a bridged method whose result is of a type the program registered itself; the
/// result comes back in a variant of that type.
inline QVariant call_meta_method_custom(const QMetaMethod& method, QObject* object,
                                        const pybind11::args& args)
{
    check_call(object, args);
    QVariant result;
    ArgumentBuffer buffer(method);
    buffer.allocate_custom_return(method, result);
    invoke_meta_method(method, object, args, buffer);
    return result;
}

} // namespace kelvane::app::scripting::python
