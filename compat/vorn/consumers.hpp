// Built-in consumers: "avformat" (encodes to a file, or lists formats and codecs), "sdl2"
// (a window with sound at real-time pace), "null" (pulls frames and drops them) and
// "multi" (several of them fed with the same frames).
#pragma once

#include "service.hpp"

namespace vorn {

vorn_consumer make_consumer(const Format& format, const std::string& id, const std::string& arg);

} // namespace vorn
