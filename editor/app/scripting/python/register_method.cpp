/*
 * Turns a public Qt method or slot into a Python function. register_method filters the candidates,
 * register_by_return_type picks the C++ result type from the meta-type id, and make_method builds
 * the docstring and the function. The function keeps a copy of the QMetaMethod and forwards each
 * script call to the meta-call helpers. An empty name means failure at every step.
 */
#include "editor/app/scripting/python/register_method.hpp"

#include "editor/app/log/log.hpp"
#include "editor/app/scripting/python/call_meta_method.hpp"
#include "editor/app/scripting/python/supported_types.hpp"

namespace py = pybind11;
using kelvane::app::log::LogStream;

namespace kelvane::app::scripting::python {

namespace {

LogStream error_line()
{
    return LogStream("Python", "", log::Error);
}

/// The wrapper of one method: `invoke` runs it for an object and the script's arguments.
template <class Invoke>
PyMethodInfo make_method(const QMetaMethod& method, py::handle& cls, Invoke invoke)
{
    QByteArray name = method.name();
    std::string doc = "Signature:\n" + name.toStdString() + "(self";
    QList<QByteArray> names = method.parameterNames();
    QList<QByteArray> types = method.parameterTypes();
    for ( int i = 0; i < method.parameterCount(); i++ )
    {
        doc += ", " + names[i].toStdString() + ": " + fix_type(types[i]);
        // A parameter type unknown to Qt's meta-type system refuses the whole method while the
        // class is being filled, not when a script calls it.
        if ( method.parameterType(i) == QMetaType::UnknownType )
        {
            error_line() << "Invalid parameter"
                         << QString::fromStdString(py::str(cls.attr("__name__"))) << "::" << name
                         << i << names[i] << "of type" << method.parameterType(i) << types[i];
            return {};
        }
    }
    doc += ") -> " + fix_type(method.typeName());

    // With an earlier overload under this name, pybind11 chains the new function to it; None
    // starts a fresh chain. A function inherited from a base class is hidden rather than extended,
    // because its scope is another class.
    py::object sibling = py::getattr(cls, name.constData(), py::none());
    py::cpp_function function(std::move(invoke), py::name(name.constData()), py::is_method(cls),
                              py::sibling(sibling), py::return_value_policy::automatic_reference,
                              doc.c_str());
    return {name, std::move(function)};
}

template <class T>
struct RegisterMethod
{
    static PyMethodInfo do_the_thing(const QMetaMethod& method, py::handle& cls)
    {
        return make_method(method, cls, [method](QObject* object, py::args args) -> T {
            return call_meta_method<T>(method, object, args);
        });
    }
};

/// Results of a value type the program registered itself (a Bezier path, say) are built in
/// a variant of that type and cross through the type's custom converter.
PyMethodInfo register_custom_return(const QMetaMethod& method, py::handle& cls)
{
    return make_method(method, cls, [method](QObject* object, py::args args) -> QVariant {
        return call_meta_method_custom(method, object, args);
    });
}

bool has_custom_converter(int id)
{
    const auto& converters = py::detail::type_caster<QVariant>::custom_converters;
    return converters.find(id) != converters.end();
}

PyMethodInfo register_by_return_type(const QMetaMethod& method, py::handle& cls)
{
    int id = method.returnType();
    // Void is handled apart because SupportedTypes has no entry for it.
    if ( id == QMetaType::Void )
        return RegisterMethod<void>::do_the_thing(method, cls);
    if ( is_user_type(id) )
    {
        if ( is_enumeration(id) )
            return RegisterMethod<int>::do_the_thing(method, cls);
        if ( is_object_pointer(id) )
            return RegisterMethod<QObject*>::do_the_thing(method, cls);
        // The map is consulted while the class is being filled, so a type's converter must be
        // registered before any method that returns the type.
        if ( has_custom_converter(id) )
            return register_custom_return(method, cls);
        return {};
    }
    PyMethodInfo result;
    // An id that is not in the list leaves the result empty, which the caller logs.
    type_dispatch_impl<RegisterMethod>(SupportedTypes{}, id, result, method, cls);
    return result;
}

} // namespace

PyMethodInfo register_method(const QMetaMethod& method, py::handle& cls, const QMetaObject& meta)
{
    if ( method.access() != QMetaMethod::Public )
        return {};
    // Signals are passed over without a log line.
    if ( method.methodType() != QMetaMethod::Method && method.methodType() != QMetaMethod::Slot )
        return {};

    // Nine parameters still pass; ten are refused.
    if ( method.parameterCount() >= 10 )
    {
        error_line() << "Too many arguments for method " << meta.className()
                     << "::" << method.name() << ": " << method.parameterCount();
        return {};
    }

    PyMethodInfo result = register_by_return_type(method, cls);
    // A method refused for a parameter type also arrives here, after make_method has logged its
    // own line.
    if ( result.first.isEmpty() )
    {
        error_line() << "Invalid method" << meta.className() << "::" << method.name()
                     << "return type" << method.returnType() << method.typeName();
    }
    return result;
}

} // namespace kelvane::app::scripting::python
