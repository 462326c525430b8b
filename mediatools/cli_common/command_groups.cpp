/*
 * Splits a command line into groups of options, one for each input or output word, and applies a
 * group to its target later. split_argv_into_groups collects per-file options in current_group
 * until a separator or a plain word closes the group. Options that belong to the libraries wait
 * meanwhile in dictionaries shared by the whole process, and close_group moves them into the group
 * being closed. apply_option_group then works on one finished group, and free_split_command_line
 * releases them all. parse_early_options scans the raw words on its own, without needing a split.
 */
#include "mediatools/cli_common/command_groups.h"

#include "compat/winapi/winapi.h"
#include "mediatools/cli_common/logging.h"
#include "mediatools/cli_common/platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace cli_common {

// Set to 1 by parse_early_options and not reset here.
int hide_banner = 0;

namespace {

// Has no separator, so no word opens this group, and its zero flags make apply_option_group accept
// every option in it.
const ArgumentGroupKind global_kind = {"global", nullptr, 0};

// An option of a library option class, counted only when its own flags are set.
const AVOption* find_library_option(const AVClass* const* klass, const char* name, int search)
{
    // The address of a class pointer stands in for an object, because libav objects begin with
    // that pointer. The search flags must therefore include AV_OPT_SEARCH_FAKE_OBJ, or the lookup
    // could read past it.
    const AVOption* o = av_opt_find(const_cast<const AVClass**>(klass), name, nullptr, 0, search);
    return (o && o->flags) ? o : nullptr;
}

// A flags value that starts with a sign is added to the one stored before: "+a" and then "+b" give
// "+a+b". Any other value replaces the earlier one.
int store_routed(AVDictionary** dict, const char* key, const char* argument, const AVOption* o)
{
    int flags = (o->type == AV_OPT_TYPE_FLAGS && (argument[0] == '+' || argument[0] == '-'))
                    ? AV_DICT_APPEND
                    : 0;
    return av_dict_set(dict, key, argument, flags);
}

// Frees the option array and the dictionaries but not the group itself, which is an element of its
// list's array. The pointers are nulled, so a second call does nothing.
void free_group(ArgumentGroup* group)
{
    av_freep(&group->options);
    group->option_count = 0;
    av_dict_free(&group->codec_options);
    av_dict_free(&group->format_options);
    av_dict_free(&group->scaler_options);
    av_dict_free(&group->resampler_options);
}

// Keeps the key and value pointers as given, so the argument words must outlive the group.
int add_option(ArgumentGroup* group, const OptionEntry* row, const char* key, const char* value)
{
    // The array grows through a local count, and the group's own count changes only on success;
    // after a failure it still matches the filled entries.
    int count = group->option_count;
    int r = array_grow(&group->options, &count, group->option_count + 1);
    if ( r < 0 )
        return r;
    group->option_count = count;
    group->options[count - 1] = ParsedOption{row, key, value};
    return 0;
}

// Turns current_group into a finished entry of the list at kind_index, with argument as its file
// word. The options and dictionaries change owner here; none of them is copied.
int close_group(SplitCommandLine* split, int kind_index, const char* argument)
{
    ArgumentGroupList* list = &split->lists[kind_index];
    int count = list->group_count;
    int r = array_grow(&list->groups, &count, list->group_count + 1);
    if ( r < 0 )
        return r;
    list->group_count = count;
    ArgumentGroup* group = &list->groups[count - 1];
    *group = split->current_group;
    // Has to follow the struct copy, which would overwrite the kind with the empty one of
    // current_group.
    group->kind = list->kind;
    group->argument = argument;
    PendingLibraryOptions& pending = pending_library_options();
    group->codec_options = pending.codec_options;
    group->format_options = pending.format_options;
    group->scaler_options = pending.scaler_options;
    group->resampler_options = pending.resampler_options;
    // Drops the pointers without freeing, since the group owns the dictionaries now. Left in
    // place, they would be shared with the next group and freed twice.
    pending = PendingLibraryOptions{};
    // Clears the options pointer too, so the array just handed over has a single owner and the
    // next group starts empty.
    std::memset(&split->current_group, 0, sizeof(split->current_group));
    return 0;
}

// The first range runs from '+' to ':' and takes in the digits, comma, minus, dot and slash; the
// second is '@' and the capitals. Spaces, quotes and '=' fall outside, so a word with one of them
// gets quoted.
bool is_plain_report_byte(unsigned char c)
{
    return (c >= 0x2B && c <= 0x3A) || (c >= 0x40 && c <= 0x5A) || c == '_' ||
           (c >= 'a' && c <= 'z');
}

// Adds the parsed option to the group its row belongs to.
int add_row_option(SplitCommandLine* split, const OptionEntry* row, const char* key,
                   const char* value)
{
    // A global option lands in the global group wherever it stands on the line; a per-file one
    // waits for the next word that closes current_group.
    ArgumentGroup* group =
        (row->flags & OPT_PER_FILE) ? &split->current_group : &split->global_group;
    return add_option(group, row, key, value);
}

// Handles the word at argv[*i] as a table option, a separator, a library option or a negated
// bool; advances *i past what it used.
int split_one_word(SplitCommandLine* split, int argc, char** argv, const OptionEntry* table,
                   const ArgumentGroupKind* kinds, int kind_count, int* i)
{
    const char* opt = argv[*i] + 1;
    const char* next = *i + 1 < argc ? argv[*i + 1] : nullptr;

    // Separators come before the table, so they win over a row of the same name. A kind without
    // one is skipped here.
    for ( int k = 0; k < kind_count; k++ )
    {
        if ( !kinds[k].separator || std::strcmp(kinds[k].separator, opt) )
            continue;
        if ( !next )
        {
            av_log(nullptr, AV_LOG_ERROR, "Missing argument for option '%s'.\n", opt);
            return AVERROR(EINVAL);
        }
        // The next word becomes the group's argument even if it starts with a dash.
        int r = close_group(split, k, next);
        if ( r < 0 )
            return r;
        av_log(nullptr, AV_LOG_DEBUG, " matched as %s with argument '%s'.\n", kinds[k].name, next);
        *i += 2;
        return 0;
    }

    // A miss comes back as a row with a null name, not as a null pointer.
    const OptionEntry* row = find_option_row(table, opt);
    if ( row->name )
    {
        const char* value;
        // Such an option takes the next word if there is one; at the end of the line its value is
        // null, which later code must expect.
        if ( row->flags & OPT_EXITS )
        {
            value = next;
            *i += next ? 2 : 1;
        }
        else if ( option_takes_argument(row) )
        {
            if ( !next )
            {
                av_log(nullptr, AV_LOG_ERROR, "Missing argument for option '%s'.\n", opt);
                return AVERROR(EINVAL);
            }
            value = next;
            *i += 2;
        }
        else
        {
            value = "1";
            *i += 1;
        }
        int r = add_row_option(split, row, opt, value);
        if ( r < 0 )
            return r;
        av_log(nullptr, AV_LOG_DEBUG, " matched as option '%s' (%s) with argument '%s'.\n",
               row->name, row->help_text ? row->help_text : "", value ? value : "(null)");
        return 0;
    }

    // Library options always need a value, so the last word on the line is not tried as one.
    if ( next )
    {
        int r = route_unknown_option(nullptr, opt, next);
        if ( r >= 0 )
        {
            av_log(nullptr, AV_LOG_DEBUG, " matched as AVOption '%s' with argument '%s'.\n", opt,
                   next);
            *i += 2;
            return 0;
        }
        // Only "not found" goes on to the negated form. Any other failure means a library option
        // was recognised but refused, and ends the split.
        if ( r != AVERROR_OPTION_NOT_FOUND )
        {
            av_log(nullptr, AV_LOG_ERROR, "Error parsing option '%s' with argument '%s'.\n", opt,
                   next);
            return AVERROR(EINVAL);
        }
    }

    // For a bool row named "stats", "-nostats" is looked up as "stats" and stored with the value
    // "0". The key keeps its "no" as typed.
    if ( opt[0] == 'n' && opt[1] == 'o' )
    {
        const OptionEntry* negated = find_option_row(table, opt + 2);
        if ( negated->name && negated->type == OPT_TYPE_BOOL )
        {
            int r = add_row_option(split, negated, opt, "0");
            if ( r < 0 )
                return r;
            av_log(nullptr, AV_LOG_DEBUG, " matched as option '%s' (%s) with argument 0.\n",
                   negated->name, negated->help_text ? negated->help_text : "");
            *i += 1;
            return 0;
        }
    }
    av_log(nullptr, AV_LOG_ERROR, "Unrecognized option '%s'.\n", opt);
    return AVERROR_OPTION_NOT_FOUND;
}

// The thread count a codec would read from the text, parsed as the codec's own option parser
// does ("auto", expressions); -1 when it does not parse or lies below 0.
int64_t codec_thread_count(const char* argument)
{
    // A throwaway context lets the library do the parsing. If it cannot be allocated, the count
    // stays -1 and the text is reported as a bad count.
    AVCodecContext* probe = avcodec_alloc_context3(nullptr);
    int64_t count = -1;
    if ( probe && av_opt_set(probe, "threads", argument, 0) >= 0 )
        count = probe->thread_count;
    avcodec_free_context(&probe);
    return count;
}

} // namespace

