// Numbers read from the words of a composition and from profile files, checked before they
// size a frame, a track or a run.
#pragma once

#include "vorn.h"

#include <cstdint>
#include <string>

namespace vorn {

// The whole number the text holds ("25", "+25", "25.0" and "2.5e1" alike), when the whole text
// is one and it lies within [least, most].
bool whole_number_within(const std::string& text, int64_t least, int64_t most, int64_t& value);

// The number text starts with, written with a full stop whatever the locale (0 when it starts
// with none), in value; whether that number is the whole text.
bool classic_number(const std::string& text, double& value);

// The number the whole text holds, written with a full stop whatever the locale, when it lies
// within [least, most].
bool number_within(const std::string& text, double least, double most, double& value);

// The switch the whole text sets: a whole number (0 is off, any other on) or one of the words
// yes/no, true/false, on/off in any case.
bool switch_value(const std::string& text, bool& on);
// Whether the text is a switch that is on.
bool switched_on(const std::string& text);

// Whether a frame rate of num/den frames a second can be worked with: the denominator from 1 to
// kMaxFrameRateDen and the rate from 1 to kMaxFrameRate frames a second.
constexpr int64_t kMaxFrameRateDen = 65535;
constexpr int64_t kMaxFrameRate = 1000;
bool frame_rate_fits(int64_t num, int64_t den);

// The largest profile file read: a profile is a few name=value lines.
constexpr int64_t kMaxProfileBytes = 64 * 1024;

// The largest side of a frame in pixels, as the framework's header gives it to programs too.
constexpr int kMaxFrameSide = VORN_MAX_FRAME_SIDE;

// The largest term of a pixel's aspect ratio: the video formats' headers carry 16 bits each.
constexpr int kMaxSampleAspect = 65535;

} // namespace vorn
