// The built-in repository: which services exist, their metadata, the profiles and presets.
#pragma once

#include "frame.hpp"
#include "vorn.h"

#include <string>
#include <vector>

namespace vorn {

struct ServiceInfo
{
    vorn_service_type type;
    const char* id;
    const char* title;
    const char* description;
    bool hidden;
};

const std::vector<ServiceInfo>& service_table();
const ServiceInfo* find_service(vorn_service_type type, const std::string& id);
const char* type_word(vorn_service_type type);

// Builds the producer for one word of a composition: "id:arg", a bare service id, or a file.
// guarded: a media file opens through the input guard (nothing it names inside is followed).
vorn_producer make_producer(const Format& format, const std::string& service,
                            const std::string& resource, bool guarded = false);
vorn_producer make_kiln_producer(const Format& format, const char* const* argv);

} // namespace vorn
