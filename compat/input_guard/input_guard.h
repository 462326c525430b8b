// Keeps an input from opening more than itself. Nested resources (playlist entries, segment
// lists, the files a concatenation script names, references inside the file) are refused
// unless the caller's format options already hold a "protocol_whitelist" (the user allowed
// protocols explicitly). Without one the input reads nothing but the resource it was opened
// with (or, for an image sequence, the files its pattern names), and a local name is read
// through local protocols only.
#pragma once

#include "compat/libav/libav_compat.h"

namespace input_guard {

// avformat_open_input under the guard. The context may be allocated beforehand (for flags and
// callbacks) or left null. The options may be null; a whitelist entry that the guard adds is
// taken out of them again, so that it is not reported as an unused option. remedy ends the
// refusal message (how the user allows nested resources), or is empty.
int open_input(AVFormatContext** context, const char* url, const AVInputFormat* format,
               AVDictionary** options, const char* remedy = "");

// avformat_close_input, and the guard forgets the context. Safe on a null context.
void close_input(AVFormatContext** context);

} // namespace input_guard
