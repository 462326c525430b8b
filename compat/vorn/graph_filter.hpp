// Filters made of the media libraries' filter graphs: "volume", "brightness" and "crop"
// (also known as the hidden "qtcrop"), and the "speed" link of chains.
#pragma once

#include "service.hpp"

namespace vorn {

// Makes the filter or link with that id, or none when it is not built in.
vorn_filter make_graph_filter(const Format& format, const std::string& id, const std::string& arg);
vorn_filter make_link(const Format& format, const std::string& id, const std::string& arg);
// Why one of the filter's or link's settings cannot be used (a level that is no number, a crop
// of a negative or huge number of pixels, a speed of none or backwards), or empty.
std::string settings_refusal(vorn_filter filter);

} // namespace vorn
