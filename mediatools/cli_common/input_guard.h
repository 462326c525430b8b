// Keeps an input from opening more than itself. Nested resources (playlist entries, segment
// lists, the files a concatenation script names, references inside the file) are opened only
// when the user allowed protocols explicitly with -protocol_whitelist. Without that the input
// reads nothing but the resource the user named (or, for an image sequence, the files its
// pattern names), and a local name is read through local protocols only.
#pragma once

#include "compat/libav/libav_compat.h"

namespace cli_common {

// Installs the guard on a context before avformat_open_input. One guarded input per process;
// url must stay valid while the context is open. Nothing happens when the format options
// already hold a "protocol_whitelist".
void guard_input(AVFormatContext* context, AVDictionary** format_options, const char* url);

// After the open: removes the whitelist entry guard_input put into the format options, so that
// it is not reported as an unused option.
void forget_guard_whitelist(AVDictionary** format_options);

// Forgets the guarded input (after the context is closed).
void release_input_guard();

} // namespace cli_common
