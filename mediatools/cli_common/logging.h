// Logging, the report file and the banner: the -loglevel/-v syntax (`set_log_level_option`),
// the report file started by -report or the VARIVEZA variable (`open_report_file`), the log
// callbacks for help output and for the report, the program banner, and the handlers of
// -version, -buildconf, -L, -max_alloc, -cpuflags, -cpucount and -report.
#pragma once

#include "compat/libav/libav_compat.h"
#include "mediatools/cli_common/options.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace cli_common {

// Prints every message on standard output without prefix, whatever its level.
void help_log_callback(void* context, int level, const char* format, va_list args);
// Installs help_log_callback.
void use_help_log_callback();

int set_log_level_option(void* context, const char* option, const char* argument);

// Starts the report file (once). settings: "key=value" pairs separated by ':' (file, level),
// or null. The open file is stored in *out when out is given. Returns 0 or a negative error,
// report_refused when the report would be written over a file named by keep_from_report.
int open_report_file(const char* settings, std::FILE** out);
inline constexpr int report_refused = AVERROR(EEXIST);
// The files no report is written over, however spelled: the early pass gives every word of
// the command line, so that none of the run's inputs (nor its outputs) is replaced.
void keep_from_report(std::vector<std::string> names);
// The open report file, or null.
std::FILE* report_file();

// Mirrors each message to the default callback and, up to the report level, to the report.
void report_log_callback(void* context, int level, const char* format, va_list args);

// Expands a report file-name template: %p program name, %t the time stamp
// (YYYYMMDD-HHMMSS), %% a '%'; '%' with another character gives nothing.
std::string expand_report_name(const char* templ, const char* program, const struct tm& time);

/// The program's banner at the info level, unless -version or -hide_banner is given or
/// nothing at that level would show (below it, and no report file).
void print_program_banner(int argc, char** argv, const OptionEntry* table);

int print_version_info(void* context, const char* option, const char* argument);
int show_buildconf(void* context, const char* option, const char* argument);
int show_license(void* context, const char* option, const char* argument);
int set_max_alloc_option(void* context, const char* option, const char* argument);
int set_cpu_flags_option(void* context, const char* option, const char* argument);
int set_cpu_count_option(void* context, const char* option, const char* argument);
int start_report_option(void* context, const char* option, const char* argument);

// Facts printed by the banner and -version: the configure argument string, the version
// text (the media libraries' own, from av_version_info) and the compiler identification.
const char* program_configuration();
const char* program_version_text();
const char* compiler_ident();

} // namespace cli_common