// Accepts 0 to max_thread_count, both included. The count decides, while the given text is only
// quoted in the message.
int check_thread_count(const char* option, int64_t count, const char* given)
{
    if ( count >= 0 && count <= max_thread_count )
        return 0;
    if ( count < 0 )
        av_log(nullptr, AV_LOG_ERROR,
               "-%s: Thread count %s is not a whole number from 0 (automatic) to %d.\n", option,
               given, max_thread_count);
    else
        av_log(nullptr, AV_LOG_ERROR,
               "-%s: Thread count %s is too high: at most %d threads can be used.\n", option, given,
               max_thread_count);
    return AVERROR(EINVAL);
}

int check_thread_text(const char* option, const char* text)
{
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would make
    // a good number fail.
    errno = 0;
    const long long count = std::strtoll(text, &end, 10);
    // "8" passes; an empty text fails because nothing was read, "8x" because of the rest, and an
    // overflowing number through errno. All failures become -1, which check_thread_count rejects.
    const bool whole = end != text && !*end && errno == 0;
    return check_thread_count(option, whole ? count : -1, text);
}

// One instance serves the whole process, without a lock, so two command lines must not be split at
// the same time.
PendingLibraryOptions& pending_library_options()
{
    static PendingLibraryOptions pending;
    return pending;
}

