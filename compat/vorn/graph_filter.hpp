// Filters made of the media libraries' filter graphs: "volume", "brightness" and "crop"
// (also known as the hidden "qtcrop"), and the "speed" link of chains.
#pragma once

#include "service.hpp"

namespace vorn {

// Makes the filter or link with that id, or none when it is not built in.
vorn_filter make_graph_filter(const Format& format, const std::string& id, const std::string& arg);
vorn_filter make_link(const Format& format, const std::string& id, const std::string& arg);

} // namespace vorn
