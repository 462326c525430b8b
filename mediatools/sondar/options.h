// The prober's option table (the common rows, then its own) and the handler of positional
// words (the input name).
#pragma once

#include <vector>

#include "mediatools/common_options/common_options.h"

namespace sondar {

const std::vector<cli_common::OptionEntry>& prober_option_table();
int prober_input_handler(void* context, const char* word);

} // namespace sondar
