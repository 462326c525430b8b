// The object every handle points at: named values and data with destructors, a reference
// count and event listeners. Services derive from it.
#pragma once

#include "vorn.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

struct vorn_object_s
{
    vorn_object_s();
    virtual ~vorn_object_s();
    vorn_object_s(const vorn_object_s&) = delete;
    vorn_object_s& operator=(const vorn_object_s&) = delete;

    struct Entry
    {
        std::string name;
        std::string value;
        bool has_value = false;
        void* data = nullptr;
        vorn_destructor destroy = nullptr;
    };
    struct Listener
    {
        void* owner;
        std::string name;
        vorn_listener call;
    };

    // The service kind, for the casts in the C functions (0 for a plain set).
    virtual vorn_service_type kind() const { return vorn_service_invalid_type; }
    // Called after a property changed, so services can react to their settings.
    virtual void property_changed(const std::string&) {}

    std::string get(const std::string& name) const;
    bool has(const std::string& name) const;
    int get_int(const std::string& name, int fallback = 0) const;
    double get_double(const std::string& name, double fallback = 0) const;
    void* get_data(const std::string& name) const;
    void set(const std::string& name, const std::string& value);
    void set_int(const std::string& name, int value) { set(name, std::to_string(value)); }
    void set_double(const std::string& name, double value);
    void set_data(const std::string& name, void* data, vorn_destructor destroy);
    std::vector<Entry> snapshot() const;
    int count() const;

    std::atomic<int> refs{1};
    mutable std::recursive_mutex mutex;
    std::vector<Entry> entries;
    std::vector<Listener> listeners;
    // Scratch copies that keep texts handed out through the C interface alive.
    mutable std::vector<std::string> handed_out;

private:
    Entry* find(const std::string& name);
    const Entry* find(const std::string& name) const;
};

// A list made of properties named "0", "1", ... (data or values), used for metadata lists.
vorn_properties make_list(const std::vector<std::string>& values);
