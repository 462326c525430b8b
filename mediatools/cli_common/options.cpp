/*
 * Matches command-line words against an option table and writes each converted value into a
 * global, a record field or a growing per-specifier list, or hands it to a handler.
 * parse_flat_options walks the words and calls parse_one_option, which picks the row and the
 * argument; apply_option_value then finds the destination and store_value converts. Statuses
 * travel back up the same way: a negative one stops the walk, and AVERROR_EXIT is used for a
 * successful early end. command_line_may_need_devices repeats the walk without storing anything,
 * so a change to how words are consumed has to be made in both.
 */
#include "mediatools/cli_common/options.h"

#include "mediatools/cli_common/command_groups.h"
#include "mediatools/cli_common/platform.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace cli_common {

namespace {

[[noreturn]] void table_defect(const char* condition, const char* file, int line)
{
    av_log(nullptr, AV_LOG_PANIC, "Assertion %s failed at %s:%d\n", condition, file, line);
    std::abort();
}

// The do/while(0) wrapper makes the macro a single statement, so it can stand under an if without
// braces, as in check_option_table.
#define CLI_COMMON_ASSERT(cond)                                                                    \
    do                                                                                             \
    {                                                                                              \
        if ( !(cond) )                                                                             \
            table_defect(#cond, __FILE__, __LINE__);                                               \
    } while ( 0 )

// Being a FUNC row with OPT_TAKES_ARGUMENT, it makes an unknown option consume the next word; as
// the last word of the line such an option fails with "Missing argument".
const OptionEntry passthrough_row = {"AVOption passthrough",
                                     OPT_TYPE_FUNC,
                                     OPT_TAKES_ARGUMENT,
                                     {.func_arg = route_unknown_option},
                                     nullptr,
                                     nullptr,
                                     {nullptr}};

// Passing a null pointer to %s is undefined, and a FUNC row without an argument can reach the log
// calls with one.
const char* text_or_null(const char* s)
{
    return s ? s : "(null)";
}

// Type of the values a specifier list holds for a row of the given type.
OptionValueType list_value_type(OptionValueType row_type)
{
    if ( row_type == OPT_TYPE_BOOL || row_type == OPT_TYPE_INT )
        return OPT_TYPE_INT;
    if ( row_type == OPT_TYPE_TIME )
        return OPT_TYPE_INT64;
    return row_type;
}

// Adds an entry for the key and points *dst at its value, so store_value can write there as it
// would to a global. That pointer leads into the entries array and must be used before the list
// grows again.
int append_list_entry(SpecifiedOptionList* list, const char* key, const OptionEntry* row,
                      void** dst)
{
    int count = list->nb_opt;
    int r = array_grow(&list->entries, &count, list->nb_opt + 1);
    if ( r < 0 )
        return r;
    // The new entry is counted before its fields are filled, so free_specified_option_list still
    // reaches it when a later step fails.
    list->nb_opt = count;
    SpecifiedOptionEntry* entry = &list->entries[list->nb_opt - 1];
    // Only the first colon splits: "c:v:0" gives the specifier "v:0", and "c" gives an empty text.
    const char* colon = std::strchr(key, ':');
    entry->specifier_text = av_strdup(colon ? colon + 1 : "");
    if ( !entry->specifier_text )
        return AVERROR(ENOMEM);
    if ( row->flags & OPT_PER_STREAM )
    {
        r = parse_stream_spec(&entry->stream_specifier, entry->specifier_text, false, nullptr);
        if ( r < 0 )
            return r;
    }
    *dst = &entry->value;
    return 0;
}

// Converts arg to the row's type and writes it to dst. *file_text is the argument's text when it
// was read from a file, otherwise null; the STRING case takes it over and nulls it, while the
// other cases leave it for the caller to free.
int store_value(void* context, const OptionEntry* row, const char* key, const char* arg,
                char** file_text, void* dst)
{
    double num = 0;
    int r = 0;
    switch ( row->type )
    {
        case OPT_TYPE_STRING:
        {
            char* text = *file_text ? *file_text : av_strdup(arg);
            if ( !text )
                return AVERROR(ENOMEM);
            *file_text = nullptr;
            // The earlier string is freed first, so a repeated option keeps its last value. The
            // target must therefore hold null or an av_malloc'd string.
            char** target = static_cast<char**>(dst);
            av_freep(target);
            *target = text;
            return 0;
        }
        case OPT_TYPE_BOOL:
        case OPT_TYPE_INT:
            // Int bounds with the INT64 check: 3000000000 is reported as out of range, and 1.5 as
            // not being an integer. After both checks the cast to int is exact.
            r = parse_number_in_range(key, arg, OPT_TYPE_INT64, INT_MIN, INT_MAX, &num);
            if ( r < 0 )
                return r;
            *static_cast<int*>(dst) = static_cast<int>(num);
            return 0;
        case OPT_TYPE_INT64:
            // 2^63 passes this range as a double, but the INT64 check in parse_number_in_range
            // rejects it before the cast.
            r = parse_number_in_range(key, arg, OPT_TYPE_INT64, -9223372036854775808.0,
                                      9223372036854775808.0, &num);
            if ( r < 0 )
                return r;
            *static_cast<int64_t*>(dst) = static_cast<int64_t>(num);
            return 0;
        case OPT_TYPE_FLOAT:
        case OPT_TYPE_DOUBLE:
        {
            char* tail = nullptr;
            num = av_strtod(arg, &tail);
            // The second test catches an empty argument, which leaves no tail but has no digits
            // either.
            if ( *tail || tail == arg )
            {
                av_log(nullptr, AV_LOG_FATAL, "Expected number for %s but found: %s\n", key, arg);
                return AVERROR(EINVAL);
            }
            if ( row->type == OPT_TYPE_FLOAT )
                *static_cast<float*>(dst) = static_cast<float>(num);
            else
                *static_cast<double*>(dst) = num;
            return 0;
        }
        case OPT_TYPE_TIME:
        {
            // A failed parse leaves the earlier value in place.
            int64_t us = 0;
            // The final 1 selects duration syntax, with a result in microseconds: "1:30" gives
            // 90000000.
            r = av_parse_time(&us, arg, 1);
            if ( r < 0 )
            {
                av_log(nullptr, AV_LOG_ERROR, "Invalid duration for option %s: %s\n", key, arg);
                return r;
            }
            *static_cast<int64_t*>(dst) = us;
            return 0;
        }
        case OPT_TYPE_FUNC:
            CLI_COMMON_ASSERT(row->u.func_arg);
            r = row->u.func_arg(context, key, arg);
            // A handler that asks the program to end successfully is no failure to report.
            if ( r < 0 && r != AVERROR_EXIT )
            {
                char error[64];
                av_strerror(r, error, sizeof(error));
                av_log(nullptr, AV_LOG_ERROR, "Failed to set value '%s' for option '%s': %s\n",
                       text_or_null(arg), key, error);
            }
            // Positive handler results become 0, so a handler cannot change how many words
            // parse_one_option reports as used.
            return r < 0 ? r : 0;
    }
    return AVERROR(EINVAL);
}

} // namespace

void free_specified_option_list(SpecifiedOptionList* list)
{
    for ( int i = 0; i < list->nb_opt; i++ )
    {
        SpecifiedOptionEntry* e = &list->entries[i];
        av_freep(&e->specifier_text);
        free_stream_spec(&e->stream_specifier);
        // The value is a union; only for a STRING list do its bytes hold a pointer that may be
        // freed.
        if ( list->type == OPT_TYPE_STRING )
            av_freep(&e->value.str);
    }
    av_freep(&list->entries);
    list->nb_opt = 0;
    list->canonical_row = nullptr;
}

const OptionEntry* passthrough_option_row()
{
    return &passthrough_row;
}

// The character after the matched length must end the name or start a specifier: "c:v" finds row
// "c", while "codec" does not. The first match wins, so table order matters if names repeat.
const OptionEntry* find_option_row(const OptionEntry* table, const char* name)
{
    if ( name[0] == '/' )
        name++;
    const OptionEntry* row = table;
    for ( ; row->name; row++ )
    {
        size_t len = std::strlen(row->name);
        if ( !std::strncmp(name, row->name, len) && (name[len] == '\0' || name[len] == ':') )
            return row;
    }
    return row;
}

bool option_takes_argument(const OptionEntry* row)
{
    return row->type != OPT_TYPE_BOOL &&
           (row->type != OPT_TYPE_FUNC || (row->flags & OPT_TAKES_ARGUMENT));
}

namespace {

// stat follows symbolic links, so a link to a plain file counts; directories, pipes and names that
// cannot be looked up do not.
bool is_regular_file(const char* path)
{
    struct stat status;
    return stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

// Before the devices are registered the format lists hold only the plain formats, so a name
// found there names no device.
bool names_plain_format(const char* name)
{
    return av_find_input_format(name) || av_guess_format(name, nullptr, nullptr);
}

} // namespace

// The walk follows parse_flat_options; the grouped command line splits at the same words.
bool command_line_may_need_devices(int argc, char** argv, const OptionEntry* table,
                                   PositionalWords positional)
{
    bool input_seen = false;
    bool options = true;
    for ( int i = 1; i < argc; ++i )
    {
        const char* word = argv[i];
        // A lone "-" is not an option here or in parse_flat_options; it counts as a positional
        // word.
        if ( options && word[0] == '-' && word[1] )
        {
            if ( !std::strcmp(word, "--") )
            {
                // Only the flat command line ends its options there.
                if ( positional == PositionalWords::Output )
                    return true;
                options = false;
                continue;
            }
            const char* key = word + 1;
            // On the grouped command line -i is no row: it ends the options of an input.
            if ( positional == PositionalWords::Output && !std::strcmp(key, "i") )
            {
                // The word after -i is consumed here, so it is not examined again as an option or
                // an output.
                if ( ++i < argc && !is_regular_file(argv[i]) )
                    return true;
                continue;
            }
            // Same lookup order as parse_one_option: the full name first, then the name without
            // "no".
            const OptionEntry* row = find_option_row(table, key);
            if ( !row->name && key[0] == 'n' && key[1] == 'o' )
                row = find_option_row(table, key + 2);
            if ( !row->name || (row->flags & OPT_EXITS) )
                return true;
            if ( !std::strcmp(row->name, "f") &&
                 (i + 1 >= argc || !names_plain_format(argv[i + 1])) )
                return true;
            if ( option_takes_argument(row) && i + 1 < argc )
            {
                // Steps over the argument, so that a value such as "-5" is not taken for an
                // option.
                ++i;
                if ( !std::strcmp(row->name, "i") && !input_seen )
                {
                    input_seen = true;
                    if ( !is_regular_file(argv[i]) )
                        return true;
                }
            }
        }
        else if ( positional == PositionalWords::Input && !input_seen )
        {
            input_seen = true;
            if ( !is_regular_file(word) )
                return true;
        }
    }
    return false;
}

void check_option_table(const OptionEntry* table)
{
    for ( const OptionEntry* row = table; row->name; row++ )
    {
        if ( row->flags & OPT_PER_FILE )
            CLI_COMMON_ASSERT(row->flags & (OPT_FOR_INPUT | OPT_FOR_OUTPUT | OPT_FOR_DECODER));
        // The row's union holds either a handler or an offset, so a FUNC row has no place for a
        // destination.
        if ( row->type == OPT_TYPE_FUNC )
            CLI_COMMON_ASSERT(!(row->flags & (OPT_AT_OFFSET | OPT_SPECIFIER)));
        // For other types option_takes_argument decides by type alone and would ignore the flag.
        if ( row->flags & OPT_TAKES_ARGUMENT )
            CLI_COMMON_ASSERT(row->type == OPT_TYPE_FUNC);
    }
}

int parse_number_in_range(const char* context_name, const char* text, OptionValueType type,
                          double min, double max, double* out)
{
    char* tail = nullptr;
    const char* error = nullptr;
    double d = av_strtod(text, &tail);
    // An empty text converts to 0 with nothing left over; it is no number all the same.
    if ( *tail || tail == text )
        error = "Expected number for %s but found: %s\n";
    else if ( d < min || d > max )
        error = "The value for %s was %s which is not within %f - %f\n";
    // The upper bound 2^63 itself has no 64-bit integer, and NaN has none at all.
    else if ( type == OPT_TYPE_INT64 &&
              (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0) ||
               d != static_cast<double>(static_cast<int64_t>(d))) )
        error = "Expected int64 for %s but found %s\n";
    else if ( type == OPT_TYPE_INT &&
              (!(d >= INT_MIN && d <= INT_MAX) || d != static_cast<double>(static_cast<int>(d))) )
        error = "Expected int for %s but found %s\n";
    else
    {
        *out = d;
        return 0;
    }
    // min and max are passed for every message; formats that have only two conversions ignore the
    // extra arguments.
    av_log(nullptr, AV_LOG_FATAL, error, context_name, text, min, max);
    return AVERROR(EINVAL);
}

int apply_option_value(void* context, const OptionEntry* row, const char* key, const char* argument,
                       const OptionEntry* table)
{
    // With OPT_AT_OFFSET, context must be the record that the offset was computed for.
    void* dst =
        (row->flags & OPT_AT_OFFSET) ? static_cast<char*>(context) + row->u.off : row->u.dst_ptr;
    char* file_text = nullptr;
    // A leading '/' means that the argument names a file holding the value. The slash is dropped,
    // so handlers and messages see the plain key.
    if ( key[0] == '/' )
    {
        key++;
        if ( row->type == OPT_TYPE_BOOL )
        {
            av_log(nullptr, AV_LOG_FATAL,
                   "Requested to load an argument from file for a bool option '%s'\n", row->name);
            return AVERROR(EINVAL);
        }
        file_text = argument ? read_file_to_string(argument) : nullptr;
        if ( !file_text )
        {
            av_log(nullptr, AV_LOG_FATAL, "Error reading the value for option '%s' from file: %s\n",
                   key, text_or_null(argument));
            return AVERROR(EINVAL);
        }
        // This text is freed before the function returns unless a STRING row took it over, so a
        // handler must copy whatever it wants to keep.
        argument = file_text;
    }

    SpecifiedOptionList* list = nullptr;
    int r = 0;
    if ( row->flags & OPT_SPECIFIER )
    {
        list = static_cast<SpecifiedOptionList*>(dst);
        r = append_list_entry(list, key, row, &dst);
    }
    if ( r >= 0 )
        r = store_value(context, row, key, argument, &file_text, dst);
    if ( r >= 0 && list )
    {
        // The type is recorded as stored, not as declared: a TIME list is marked INT64.
        // free_specified_option_list relies on it.
        list->type = list_value_type(row->type);
        list->canonical_row =
            (row->flags & OPT_HAS_CANONICAL) ? find_option_row(table, row->aliases.name) : row;
    }
    av_free(file_text);
    if ( r < 0 )
        return r;
    return (row->flags & OPT_EXITS) ? AVERROR_EXIT : 0;
}

int parse_one_option(void* context, const char* key, const char* argument, const OptionEntry* table)
{
    const OptionEntry* row = find_option_row(table, key);
    // "no" is stripped only when the full name has no row, so a row whose own name starts with
    // "no" wins. With a BOOL row "stats", the key "nostats" stores 0 and "stats" stores 1.
    if ( !row->name && key[0] == 'n' && key[1] == 'o' )
    {
        const OptionEntry* negated = find_option_row(table, key + 2);
        if ( negated->name )
        {
            row = negated;
            if ( row->type == OPT_TYPE_BOOL )
                argument = "0";
        }
    }
    else if ( row->name && row->type == OPT_TYPE_BOOL )
    {
        argument = "1";
    }
    if ( !row->name )
        row = &passthrough_row;
    if ( option_takes_argument(row) && !argument )
    {
        av_log(nullptr, AV_LOG_ERROR, "Missing argument for option '%s'\n", key);
        return AVERROR(EINVAL);
    }
    int r = apply_option_value(context, row, key, argument, table);
    if ( r < 0 )
        return r;
    // The "0" or "1" given to a BOOL row was made up above, so no following word was used.
    if ( row->type == OPT_TYPE_BOOL )
        return 0;
    if ( row->type != OPT_TYPE_FUNC )
        return 1;
    return (row->flags & OPT_TAKES_ARGUMENT) ? 1 : 0;
}

int parse_flat_options(void* context, int argc, char** argv, const OptionEntry* table,
                       PositionalHandler positional)
{
    make_utf8_argv(&argc, &argv);
    bool handle_options = true;
    for ( int i = 1; i < argc; i++ )
    {
        const char* word = argv[i];
        if ( handle_options && word[0] == '-' && word[1] )
        {
            if ( word[1] == '-' && !word[2] )
            {
                // Without a positional handler, "--" ends the parse successfully and the remaining
                // words are ignored.
                if ( !positional )
                    return 0;
                handle_options = false;
                continue;
            }
            int r =
                parse_one_option(context, word + 1, i + 1 < argc ? argv[i + 1] : nullptr, table);
            if ( r < 0 )
                return r;
            // Skips the argument just used: for "-t 5 in" with a value-taking row "t", r is 1 and
            // the loop goes on at "in".
            i += r;
        }
        else if ( positional )
        {
            int r = positional(context, word);
            if ( r < 0 )
                return r;
        }
    }
    return 0;
}

} // namespace cli_common