// Offers the option to the codec, format, scaler and resampler classes in that order and stores it
// for the next group under its full key. Returns 0 when stored and AVERROR_OPTION_NOT_FOUND when
// no class knows it; other errors mean a refused value or a failed store.
int route_unknown_option(void*, const char* key, const char* argument)
{
    if ( !argument )
        return AVERROR(EINVAL);
    // Raises the log level at once, then goes on, as the key must still be found in a class.
    if ( !std::strcmp(key, "debug") || !std::strcmp(key, "fdebug") )
        av_log_set_level(AV_LOG_DEBUG);

    char stripped[128];
    // Cuts a stream specifier off for the codec lookup: "b:v" is searched as "b" but stored as
    // "b:v".
    size_t len = std::strcspn(key, ":");
    if ( len > sizeof(stripped) - 1 )
        len = sizeof(stripped) - 1;
    std::memcpy(stripped, key, len);
    stripped[len] = '\0';

    const AVClass* codec_class = avcodec_get_class();
    const AVClass* format_class = avformat_get_class();
    const AVClass* scaler_class = sws_get_class();
    const AVClass* resampler_class = swr_get_class();
    const int children = AV_OPT_SEARCH_CHILDREN | AV_OPT_SEARCH_FAKE_OBJ;
    PendingLibraryOptions& pending = pending_library_options();
    // Compares the cut name, so "threads:v" is checked as well, before anything is stored.
    if ( !std::strcmp(stripped, "threads") )
    {
        int r = check_thread_count(key, codec_thread_count(argument), argument);
        if ( r < 0 )
            return r;
    }

    const AVOption* o = find_library_option(&codec_class, stripped, children);
    // Lets a leading letter name the media type: "ab" is not found as such, so "b" is tried.
    // Without the children flag, only the codec context's own options count here.
    if ( !o && (key[0] == 'a' || key[0] == 's' || key[0] == 'v') )
        o = find_library_option(&codec_class, key + 1, AV_OPT_SEARCH_FAKE_OBJ);
    if ( o )
    {
        int r = store_routed(&pending.codec_options, key, argument, o);
        // Searched by the full key, so one with a specifier does not match a format option by its
        // bare name. A name known to both classes is stored for both.
        const AVOption* of = find_library_option(&format_class, key, children);
        if ( r >= 0 && of )
        {
            r = store_routed(&pending.format_options, key, argument, of);
            av_log(nullptr, AV_LOG_VERBOSE, "Routing option %s to both codec and muxer layer\n",
                   key);
        }
        return r < 0 ? r : 0;
    }
    if ( (o = find_library_option(&format_class, key, children)) )
    {
        int r = store_routed(&pending.format_options, key, argument, o);
        return r < 0 ? r : 0;
    }
    if ( (o = find_library_option(&scaler_class, key, children)) )
    {
        static const char* const refused[] = {"srcw", "srch",       "dstw",
                                              "dsth", "src_format", "dst_format"};
        for ( const char* name : refused )
        {
            if ( !std::strcmp(key, name) )
            {
                av_log(nullptr, AV_LOG_ERROR,
                       "Directly using swscale dimensions/format options is not supported, please "
                       "use the -s or -pix_fmt options\n");
                return AVERROR(EINVAL);
            }
        }
        int r = store_routed(&pending.scaler_options, key, argument, o);
        return r < 0 ? r : 0;
    }
    if ( (o = find_library_option(&resampler_class, key, children)) )
    {
        int r = store_routed(&pending.resampler_options, key, argument, o);
        return r < 0 ? r : 0;
    }
    return AVERROR_OPTION_NOT_FOUND;
}

