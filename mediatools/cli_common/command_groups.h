// Grouped command lines: splitting a command line into a global group and groups of options
// that belong to the file that follows them (`split_argv_into_groups`, `apply_option_group`),
// routing options that no table row knows to the libraries' codec, format, scaler and
// resampler option sets (`route_unknown_option` and the four pending dictionaries), the early
// pass that applies -loglevel/-v, -report and -hide_banner before anything else
// (`parse_early_options`), and the helpers for options nothing consumed.
#pragma once

#include "mediatools/cli_common/options.h"

#include <string>

namespace cli_common {

struct ArgumentGroupKind
{
    const char* name;      // used in messages
    const char* separator; // option (without dash) that closes a group of this kind, or null
    uint32_t flags;        // OptionFlag bits each applied option must share, or 0
};

struct ParsedOption
{
    const OptionEntry* row;
    const char* key;   // as written, without the dash (points into argv)
    const char* value; // argument text, or "1"/"0" for BOOL rows
};

struct ArgumentGroup
{
    const ArgumentGroupKind* kind;
    const char* argument; // file name or URL; empty for the global group
    ParsedOption* options;
    int option_count;
    AVDictionary* codec_options;
    AVDictionary* format_options;
    AVDictionary* scaler_options;
    AVDictionary* resampler_options;
};

struct ArgumentGroupList
{
    const ArgumentGroupKind* kind;
    ArgumentGroup* groups;
    int group_count;
};

struct SplitCommandLine
{
    ArgumentGroup global_group;
    ArgumentGroupList* lists; // one per kind handed in, index = kind index
    int list_count;
    ArgumentGroup current_group;
};

// Library options collected since the last group was closed. Programs that parse flat never
// close groups and read these directly.
struct PendingLibraryOptions
{
    AVDictionary* codec_options;
    AVDictionary* format_options;
    AVDictionary* scaler_options;
    AVDictionary* resampler_options;
};
PendingLibraryOptions& pending_library_options();

// The process-wide hide-banner flag (target of the hide_banner row).
extern int hide_banner;

int split_argv_into_groups(SplitCommandLine* split, int argc, char** argv, const OptionEntry* table,
                           const ArgumentGroupKind* kinds, int kind_count);
int apply_option_group(void* context, ArgumentGroup* group, const OptionEntry* table);
void free_split_command_line(SplitCommandLine* split);
void free_pending_library_options();

// Handler of the passthrough row. Returns 0, AVERROR(EINVAL) or AVERROR_OPTION_NOT_FOUND.
// A "threads" value above max_thread_count is refused here, before any codec sees it.
int route_unknown_option(void* context, const char* key, const char* argument);

// The most threads a codec or a filtergraph may be given. Each thread keeps its own working
// state (frames, contexts, a stack), so a mistyped count would take all the machine's memory.
inline constexpr int max_thread_count = 256;
// 0, or logs "-OPTION: Thread count GIVEN is too high: at most N threads can be used." and
// returns AVERROR(EINVAL) when count is above max_thread_count; a count below 0 (also what a
// text that is no count gives) is refused likewise, as no whole number from 0 to the most.
int check_thread_count(const char* option, int64_t count, const char* given);
// check_thread_count of the whole decimal number text is; any other text is refused.
int check_thread_text(const char* option, const char* text);

// The early pass; call once after harden_dll_search_path and before the banner, with the
// words the program received. 0, or report_refused when the report would be written over a
// file the command line names: the run stops with the message given.
int parse_early_options(int argc, char** argv, const OptionEntry* table);

// Index of the word that gives the option, or 0.
int find_option_in_argv(int argc, char** argv, const OptionEntry* table, const char* wanted);

// Deletes from *a every key present in b (case-sensitive).
void dict_remove_keys_of(AVDictionary** a, const AVDictionary* b);

// 0 for an empty dictionary; otherwise logs "Option %s not found." at fatal level with the
// first key and returns AVERROR_OPTION_NOT_FOUND.
int report_leftover_option(const AVDictionary* dict);

// Text of one command-line word as written into the report file: plain words unchanged,
// others double-quoted with \ " $ ` escaped and unprintable bytes as \xNN.
std::string quote_report_word(const char* word);

} // namespace cli_common
