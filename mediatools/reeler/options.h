// The player's option table (the common rows, then its own) and its help text.
#pragma once

#include "mediatools/cli_common/options.h"

#include <vector>

namespace reeler {

const std::vector<cli_common::OptionEntry>& player_option_table();
// Positional words: the first is the input ("-" is standard input).
int opt_input_file(void* context, const char* word);
void print_player_help(const char* topic, const char* parameter);
// Whether the parsed values can be played: a duration of nothing would play nothing and end
// as a success, and a negative loop count would count away from its end for ever. Says why
// not (fatal level).
bool option_values_playable();

} // namespace reeler
