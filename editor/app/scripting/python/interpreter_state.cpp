#include "editor/app/scripting/python/interpreter_state.hpp"

#include <cstddef>

#include <QHash>
#include <QObject>

#include "editor/app/scripting/python/pybind.hpp"

namespace py = pybind11;

namespace kelvane::app::scripting::python::interpreter {

namespace {

int interpreters_started = 0;

/// Where the script objects of destroyed objects point: the binding library would allocate
/// fresh memory for a null value, so a released script object must keep an address, one that
/// the bridge recognises and never dereferences.
constexpr std::size_t released_size = 256;
alignas(std::max_align_t) std::byte released_storage[released_size];

struct Watch
{
    /// Address of the complete object, under which the script object is registered.
    const void* address;
    QMetaObject::Connection connection;
};

QHash<const QObject*, Watch>& watched()
{
    static QHash<const QObject*, Watch> objects;
    return objects;
}

/// Cuts every script object registered at `address` loose from the destroyed object, so
/// that it can neither reach it nor delete it, and no later object at the same address is
/// handed the old script object.
void release_instances(const void* address)
{
    auto& instances = py::detail::get_internals().registered_instances;
    auto range = instances.equal_range(address);
    std::vector<py::detail::instance*> found;
    for ( auto it = range.first; it != range.second; ++it )
        found.push_back(it->second);

    for ( auto* inst : found )
    {
        for ( auto v_h : py::detail::values_and_holders(inst) )
        {
            if ( !v_h || released(v_h.value_ptr()) )
                continue;
            if ( v_h.instance_registered() )
            {
                py::detail::deregister_instance(inst, v_h.value_ptr(), v_h.type);
                v_h.set_instance_registered(false);
            }
            if ( v_h.holder_constructed() )
            {
                // The default holder is a unique pointer: let go without deleting.
                v_h.holder<std::unique_ptr<QObject>>().release();
                v_h.set_holder_constructed(false);
            }
            v_h.value_ptr() = released_storage;
        }
        inst->owned = false;
    }
}

} // namespace

bool released(const void* value)
{
    auto address = static_cast<const std::byte*>(value);
    return address >= released_storage && address < released_storage + released_size;
}

void started()
{
    interpreters_started++;
}

void finishing()
{
    for ( const auto& watch : watched() )
        QObject::disconnect(watch.connection);
    watched().clear();
}

int generation()
{
    return interpreters_started;
}

void watch(const QObject* object)
{
    auto& objects = watched();
    if ( objects.contains(object) )
        return;
    const void* address = dynamic_cast<const void*>(object);
    Watch entry{address, {}};
    entry.connection = QObject::connect(object, &QObject::destroyed, [object, address] {
        watched().remove(object);
        release_instances(address);
        if ( address != static_cast<const void*>(object) )
            release_instances(object);
    });
    objects.insert(object, entry);
}

} // namespace kelvane::app::scripting::python::interpreter