// Plain words go to kinds[0], so at least one kind is needed, and kinds must outlive split, which
// points into it. After an error, the groups made so far stay in split for
// free_split_command_line. Old contents of split are overwritten, not freed.
int split_argv_into_groups(SplitCommandLine* split, int argc, char** argv, const OptionEntry* table,
                           const ArgumentGroupKind* kinds, int kind_count)
{
    // Gets the addresses of both, so it may replace them; the words must be read after this call.
    make_utf8_argv(&argc, &argv);
    std::memset(split, 0, sizeof(*split));
    split->lists =
        static_cast<ArgumentGroupList*>(av_calloc(kind_count, sizeof(ArgumentGroupList)));
    if ( !split->lists )
        return AVERROR(ENOMEM);
    // Set only once the array exists, so freeing after a failed allocation walks no lists.
    split->list_count = kind_count;
    for ( int k = 0; k < kind_count; k++ )
        split->lists[k].kind = &kinds[k];
    split->global_group.kind = &global_kind;
    split->global_group.argument = "";
    av_log(nullptr, AV_LOG_DEBUG, "Splitting the commandline.\n");

    // Index of the one word that "--" makes plain; -1 matches none. In "-- -a.mkv -y", "-a.mkv"
    // closes a group despite its dash, while "-y" is read as an option again.
    int positional_after_dashes = -1;
    for ( int i = 1; i < argc; )
    {
        const char* word = argv[i];
        av_log(nullptr, AV_LOG_DEBUG, "Reading option '%s' ...", word);
        if ( i != positional_after_dashes && !std::strcmp(word, "--") )
        {
            positional_after_dashes = i + 1;
            i++;
            continue;
        }
        // A lone "-" counts as a plain word too.
        if ( word[0] != '-' || !word[1] || i == positional_after_dashes )
        {
            int r = close_group(split, 0, word);
            if ( r < 0 )
                return r;
            av_log(nullptr, AV_LOG_DEBUG, " matched as %s.\n", kinds[0].name);
            i++;
            continue;
        }
        int r = split_one_word(split, argc, argv, table, kinds, kind_count, &i);
        if ( r < 0 )
            return r;
    }

    const PendingLibraryOptions& pending = pending_library_options();
    // Whatever is still here came after the last file word and belongs to no group. Global options
    // do not count, as they were stored elsewhere.
    if ( split->current_group.option_count || av_dict_count(pending.codec_options) ||
         av_dict_count(pending.format_options) )
        av_log(nullptr, AV_LOG_WARNING,
               "Trailing option(s) found in the command: may be ignored.\n");
    av_log(nullptr, AV_LOG_DEBUG, "Finished splitting the commandline.\n");
    return 0;
}

