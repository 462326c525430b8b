/*
 * Turns one Python argument into a value in the call's ArgumentBuffer, stored under the type name
 * by which Qt will look the method up. User types go through the enumeration, custom converter and
 * object branches in that order; the rest are dispatched over the supported types. The buffer's
 * argument count serves as the index of the parameter being filled, so arguments must be converted
 * in declaration order.
 */
#include "editor/app/scripting/python/argument_buffer.hpp"
#include "editor/app/scripting/python/casters.hpp"
#include "editor/app/scripting/python/supported_types.hpp"

namespace py = pybind11;

namespace kelvane::app::scripting::python {

namespace {

/// Qt finds a method by the type names of the arguments: an object is recorded under the
/// declared parameter class when it is an instance of it, else under its own class.
QByteArray object_type_name(const QObject* object, const ArgumentBuffer& buffer)
{
    QByteArray declared;
    QList<QByteArray> declared_types = buffer.method().parameterTypes();
    if ( buffer.arg_count() < declared_types.size() )
        declared = declared_types[buffer.arg_count()];

    // None has no class to name, so it takes the declared pointer type and fits whatever object
    // parameter stands there.
    if ( !object )
        return declared.endsWith('*') ? declared : QByteArray("QObject*");

    QByteArray own = QByteArray(object->metaObject()->className()) + '*';
    if ( declared.isEmpty() || !declared.endsWith('*') )
        return own;
    // Class names carry no asterisk, so it is cut before the walk up the base classes. A QTimer
    // passed for "QObject*" matches at QObject and is recorded as "QObject*"; for "QWidget*"
    // nothing matches and it stays "QTimer*".
    declared.chop(1);
    for ( const QMetaObject* meta = object->metaObject(); meta; meta = meta->superClass() )
        if ( declared == meta->className() )
            return declared + '*';
    return own;
}

void convert_object(const py::handle& value, ArgumentBuffer& buffer)
{
    QObject* object = object_from_python(value);
    QByteArray name = object_type_name(object, buffer);
    *buffer.allocate_argument<QObject*>(name.constData()) = object;
}

template <class T>
struct ConvertArgument
{
    static bool do_the_thing(const py::handle& value, ArgumentBuffer& buffer)
    {
        // Converting first means that a failed cast throws before any argument is allocated.
        T converted = py::cast<T>(value);
        *buffer.allocate_argument<T>(QMetaType::fromType<T>().name()) = std::move(converted);
        return true;
    }
};

template <>
struct ConvertArgument<QObject*>
{
    static bool do_the_thing(const py::handle& value, ArgumentBuffer& buffer)
    {
        convert_object(value, buffer);
        return true;
    }
};

} // namespace

bool convert_argument(int type_id, const py::handle& value, ArgumentBuffer& buffer)
{
    if ( is_user_type(type_id) )
    {
        if ( is_enumeration(type_id) )
        {
            // Qt looks the method up by the declared enumeration's name, not by "int".
            int converted = py::cast<int>(value);
            QByteArray name = buffer.method().parameterTypes().value(buffer.arg_count(), "int");
            *buffer.allocate_argument<int>(name.constData()) = converted;
            return true;
        }
        auto custom = py::detail::type_caster<QVariant>::custom_converters.find(type_id);
        if ( custom != py::detail::type_caster<QVariant>::custom_converters.end() )
        {
            QVariant converted;
            // The stored type must be exactly the requested one, as the variant is passed on under
            // that parameter's name.
            if ( !custom->second.load(value, converted) || converted.userType() != type_id )
                throw py::type_error("Invalid argument type");
            // Qt looks the method up by the parameter's type as declared.
            QByteArray name = buffer.method().parameterTypes().value(buffer.arg_count(),
                                                                     QMetaType(type_id).name());
            buffer.allocate_custom_argument(name.constData(), std::move(converted));
            return true;
        }
        convert_object(value, buffer);
        return true;
    }

    // Stays false unless the dispatch sets it, which tells the caller that nothing was placed.
    bool placed = false;
    type_dispatch_impl<ConvertArgument>(SupportedTypes{}, type_id, placed, value, buffer);
    return placed;
}

} // namespace kelvane::app::scripting::python
