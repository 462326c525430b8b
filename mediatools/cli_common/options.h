// The option engine of the media programs: option-table rows (`OptionEntry`), their value
// types and flag bits, per-stream value lists, the row lookup, the single-option path
// (`parse_one_option`, `apply_option_value`, `parse_number_in_range`) and the flat
// command-line parse (`parse_flat_options`). Each program describes every option it accepts
// in one table that starts with the common rows (common_options.h) and ends with a row whose
// name is null.
#pragma once

#include "mediatools/cli_common/stream_specifier.h"

#include <cstddef>
#include <cstdint>

namespace cli_common {

enum OptionValueType : int32_t
{
    OPT_TYPE_FUNC = 0,
    OPT_TYPE_BOOL = 1,
    OPT_TYPE_STRING = 2,
    OPT_TYPE_INT = 3,
    OPT_TYPE_INT64 = 4,
    OPT_TYPE_FLOAT = 5,
    OPT_TYPE_DOUBLE = 6,
    OPT_TYPE_TIME = 7,
};

enum OptionFlag : uint32_t
{
    OPT_TAKES_ARGUMENT = 1u << 0,
    OPT_EXITS = 1u << 1,
    OPT_ADVANCED = 1u << 2,
    OPT_VIDEO = 1u << 3,
    OPT_AUDIO = 1u << 4,
    OPT_SUBTITLE = 1u << 5,
    OPT_DATA = 1u << 6,
    OPT_PER_FILE = 1u << 7,
    OPT_AT_OFFSET = 1u << 8,
    OPT_SPECIFIER = 1u << 9,
    OPT_PER_STREAM = 1u << 10,
    OPT_FOR_INPUT = 1u << 11,
    OPT_FOR_OUTPUT = 1u << 12,
    OPT_HAS_ALIASES = 1u << 13,
    OPT_HAS_CANONICAL = 1u << 14,
    OPT_FOR_DECODER = 1u << 15,
};

// Handler of an OPT_TYPE_FUNC row: (context, option key as written, argument or null).
// Returns a status; negative is an error.
using OptionHandler = int (*)(void* context, const char* key, const char* argument);

// One option-table row.
struct OptionEntry
{
    const char* name; // without the leading dash; null ends the table
    OptionValueType type;
    uint32_t flags; // OptionFlag bits
    union
    {
        void* dst_ptr;          // address of a global of the row's type
        OptionHandler func_arg; // OPT_TYPE_FUNC
        size_t off;             // OPT_AT_OFFSET: byte offset into the per-file record
    } u;
    const char* help_text;
    const char* argument_name; // label of the argument in help output, or null
    union
    {
        const char* const* names; // OPT_HAS_ALIASES: null-terminated alternative names
        const char* name;         // OPT_HAS_CANONICAL: the canonical row's name
    } aliases;
};

// One value of a per-stream option list. Texts are owned (av_malloc'd).
struct SpecifiedOptionEntry
{
    char* specifier_text;             // the key's text after its first ':', empty when none
    StreamSpecifier stream_specifier; // filled for OPT_PER_STREAM rows only
    union
    {
        char* str;
        int i;
        int64_t i64;
        float f;
        double dbl;
    } value;
};

// Target of an OPT_SPECIFIER row, kept inside the per-file record.
struct SpecifiedOptionList
{
    SpecifiedOptionEntry* entries;
    int nb_opt;
    const OptionEntry* canonical_row;
    OptionValueType type;
};

// Frees every entry (texts, specifiers, string values) and zeroes the list.
void free_specified_option_list(SpecifiedOptionList* list);

// The row used for names the table lacks ("AVOption passthrough", handled by
// route_unknown_option).
const OptionEntry* passthrough_option_row();

// First row whose name is the given name or a prefix of it followed by ':'; one leading '/' is
// skipped. Returns the terminating row (null name) when none matches.
const OptionEntry* find_option_row(const OptionEntry* table, const char* name);

// Whether the row consumes the next word.
bool option_takes_argument(const OptionEntry* row);

// What a word that is not an option names on a program's command line.
enum class PositionalWords
{
    Input,  // the first one is the input, unless -i came first
    Output, // outputs; inputs come only with -i
};

// Whether the command line may reach the device libraries. Loading them (and the filter
// library they pull in) is most of the start-up time, and a run on plain files with the
// program's own options needs none: every other run (a forced format that is not one of the
// plain formats, an option handed to the libraries, a listing, help, an input that is not a
// regular file) registers them as before.
bool command_line_may_need_devices(int argc, char** argv, const OptionEntry* table,
                                   PositionalWords positional);

// Checks the table invariants (per-file rows name a group kind, FUNC rows carry neither
// OPT_AT_OFFSET nor OPT_SPECIFIER, only FUNC rows carry OPT_TAKES_ARGUMENT). A violation is a
// defect of the program: logged as a failed assertion at panic level, then abort().
void check_option_table(const OptionEntry* table);

// Parses one option: key is the word without its dash, argument the next word or null.
// Returns a negative error or the number of following words used (0 or 1).
int parse_one_option(void* context, const char* key, const char* argument,
                     const OptionEntry* table);

// Converts and stores one option value. Returns 0, a negative error, or AVERROR_EXIT after
// an OPT_EXITS row.
int apply_option_value(void* context, const OptionEntry* row, const char* key, const char* argument,
                       const OptionEntry* table);

// Reads a number with av_strtod and checks it against [min, max] and, for OPT_TYPE_INT and
// OPT_TYPE_INT64, that it is integral. Returns 0 and stores it, or AVERROR(EINVAL).
int parse_number_in_range(const char* context_name, const char* text, OptionValueType type,
                          double min, double max, double* out);

// Called with every positional word; returns a status (negative ends the parse).
using PositionalHandler = int (*)(void* context, const char* word);

// Parses a whole command line without groups. Returns 0 or the first negative status.
int parse_flat_options(void* context, int argc, char** argv, const OptionEntry* table,
                       PositionalHandler positional);

} // namespace cli_common
