// The prober's own option rows and their handlers.
#include "mediatools/sondar/options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mediatools/sondar/probe.h"

namespace sondar {
namespace {

using cli_common::OptionEntry;

// "-" names standard input or output. The libraries of this build have no "fd:" protocol;
// "pipe:" without a number is the same standard stream.
constexpr const char* kStandardStreamUrl = "pipe:";

// Shared by the handlers that show one fixed section: it selects that section with everything
// nested in it. The result is always 0, the success code of an option handler, so callers can
// return this call directly.
int mark_section(int id)
{
    show_section_subtree(id);
    return 0;
}

// Looks the name up among the demuxers the libraries know. The result is stored before it is
// tested, so an unknown name clears a format forced by an earlier -f as well as failing with
// EINVAL.
int opt_format(void*, const char*, const char* arg)
{
    g_settings.input_format = av_find_input_format(arg);
    if ( !g_settings.input_format )
    {
        av_log(nullptr, AV_LOG_ERROR, "Unknown input format: %s\n", arg);
        return AVERROR(EINVAL);
    }
    return 0;
}

// Switches on the same four settings that -unit, -prefix, -byte_binary_prefix and -sexagesimal
// reach one at a time through their own table rows.
int opt_pretty(void*, const char*, const char*)
{
    g_settings.show_value_unit = 1;
    g_settings.use_value_prefix = 1;
    g_settings.use_byte_value_binary_prefix = 1;
    g_settings.use_value_sexagesimal_format = 1;
    return 0;
}

// Prints the tree at once, while the options are still being read, instead of recording a flag;
// its table row carries OPT_EXITS for that reason.
int opt_sections(void*, const char*, const char*)
{
    print_section_tree();
    return 0;
}

int opt_show_error(void*, const char*, const char*)
{
    return mark_section(PROBE_SECTION_ERROR);
}
int opt_show_format(void*, const char*, const char*)
{
    return mark_section(PROBE_SECTION_FORMAT);
}
int opt_show_frames(void*, const char*, const char*)
{
    return mark_section(PROBE_SECTION_FRAMES);
}
int opt_show_packets(void*, const char*, const char*)
{
    return mark_section(PROBE_SECTION_PACKETS);
}
int opt_show_programs(void*, const char*, const char*)
{
    return mark_section(PROBE_SECTION_PROGRAMS);
}
int opt_show_stream_groups(void*, const char*, const char*)
{
    return mark_section(PROBE_SECTION_STREAM_GROUPS);
}
int opt_show_streams(void*, const char*, const char*)
{
    return mark_section(PROBE_SECTION_STREAMS);
}
int opt_show_chapters(void*, const char*, const char*)
{
    return mark_section(PROBE_SECTION_CHAPTERS);
}
int opt_show_program_version(void*, const char*, const char*)
{
    return mark_section(PROBE_SECTION_PROGRAM_VERSION);
}
int opt_show_library_versions(void*, const char*, const char*)
{
    return mark_section(PROBE_SECTION_LIBRARY_VERSIONS);
}
// Selects two sections in one go. mark_section cannot fail, so dropping the first result loses no
// error.
int opt_show_versions(void*, const char*, const char*)
{
    mark_section(PROBE_SECTION_PROGRAM_VERSION);
    return mark_section(PROBE_SECTION_LIBRARY_VERSION);
}
int opt_show_pixel_formats(void*, const char*, const char*)
{
    return mark_section(PROBE_SECTION_PIXEL_FORMATS);
}

// Applies one name of -show_entries to every section it names; returns the match count.
int match_section(const char* name, bool show_all, const std::vector<const char*>& keys)
{
    // The loop does not stop at the first hit, because one plain name may belong to several
    // sections; the count can therefore exceed 1, and 0 means that the name is unknown.
    int matches = 0;
    for ( int id = 0; id < PROBE_SECTION_COUNT; ++id )
    {
        // A section is passed over only if the name differs from its plain name and also from its
        // unique name, where it has one.
        const ProbeSection& s = section(id);
        if ( strcmp(name, s.name) && (!s.unique_name || strcmp(name, s.unique_name)) )
            continue;
        matches++;
        av_log(nullptr, AV_LOG_DEBUG, "'%s' matches section with unique name '%s'\n", name,
               section_unique_name(s));
        // With show_all the whole subtree is selected. Otherwise the given keys go to this section
        // alone, and the sections nested in it are not touched from here.
        if ( show_all )
            show_section_subtree(id);
        else
            select_section_entries(id, keys.data(), static_cast<int>(keys.size()));
    }
    return matches;
}

// Parses SECTION[=KEY,KEY...] items separated by ':'. For "stream=index,codec_name:format" the
// first round passes the keys index and codec_name for "stream", and the second selects the whole
// of "format". On success the result is the positive match count of the last item, so callers must
// treat only negative values as errors. An empty argument selects nothing and returns 0.
int opt_show_entries(void*, const char* opt, const char* arg)
{
    const char* p = arg;
    int ret = 0;
    while ( *p )
    {
        // av_get_token copies the text up to a terminator, handles quoting and escapes, and leaves
        // p on the terminator without consuming it. That is why the steps below look at *p and
        // move past it themselves.
        char* name = av_get_token(&p, "=:");
        if ( !name )
        {
            av_log(nullptr, AV_LOG_ERROR, "Missing section name for option '%s'\n", opt);
            return AVERROR(EINVAL);
        }
        std::vector<char*> entries;
        bool show_all = true;
        // A '=' turns off show_all even when no key follows it, so "stream=" passes an empty key
        // list and does not select the whole subtree.
        if ( *p == '=' )
        {
            show_all = false;
            p++;
            while ( *p && *p != ':' )
            {
                char* entry = av_get_token(&p, ",:");
                if ( !entry )
                    break;
                av_log(nullptr, AV_LOG_VERBOSE,
                       "Adding '%s' to the entries to show in section '%s'\n", entry, name);
                entries.push_back(entry);
                // Only the comma is consumed here. A ':' stays in place so that it ends the key
                // loop and is skipped once, at the bottom of the outer loop.
                if ( *p == ',' )
                    p++;
            }
        }
        // The keys are borrowed from entries, which are freed right after the call, so nothing
        // reached through match_section may keep these pointers.
        std::vector<const char*> keys(entries.begin(), entries.end());
        ret = match_section(name, show_all, keys);
        // A name without a match becomes an error here, but the loop is left only after the tokens
        // below have been freed.
        if ( ret == 0 )
        {
            av_log(nullptr, AV_LOG_ERROR, "No match for section '%s'\n", name);
            ret = AVERROR(EINVAL);
        }
        for ( char* e : entries )
            av_free(e);
        av_free(name);
        if ( ret <= 0 )
            break;
        // Steps over the ':' between items. At the end of the text p must stay on the terminating
        // null, or the loop condition would read past it.
        if ( *p )
            p++;
    }
    return ret;
}

// The three words are compared without regard to case, so "Always" and "always" mean the same.
int opt_show_optional_fields(void*, const char*, const char* arg)
{
    if ( !av_strcasecmp(arg, "always") )
    {
        g_settings.show_optional_fields = SHOW_OPTIONAL_FIELDS_ALWAYS;
    }
    else if ( !av_strcasecmp(arg, "never") )
    {
        g_settings.show_optional_fields = SHOW_OPTIONAL_FIELDS_NEVER;
    }
    else if ( !av_strcasecmp(arg, "auto") )
    {
        g_settings.show_optional_fields = SHOW_OPTIONAL_FIELDS_AUTO;
    }
    else if ( g_settings.show_optional_fields == SHOW_OPTIONAL_FIELDS_AUTO )
    {
        // The numeric form is read as a whole number from -1 to 1. The parser hands back a double,
        // which is cast to the int setting only after the range check has passed.
        double number;
        int ret = cli_common::parse_number_in_range("show_optional_fields", arg,
                                                    cli_common::OPT_TYPE_INT, -1, 1, &number);
        if ( ret < 0 )
            return ret;
        g_settings.show_optional_fields = static_cast<int>(number);
    }
    return 0;
}

// Parses START%END, where either side may be missing: "10%+20" starts at 10 s and lasts 20 s,
// stored as 10000000 and 20000000 microseconds with end_is_offset set. "%+#42" ends after 42
// frames, and a lone "%" sets no bound. The interval must come in zeroed, since only the flags
// that apply are set to 1. On failure it may be half filled and has to be thrown away.
int parse_read_interval(const char* spec, ReadInterval* interval)
{
    // The '%' is overwritten to split the text, so the work is done on a copy; the caller still
    // prints its own text whole when this fails.
    char* copy = av_strdup(spec);
    if ( !copy )
        return AVERROR(ENOMEM);
    int ret = 0;
    char* p = copy;
    // Declared before the first goto, since C++ does not allow a jump forward over an initialized
    // variable into its scope.
    char* next = nullptr;
    if ( !*p )
    {
        av_log(nullptr, AV_LOG_ERROR, "Invalid empty interval specification\n");
        ret = AVERROR(EINVAL);
        goto end;
    }
    // Without a '%' next stays null and the whole text is the start. With one, the start is cut
    // off at that point and next holds the rest, which may be empty.
    next = strchr(p, '%');
    if ( next )
        *next++ = 0;
    if ( *p )
    {
        interval->has_start = 1;
        // A leading '+' makes the start relative. It is removed before parsing, because the flag
        // already carries that meaning.
        if ( *p == '+' )
        {
            interval->start_is_offset = 1;
            p++;
        }
        // The last argument, 1, asks for a duration instead of a calendar date, so the result is
        // in microseconds.
        if ( (ret = av_parse_time(&interval->start, p, 1)) < 0 )
        {
            av_log(nullptr, AV_LOG_ERROR, "Invalid interval start specification '%s'\n", p);
            goto end;
        }
    }
    if ( next && *next )
    {
        p = next;
        interval->has_end = 1;
        if ( *p == '+' )
        {
            interval->end_is_offset = 1;
            p++;
        }
        // A frame count is recognized only after a '+'. In "10%#42" the '#' goes to the time
        // parser below, which rejects it.
        if ( interval->end_is_offset && *p == '#' )
        {
            p++;
            char* tail = nullptr;
            // strtoll reports overflow only through errno and never clears it, so an old ERANGE
            // would make a good count look bad.
            errno = 0;
            long long count = strtoll(p, &tail, 10);
            interval->duration_frames = 1;
            // "#" alone gives no count at all, not a count of 0.
            if ( tail == p || *tail || count < 0 || errno == ERANGE )
            {
                av_log(nullptr, AV_LOG_ERROR,
                       "Invalid or negative value '%s' for duration number of frames\n", p);
                ret = AVERROR(EINVAL);
                goto end;
            }
            interval->end = count;
        }
        else
        {
            interval->duration_frames = 0;
            if ( (ret = av_parse_time(&interval->end, p, 1)) < 0 )
            {
                av_log(nullptr, AV_LOG_ERROR, "Invalid interval end/duration specification '%s'\n",
                       p);
                goto end;
            }
        }
    }
// Success and failure both pass through here, so the copy is freed once on every path.
end:
    av_free(copy);
    return ret;
}

// Replaces the whole interval list with the one in the argument, split at commas: "1%2,3%4" gives
// two intervals with ids 0 and 1. The new array reaches g_settings only when every part has
// parsed.
int opt_read_intervals(void*, const char*, const char* arg)
{
    char* spec = av_strdup(arg);
    if ( !spec )
        return AVERROR(ENOMEM);
    // The number of parts is one more than the number of commas, so an empty argument still counts
    // as one part and is then rejected as an empty interval.
    int count = 1;
    for ( const char* p = spec; *p; ++p )
        count += *p == ',';
    // The old list goes first, pointer and count together, so any failure below leaves an empty
    // list and not a count without an array.
    av_freep(&g_settings.read_intervals);
    g_settings.read_intervals_count = 0;
    // The zeroed memory is what parse_read_interval relies on for the flags it does not set.
    auto* intervals = static_cast<ReadInterval*>(av_calloc(count, sizeof(ReadInterval)));
    if ( !intervals )
    {
        av_free(spec);
        return AVERROR(ENOMEM);
    }
    int ret = 0;
    char* p = spec;
    for ( int i = 0; i < count; ++i )
    {
        // Cuts the text at the next comma. next is null only in the last round, because count was
        // taken from the same commas, so p is never used as null.
        char* next = strchr(p, ',');
        if ( next )
            *next++ = 0;
        intervals[i].id = i;
        ret = parse_read_interval(p, &intervals[i]);
        if ( ret < 0 )
        {
            av_log(nullptr, AV_LOG_ERROR, "Error parsing read interval #%d '%s'\n", i, p);
            break;
        }
        av_log(nullptr, AV_LOG_VERBOSE, "Parsed log interval ");
        log_read_interval(&intervals[i], nullptr, AV_LOG_VERBOSE);
        p = next;
    }
    // Freed only after the loop, since p points into this text and the error message prints it.
    av_free(spec);
    if ( ret < 0 )
    {
        av_free(intervals);
        return ret;
    }
    g_settings.read_intervals = intervals;
    g_settings.read_intervals_count = count;
    return 0;
}

// Takes the input or output file name (`what`) once; "-" stands for the standard stream.
int set_file_name(char** name, const char* what, const char* arg)
{
    // The first name wins: a second one is reported and refused with EINVAL, and the stored name
    // is left alone.
    if ( *name )
    {
        av_log(nullptr, AV_LOG_ERROR,
               "Argument '%s' provided as %s filename, but '%s' was already specified.\n", arg,
               what, *name);
        return AVERROR(EINVAL);
    }
    *name = av_strdup(!strcmp(arg, "-") ? kStandardStreamUrl : arg);
    return *name ? 0 : AVERROR(ENOMEM);
}

// Both -i and a bare word on the command line come through here, so they share a single input
// name.
int set_input_name(const char* arg)
{
    return set_file_name(&g_settings.input_filename, "input", arg);
}

// EINVAL can only mean that a name was already set, so just that case is turned into success;
// running out of memory still fails.
int opt_input_file_i(void*, const char*, const char* arg)
{
    int ret = set_input_name(arg);
    return ret == AVERROR(EINVAL) ? 0 : ret; // a second -i is reported and ignored
}

int opt_output_file(void*, const char*, const char* arg)
{
    return set_file_name(&g_settings.output_filename, "output", arg);
}

// Unlike the input and output names, this one may be given repeatedly: the earlier copy is freed
// and the last value stays.
int opt_print_filename(void*, const char*, const char* arg)
{
    av_freep(&g_settings.print_input_filename);
    g_settings.print_input_filename = av_strdup(arg);
    return g_settings.print_input_filename ? 0 : AVERROR(ENOMEM);
}

constexpr uint32_t ARG = cli_common::OPT_TAKES_ARGUMENT;

// Builds a row that calls a handler. Rows without ARG take no value, and their handlers ignore the
// argument parameter.
constexpr OptionEntry func(const char* name, uint32_t flags, cli_common::OptionHandler handler,
                           const char* help, const char* argument_name = nullptr)
{
    return OptionEntry{
        name,     cli_common::OPT_TYPE_FUNC, flags, {.func_arg = handler}, help, argument_name,
        {nullptr}};
}

// Builds a row that writes straight into a variable. The type must match what target points to,
// because the void pointer hides any mismatch from the compiler.
OptionEntry value(const char* name, cli_common::OptionValueType type, void* target,
                  const char* help, const char* argument_name = nullptr, uint32_t flags = 0)
{
    return OptionEntry{name, type, flags, {.dst_ptr = target}, help, argument_name, {nullptr}};
}

std::vector<OptionEntry> build_table()
{
    using cli_common::OPT_TYPE_BOOL;
    using cli_common::OPT_TYPE_INT;
    using cli_common::OPT_TYPE_STRING;
    // The rows keep addresses of fields in g_settings, so that object has to stay in place as long
    // as the table is used. Aliases such as -of and -output_format simply share one address.
    ProberSettings& s = g_settings;
    return cli_common::make_option_table({
        func("f", ARG, opt_format, "force format", "format"),
        value("unit", OPT_TYPE_BOOL, &s.show_value_unit, "show unit of the displayed values"),
        value("prefix", OPT_TYPE_BOOL, &s.use_value_prefix,
              "use SI prefixes for the displayed values"),
        value("byte_binary_prefix", OPT_TYPE_BOOL, &s.use_byte_value_binary_prefix,
              "use binary prefixes for byte units"),
        value("sexagesimal", OPT_TYPE_BOOL, &s.use_value_sexagesimal_format,
              "use sexagesimal format HOURS:MM:SS.MICROSECONDS for time units"),
        func("pretty", 0, opt_pretty,
             "prettify the format of displayed values, make it more human readable"),
        value("output_format", OPT_TYPE_STRING, &s.output_format,
              "set the output printing format (available formats are: default, compact, csv, flat, "
              "ini, json, xml)",
              "format"),
        value("print_format", OPT_TYPE_STRING, &s.output_format,
              "alias for -output_format (deprecated)"),
        value("of", OPT_TYPE_STRING, &s.output_format, "alias for -output_format", "format"),
        value("select_streams", OPT_TYPE_STRING, &s.stream_specifier,
              "select the specified streams", "stream_specifier"),
        func("sections", cli_common::OPT_EXITS, opt_sections,
             "print sections structure and section information, and exit"),
        value("show_data", OPT_TYPE_BOOL, &s.show_data, "show packets data"),
        value("show_data_hash", OPT_TYPE_STRING, &s.data_hash_name, "show packets data hash"),
        func("show_error", 0, opt_show_error, "show probing error"),
        func("show_format", 0, opt_show_format, "show format/container info"),
        func("show_frames", 0, opt_show_frames, "show frames info"),
        func("show_entries", ARG, opt_show_entries, "show a set of specified entries",
             "entry_list"),
        value("show_log", OPT_TYPE_INT, &s.show_log, "show log"),
        func("show_packets", 0, opt_show_packets, "show packets info"),
        func("show_programs", 0, opt_show_programs, "show programs info"),
        func("show_stream_groups", 0, opt_show_stream_groups, "show stream groups info"),
        func("show_streams", 0, opt_show_streams, "show streams info"),
        func("show_chapters", 0, opt_show_chapters, "show chapters info"),
        value("count_frames", OPT_TYPE_BOOL, &s.count_frames,
              "count the number of frames per stream"),
        value("count_packets", OPT_TYPE_BOOL, &s.count_packets,
              "count the number of packets per stream"),
        func("show_program_version", 0, opt_show_program_version, "show sondar version"),
        func("show_library_versions", 0, opt_show_library_versions, "show library versions"),
        func("show_versions", 0, opt_show_versions, "show program and library versions"),
        func("show_pixel_formats", 0, opt_show_pixel_formats, "show pixel format descriptions"),
        func("show_optional_fields", ARG, opt_show_optional_fields, "show optional fields"),
        value("show_private_data", OPT_TYPE_BOOL, &s.show_private_data, "show private data"),
        value("private", OPT_TYPE_BOOL, &s.show_private_data, "same as show_private_data"),
        value("bitexact", OPT_TYPE_BOOL, &s.bitexact, "force bitexact output"),
        func("read_intervals", ARG, opt_read_intervals, "set read intervals", "read_intervals"),
        func("i", ARG, opt_input_file_i, "read specified file", "input_file"),
        func("o", ARG, opt_output_file, "write to specified output", "output_file"),
        func("print_filename", ARG, opt_print_filename, "override the printed input filename",
             "print_file"),
        value("find_stream_info", OPT_TYPE_BOOL, &s.find_stream_info,
              "read and decode the streams to fill missing information with heuristics", nullptr,
              cli_common::OPT_ADVANCED | cli_common::OPT_FOR_INPUT),
    });
}

} // namespace

const std::vector<OptionEntry>& prober_option_table()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls see the same rows.
    static const std::vector<OptionEntry> table = build_table();
    return table;
}

