/*
 * Stores named entries in a plain vector, each with room for a text and for a raw pointer with its
 * destructor, and turns texts into numbers when asked. Lookups and changes run under the object's
 * mutex. The setters let go of it before they call property_changed or an old destructor, so
 * neither runs with the lock taken by the setter.
 */
#include "object.hpp"

#include "numbers.hpp"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <sstream>

vorn_object_s::vorn_object_s() = default;

// A derived service's own destructor has already run by now, so a data destructor called here
// can't count on the derived part.
vorn_object_s::~vorn_object_s()
{
    for ( auto& entry : entries )
        if ( entry.data && entry.destroy )
            entry.destroy(entry.data);
}

// Callers hold the mutex. The pointer is good only until entries grows, since push_back may move
// the whole vector.
vorn_object_s::Entry* vorn_object_s::find(const std::string& name)
{
    for ( auto& entry : entries )
        if ( entry.name == name )
            return &entry;
    return nullptr;
}

const vorn_object_s::Entry* vorn_object_s::find(const std::string& name) const
{
    return const_cast<vorn_object_s*>(this)->find(name);
}

std::string vorn_object_s::get(const std::string& name) const
{
    std::lock_guard lock(mutex);
    const Entry* entry = find(name);
    return entry && entry->has_value ? entry->value : std::string();
}

bool vorn_object_s::has(const std::string& name) const
{
    std::lock_guard lock(mutex);
    const Entry* entry = find(name);
    return entry && entry->has_value;
}

int vorn_object_s::get_int(const std::string& name, int fallback) const
{
    if ( !has(name) )
        return fallback;
    std::string text = get(name);
    // "0x1F" skips its prefix and reads as 31. Other texts go through strtod and lose their
    // fraction, so "25.7" gives 25, and a text with no number gives 0, not the fallback.
    if ( text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') )
        return int(std::strtol(text.c_str() + 2, nullptr, 16));
    return int(std::strtod(text.c_str(), nullptr));
}

double vorn_object_s::get_double(const std::string& name, double fallback) const
{
    if ( !has(name) )
        return fallback;
    // Numbers in property texts always use a full stop, whatever the locale says.
    double value = 0;
    vorn::classic_number(get(name), value);
    return value;
}

void* vorn_object_s::get_data(const std::string& name) const
{
    std::lock_guard lock(mutex);
    const Entry* entry = find(name);
    return entry ? entry->data : nullptr;
}

void vorn_object_s::set(const std::string& name, const std::string& value)
{
    {
        std::lock_guard lock(mutex);
        Entry* entry = find(name);
        if ( !entry )
        {
            entries.push_back({name, {}, false, nullptr, nullptr});
            entry = &entries.back();
        }
        entry->value = value;
        entry->has_value = true;
    }
    property_changed(name);
}

void vorn_object_s::set_double(const std::string& name, double value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // Fifteen digits write 0.1 as "0.1", where seventeen would give "0.10000000000000001".
    out.precision(15);
    out << value;
    set(name, out.str());
}

void vorn_object_s::set_data(const std::string& name, void* data, vorn_destructor destroy)
{
    void* old = nullptr;
    vorn_destructor old_destroy = nullptr;
    {
        std::lock_guard lock(mutex);
        Entry* entry = find(name);
        if ( !entry )
        {
            entries.push_back({name, {}, false, nullptr, nullptr});
            entry = &entries.back();
        }
        // Storing the same pointer again must not destroy it; only its destructor is replaced.
        if ( entry->data != data )
        {
            old = entry->data;
            old_destroy = entry->destroy;
        }
        entry->data = data;
        entry->destroy = destroy;
        // The entry stops counting as a text, so get returns an empty string for it and has
        // returns false.
        entry->has_value = false;
    }
    if ( old && old_destroy )
        old_destroy(old);
    property_changed(name);
}

std::vector<vorn_object_s::Entry> vorn_object_s::snapshot() const
{
    // The copies share the data pointers, which the object still owns.
    std::lock_guard lock(mutex);
    return entries;
}

int vorn_object_s::count() const
{
    std::lock_guard lock(mutex);
    return int(entries.size());
}

void vorn_properties_close_data(void* object)
{
    vorn_properties_close(static_cast<vorn_properties>(object));
}

vorn_properties make_list(const std::vector<std::string>& values)
{
    vorn_properties list = vorn_properties_new();
    for ( size_t i = 0; i < values.size(); ++i )
        list->set(std::to_string(i), values[i]);
    return list;
}