// Applies the options in the order typed and stops at the first failure; those before it stay
// applied.
int apply_option_group(void* context, ArgumentGroup* group, const OptionEntry* table)
{
    av_log(nullptr, AV_LOG_DEBUG, "Parsing a group of options: %s %s.\n", group->kind->name,
           group->argument);
    for ( int i = 0; i < group->option_count; i++ )
    {
        const ParsedOption* o = &group->options[i];
        // One flag in common is enough, and a kind with no flags accepts all options.
        if ( group->kind->flags && !(group->kind->flags & o->row->flags) )
        {
            av_log(nullptr, AV_LOG_ERROR,
                   "Option %s (%s) cannot be applied to %s %s -- you are trying to apply an input "
                   "option to an output file or vice versa. Move this option before the file it "
                   "belongs to.\n",
                   o->key, o->row->help_text ? o->row->help_text : "", group->kind->name,
                   group->argument);
            return AVERROR(EINVAL);
        }
        av_log(nullptr, AV_LOG_DEBUG, "Applying option %s (%s) with argument %s.\n", o->key,
               o->row->help_text ? o->row->help_text : "", o->value ? o->value : "(null)");
        int r = apply_option_value(context, o->row, o->key, o->value, table);
        if ( r < 0 )
            return r;
    }
    av_log(nullptr, AV_LOG_DEBUG, "Successfully parsed a group of options.\n");
    return 0;
}

// Also fits a split that failed halfway. The global and current groups need only their arrays
// freed, as dictionaries are attached to closed groups alone.
void free_split_command_line(SplitCommandLine* split)
{
    for ( int k = 0; k < split->list_count; k++ )
    {
        ArgumentGroupList* list = &split->lists[k];
        for ( int g = 0; g < list->group_count; g++ )
            free_group(&list->groups[g]);
        av_freep(&list->groups);
    }
    av_freep(&split->lists);
    split->list_count = 0;
    av_freep(&split->global_group.options);
    av_freep(&split->current_group.options);
    // Trailing options, or those of a failed split, may still wait here and would otherwise leak
    // into the next command line.
    free_pending_library_options();
}

void free_pending_library_options()
{
    PendingLibraryOptions& pending = pending_library_options();
    av_dict_free(&pending.resampler_options);
    av_dict_free(&pending.scaler_options);
    av_dict_free(&pending.format_options);
    av_dict_free(&pending.codec_options);
}