// Handles bare words. In contrast to -i, a second input name is an error here, since the EINVAL is
// passed on.
int prober_input_handler(void*, const char* word)
{
    return set_input_name(word);
}

// Copies the section selection into g_show, which the printers test. It has to run after the last
// option has been handled, because a section selected later would not show up in these flags.
void compute_show_flags()
{
    ShowFlags& f = g_show;
    auto has = [](int id) { return section_has_entries_to_show(id); };
    f.chapters = has(PROBE_SECTION_CHAPTERS);
    f.error = has(PROBE_SECTION_ERROR);
    f.format = has(PROBE_SECTION_FORMAT);
    f.frames = has(PROBE_SECTION_FRAMES);
    f.library_versions = has(PROBE_SECTION_LIBRARY_VERSIONS);
    f.packets = has(PROBE_SECTION_PACKETS);
    f.pixel_formats = has(PROBE_SECTION_PIXEL_FORMATS);
    f.pixel_format_flags = has(PROBE_SECTION_PIXEL_FORMAT_FLAGS);
    f.pixel_format_components = has(PROBE_SECTION_PIXEL_FORMAT_COMPONENTS);
    f.program_version = has(PROBE_SECTION_PROGRAM_VERSION);
    f.programs = has(PROBE_SECTION_PROGRAMS);
    f.stream_groups = has(PROBE_SECTION_STREAM_GROUPS);
    f.stream_group_components = has(PROBE_SECTION_STREAM_GROUP_COMPONENTS);
    f.stream_group_disposition = has(PROBE_SECTION_STREAM_GROUP_DISPOSITION);
    f.streams = has(PROBE_SECTION_STREAMS);
    // One flag serves all three places where a stream is printed, as print_stream tests it without
    // looking at its variant. Selecting the disposition of program streams alone must therefore
    // turn it on too.
    f.stream_disposition = has(PROBE_SECTION_STREAM_DISPOSITION) ||
                           has(PROBE_SECTION_PROGRAM_STREAM_DISPOSITION) ||
                           has(PROBE_SECTION_STREAM_GROUP_STREAM_DISPOSITION);
    f.chapter_tags = has(PROBE_SECTION_CHAPTER_TAGS);
    f.format_tags = has(PROBE_SECTION_FORMAT_TAGS);
    f.frame_tags = has(PROBE_SECTION_FRAME_TAGS);
    f.packet_tags = has(PROBE_SECTION_PACKET_TAGS);
    f.program_tags = has(PROBE_SECTION_PROGRAM_TAGS);
    f.stream_group_tags = has(PROBE_SECTION_STREAM_GROUP_TAGS);
    f.stream_tags = has(PROBE_SECTION_STREAM_TAGS) || has(PROBE_SECTION_PROGRAM_STREAM_TAGS) ||
                    has(PROBE_SECTION_STREAM_GROUP_STREAM_TAGS);
}

} // namespace sondar
