/*
 * Turns the player's command line into values in g_options and prints its help text. The option
 * table pairs each name either with a field of g_options, which the shared parser fills directly,
 * or with a handler here that checks or converts the argument first. Positional words go through
 * opt_input_file, which accepts a single input. Once parsing has succeeded, option_values_playable
 * must be asked before the values are used, because it tests ranges that the table rows do not
 * express. Handlers return 0 or a negative error code, and strings they store are heap copies
 * owned by g_options.
 */
#include "mediatools/reeler/options.h"

#include "mediatools/cli_common/command_groups.h"
#include "mediatools/cli_common/help.h"
#include "mediatools/cli_common/logging.h"
#include "mediatools/cli_common/platform.h"
#include "mediatools/common_options/common_options.h"
#include "mediatools/reeler/player_state.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <string>

namespace reeler {

// The one set of options shared by the parser, the event loop and the shutdown code. It is not
// constant after parsing: full screen toggling and window resizing write back to it. The table
// rows hold addresses of its fields, so it has to stay at namespace scope for the whole run.
PlayerOptions g_options;

namespace {

using cli_common::OPT_ADVANCED;
using cli_common::OPT_AUDIO;
using cli_common::OPT_FOR_INPUT;
using cli_common::OPT_TAKES_ARGUMENT;
using cli_common::OPT_TYPE_BOOL;
using cli_common::OPT_TYPE_FLOAT;
using cli_common::OPT_TYPE_FUNC;
using cli_common::OPT_TYPE_INT;
using cli_common::OPT_TYPE_STRING;
using cli_common::OPT_TYPE_TIME;
using cli_common::OptionEntry;

// This build of the libraries reads standard input through "pipe:".
constexpr const char* kStandardInputUrl = "pipe:";

// Accepts a whole number from 1 to INT_MAX, so zero and negative sizes never reach the window
// code. The parser delivers a double, which holds each int exactly, so the cast loses nothing:
// "640" arrives as 640.0 and is stored as 640. On failure the old value in out is left alone and
// the negative code is passed up.
int parse_size(const char* option, const char* arg, std::atomic<int>* out)
{
    double number;
    int ret = cli_common::parse_number_in_range(option, arg, OPT_TYPE_INT, 1, INT_MAX, &number);
    if ( ret < 0 )
        return ret;
    *out = static_cast<int>(number);
    return 0;
}

int opt_width(void*, const char* opt, const char* arg)
{
    return parse_size(opt, arg, &g_options.screen_width);
}
int opt_height(void*, const char* opt, const char* arg)
{
    return parse_size(opt, arg, &g_options.screen_height);
}

// The lookup yields null for an unknown name, which ends parsing with an error rather than falling
// back to probing. The result is a descriptor owned by the library, so nothing here or at shutdown
// frees it.
int opt_input_format(void*, const char*, const char* arg)
{
    g_options.input_format = av_find_input_format(arg);
    if ( !g_options.input_format )
    {
        av_log(nullptr, AV_LOG_FATAL, "Unknown input format: %s\n", arg);
        return AVERROR(EINVAL);
    }
    return 0;
}

// Only the three exact, lower-case words are accepted. Unlike the other handlers, which return an
// error code to the parser, an unknown word ends the process here with status 1.
int opt_sync(void*, const char* opt, const char* arg)
{
    if ( !strcmp(arg, "audio") )
        g_options.sync_type = SYNC_AUDIO_MASTER;
    else if ( !strcmp(arg, "video") )
        g_options.sync_type = SYNC_VIDEO_MASTER;
    else if ( !strcmp(arg, "ext") )
        g_options.sync_type = SYNC_EXTERNAL_MASTER;
    else
    {
        av_log(nullptr, AV_LOG_ERROR, "Unknown value for %s: %s\n", opt, arg);
        exit(1);
    }
    return 0;
}

// Accepts a name or a number. SHOW_MODE_NONE doubles as the mark for "no name matched", and only
// then is the argument read as a number from 0 to SHOW_MODE_RDFT. For example "waves" is settled
// by the first step, while "1" matches no name, is parsed as 1.0 and stored as 1. If the number is
// refused too, the mode stays SHOW_MODE_NONE and the error is returned.
int opt_show_mode(void*, const char* opt, const char* arg)
{
    g_options.show_mode = !strcmp(arg, "video")   ? SHOW_MODE_VIDEO
                          : !strcmp(arg, "waves") ? SHOW_MODE_WAVES
                          : !strcmp(arg, "rdft")  ? SHOW_MODE_RDFT
                                                  : SHOW_MODE_NONE;
    if ( g_options.show_mode == SHOW_MODE_NONE )
    {
        double number;
        int ret =
            cli_common::parse_number_in_range(opt, arg, OPT_TYPE_INT, 0, SHOW_MODE_RDFT, &number);
        if ( ret < 0 )
            return ret;
        g_options.show_mode = static_cast<int>(number);
    }
    return 0;
}

// Each use of the option appends one filter graph, so the order on the command line is the order
// in which the w key steps through them.
int opt_add_video_filter(void*, const char*, const char* arg)
{
    // Growth works on a local count, so the shared one changes only after the array really has the
    // extra slot. With two filters stored, count goes from 2 to 3 and the new text lands in slot
    // 2.
    int count = g_options.video_filter_count;
    int ret = cli_common::array_grow(&g_options.video_filters, &count, count + 1);
    if ( ret < 0 )
        return ret;
    g_options.video_filter_count = count;
    // The copy is made after the count is raised. If it fails, the slot holds null, which av_freep
    // accepts when shutdown_player walks the array.
    g_options.video_filters[count - 1] = av_strdup(arg);
    return g_options.video_filters[count - 1] ? 0 : AVERROR(ENOMEM);
}

// Needs the option name as typed, with its suffix, because the media type is read from the text
// after the first colon: "codec:a" picks the audio decoder name. A plain "codec" has no colon and
// is refused.
int opt_forced_decoder(void*, const char* opt, const char* arg)
{
    const char* spec = strchr(opt, ':');
    if ( !spec )
    {
        av_log(nullptr, AV_LOG_ERROR, "No media specifier was specified in '%s' in option '%s'\n",
               arg, opt);
        return AVERROR(EINVAL);
    }
    spec++;
    char** target = nullptr;
    // Only the first letter after the colon decides, so "codec:audio" acts like "codec:a". An
    // empty suffix reads the terminating zero and ends in the default case.
    switch ( spec[0] )
    {
        case 'a':
            target = &g_options.audio_codec_name;
            break;
        case 's':
            target = &g_options.subtitle_codec_name;
            break;
        case 'v':
            target = &g_options.video_codec_name;
            break;
        default:
            av_log(nullptr, AV_LOG_ERROR, "Invalid media specifier '%s' in option '%s'\n", spec,
                   opt);
            return AVERROR(EINVAL);
    }
    // A decoder name may have been set before, by this option or by acodec, scodec or vcodec,
    // which share these fields. The earlier string is freed first, so the last one given wins
    // without a leak.
    av_freep(target);
    *target = av_strdup(arg);
    return *target ? 0 : AVERROR(ENOMEM);
}

// Builds a row whose argument goes to a handler. OPT_TAKES_ARGUMENT is added here for all such
// rows, which is why the handlers use arg without testing it for null.
OptionEntry func(const char* name, uint32_t flags, cli_common::OptionHandler handler,
                 const char* help, const char* argument_name)
{
    return OptionEntry{
        name,          OPT_TYPE_FUNC, flags | OPT_TAKES_ARGUMENT, {.func_arg = handler}, help,
        argument_name, {nullptr}};
}

// Builds a row that the parser writes straight to memory. The target travels as a void pointer, so
// the compiler cannot check that the type matches the field: a wrong pairing would write with the
// wrong size or format. Change the type here whenever the field's type changes.
OptionEntry value(const char* name, cli_common::OptionValueType type, uint32_t flags, void* target,
                  const char* help, const char* argument_name = nullptr)
{
    return OptionEntry{name, type, flags, {.dst_ptr = target}, help, argument_name, {nullptr}};
}

// Binds the rows to the fields of g_options by address. Several rows may share a field, as vcodec
// does with "codec:v". Values are stored unchecked against the player's own needs, so a new row
// with a restricted range also needs a test in option_values_playable or a handler of its own.
std::vector<OptionEntry> build_table()
{
    PlayerOptions& o = g_options;
    return cli_common::make_option_table({
        func("x", 0, opt_width, "force displayed width", "width"),
        func("y", 0, opt_height, "force displayed height", "height"),
        value("fs", OPT_TYPE_BOOL, 0, &o.full_screen, "force full screen"),
        value("an", OPT_TYPE_BOOL, 0, &o.audio_disable, "disable audio"),
        value("vn", OPT_TYPE_BOOL, 0, &o.video_disable, "disable video"),
        value("sn", OPT_TYPE_BOOL, 0, &o.subtitle_disable, "disable subtitling"),
        value("ast", OPT_TYPE_STRING, OPT_ADVANCED, &o.audio_spec, "select desired audio stream",
              "stream_specifier"),
        value("vst", OPT_TYPE_STRING, OPT_ADVANCED, &o.video_spec, "select desired video stream",
              "stream_specifier"),
        value("sst", OPT_TYPE_STRING, OPT_ADVANCED, &o.subtitle_spec,
              "select desired subtitle stream", "stream_specifier"),
        value("ss", OPT_TYPE_TIME, 0, &o.start_time, "seek to a given position in seconds", "pos"),
        value("t", OPT_TYPE_TIME, 0, &o.duration, "play  \"duration\" seconds of audio/video",
              "duration"),
        value("bytes", OPT_TYPE_INT, 0, &o.seek_by_bytes, "seek by bytes 0=off 1=on -1=auto",
              "val"),
        value("seek_interval", OPT_TYPE_FLOAT, 0, &o.seek_interval,
              "set seek interval for left/right keys, in seconds", "seconds"),
        value("nodisp", OPT_TYPE_BOOL, 0, &o.display_disable, "disable graphical display"),
        value("noborder", OPT_TYPE_BOOL, 0, &o.borderless, "borderless window"),
        value("alwaysontop", OPT_TYPE_BOOL, 0, &o.always_on_top, "window always on top"),
        value("volume", OPT_TYPE_INT, 0, &o.startup_volume, "set startup volume 0=min 100=max",
              "volume"),
        func("f", 0, opt_input_format, "force format", "fmt"),
        value("stats", OPT_TYPE_BOOL, OPT_ADVANCED, &o.show_status, "show status", ""),
        value("fast", OPT_TYPE_BOOL, OPT_ADVANCED, &o.fast, "non spec compliant optimizations", ""),
        value("genpts", OPT_TYPE_BOOL, OPT_ADVANCED, &o.genpts, "generate pts", ""),
        value("drp", OPT_TYPE_INT, OPT_ADVANCED, &o.decoder_reorder_pts,
              "let decoder reorder pts 0=off 1=on -1=auto", ""),
        value("lowres", OPT_TYPE_INT, OPT_ADVANCED, &o.lowres, "", ""),
        func("sync", OPT_ADVANCED, opt_sync, "set audio-video sync. type (type=audio/video/ext)",
             "type"),
        value("autoexit", OPT_TYPE_BOOL, OPT_ADVANCED, &o.autoexit, "exit at the end", ""),
        value("exitonkeydown", OPT_TYPE_BOOL, OPT_ADVANCED, &o.exit_on_keydown, "exit on key down",
              ""),
        value("exitonmousedown", OPT_TYPE_BOOL, OPT_ADVANCED, &o.exit_on_mousedown,
              "exit on mouse down", ""),
        value("loop", OPT_TYPE_INT, OPT_ADVANCED, &o.loop,
              "set number of times the playback shall be looped", "loop count"),
        value("framedrop", OPT_TYPE_BOOL, OPT_ADVANCED, &o.framedrop,
              "drop frames when cpu is too slow", ""),
        value("infbuf", OPT_TYPE_BOOL, OPT_ADVANCED, &o.infinite_buffer,
              "don't limit the input buffer size (useful with realtime streams)", ""),
        value("window_title", OPT_TYPE_STRING, 0, &o.window_title, "set window title",
              "window title"),
        value("left", OPT_TYPE_INT, OPT_ADVANCED, &o.window_left,
              "set the x position for the left of the window", "x pos"),
        value("top", OPT_TYPE_INT, OPT_ADVANCED, &o.window_top,
              "set the y position for the top of the window", "y pos"),
        func("vf", OPT_ADVANCED, opt_add_video_filter, "set video filters", "filter_graph"),
        value("af", OPT_TYPE_STRING, 0, &o.audio_filters, "set audio filters", "filter_graph"),
        value("rdftspeed", OPT_TYPE_INT, OPT_AUDIO | OPT_ADVANCED, &o.rdft_speed_ms, "rdft speed",
              "msecs"),
        func("showmode", 0, opt_show_mode, "select show mode (0 = video, 1 = waves, 2 = RDFT)",
             "mode"),
        value("i", OPT_TYPE_BOOL, 0, &o.input_flag_dummy, "read specified file", "input_file"),
        func("codec", 0, opt_forced_decoder, "force decoder", "decoder_name"),
        value("acodec", OPT_TYPE_STRING, OPT_ADVANCED, &o.audio_codec_name, "force audio decoder",
              "decoder_name"),
        value("scodec", OPT_TYPE_STRING, OPT_ADVANCED, &o.subtitle_codec_name,
              "force subtitle decoder", "decoder_name"),
        value("vcodec", OPT_TYPE_STRING, OPT_ADVANCED, &o.video_codec_name, "force video decoder",
              "decoder_name"),
        value("autorotate", OPT_TYPE_BOOL, 0, &o.autorotate, "automatically rotate video", ""),
        value("find_stream_info", OPT_TYPE_BOOL, OPT_ADVANCED | OPT_FOR_INPUT, &o.find_stream_info,
              "read and decode the streams to fill missing information with heuristics"),
        value("filter_threads", OPT_TYPE_INT, OPT_ADVANCED, &o.filter_threads,
              "number of filter threads per graph"),
        value("enable_vulkan", OPT_TYPE_BOOL, 0, &o.enable_vulkan, "enable vulkan renderer"),
        value("vulkan_params", OPT_TYPE_STRING, OPT_ADVANCED, &o.vulkan_params,
              "vulkan configuration using a list of key=value pairs separated by ':'"),
        value("hwaccel", OPT_TYPE_STRING, OPT_ADVANCED, &o.hwaccel, "use HW accelerated decoding"),
    });
}

// Help text only, kept in step by hand with the code that reacts: handle_key for most keys,
// run_event_loop for quitting and handle_mouse for the clicks. The page keys move by chapter
// instead of ten minutes when the input has more than one chapter.
constexpr const char* kKeyHelp[][2] = {
    {"q, ESC", "quit"},
    {"f", "toggle full screen"},
    {"p, SPC", "pause"},
    {"m", "toggle mute"},
    {"9, 0", "decrease and increase volume respectively"},
    {"/, *", "decrease and increase volume respectively"},
    {"a", "cycle audio channel in the current program"},
    {"v", "cycle video channel"},
    {"t", "cycle subtitle channel in the current program"},
    {"c", "cycle program"},
    {"w", "cycle video filters or show modes"},
    {"s", "activate frame-step mode"},
    {"left/right",
     "seek backward/forward 10 seconds or to custom interval if -seek_interval is set"},
    {"down/up", "seek backward/forward 1 minute"},
    {"page down/page up", "seek backward/forward 10 minutes"},
    {"right mouse click", "seek to percentage in file corresponding to fraction of width"},
    {"left double-click", "toggle full screen"},
};

} // namespace

// Builds the table on the first call and returns the same object afterwards. That matters because
// player_main hands out the bare data pointer, which must stay valid until the process ends.
const std::vector<OptionEntry>& player_option_table()
{
    static const std::vector<OptionEntry> table = build_table();
    return table;
}

// Runs after the whole command line is parsed and stops at the first bad value, so a user sees one
// reason at a time.
bool option_values_playable()
{
    // AV_NOPTS_VALUE means that no duration was given. It is itself a negative number, so it has
    // to be ruled out before the comparison with zero, or every run without -t would be refused.
    if ( g_options.duration != AV_NOPTS_VALUE && g_options.duration <= 0 )
    {
        // Durations are kept in microseconds and printed in seconds: a stored -2500000 is shown as
        // -2.5.
        av_log(nullptr, AV_LOG_FATAL,
               "Invalid duration for option t: %g (it must be more than 0 seconds)\n",
               static_cast<double>(g_options.duration) / 1000000);
        return false;
    }
    // The checker also wants the value as text. The temporary string lives until the full
    // expression ends, so its c_str stays valid during the call.
    if ( cli_common::check_thread_count("filter_threads", g_options.filter_threads,
                                        std::to_string(g_options.filter_threads).c_str()) < 0 )
        return false;
    // Infinity and NaN can be held by a floating-point option, but seek_relative later casts the
    // interval to an integer, which is undefined for both. Zero passes, since handle_key takes it
    // as "use 10 seconds".
    if ( !std::isfinite(g_options.seek_interval) )
    {
        av_log(nullptr, AV_LOG_FATAL,
               "Invalid seek interval for option seek_interval: %g (it must be a finite number of "
               "seconds)\n",
               static_cast<double>(g_options.seek_interval));
        return false;
    }
    if ( g_options.loop < 0 )
    {
        av_log(nullptr, AV_LOG_FATAL,
               "Invalid loop count for option loop: %d (it must be 0, for ever, or more)\n",
               g_options.loop);
        return false;
    }
    return true;
}

// Called by the parser for a word that is not an option. A second one is an error, not a
// replacement, so a misplaced argument is noticed instead of silently changing what is played.
int opt_input_file(void*, const char* word)
{
    if ( g_options.input_filename )
    {
        av_log(nullptr, AV_LOG_FATAL,
               "Argument '%s' provided as input filename, but '%s' was already specified.\n", word,
               g_options.input_filename);
        return AVERROR(EINVAL);
    }
    // Copied even when it is the constant, because shutdown_player releases the name with
    // av_freep, which needs memory from the library's allocator.
    g_options.input_filename = av_strdup(!strcmp(word, "-") ? kStandardInputUrl : word);
    return g_options.input_filename ? 0 : AVERROR(ENOMEM);
}

// Registered with set_program_info as the help printer; both parameters are ignored, so the full
// text is printed whatever they hold.
void print_player_help(const char*, const char*)
{
    cli_common::use_help_log_callback();
    av_log(nullptr, AV_LOG_INFO, "Simple media player\n");
    av_log(nullptr, AV_LOG_INFO, "usage: %s [options] input_file\n", "reeler");
    av_log(nullptr, AV_LOG_INFO, "\n");
    // Only a pointer is passed on, without a row count, so the rows themselves must show where the
    // table ends. OPT_ADVANCED changes places between the two calls, which splits the table into
    // its two sections.
    const OptionEntry* table = player_option_table().data();
    cli_common::print_option_section(table, "Main options:", 0, OPT_ADVANCED);
    cli_common::print_option_section(table, "Advanced options:", OPT_ADVANCED, 0);
    printf("\n");
    cli_common::print_class_options(avcodec_get_class(), AV_OPT_FLAG_DECODING_PARAM);
    cli_common::print_class_options(avformat_get_class(), AV_OPT_FLAG_DECODING_PARAM);
    cli_common::print_class_options(avfilter_get_class(), AV_OPT_FLAG_FILTERING_PARAM);
    printf("\nWhile playing:\n");
    for ( const auto& row : kKeyHelp )
        printf("%-20s%s\n", row[0], row[1]);
}

} // namespace reeler