// Returns the index of the first match, or 0 for none, which is unambiguous because index 0 is the
// program name. It steps over arguments, so a value that looks like an option is not taken for
// one.
int find_option_in_argv(int argc, char** argv, const OptionEntry* table, const char* wanted)
{
    for ( int i = 1; i < argc; )
    {
        const char* word = argv[i];
        if ( word[0] != '-' )
        {
            i++;
            continue;
        }
        const char* name = word + 1;
        const OptionEntry* row = find_option_row(table, name);
        if ( !row->name && name[0] == 'n' && name[1] == 'o' )
            row = find_option_row(table, name + 2);
        if ( row->name )
        {
            if ( !std::strcmp(row->name, wanted) )
                return i;
            i += option_takes_argument(row) ? 2 : 1;
        }
        else
        {
            if ( !std::strcmp(name, wanted) )
                return i;
            // An option outside the table is assumed to take a value.
            i += 2;
        }
    }
    return 0;
}

std::string quote_report_word(const char* word)
{
    bool plain = true;
    for ( const char* p = word; *p; p++ )
        plain = plain && is_plain_report_byte(static_cast<unsigned char>(*p));
    if ( plain )
        return word;
    std::string out = "\"";
    for ( const char* p = word; *p; p++ )
    {
        unsigned char c = static_cast<unsigned char>(*p);
        // These four keep a special meaning inside double quotes in a shell, so each gets a
        // backslash.
        if ( c == '\\' || c == '"' || c == '$' || c == '`' )
        {
            out += '\\';
            out += static_cast<char>(c);
        }
        else if ( c < ' ' || c > '~' )
        {
            // The longest result is a backslash, "x", two digits and the ending zero: 5 bytes.
            // Byte 0xC3 becomes \xc3.
            char hex[8];
            std::snprintf(hex, sizeof(hex), "\\x%02x", c);
            out += hex;
        }
        else
        {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Meant to run before the split, so that the log level and the report already cover its messages.
// Fails only when the report is refused.
int parse_early_options(int argc, char** argv, const OptionEntry* table)
{
    int idx = find_option_in_argv(argc, argv, table, "loglevel");
    check_option_table(table);
    // "-v" counts only when "-loglevel" is absent, wherever the two stand.
    if ( !idx )
        idx = find_option_in_argv(argc, argv, table, "v");
    if ( idx && idx + 1 < argc )
        set_log_level_option(nullptr, "loglevel", argv[idx + 1]);

    idx = find_option_in_argv(argc, argv, table, "report");
    std::optional<std::string> settings = winapi::environment_utf8("VARIVEZA");
    if ( settings || idx )
    {
        keep_from_report(std::vector<std::string>(argv, argv + argc));
        if ( open_report_file(settings ? settings->c_str() : nullptr, nullptr) == report_refused )
            return report_refused;
        // The report may be missing even without a refusal, and the program then goes on without
        // it.
        if ( std::FILE* report = report_file() )
        {
            std::fputs("Command line:\n", report);
            for ( int i = 0; i < argc; i++ )
            {
                std::fputs(quote_report_word(argv[i]).c_str(), report);
                std::fputc(i < argc - 1 ? ' ' : '\n', report);
            }
            // Hands the line to the system now, so it is not lost in the buffer if the program
            // crashes later.
            std::fflush(report);
        }
    }
    if ( find_option_in_argv(argc, argv, table, "hide_banner") )
        hide_banner = 1;
    return 0;
}

// A null value makes av_dict_set delete the key, and exact case is asked for because the default
// ignores it. The two dictionaries must be different ones, since deleting from b would upset the
// walk through it.
void dict_remove_keys_of(AVDictionary** a, const AVDictionary* b)
{
    for ( const AVDictionaryEntry* t = libav_compat::dict_iterate(b, nullptr); t;
          t = libav_compat::dict_iterate(b, t) )
        av_dict_set(a, t->key, nullptr, AV_DICT_MATCH_CASE);
}

// Names just the first entry left over. Despite the fatal log level it only returns an error, so
// the caller has to stop.
int report_leftover_option(const AVDictionary* dict)
{
    const AVDictionaryEntry* t = libav_compat::dict_iterate(dict, nullptr);
    if ( !t )
        return 0;
    av_log(nullptr, AV_LOG_FATAL, "Option %s not found.\n", t->key);
    return AVERROR_OPTION_NOT_FOUND;
}

} // namespace cli_common
