// The player's option table (the common rows, then its own) and its help text.
#pragma once

#include "mediatools/cli_common/options.h"

#include <vector>

namespace reeler {

const std::vector<cli_common::OptionEntry>& player_option_table();
// Positional words: the first is the input ("-" is standard input).
int opt_input_file(void* context, const char* word);
void print_player_help(const char* topic, const char* parameter);

} // namespace reeler
