/*
 * Converts between Python objects and QVariant in both directions. Loading has no target type to
 * go by, so it tries None, booleans, the supported list and the custom converters in turn, and the
 * first to accept decides the variant's type. Casting follows the stored type id instead: null
 * gives None, ids above 65535 go to cast_user_type, and the rest are dispatched over the same
 * list. The converter map is shared by both directions and is also read when methods are bridged.
 */
#include <cstring>

#include <QBrush>

#include "editor/app/scripting/python/casters.hpp"
#include "editor/app/scripting/python/supported_types.hpp"

namespace py = pybind11;
using py::detail::make_caster;
using py::detail::type_caster;

namespace kelvane::app::scripting::python {

namespace {

/// `True`, `False` and numpy's booleans; anything else is left to the entries of the list.
bool load_bool(QVariant& target, const py::handle& src)
{
    // Compares identity, not truth, so the integer 1 is not taken for True and goes on to the Int
    // entry.
    if ( src.ptr() == Py_True || src.ptr() == Py_False )
    {
        target = QVariant(src.ptr() == Py_True);
        return true;
    }
    const char* type_name = Py_TYPE(src.ptr())->tp_name;
    if ( std::strcmp(type_name, "numpy.bool") != 0 && std::strcmp(type_name, "numpy.bool_") != 0 )
        return false;
    PyNumberMethods* number = Py_TYPE(src.ptr())->tp_as_number;
    if ( number && number->nb_bool )
    {
        int truth = number->nb_bool(src.ptr());
        if ( truth == 0 || truth == 1 )
        {
            target = QVariant(truth == 1);
            return true;
        }
    }
    // A failing nb_bool returns -1 with a Python error set. It is cleared so that the remaining
    // entries do not run with an exception pending.
    PyErr_Clear();
    return false;
}

} // namespace

/// The load step of one entry of the supported list, always without implicit conversions.
template <class T>
bool qvariant_type_caster_load_impl(QVariant& target, const py::handle& src)
{
    // Strict loading keeps number types apart: 5 is stored as an int, while 2.5 is refused by the
    // Int entry and stored as a double.
    make_caster<T> caster;
    if ( !caster.load(src, false) )
        return false;
    target = QVariant::fromValue(py::detail::cast_op<T&&>(std::move(caster)));
    return true;
}

template <>
bool qvariant_type_caster_load_impl<bool>(QVariant&, const py::handle&)
{
    // Booleans are taken before the list is walked.
    return false;
}

template <>
bool qvariant_type_caster_load_impl<QVariant>(QVariant&, const py::handle&)
{
    // The QVariant caster is what walks this list, so trying it again from here would recurse
    // without end on an object that no earlier entry accepts.
    return false;
}

template <>
bool qvariant_type_caster_load_impl<QObject*>(QVariant& target, const py::handle& src)
{
    make_caster<QObject*> caster;
    if ( !caster.load(src, false) )
        return false;
    // The variant holds a bare pointer and does not keep the object alive.
    target = QVariant::fromValue(live_object(py::detail::cast_op<QObject*>(caster)));
    return true;
}

/// Lists: a value class that indexes like a sequence (a vector giving its coordinates) is
/// still the value it stands for, and its own entry comes later.
template <class List>
bool load_list_entry(QVariant& target, const py::handle& src)
{
    if ( make_caster<QVector2D>().load(src, false) || make_caster<QPointF>().load(src, false) )
        return false;
    make_caster<List> caster;
    if ( !caster.load(src, false) )
        return false;
    target = QVariant::fromValue(py::detail::cast_op<List&&>(std::move(caster)));
    return true;
}

template <>
bool qvariant_type_caster_load_impl<QList<QVariant>>(QVariant& target, const py::handle& src)
{
    return load_list_entry<QList<QVariant>>(target, src);
}

template <>
bool qvariant_type_caster_load_impl<QList<QString>>(QVariant& target, const py::handle& src)
{
    // QVariantList stands earlier in the list, so this entry sees only objects which that one
    // declined.
    return load_list_entry<QList<QString>>(target, src);
}

template <>
bool qvariant_type_caster_load_impl<QImage>(QVariant& target, const py::handle& src)
{
    // Without the imaging library no object can be an image: decline, so that the custom
    // converters still get their turn.
    try
    {
        py::module_::import("PIL.Image");
    }
    catch ( py::error_already_set& err )
    {
        // Catching the exception has already taken the error from the interpreter, so declining
        // leaves none pending. Errors other than ImportError and its subclasses reach the caller.
        if ( err.matches(PyExc_ImportError) )
            return false;
        throw;
    }
    make_caster<QImage> caster;
    if ( !caster.load(src, false) )
        return false;
    target = QVariant::fromValue(py::detail::cast_op<QImage&&>(std::move(caster)));
    return true;
}

/// The cast step of one entry; the caller has matched the variant's id already.
template <class T>
py::handle qvariant_type_caster_cast_impl(const QVariant& src, py::return_value_policy,
                                          py::handle parent)
{
    const T& value = *static_cast<const T*>(src.constData());
    // Value classes use the move policy so that Python gets an instance of its own, not a pointer
    // into a variant that may be destroyed first.
    if constexpr ( is_value_class<T> )
        return make_caster<T>::cast(value, py::return_value_policy::move, parent);
    else
        return make_caster<T>::cast(value, py::return_value_policy::automatic_reference, parent);
}

template <>
py::handle qvariant_type_caster_cast_impl<QVariant>(const QVariant&, py::return_value_policy,
                                                    py::handle)
{
    // An empty handle is pybind11's sign for a failed cast.
    return py::handle();
}

namespace {

template <class T>
struct LoadEntry
{
    static bool do_the_thing(QVariant& target, const py::handle& src)
    {
        return qvariant_type_caster_load_impl<T>(target, src);
    }
};

// Wraps the function template in a class template, the form type_dispatch_impl requires.
template <class T>
struct CastEntry
{
    static py::handle do_the_thing(const QVariant& src, py::return_value_policy policy,
                                   py::handle parent)
    {
        return qvariant_type_caster_cast_impl<T>(src, policy, parent);
    }
};

template <class... Entries>
bool load_entries(TypeList<Entries...>, QVariant& target, const py::handle& src)
{
    // Stops at the first entry that accepts, so list order is priority: a Python float meets
    // Double before Float and is stored as a double.
    return (... || LoadEntry<typename Entries::type>::do_the_thing(target, src));
}

py::handle cast_gradient_stops(const QGradientStops& stops, py::handle parent)
{
    py::list result;
    for ( const auto& stop : stops )
    {
        // The caster returns a new reference; stealing it avoids a leak.
        py::object color = py::reinterpret_steal<py::object>(
            make_caster<QColor>::cast(stop.second, py::return_value_policy::move, parent));
        // On failure the unfinished list is freed with its local owner.
        if ( !color )
            return py::handle();
        result.append(py::make_tuple(stop.first, color));
    }
    return result.release();
}

py::handle cast_user_type(const QVariant& src, py::handle parent)
{
    int id = src.userType();
    if ( is_enumeration(id) )
        return PyLong_FromLong(qvariant_cast<int>(src));
    if ( id == QMetaType::fromType<QGradientStops>().id() )
        return cast_gradient_stops(qvariant_cast<QGradientStops>(src), parent);
    // Converters come before the object fallback, which would find no QObject pointer in a plain
    // value type.
    auto converter = type_caster<QVariant>::custom_converters.find(id);
    if ( converter != type_caster<QVariant>::custom_converters.end() )
        return converter->second.cast(src, py::return_value_policy::automatic_reference, parent);
    QObject* object = qvariant_cast<QObject*>(src);
    return make_caster<QObject*>::cast(object, py::return_value_policy::automatic_reference,
                                       parent);
}

} // namespace

} // namespace kelvane::app::scripting::python

