/*
 * Copies what one Qt meta-object declares onto a Python class that already exists. Each loop
 * starts at the meta-object's own offset, so inherited members are not added again here.
 * Properties and methods that the bridges return without a name are skipped.
 */
#include "editor/app/scripting/python/register_from_meta.hpp"

namespace py = pybind11;

namespace kelvane::app::scripting::python::detail {

void set_attribute(py::handle target, const char* name, py::handle value)
{
    if ( PyObject_SetAttrString(target.ptr(), name, value.ptr()) != 0 )
        throw py::error_already_set();
}

void add_properties(py::handle cls, const QMetaObject& meta)
{
    py::class_<QObject> as_class = py::reinterpret_borrow<py::class_<QObject>>(cls);
    for ( int i = meta.propertyOffset(); i < meta.propertyCount(); i++ )
    {
        PyPropertyInfo info = register_property(meta.property(i), meta);
        if ( !info.name )
            continue;
        as_class.def_property(info.name, info.get, info.set, "");
    }
}

void add_methods(py::handle cls, const QMetaObject& meta)
{
    for ( int i = meta.methodOffset(); i < meta.methodCount(); i++ )
    {
        // Store each function before bridging the next method: register_method finds earlier
        // overloads by looking the name up on the class.
        PyMethodInfo info = register_method(meta.method(i), cls, meta);
        if ( !info.first.isEmpty() )
            set_attribute(cls, info.first.constData(), info.second);
    }
}

void add_class_infos(py::handle cls, const QMetaObject& meta)
{
    // Without infos of its own, the class gets no dictionary, and lookup falls through to its
    // bases.
    if ( meta.classInfoOffset() >= meta.classInfoCount() )
        return;
    py::dict infos;
    for ( int i = meta.classInfoOffset(); i < meta.classInfoCount(); i++ )
    {
        QMetaClassInfo info = meta.classInfo(i);
        infos[py::str(info.name())] = py::str(info.value());
    }
    set_attribute(cls, "__classinfo__", infos);
}

} // namespace kelvane::app::scripting::python::detail
