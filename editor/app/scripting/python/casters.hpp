#pragma once

// Conversions between Qt values and Python objects. Every source file that binds or casts
// Qt types for scripts includes this header, so that all of them agree on the conversions.

#include <functional>
#include <map>
#include <typeinfo>

#include "editor/app/scripting/python/pybind.hpp"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QIODevice>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTime>
#include <QUuid>
#include <QVariant>

#include "editor/app/scripting/python/interpreter_state.hpp"

namespace pybind11 {

// Objects of QObject classes reach scripts as the class of their most derived bound type,
// and every such object is watched, so that its script objects never outlive it.
template <typename itype>
struct polymorphic_type_hook<itype, detail::enable_if_t<std::is_base_of<QObject, itype>::value>>
{
    static const void* get(const itype* src, const std::type_info*& type)
    {
        if ( !src )
        {
            type = nullptr;
            return src;
        }
        kelvane::app::scripting::python::interpreter::watch(static_cast<const QObject*>(src));
        type = &typeid(*src);
        // A device of a class scripts do not know (a save file, the checking device every
        // save writes through) is still a device to them, not a bare object.
        if ( !detail::get_type_info(*type) )
        {
            if ( auto device = dynamic_cast<const QIODevice*>(src) )
            {
                type = &typeid(QIODevice);
                return device;
            }
        }
        return dynamic_cast<const void*>(src);
    }
};

namespace detail {

// Qt types with a Python counterpart; `load` and `cast` are defined in the sources.
#define KV_QT_TYPE_CASTER(Type)                                                                    \
    template <>                                                                                    \
    struct type_caster<Type>                                                                       \
    {                                                                                              \
        PYBIND11_TYPE_CASTER(Type, const_name(#Type));                                             \
        bool load(handle src, bool convert);                                                       \
        static handle cast(const Type& src, return_value_policy policy, handle parent);            \
    };

KV_QT_TYPE_CASTER(QString)
KV_QT_TYPE_CASTER(QByteArray)
KV_QT_TYPE_CASTER(QDate)
KV_QT_TYPE_CASTER(QTime)
KV_QT_TYPE_CASTER(QDateTime)
KV_QT_TYPE_CASTER(QUuid)
KV_QT_TYPE_CASTER(QImage)

#undef KV_QT_TYPE_CASTER

template <>
struct type_caster<QVariant>
{
    PYBIND11_TYPE_CASTER(QVariant, const_name("QVariant"));

    /// Conversion of a type registered by the program, tried after the built-in ones.
    struct CustomConverter
    {
        /// True when it took the object and stored the value in the variant.
        std::function<bool(const handle& src, QVariant& target)> load;
        /// The new Python object, or a null handle.
        std::function<handle(const QVariant& src, return_value_policy policy, const handle& parent)>
            cast;
    };

    /// By meta-type id, tried in ascending order when loading.
    static std::map<int, CustomConverter> custom_converters;

    bool load(handle src, bool convert);
    static handle cast(const QVariant& src, return_value_policy policy, handle parent);

    /// Makes variants holding a T convert to and from T's script class.
    template <class T>
    static void add_custom_type()
    {
        CustomConverter& converter = custom_converters[qMetaTypeId<T>()];
        converter.load = [](const handle& src, QVariant& target) {
            make_caster<T> caster;
            if ( !caster.load(src, false) )
                return false;
            target = QVariant::fromValue(cast_op<const T&>(caster));
            return true;
        };
        converter.cast = [](const QVariant& src, return_value_policy, const handle& parent) {
            return make_caster<T>::cast(qvariant_cast<T>(src), return_value_policy::move, parent);
        };
    }
};

template <>
struct type_caster<QList<QString>> : list_caster<QList<QString>, QString>
{};

template <>
struct type_caster<QList<QVariant>> : list_caster<QList<QVariant>, QVariant>
{};

/// String-keyed associative Qt containers to and from `dict`.
template <class Container, class Key, class Value>
struct qt_map_caster
{
    PYBIND11_TYPE_CASTER(Container, const_name("Dict[") + make_caster<Key>::name +
                                        const_name(", ") + make_caster<Value>::name +
                                        const_name("]"));

    bool load(handle src, bool convert)
    {
        if ( !isinstance<dict>(src) )
            return false;
        value.clear();
        for ( auto item : reinterpret_borrow<dict>(src) )
        {
            make_caster<Key> key;
            make_caster<Value> val;
            if ( !key.load(item.first, convert) || !val.load(item.second, convert) )
                return false;
            value.insert(cast_op<Key&&>(std::move(key)), cast_op<Value&&>(std::move(val)));
        }
        return true;
    }

    static handle cast(const Container& src, return_value_policy policy, handle parent)
    {
        PyObject* raw = PyDict_New();
        if ( !raw )
            pybind11_fail("Could not allocate dict object!");
        dict result = reinterpret_steal<dict>(raw);
        for ( auto it = src.begin(); it != src.end(); ++it )
        {
            object key =
                reinterpret_steal<object>(make_caster<Key>::cast(it.key(), policy, parent));
            object val =
                reinterpret_steal<object>(make_caster<Value>::cast(it.value(), policy, parent));
            if ( !key || !val )
                return handle();
            result[key] = val;
        }
        return result.release();
    }
};

template <>
struct type_caster<QMap<QString, QVariant>>
    : qt_map_caster<QMap<QString, QVariant>, QString, QVariant>
{};

template <>
struct type_caster<QHash<QString, QVariant>>
    : qt_map_caster<QHash<QString, QVariant>, QString, QVariant>
{};

} // namespace detail
} // namespace pybind11

namespace kelvane::app::scripting::python {

/// The object that a script value refers to: null for None. A script object whose object
/// has been destroyed raises RuntimeError; anything else raises the cast error.
QObject* object_from_python(pybind11::handle value);

/// The object a bridged function was called on, watched from now on; raises RuntimeError
/// when it is gone.
QObject* live_object(QObject* object);

/// Raises RuntimeError unless called on the application's thread: the document and its undo
/// stack belong to that thread, and a script thread must not change them behind its back.
void require_gui_thread();

/**
 * The model's check of a value before a script writes it to a meta-property: the reason of
 * a refusal, which the write raises as ValueError, or an empty string. The bridge knows
 * nothing of the model, so the module that binds it installs the check.
 */
using PropertyWriteCheck = QString (*)(const QObject* object, const char* property,
                                       const QVariant& value);
void set_property_write_check(PropertyWriteCheck check);
PropertyWriteCheck property_write_check();

} // namespace kelvane::app::scripting::python
