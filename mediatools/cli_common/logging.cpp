/*
 * Controls what the tools log and where it goes: the log level option, the report file, the start
 * banner and the version and build listings, followed by a few options that set library-wide
 * limits. The report's state sits in one object that the opening function fills and the log
 * callback reads. Names to be kept from the report must be registered before it is opened, because
 * they are checked only then. The help and report callbacks replace each other, as the media
 * library holds one log callback at a time.
 */
#include "mediatools/cli_common/logging.h"
#include "compat/output_guard/output_guard.h"

#include "mediatools/cli_common/build_facts.h"
#include "mediatools/cli_common/command_groups.h"
#include "mediatools/common_options/common_options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

namespace cli_common {

namespace {

struct LevelName
{
    const char* name;
    int level;
};

const LevelName level_names[] = {
    {"quiet", AV_LOG_QUIET},     {"panic", AV_LOG_PANIC},     {"fatal", AV_LOG_FATAL},
    {"error", AV_LOG_ERROR},     {"warning", AV_LOG_WARNING}, {"info", AV_LOG_INFO},
    {"verbose", AV_LOG_VERBOSE}, {"debug", AV_LOG_DEBUG},     {"trace", AV_LOG_TRACE},
};

// The state of the one report a process can have. The file stays null until a report is open;
// level is the highest message level written to it.
struct ReportState
{
    std::FILE* file = nullptr;
    int level = AV_LOG_DEBUG;
    // av_log_format_line reads and updates this to know whether the next text starts a new line
    // and needs a prefix, so it must survive from one message to the next.
    int print_prefix = 1;
    // Held while a line is formatted and written, since log messages can arrive from several
    // threads.
    std::mutex mutex;
    std::vector<std::string> kept_names;
};

ReportState& report_state()
{
    static ReportState state;
    return state;
}

// Makes the mismatch warning appear once per process, even if the configurations are printed
// again.
bool config_mismatch_warned = false;

const char* const indent = "  ";

// Accepts a text only if strtol consumes all of it: "12" passes, while an empty text, "12x" and a
// number too large for long are refused. *value may have been written even when the result is
// false.
bool read_decimal(const char* text, long* value)
{
    if ( !*text )
        return false;
    char* tail = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    *value = std::strtol(text, &tail, 10);
    return !*tail && errno != ERANGE;
}

void print_version_lines(const char* prefix, int level)
{
    const ProgramInfo& info = program_info();
    // There is no newline here; the notice on the next line completes the same line of output.
    av_log(nullptr, level, "%s version %s", info.name, program_version_text());
    av_log(nullptr, level, "%s\n", banner_notice().c_str());
    av_log(nullptr, level, "%sbuilt with %s\n", prefix, KV_COMPILER_IDENT);
    av_log(nullptr, level, "%sconfiguration: %s\n", prefix, program_configuration());
}

// Prints the configuration of only those libraries whose string differs from the program's, with
// the warning before the first of them.
void print_library_configurations(const char* prefix, int level)
{
    const libav_compat::LibraryInfo* libs = libav_compat::library_table();
    for ( int i = 0; i < libav_compat::library_count; i++ )
    {
        const char* config = libs[i].configuration();
        if ( !std::strcmp(config, program_configuration()) )
            continue;
        if ( !config_mismatch_warned )
        {
            av_log(nullptr, level, "%sWARNING: library configuration mismatch\n", prefix);
            config_mismatch_warned = true;
        }
        av_log(nullptr, level, "%s%-11s configuration: %s\n", prefix, libs[i].name, config);
    }
}

// Prints the version compiled against and the version running, side by side. A version packs
// major, minor and micro into one number: 0x020304 has 2 above bit 16, 3 in the next eight bits
// and 4 in the lowest eight.
void print_library_versions(const char* prefix, int level)
{
    const libav_compat::LibraryInfo* libs = libav_compat::library_table();
    for ( int i = 0; i < libav_compat::library_count; i++ )
    {
        unsigned built = libs[i].compiled_version;
        unsigned running = libs[i].running_version();
        av_log(nullptr, level, "%slib%-11s %2d.%3d.%3d / %2d.%3d.%3d\n", prefix, libs[i].name,
               built >> 16, (built >> 8) & 255, built & 255, running >> 16, (running >> 8) & 255,
               running & 255);
    }
}

} // namespace

const char* program_configuration()
{
    return KV_CONFIGURATION;
}

const char* program_version_text()
{
    // The release of the media libraries the program runs on, as they report it.
    return av_version_info();
}

const char* compiler_ident()
{
    return KV_COMPILER_IDENT;
}

// Writes to standard output and ignores the level, so the current log level does not hide help or
// version text once this callback is installed.
void help_log_callback(void*, int, const char* format, va_list args)
{
    std::vfprintf(stdout, format, args);
}

void use_help_log_callback()
{
    av_log_set_callback(help_log_callback);
}

// Parses optional flag words followed by an optional level name or number. "repeat+level+verbose"
// starts from cleared flags, lets repeated messages through, turns the level prefix on and selects
// verbose. "-level" only changes a flag and keeps the level. Flags and level are set only once the
// whole argument is understood, so an invalid one changes neither.
int set_log_level_option(void*, const char*, const char* argument)
{
    if ( !argument )
        return AVERROR(EINVAL);
    const int current_flags = av_log_get_flags();
    int flags = current_flags;
    const char* p = argument;
    bool token_read = false;
    // A leading sign means a change to the current flags; without one, the words given replace
    // them.
    if ( *p != '+' && *p != '-' )
        flags = 0;
    for ( ;; )
    {
        const char* start = p;
        char cmd = 0;
        if ( *p == '+' || *p == '-' )
            cmd = *p++;
        if ( !std::strncmp(p, "repeat", 6) )
        {
            // The library's flag suppresses repeats while the option word allows them, so the sign
            // works the other way round from "level".
            if ( cmd == '-' )
                flags |= AV_LOG_SKIP_REPEATED;
            else
                flags &= ~AV_LOG_SKIP_REPEATED;
            p += 6;
        }
        else if ( !std::strncmp(p, "level", 5) )
        {
            if ( cmd == '-' )
                flags &= ~AV_LOG_PRINT_LEVEL;
            else
                flags |= AV_LOG_PRINT_LEVEL;
            p += 5;
        }
        else
        {
            // Steps back over a sign that was read but not followed by a flag word. For "-8" the
            // minus belongs to the number and must still be there when it is parsed.
            p = start;
            break;
        }
        token_read = true;
    }
    if ( !*p )
    {
        av_log_set_flags(flags);
        return 0;
    }
    // The plus only joins the level to the words before it. Without a flag word, as in plain
    // "info", the flags cleared at the start are put back.
    if ( *p == '+' )
        p++;
    else if ( !token_read )
        flags = current_flags;

    for ( const LevelName& l : level_names )
    {
        if ( !std::strcmp(l.name, p) )
        {
            av_log_set_flags(flags);
            av_log_set_level(l.level);
            return 0;
        }
    }
    long level = 0;
    // long can be wider than int, so the range is checked before the cast.
    if ( read_decimal(p, &level) && level >= INT_MIN && level <= INT_MAX )
    {
        av_log_set_flags(flags);
        av_log_set_level(static_cast<int>(level));
        return 0;
    }
    av_log(nullptr, AV_LOG_FATAL, "Invalid loglevel \"%s\". Possible levels are numbers or:\n", p);
    for ( const LevelName& l : level_names )
        av_log(nullptr, AV_LOG_FATAL, "\"%s\"\n", l.name);
    return AVERROR(EINVAL);
}

// Expands %p to the program name, %t to the local time stamp and %% to a percent sign. Other
// letters after a percent sign are dropped with it: for a program named tool, "%p%%x%q" gives
// "tool%x".
std::string expand_report_name(const char* templ, const char* program, const struct tm& t)
{
    std::string name;
    for ( const char* p = templ; *p; p++ )
    {
        if ( *p != '%' )
        {
            name += *p;
            continue;
        }
        p++;
        // A lone percent sign at the end is dropped. The break is needed because the loop's own
        // increment would step past the terminator.
        if ( !*p )
            break;
        if ( *p == 'p' )
        {
            name += program;
        }
        else if ( *p == 't' )
        {
            char stamp[32];
            // struct tm counts years from 1900 and months from 0.
            std::snprintf(stamp, sizeof(stamp), "%04d%02d%02d-%02d%02d%02d", t.tm_year + 1900,
                          t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
            name += stamp;
        }
        else if ( *p == '%' )
        {
            name += '%';
        }
    }
    return name;
}

// Replaces the whole list, so a second call drops the names of the first.
void keep_from_report(std::vector<std::string> names)
{
    report_state().kept_names = std::move(names);
}

std::FILE* report_file()
{
    return report_state().file;
}

// Opens the report and routes logging through it. Settings are key=value pairs separated by
// colons, with the keys file and level; null uses the defaults. If a report is already open, it
// returns 0 and leaves *out untouched. A name refused by the output guard returns report_refused,
// and other failures return a negative error code.
int open_report_file(const char* settings, std::FILE** out)
{
    ReportState& report = report_state();
    if ( report.file )
        return 0;
    std::time_t now = std::time(nullptr);
    struct tm local
    {};
    localtime_r(&now, &local);

    std::string templ = "%p-%t.log";
    bool level_given = false;
    int level = report.level;
    const char* env = settings;
    int pairs = 0;
    while ( env && *env )
    {
        char* key = nullptr;
        char* value = nullptr;
        int r = av_opt_get_key_value(&env, "=", ":", 0, &key, &value);
        if ( r < 0 )
        {
            // A text that can't be parsed ends the loop, and the report is still opened with the
            // values read so far. The message appears only if an earlier pair was understood.
            if ( pairs )
            {
                char error[64];
                av_strerror(r, error, sizeof(error));
                av_log(nullptr, AV_LOG_ERROR, "Failed to parse VARIVEZA environment variable: %s\n",
                       error);
            }
            break;
        }
        // The parser stops at the separator, so it is stepped over to reach the next key.
        if ( *env )
            env++;
        pairs++;
        if ( !std::strcmp(key, "file") )
        {
            templ = value;
        }
        else if ( !std::strcmp(key, "level") )
        {
            long v = 0;
            if ( !read_decimal(value, &v) || v < INT_MIN || v > INT_MAX )
            {
                av_log(nullptr, AV_LOG_FATAL, "Invalid report file level\n");
                // key and value are allocated for each pair; this early return bypasses the frees
                // at the end of the loop.
                av_free(key);
                av_free(value);
                return AVERROR(EINVAL);
            }
            level = static_cast<int>(v);
            level_given = true;
        }
        else
        {
            av_log(nullptr, AV_LOG_ERROR, "Unknown key '%s' in VARIVEZA\n", key);
        }
        av_free(key);
        av_free(value);
    }

    std::string name = expand_report_name(templ.c_str(), program_info().name, local);
    // An empty string means the name is allowed. This has to come before fopen, whose "w" mode
    // would already have emptied an existing file.
    std::string refusal = output_guard::refusal("Report file", name, report.kept_names);
    if ( !refusal.empty() )
    {
        av_log(nullptr, AV_LOG_FATAL, "%s\n", refusal.c_str());
        return report_refused;
    }
    // A given level is used as it is. Otherwise the report gets at least debug (48): a console
    // level of info (32) gives 48, and trace (56) gives 56.
    report.level = level_given ? level : std::max(report.level, av_log_get_level());
    std::FILE* file = std::fopen(name.c_str(), "w");
    if ( !file )
    {
        // Saved at once, because the logging call below may change errno.
        int err = errno;
        av_log(nullptr, AV_LOG_ERROR, "Failed to open report \"%s\": %s\n", name.c_str(),
               std::strerror(err));
        return AVERROR(err);
    }
    // The file is set before the callback is installed and the first message logged, so that
    // message can already reach the report.
    report.file = file;
    av_log_set_callback(report_log_callback);
    av_log(
        nullptr, AV_LOG_INFO,
        "%s started on %04d-%02d-%02d at %02d:%02d:%02d\nReport written to \"%s\"\nLog level: %d\n",
        program_info().name, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
        local.tm_min, local.tm_sec, name.c_str(), report.level);
    if ( out )
        *out = file;
    return 0;
}

// Sends each message to the console as usual and also to the report if its level qualifies. The
// default callback uses up args, so the second formatting needs its own copy, taken beforehand.
void report_log_callback(void* context, int level, const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    av_log_default_callback(context, level, format, args);
    ReportState& report = report_state();
    {
        std::lock_guard<std::mutex> lock(report.mutex);
        char line[1024];
        // Formatting happens before the level test, so the prefix state also follows messages that
        // are not written. Text beyond the 1024-byte buffer is cut off in the report.
        av_log_format_line(context, level, format, copy, line, sizeof(line), &report.print_prefix);
        if ( report.file && level <= report.level )
        {
            std::fputs(line, report.file);
            // Flushing after each line keeps the report complete up to the last message if the
            // program ends abruptly.
            std::fflush(report.file);
        }
    }
    va_end(copy);
}

void print_program_banner(int argc, char** argv, const OptionEntry* table)
{
    if ( find_option_in_argv(argc, argv, table, "version") || hide_banner )
        return;
    // Below the info level nothing of the banner shows (without a report file), and printing
    // it would load the device and filter libraries for their versions.
    if ( av_log_get_level() < AV_LOG_INFO && !report_file() )
        return;
    print_version_lines(indent, AV_LOG_INFO);
    print_library_configurations(indent, AV_LOG_INFO);
    print_library_versions(indent, AV_LOG_INFO);
}

// The help callback is installed first so that the lines go to standard output whatever the log
// level is.
int print_version_info(void*, const char*, const char*)
{
    use_help_log_callback();
    print_version_lines("", AV_LOG_INFO);
    print_library_versions("", AV_LOG_INFO);
    return 0;
}

// Prints one configure option per line. Spaces before "--" become '~' as cut marks, and the mark
// after "pkg-config" is turned back into a space, since there the dashes belong to the option's
// value: "--a --b=pkg-config --static" gives the two lines "--a" and "--b=pkg-config --static".
int show_buildconf(void*, const char*, const char*)
{
    use_help_log_callback();
    std::string config = program_configuration();
    for ( size_t pos = 0; (pos = config.find(" --", pos)) != std::string::npos; pos += 3 )
        config[pos] = '~';
    for ( size_t pos = 0; (pos = config.find("pkg-config~", pos)) != std::string::npos; pos += 11 )
        config[pos + 10] = ' ';
    av_log(nullptr, AV_LOG_INFO, "\n%sconfiguration:\n", indent);
    size_t start = 0;
    for ( ;; )
    {
        size_t end = config.find('~', start);
        std::string piece =
            config.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if ( !piece.empty() )
            av_log(nullptr, AV_LOG_INFO, "%s%s%s\n", indent, indent, piece.c_str());
        if ( end == std::string::npos )
            break;
        start = end + 1;
    }
    return 0;
}

int show_license(void*, const char*, const char*)
{
    const char* name = program_info().name;
    std::printf("%s is free software; you can redistribute it and/or modify\n"
                "it under the terms of the GNU General Public License as published by\n"
                "the Free Software Foundation; either version 2 of the License, or\n"
                "(at your option) any later version.\n"
                "\n"
                "%s is distributed in the hope that it will be useful,\n"
                "but WITHOUT ANY WARRANTY; without even the implied warranty of\n"
                "MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.  See the\n"
                "GNU General Public License for more details.\n"
                "\n"
                "You should have received a copy of the GNU General Public License\n"
                "along with %s; if not, write to the Free Software\n"
                "Foundation, Inc., 51 Franklin Street, Fifth Floor, Boston, MA 02110-1301 USA\n",
                name, name, name);
    return 0;
}

int set_max_alloc_option(void*, const char*, const char* argument)
{
    long v = 0;
    if ( !argument || !read_decimal(argument, &v) || v < INT_MIN || v > INT_MAX )
    {
        av_log(nullptr, AV_LOG_FATAL, "Invalid max_alloc \"%s\".\n", argument ? argument : "");
        return AVERROR(EINVAL);
    }
    av_max_alloc(static_cast<size_t>(v));
    return 0;
}

int set_cpu_flags_option(void*, const char*, const char* argument)
{
    // Starting from the detected flags lets the argument add or remove single features instead of
    // having to list them all.
    unsigned flags = static_cast<unsigned>(av_get_cpu_flags());
    int r = av_parse_cpu_caps(&flags, argument);
    if ( r < 0 )
        return r;
    av_force_cpu_flags(static_cast<int>(flags));
    return 0;
}

namespace {

// The option functions find the class through the first member of the object they are given, so
// klass must stay first.
struct CpuCountHolder
{
    const AVClass* klass;
    int count;
};

// count accepts -1 up to INT_MAX. The entry with a null name ends the table.
const AVOption cpucount_options[] = {
    {"count",
     nullptr,
     offsetof(CpuCountHolder, count),
     AV_OPT_TYPE_INT,
     {.i64 = -1},
     -1,
     INT_MAX,
     0,
     nullptr},
    {nullptr, nullptr, 0, AV_OPT_TYPE_INT, {.i64 = 0}, 0, 0, 0, nullptr},
};

AVClass make_cpucount_class()
{
    AVClass c{};
    c.class_name = "cpucount";
    c.item_name = av_default_item_name;
    c.option = cpucount_options;
    c.version = LIBAVUTIL_VERSION_INT;
    return c;
}

const AVClass cpucount_class = make_cpucount_class();

} // namespace

// Uses the option evaluator on a temporary holder, so the argument gets the library's number
// syntax and the table's range check. The result goes into the local count, not into the holder. A
// value below 1 leaves the CPU count to detection.
int set_cpu_count_option(void*, const char*, const char* argument)
{
    CpuCountHolder holder = {&cpucount_class, -1};
    const AVOption* o = av_opt_find(&holder, "count", nullptr, 0, 0);
    int count = -1;
    int r = av_opt_eval_int(&holder, o, argument, &count);
    if ( r < 0 )
        return r;
    av_cpu_force_count(count);
    return 0;
}

// Opens a report with the default name and level; if one is already open, it stays in use.
int start_report_option(void*, const char*, const char*)
{
    return open_report_file(nullptr, nullptr);
}

} // namespace cli_common
