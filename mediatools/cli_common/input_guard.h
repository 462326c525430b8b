// The media tools open their inputs through the input guard (compat/input_guard): a nested
// resource is opened only when the user allowed protocols explicitly with -protocol_whitelist.
#pragma once

#include "compat/input_guard/input_guard.h"

namespace cli_common {

// The end of the guard's refusal message in the media tools.
inline constexpr const char* kNestedInputRemedy = "; allow it with -protocol_whitelist";

} // namespace cli_common
