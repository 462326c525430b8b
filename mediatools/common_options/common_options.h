// What each media program hands the shared utilities (program name, first year of its
// banner notice, help printer, option table), the 31 common option rows that begin every
// program's table, and the start of each program's main: the early pass and the banner.
//
// A program builds its table as
//   static const std::vector<cli_common::OptionEntry> table =
//       cli_common::make_option_table({ ...own rows... });
// registers itself with set_program_info before parsing, then calls start_program.
#pragma once

#include "mediatools/cli_common/command_groups.h"
#include "mediatools/cli_common/help.h"
#include "mediatools/cli_common/logging.h"
#include "mediatools/cli_common/options.h"
#include "mediatools/cli_common/platform.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace cli_common {

// The program's help printer: (topic, parameter); topic "" and parameter null for plain -h.
using HelpPrinter = void (*)(const char* topic, const char* parameter);

struct ProgramInfo
{
    const char* name = ""; // "sondar", "dezadi", "reeler"
    int first_year = 2000; // first year of the banner notice
    HelpPrinter show_help = nullptr;
    const OptionEntry* options = nullptr; // the whole table, common rows first
};

void set_program_info(const ProgramInfo& info);
const ProgramInfo& program_info();

inline constexpr int common_option_row_count = 31;
// The 31 common rows, in table order.
const OptionEntry* common_option_rows();

// The common rows, then the program's own rows, then the terminating row.
std::vector<OptionEntry> make_option_table(std::initializer_list<OptionEntry> own_rows);

// Start of a program's main, after set_program_info: hardens the library search path,
// applies the early options (-loglevel/-v, -report, -hide_banner) and prints the banner.
// Programs that need steps in between call parse_early_options and print_program_banner
// themselves. 0, or the early pass's refusal of the report (the run stops).
int start_program(int argc, char** argv);

// The notice printed after the version in the banner.
std::string banner_notice();

} // namespace cli_common