namespace pybind11::detail {

using namespace kelvane::app::scripting::python;

// Keyed by meta-type id, so loading tries the converters in ascending id order.
std::map<int, type_caster<QVariant>::CustomConverter> type_caster<QVariant>::custom_converters;

bool type_caster<QVariant>::load(handle src, bool)
{
    if ( !src )
        return false;
    // None becomes an invalid variant, which cast turns back into None.
    if ( src.is_none() )
    {
        value = QVariant();
        return true;
    }
    // Must precede the list: Python's bool is a subclass of int, so the Int entry would store True
    // as 1.
    if ( load_bool(value, src) )
        return true;
    if ( load_entries(SupportedTypes{}, value, src) )
        return true;
    for ( const auto& entry : custom_converters )
        if ( entry.second.load(src, value) )
            return true;
    return false;
}

handle type_caster<QVariant>::cast(const QVariant& src, return_value_policy policy, handle parent)
{
    // Covers a variant holding a null pointer as well as an empty one.
    if ( src.isNull() )
        return none().release();
    int id = src.userType();
    if ( is_user_type(id) )
        return cast_user_type(src, parent);
    handle result;
    // A built-in id missing from the list leaves the handle empty, so the cast fails.
    type_dispatch_impl<CastEntry>(SupportedTypes{}, id, result, src, policy, parent);
    return result;
}

} // namespace pybind11::detail
