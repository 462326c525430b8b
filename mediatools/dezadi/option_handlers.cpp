/*
 * Turns command-line options that need more than storing a value into changes of the run's state.
 * A handler gets the option's context, the name it was given by and its text; it may replay the
 * option through the table under another name, put it into the file group's library dictionaries,
 * or store it in the shared settings, and a negative return means failure. Names of files to be
 * written are compared with the run's inputs, so set_run_inputs has to be called before those
 * checks. Order on the command line matters too: targets and stream maps look at the inputs
 * already opened, and a filter device has to exist before it is named.
 */
#include "mediatools/dezadi/option_handlers.h"

#include "mediatools/dezadi/flag_text.h"
#include "mediatools/dezadi/hw_device.h"

#include "mediatools/cli_common/platform.h"
#include "mediatools/dezadi/transcoder.h"

#include "compat/output_guard/output_guard.h"
#include "compat/winapi/console.h"
#include "compat/winapi/winapi.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <ctime>
#include <string>
#include <vector>

namespace dezadi {

using namespace cli_common;

namespace {

// Every -filter_complex text, joined into one description so that graphs chain by label.
std::string complex_graph_text;

int add_complex_graph(const char* text)
{
    // The separator goes between texts only, so a single graph stays as it was typed: "a" and then
    // "b" gives "a;b". An empty description would not parse with a leading ';', and none can arise
    // here.
    if ( !complex_graph_text.empty() )
        complex_graph_text += ';';
    complex_graph_text += text;
    return 0;
}
// Becomes true once a filter device was found and set; a failed lookup leaves it false. Nothing
// here clears it, so a second filter device is refused.
bool filter_device_set = false;

// The cast is unchecked: a handler that uses it must be registered for options whose context is a
// FileOptions. opt_sdp_file, for one, gets a Scheduler instead.
FileOptions* file_options(void* context)
{
    return static_cast<FileOptions*>(context);
}

// Runs the option again through the table under the name in key, with the same context, so the
// value is parsed and stored just as if the user had typed that name.
int apply_as(void* context, const char* key, const char* arg)
{
    return parse_one_option(context, key, arg, transcoder_options());
}

// Bypasses the option table and writes straight into the group's codec dictionary. With flags 0 a
// later value replaces an earlier one of the same key, and the dictionary keeps its own copies of
// both strings.
int set_codec_option(FileOptions* o, const char* key, const char* arg)
{
    return av_dict_set(&o->g->codec_options, key, arg, 0);
}

} // namespace

// True means refused, with the error already logged, so the caller only has to clean up and
// return. The text must not be null; an empty one matches no prefix and gives false.
bool refuses_view_specifier(const char* rest, void* logctx)
{
    if ( !av_strstart(rest, "view:", nullptr) && !av_strstart(rest, "vidx:", nullptr) &&
         !av_strstart(rest, "vpos:", nullptr) )
        return false;
    // Multi-view decoding does not exist in these libraries.
    av_log(logctx, AV_LOG_ERROR, "View specifiers are not supported by these libraries: %s\n",
           rest);
    return true;
}

// Null tells the caller that no graph text was given. Otherwise the pointer leads into the shared
// string, so it holds only until another graph is added.
const char* complex_graph_description()
{
    return complex_graph_text.empty() ? nullptr : complex_graph_text.c_str();
}

// This handler and the short ones after it ignore the name they were called by and replay a fixed
// name with a media specifier: the argument "mpeg4" here becomes "codec:v" = "mpeg4". Checking the
// value is left to the table row.
int opt_video_codec(void* c, const char*, const char* arg)
{
    return apply_as(c, "codec:v", arg);
}
int opt_audio_codec(void* c, const char*, const char* arg)
{
    return apply_as(c, "codec:a", arg);
}
int opt_subtitle_codec(void* c, const char*, const char* arg)
{
    return apply_as(c, "codec:s", arg);
}
int opt_data_codec(void* c, const char*, const char* arg)
{
    return apply_as(c, "codec:d", arg);
}
int opt_video_frames(void* c, const char*, const char* arg)
{
    return apply_as(c, "frames:v", arg);
}
int opt_audio_frames(void* c, const char*, const char* arg)
{
    return apply_as(c, "frames:a", arg);
}
int opt_data_frames(void* c, const char*, const char* arg)
{
    return apply_as(c, "frames:d", arg);
}
int opt_video_filters(void* c, const char*, const char* arg)
{
    return apply_as(c, "filter:v", arg);
}
int opt_audio_filters(void* c, const char*, const char* arg)
{
    return apply_as(c, "filter:a", arg);
}
int opt_audio_qscale(void* c, const char*, const char* arg)
{
    return apply_as(c, "q:a", arg);
}

// Moves the first letter of the old name to the end as a stream specifier: "vtag" becomes "tag:v"
// and "atag" becomes "tag:a". The key must therefore have at least one character before its real
// name.
int opt_old2new_tag(void* c, const char* key, const char* arg)
{
    char* s = av_asprintf("%s:%c", key + 1, *key);
    if ( !s )
        return AVERROR(ENOMEM);
    int r = apply_as(c, s, arg);
    av_free(s);
    return r;
}

// The bare name is taken to mean video. A name with a specifier keeps it, because key + 6 skips
// the six letters of "qscale": "qscale:a" becomes "q" + ":a", that is "q:a".
int opt_qscale(void* c, const char* key, const char* arg)
{
    if ( !std::strcmp(key, "qscale") )
    {
        av_log(nullptr, AV_LOG_WARNING, "Please use -q:a or -q:v, -qscale is ambiguous\n");
        return apply_as(c, "q:v", arg);
    }
    std::string k = std::string("q") + (key + 6);
    return apply_as(c, k.c_str(), arg);
}

// Settles which stream type a bitrate is for: "ab" becomes "b:a", a bare "b" becomes "b:v" with a
// warning, and a name that has its specifier, such as "b:v:0", goes on unchanged. The value lands
// in the codec dictionary as text, so the library parses it later.
int opt_bitrate(void* c, const char* key, const char* arg)
{
    FileOptions* o = file_options(c);
    if ( !std::strcmp(key, "ab") )
        return set_codec_option(o, "b:a", arg);
    if ( !std::strcmp(key, "b") )
    {
        av_log(nullptr, AV_LOG_WARNING, "Please use -b:a or -b:v, -b is ambiguous\n");
        return set_codec_option(o, "b:v", arg);
    }
    return set_codec_option(o, key, arg);
}

// Follows the rule of opt_bitrate: the bare name means video and brings a warning, while
// "profile:a" is stored as it stands.
int opt_profile(void* c, const char* key, const char* arg)
{
    FileOptions* o = file_options(c);
    if ( !std::strcmp(key, "profile") )
    {
        av_log(nullptr, AV_LOG_WARNING,
               "Please use -profile:a or -profile:v, -profile is ambiguous\n");
        return set_codec_option(o, "profile:v", arg);
    }
    return set_codec_option(o, key, arg);
}

// One value is stored in two places: as global metadata, "timecode=01:00:00:00" for example, and
// as the codec option "gop_timecode".
int opt_timecode(void* c, const char*, const char* arg)
{
    char* tcr = av_asprintf("timecode=%s", arg);
    if ( !tcr )
        return AVERROR(ENOMEM);
    int r = apply_as(c, "metadata:g", tcr);
    av_free(tcr);
    // The codec option is set only when the metadata was accepted, and r then carries the result
    // of whichever step came last.
    if ( r >= 0 )
        r = set_codec_option(file_options(c), "gop_timecode", arg);
    return r;
}

// Turns a point in time into a "creation_time" metadata entry in UTC and replays it as a metadata
// option. The deprecation warning comes only after the time was parsed and formatted.
int opt_recording_timestamp(void* c, const char* key, const char* arg)
{
    int64_t us = 0;
    // The last argument 0 makes the library read a date rather than a duration; the result is
    // microseconds since the epoch.
    int r = av_parse_time(&us, arg, 0);
    if ( r < 0 )
        return r;
    // The division drops the fraction, since the tag is written in whole seconds: 1500000
    // microseconds become 1.
    time_t seconds = static_cast<time_t>(us / 1000000);
    struct tm tm;
    char buf[128];
    // strftime returns 0 when the text does not fit, and the buffer's content is then unspecified,
    // so it must not be used as metadata.
    if ( !gmtime_r(&seconds, &tm) ||
         !strftime(buf, sizeof(buf), "creation_time=%Y-%m-%dT%H:%M:%S%z", &tm) )
        return -1;
    r = apply_as(c, "metadata", buf);
    av_log(nullptr, AV_LOG_WARNING,
           "%s is deprecated, set the 'creation_time' metadata tag instead.\n", key);
    return r;
}

// Splits "index:value" at its first colon and stores the halves as key and value: "0:33" gives the
// key "0" and the value "33". A later option for the same index replaces the earlier one.
int opt_streamid(void* c, const char* key, const char* arg)
{
    FileOptions* o = file_options(c);
    char idx_str[16];
    // The split writes a terminator over the colon, which the constant argument does not allow, so
    // it works on a copy.
    av_strlcpy(idx_str, arg, sizeof(idx_str));
    char* p = std::strchr(idx_str, ':');
    if ( !p )
    {
        av_log(nullptr, AV_LOG_FATAL,
               "Invalid value '%s' for option '%s', required syntax is 'index:value'\n", arg, key);
        return AVERROR(EINVAL);
    }
    *p++ = '\0';
    return av_dict_set(&o->streamid, idx_str, p, 0);
}

// Adds one file name to the output's list of attachments; the list owns the duplicated string.
int opt_attach(void* c, const char*, const char* arg)
{
    FileOptions* o = file_options(c);
    // The array is grown through a local count. The real count rises only after the name was
    // duplicated, so a failed allocation never leaves it covering an entry without a name.
    int count = o->nb_attachments;
    int r = array_grow(&o->attachments, &count, count + 1);
    if ( r < 0 )
        return r;
    o->attachments[o->nb_attachments] = av_strdup(arg);
    if ( !o->attachments[o->nb_attachments] )
        return AVERROR(ENOMEM);
    o->nb_attachments++;
    return 0;
}

// Expands one target name into a whole set of format, codec, size and rate options. The television
// norm comes from a prefix such as "pal-" or, without one, from the frame rate of an input's
// video, so it can only be guessed from inputs opened before this option. On a match av_strstart
// moves arg past the prefix, leaving "dvd" of "pal-dvd" for the lookup below.
int opt_target(void* c, const char*, const char* arg)
{
    FileOptions* o = file_options(c);
    enum
    {
        PAL,
        NTSC,
        FILM,
        UNKNOWN
    } norm = UNKNOWN;
    // Indexed by norm, so its order must follow the enumerators: PAL is 0 and gives "25", NTSC is
    // 1, FILM is 2. UNKNOWN has no entry; it returns with an error before the table is read.
    static const char* const frame_rates[] = {"25", "30000/1001", "24000/1001"};
    if ( av_strstart(arg, "pal-", &arg) )
        norm = PAL;
    else if ( av_strstart(arg, "ntsc-", &arg) )
        norm = NTSC;
    else if ( av_strstart(arg, "film-", &arg) )
        norm = FILM;
    if ( norm == UNKNOWN )
    {
        // The break below leaves only the loop over streams; the test of norm here is what stops
        // the search from going on to the next file.
        for ( int j = 0; j < nb_input_files && norm == UNKNOWN; j++ )
            for ( unsigned i = 0; i < input_files[j]->ctx->nb_streams; i++ )
            {
                AVStream* st = input_files[j]->ctx->streams[i];
                // A zero numerator would divide by zero below, so such a stream is passed over.
                if ( st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || !st->time_base.num )
                    continue;
                // Frames per second times 1000, cut to an integer, so fractional rates can be
                // compared exactly: 1/25 gives 25000, 1001/30000 gives 29970 and 1001/24000 gives
                // 23976. The cast comes before the multiplication because den * 1000 may not fit
                // in an int.
                int64_t fr = static_cast<int64_t>(st->time_base.den) * 1000 / st->time_base.num;
                if ( fr == 25000 )
                {
                    norm = PAL;
                    break;
                }
                // Film-rate input counts as NTSC here, so the output rate becomes 30000/1001. The
                // film rate itself is chosen only by the "film-" prefix.
                if ( fr == 29970 || fr == 23976 )
                {
                    norm = NTSC;
                    break;
                }
            }
        if ( norm != UNKNOWN )
            av_log(nullptr, AV_LOG_INFO, "Assuming %s for target.\n", norm == PAL ? "PAL" : "NTSC");
    }
    if ( norm == UNKNOWN )
    {
        av_log(nullptr, AV_LOG_FATAL,
               "Could not determine norm (PAL/NTSC/NTSC-Film) for target.\n");
        av_log(nullptr, AV_LOG_FATAL,
               "Please prefix target with \"pal-\", \"ntsc-\" or \"film-\",\n");
        av_log(nullptr, AV_LOG_FATAL, "or set a framerate with \"-r xxx\".\n");
        return AVERROR(EINVAL);
    }
    // Per target, in the order applied: table rows (true) and library options (false). The
    // values "$size", "$rate", "$gop" and "$pix_fmt" depend on the norm.
    struct Setting
    {
        bool table_row;
        const char* key;
        const char* value;
    };
    static const Setting vcd[] = {{true, "codec:v", "mpeg1video"},
                                  {true, "codec:a", "mp2"},
                                  {true, "f", "vcd"},
                                  {true, "s", "$size"},
                                  {true, "r", "$rate"},
                                  {false, "g", "$gop"},
                                  {false, "b:v", "1150000"},
                                  {false, "maxrate:v", "1150000"},
                                  {false, "minrate:v", "1150000"},
                                  {false, "bufsize:v", "327680"},
                                  {false, "b:a", "224000"},
                                  {true, "ar", "44100"},
                                  {true, "ac", "2"},
                                  {false, "packetsize", "2324"},
                                  {false, "muxrate", "1411200"}};
    static const Setting svcd[] = {{true, "codec:v", "mpeg2video"},
                                   {true, "codec:a", "mp2"},
                                   {true, "f", "svcd"},
                                   {true, "s", "$size"},
                                   {true, "r", "$rate"},
                                   {true, "pix_fmt", "yuv420p"},
                                   {false, "g", "$gop"},
                                   {false, "b:v", "2040000"},
                                   {false, "maxrate:v", "2516000"},
                                   {false, "minrate:v", "0"},
                                   {false, "bufsize:v", "1835008"},
                                   {false, "scan_offset", "1"},
                                   {false, "b:a", "224000"},
                                   {true, "ar", "44100"},
                                   {false, "packetsize", "2324"}};
    static const Setting dvd[] = {{true, "codec:v", "mpeg2video"},
                                  {true, "codec:a", "ac3"},
                                  {true, "f", "dvd"},
                                  {true, "s", "$size"},
                                  {true, "r", "$rate"},
                                  {true, "pix_fmt", "yuv420p"},
                                  {false, "g", "$gop"},
                                  {false, "b:v", "6000000"},
                                  {false, "maxrate:v", "9000000"},
                                  {false, "minrate:v", "0"},
                                  {false, "bufsize:v", "1835008"},
                                  {false, "packetsize", "2048"},
                                  {false, "muxrate", "10080000"},
                                  {false, "b:a", "448000"},
                                  {true, "ar", "48000"}};
    // All rows of this target go through the option table, and it is the only one that uses
    // "$pix_fmt".
    static const Setting dv[] = {
        {true, "f", "dv"},    {true, "s", "$size"},  {true, "pix_fmt", "$pix_fmt"},
        {true, "r", "$rate"}, {true, "ar", "48000"}, {true, "ac", "2"}};
    struct Target
    {
        const char* name;
        const Setting* settings;
        size_t count;
        const char* pal_size;
        const char* other_size;
    };
    static const Target targets[] = {
        {"vcd", vcd, std::size(vcd), "352x288", "352x240"},
        {"svcd", svcd, std::size(svcd), "480x576", "480x480"},
        {"dvd", dvd, std::size(dvd), "720x576", "720x480"},
    };
    // Kept out of the list above because it is matched by its first letters and not by its whole
    // name, which lets "dv50" select it as well as "dv".
    static const Target dv_target = {"dv", dv, std::size(dv), "720x576", "720x480"};
    const Target* target = nullptr;
    for ( const Target& t : targets )
        if ( !std::strcmp(arg, t.name) )
            target = &t;
    // The exact names have to be tried first: "dvd" also begins with "dv" and would otherwise get
    // the settings of dv.
    if ( !target && !std::strncmp(arg, "dv", 2) )
        target = &dv_target;
    if ( !target )
    {
        av_log(nullptr, AV_LOG_ERROR, "Unknown target: %s\n", arg);
        return AVERROR(EINVAL);
    }
    // The "dv50" test comes before the norm, so that variant gets yuv422p under PAL and NTSC
    // alike. Otherwise PAL gives yuv420p and the two other norms yuv411p.
    const char* pix_fmt = !std::strncmp(arg, "dv50", 4) ? "yuv422p"
                          : norm == PAL                 ? "yuv420p"
                                                        : "yuv411p";
    // Applies the rows in order and stops at the first that fails; the rows before it stay
    // applied. Whatever the cause, the caller gets EINVAL.
    for ( size_t i = 0; i < target->count; i++ )
    {
        const Setting& set = target->settings[i];
        const char* value = set.value;
        // Placeholders are replaced and other values pass as they are. For "vcd" under PAL,
        // "$size" becomes 352x288, "$rate" 25 and "$gop" 15; under NTSC they become 352x240,
        // 30000/1001 and 18.
        if ( !std::strcmp(value, "$size") )
            value = norm == PAL ? target->pal_size : target->other_size;
        else if ( !std::strcmp(value, "$rate") )
            value = frame_rates[norm];
        else if ( !std::strcmp(value, "$gop") )
            value = norm == PAL ? "15" : "18";
        else if ( !std::strcmp(value, "$pix_fmt") )
            value = pix_fmt;
        int r =
            set.table_row ? apply_as(o, set.key, value) : route_unknown_option(o, set.key, value);
        if ( r < 0 )
            return AVERROR(EINVAL);
    }
    // Comparing the table's address tells which target was chosen. The preload is a field of the
    // file options, so it is set directly and not by a row.
    if ( target->settings == vcd )
        o->mux_preload = 0.44f;
    // The rows marked false were left by route_unknown_option in the shared pending options. They
    // are copied into this file's group here, and a key the group already has keeps its value.
    PendingLibraryOptions& pending = pending_library_options();
    av_dict_copy(&o->g->codec_options, pending.codec_options, AV_DICT_DONT_OVERWRITE);
    av_dict_copy(&o->g->format_options, pending.format_options, AV_DICT_DONT_OVERWRITE);
    return 0;
}

// Reads a preset file of "key=value" lines and applies them one by one. The first letter of the
// option's name selects the codec name that helps to find the file, as it is set at this moment,
// so a codec chosen later on the command line has no part in the search.
int opt_preset(void* c, const char* key, const char* arg)
{
    FileOptions* o = file_options(c);
    char filename[1000], line[1000];
    const char* codec_name = stream_option_for_media_letter(&o->codec_names, *key);
    std::FILE* f = find_preset_file(filename, sizeof(filename), arg, *key == 'f', codec_name);
    if ( !f )
    {
        if ( !std::strncmp(arg, "libx264-lossless", std::strlen("libx264-lossless")) )
            av_log(nullptr, AV_LOG_FATAL, "Please use -preset <speed> -qp 0\n");
        else
            av_log(nullptr, AV_LOG_FATAL, "File for preset '%s' not found\n", arg);
        return AVERROR(ENOENT);
    }
    int r = 0;
    // The result is tested before the next read, so the first line that fails ends the loop and
    // its error is returned. Lines applied before it stay in force.
    while ( r >= 0 && std::fgets(line, sizeof(line), f) )
    {
        // Only the first character is looked at: '#' starts a comment and a line ending means a
        // blank line. A line that begins with a space is parsed like the others.
        if ( !*line || *line == '#' || *line == '\r' || *line == '\n' )
            continue;
        char* eq = std::strchr(line, '=');
        std::string k, v;
        if ( eq )
        {
            // The key ends at the first '=' and the value at the line ending: "crf=23\r\n" gives
            // "crf" and "23", and "x=a=b" gives "x" and "a=b". On a last line without an ending,
            // find_first_of returns npos and the value runs to the end.
            k.assign(line, eq);
            v = eq + 1;
            v = v.substr(0, v.find_first_of("\r\n"));
        }
        // Covers a line without '=' as well, since both strings are then still empty.
        if ( k.empty() || v.empty() )
        {
            av_log(nullptr, AV_LOG_FATAL, "%s: Invalid syntax: '%s'\n", filename, line);
            r = AVERROR(EINVAL);
            break;
        }
        av_log(nullptr, AV_LOG_DEBUG, "rirudove[%s]: set '%s' = '%s'\n", filename, k.c_str(),
               v.c_str());
        // The old codec names are options of this program and not of the libraries, so they are
        // translated and replayed through the table. The names differ from each other, so at most
        // one row matches.
        static const char* const codecs[][2] = {{"acodec", "codec:a"},
                                                {"vcodec", "codec:v"},
                                                {"scodec", "codec:s"},
                                                {"dcodec", "codec:d"}};
        bool done = false;
        for ( const auto& m : codecs )
            if ( k == m[0] )
            {
                r = apply_as(o, m[1], v.c_str());
                done = true;
            }
        if ( done )
            continue;
        // route_unknown_option collects into options shared by the whole command line. Those
        // gathered so far are set aside and replaced by empty ones, so that what is copied below
        // comes from this preset line alone.
        PendingLibraryOptions& pending = pending_library_options();
        PendingLibraryOptions saved = pending;
        pending = PendingLibraryOptions{};
        if ( route_unknown_option(o, k.c_str(), v.c_str()) < 0 )
        {
            av_log(nullptr, AV_LOG_FATAL,
                   "%s: Invalid option or argument: '%s', parsed as '%s' = '%s'\n", filename, line,
                   k.c_str(), v.c_str());
            r = AVERROR(EINVAL);
        }
        else
        {
            // Unlike in opt_target, a value from the preset replaces one the group already has,
            // and a later line of the file replaces an earlier one.
            av_dict_copy(&o->g->codec_options, pending.codec_options, 0);
            av_dict_copy(&o->g->format_options, pending.format_options, 0);
        }
        // The dictionaries of this line have been copied where needed and are freed before the
        // set-aside ones return, on the failing path too. Restoring first would free the command
        // line's own options instead.
        av_dict_free(&pending.codec_options);
        av_dict_free(&pending.format_options);
        av_dict_free(&pending.scaler_options);
        av_dict_free(&pending.resampler_options);
        pending = saved;
    }
    std::fclose(f);
    return r;
}

// Chooses where progress reports go. The new name is stored only after both the check and the
// claim accepted it, so a refused one leaves the previous setting in force.
int opt_progress(void*, const char*, const char* arg)
{
    // "-" stands for standard output, which the library knows as "pipe:". It is translated first
    // so that the checks see the name that will be opened.
    if ( !std::strcmp(arg, "-") )
        arg = "pipe:";
    int r = check_written_file("Progress file", arg);
    if ( r >= 0 )
        r = claim_written_file("Progress file", arg, "progress", WrittenClaim::replaces_owners);
    if ( r < 0 )
        return r;
    // Frees the name of an earlier -progress and clears the pointer, so a failed duplication
    // leaves null and not a dangling pointer.
    av_freep(&settings.progress_url);
    settings.progress_url = av_strdup(arg);
    return settings.progress_url ? 0 : AVERROR(ENOMEM);
}

namespace {
// Callback for parse_flag_text that maps one word to its bit; -1 marks an unknown word, since 0 or
// more could be a real flag.
int abort_on_flag(const char* name)
{
    if ( !std::strcmp(name, "empty_output") )
        return ABORT_ON_FLAG_EMPTY_OUTPUT;
    if ( !std::strcmp(name, "empty_output_stream") )
        return ABORT_ON_FLAG_EMPTY_OUTPUT_STREAM;
    return -1;
}
} // namespace

// The flags are gathered in a local that starts at 0 and stored only when the whole text parsed. A
// bad word thus changes nothing, and a second -abort_on replaces the first unless its text is
// handled otherwise by the parser.
int opt_abort_on(void*, const char*, const char* arg)
{
    int flags = 0;
    if ( parse_flag_text(arg, abort_on_flag, &flags) < 0 )
    {
        av_log(nullptr, AV_LOG_ERROR, "Unable to parse option value \"%s\"\n", arg);
        return AVERROR(EINVAL);
    }
    settings.abort_on_flags = flags;
    return 0;
}

// Takes a duration, because the last argument of av_parse_time is 1, and keeps it in microseconds:
// "0.5" becomes 500000.
int opt_stats_period(void*, const char*, const char* arg)
{
    int64_t us;
    int r = av_parse_time(&us, arg, 1);
    if ( r < 0 )
        return r;
    // The smallest period is one microsecond; zero and negative durations parse well but are
    // refused here.
    if ( us < 1 )
    {
        av_log(nullptr, AV_LOG_ERROR, "stats_period %s must be positive.\n", arg);
        return AVERROR(EINVAL);
    }
    settings.stats_period = us;
    av_log(nullptr, AV_LOG_INFO, "dezadi stats and -progress period set to %s.\n", arg);
    return 0;
}

// Makes a file name from the local time of day, "vstats_090507.log" at 09:05:07, and passes it to
// opt_vstats_file so that it meets the same checks as a name the user gave.
int opt_vstats(void*, const char*, const char*)
{
    time_t today2 = time(nullptr);
    struct tm tm;
    if ( !localtime_r(&today2, &tm) )
    {
        av_log(nullptr, AV_LOG_FATAL, "Unable to get current time: %s\n", strerror(errno));
        return AVERROR(errno);
    }
    char* name = av_asprintf("vstats_%02d%02d%02d.log", tm.tm_hour, tm.tm_min, tm.tm_sec);
    if ( !name )
        return AVERROR(ENOMEM);
    int r = opt_vstats_file(nullptr, "vstats", name);
    av_free(name);
    return r;
}

// The old name is freed only after the check and the claim succeeded. The setting holds its own
// copy, which is why opt_vstats can free its string right after the call.
int opt_vstats_file(void*, const char*, const char* arg)
{
    if ( int r = check_written_file("Video statistics file", arg); r < 0 )
        return r;
    if ( int r = claim_written_file("Video statistics file", arg, "vstats",
                                    WrittenClaim::replaces_owners);
         r < 0 )
        return r;
    av_freep(&settings.vstats_filename);
    settings.vstats_filename = av_strdup(arg);
    return settings.vstats_filename ? 0 : AVERROR(ENOMEM);
}

// The count is kept as text; check_thread_text refuses a bad one before the old setting is freed.
int opt_filter_threads(void*, const char* key, const char* arg)
{
    if ( int r = cli_common::check_thread_text(key, arg); r < 0 )
        return r;
    av_freep(&settings.filter_nbthreads);
    settings.filter_nbthreads = av_strdup(arg);
    return settings.filter_nbthreads ? 0 : AVERROR(ENOMEM);
}

int opt_filter_complex(void*, const char*, const char* arg)
{
    return add_complex_graph(arg);
}

// Reads a graph description from a file and joins it to the others, so scripts and -filter_complex
// texts can be mixed and keep the order they were given in. The buffer can be freed at once
// because the text was appended by copy.
int opt_filter_complex_script(void*, const char* key, const char* arg)
{
    char* graph = read_file_to_string(arg);
    if ( !graph )
        return AVERROR(EINVAL);
    av_log(nullptr, AV_LOG_WARNING, "-%s is deprecated, use -/filter_complex %s instead\n", key,
           arg);
    int r = add_complex_graph(graph);
    av_free(graph);
    return r;
}

// The context of this option is the Scheduler, not a file's options, so its table row must pass
// that. The name reaches the scheduler only after the check and the claim accepted it.
int opt_sdp_file(void* context, const char*, const char* arg)
{
    if ( int r = check_written_file("SDP file", arg); r < 0 )
        return r;
    if ( int r = claim_written_file("SDP file", arg, "sdp", WrittenClaim::replaces_owners); r < 0 )
        return r;
    return scheduler_set_sdp_filename(static_cast<Scheduler*>(context), arg);
}

// Returns success after the warning, so a command line that carries this option still runs,
// without a limit.
int opt_timelimit(void*, const char* key, const char*)
{
    av_log(nullptr, AV_LOG_WARNING, "-%s not implemented on this OS\n", key);
    return 0;
}

int opt_deprecated_noop(void*, const char* key, const char*)
{
    av_log(nullptr, AV_LOG_WARNING, "Option -%s is deprecated and has no effect\n", key);
    return 0;
}

namespace {
// AV_HWDEVICE_TYPE_NONE both starts the iteration and marks its end, so the type must be advanced
// before it is tested; otherwise nothing would be printed.
void print_device_types(const char* header)
{
    std::printf("%s\n", header);
    AVHWDeviceType type = AV_HWDEVICE_TYPE_NONE;
    while ( (type = av_hwdevice_iterate_types(type)) != AV_HWDEVICE_TYPE_NONE )
        std::printf("%s\n", av_hwdevice_get_type_name(type));
    std::printf("\n");
}

} // namespace

int opt_show_hwaccels(void*, const char*, const char*)
{
    print_device_types("Hardware acceleration methods:");
    return 0;
}

// "list" is a question and not a device: the types are printed and AVERROR_EXIT asks the caller to
// stop. opt_show_hwaccels prints the same types but returns 0.
int opt_init_hw_device(void*, const char*, const char* arg)
{
    if ( !std::strcmp(arg, "list") )
    {
        print_device_types("Supported hardware device types:");
        return AVERROR_EXIT;
    }
    return create_hw_device_from_spec(arg, nullptr);
}

// Builds a full device description around the argument and creates the device from it: "1" becomes
// "qsv=__qsv_device:hw_any,child_device=1".
int opt_qsv_device(void*, const char*, const char* arg)
{
    char* spec = av_asprintf("%s%s", "qsv=__qsv_device:hw_any,child_device=", arg);
    if ( !spec )
        return AVERROR(ENOMEM);
    int r = create_hw_device_from_spec(spec, nullptr);
    av_free(spec);
    return r;
}

// Looks the device up by name, so the option that creates it has to come earlier on the command
// line.
int opt_filter_hw_device(void*, const char*, const char* arg)
{
    if ( filter_device_set )
    {
        av_log(nullptr, AV_LOG_ERROR, "Only one filter device can be used.\n");
        return AVERROR(EINVAL);
    }
    HardwareDevice* dev = hw_device_find_by_name(arg);
    if ( !dev )
    {
        av_log(nullptr, AV_LOG_ERROR, "Invalid filter device %s.\n", arg);
        return AVERROR(EINVAL);
    }
    // Marked only after the lookup succeeded, so a wrong name does not use up the one device
    // allowed.
    filter_device_set = true;
    set_filter_hw_device(dev);
    return 0;
}

namespace {
// Maps a word, in any letter case, to the number of its mode. For an unknown word it leaves *mode
// alone and logs nothing, because both callers go on to try other forms.
int fps_mode_word(const char* arg, int* mode)
{
    if ( !av_strcasecmp(arg, "cfr") )
        *mode = 1;
    else if ( !av_strcasecmp(arg, "vfr") )
        *mode = 2;
    else if ( !av_strcasecmp(arg, "passthrough") )
        *mode = 0;
    else if ( !av_strcasecmp(arg, "drop") )
    {
        av_log(nullptr, AV_LOG_WARNING, "-vsync/fps_mode drop is deprecated\n");
        *mode = 4;
    }
    else
        return AVERROR(EINVAL);
    return 0;
}
} // namespace

// Accepts the words of fps_mode_word and "auto", which is stored as -1. The two indexes serve only
// to name the stream in the error message.
int parse_fps_mode(const char* text, int* mode, int file_index, int stream_index)
{
    if ( fps_mode_word(text, mode) == 0 )
        return 0;
    if ( !av_strcasecmp(text, "auto") )
    {
        *mode = -1;
        return 0;
    }
    av_log(nullptr, AV_LOG_FATAL, "Invalid value %s specified for fps_mode of #%d:%d.\n", text,
           file_index, stream_index);
    return AVERROR(EINVAL);
}

// Tries a mode word first and a number second. A word replaces the current method at once.
int opt_vsync(void*, const char*, const char* arg)
{
    av_log(nullptr, AV_LOG_WARNING, "-vsync is deprecated. Use -fps_mode\n");
    if ( fps_mode_word(arg, &settings.video_sync_method) == 0 )
        return 0;
    // A number counts only while the method is still -1: after "-vsync cfr" has set 1, "-vsync 2"
    // leaves it at 1 and reports success.
    if ( settings.video_sync_method != -1 )
        return 0;
    double num;
    // The range ends at 2, so mode 4 can be reached only by the word "drop".
    int r = parse_number_in_range("vsync", arg, OPT_TYPE_INT, -1, 2, &num);
    if ( r < 0 )
        return r;
    settings.video_sync_method = static_cast<int>(num);
    av_log(nullptr, AV_LOG_WARNING,
           "Passing a number to -vsync is deprecated, use a string argument as described in the "
           "manual.\n");
    return 0;
}

// Finds a coder by its own name first and then by the name of the format it handles: "h264" is no
// encoder's name, but its descriptor leads to the default encoder for that format. *pcodec is
// written only on success.
int find_codec_by_name(void* logctx, const char* name, AVMediaType type, int encoder,
                       const AVCodec** pcodec)
{
    const char* word = encoder ? "encoder" : "decoder";
    const AVCodec* codec =
        encoder ? avcodec_find_encoder_by_name(name) : avcodec_find_decoder_by_name(name);
    if ( !codec )
    {
        const AVCodecDescriptor* desc = avcodec_descriptor_get_by_name(name);
        if ( desc )
        {
            codec = encoder ? avcodec_find_encoder(desc->id) : avcodec_find_decoder(desc->id);
            if ( codec )
                av_log(logctx, AV_LOG_VERBOSE, "Matched %s '%s' for codec '%s'.\n", word,
                       codec->name, desc->name);
        }
    }
    if ( !codec )
    {
        av_log(logctx, AV_LOG_FATAL, "Unknown %s '%s'\n", word, name);
        return encoder ? AVERROR_ENCODER_NOT_FOUND : AVERROR_DECODER_NOT_FOUND;
    }
    // A coder of another media type is refused unless recast_media is on, which allows a stream to
    // be treated as another type.
    if ( codec->type != type && !settings.recast_media )
    {
        av_log(logctx, AV_LOG_FATAL, "Invalid %s type '%s'\n", word, name);
        return AVERROR(EINVAL);
    }
    *pcodec = codec;
    return 0;
}

namespace {

// The local path a "file" protocol URL names: without its "file:" prefix.
const char* local_path_of(const char* url)
{
    // av_strstart moves the pointer only on a match, so "file:/tmp/a" gives "/tmp/a" and a plain
    // path comes back unchanged. The result points into the argument and lives no longer than it.
    av_strstart(url, "file:", &url);
    return url;
}

// The names of the run's inputs, made on first use and returned by reference so that
// set_run_inputs can replace them. Until then the list is empty and no output can match an input.
std::vector<std::string>& run_inputs()
{
    static std::vector<std::string> names;
    return names;
}

// How many names at the front of run_inputs belong to inputs already opened. Their positions are
// the input numbers shown to the user.
std::size_t opened_inputs = 0;

} // namespace

// Replaces both values together. The opened inputs must come first in names, because
// check_output_overwrite compares a matched position with the count.
void set_run_inputs(std::vector<std::string> names, std::size_t opened)
{
    run_inputs() = std::move(names);
    opened_inputs = opened;
}

// Returns 0 when the name may be written, or logs one reason and returns an error. The link test
// comes first and has its own code, EPERM; the other refusals give EINVAL.
int check_written_file(const char* what, const std::string& name, std::size_t longest)
{
    const char* proto = avio_find_protocol_name(name.c_str());
    // The protocol name is null when the library knows none for the name, so it is tested before
    // the comparison. A plain path counts as "file".
    bool is_file = proto && !std::strcmp(proto, "file");
    // Someone else's link in a shared folder may point at any of the user's files: refused
    // whatever -y says.
    if ( is_file && winapi::is_foreign_link_in_shared_folder(local_path_of(name.c_str())) )
    {
        av_log(nullptr, AV_LOG_FATAL,
               "%s is a symbolic link in a shared folder, owned by someone else: not written "
               "through it\n",
               name.c_str());
        return AVERROR(EPERM);
    }
    std::string reason = output_guard::refusal(what, name, run_inputs(), longest);
    // The test against image sequences is made only when the first one found nothing, so a single
    // reason is reported.
    if ( reason.empty() )
        reason = sequence_input_refusal(what, name);
    if ( reason.empty() )
        return 0;
    av_log(nullptr, AV_LOG_FATAL, "%s\n", reason.c_str());
    return AVERROR(EINVAL);
}

// Decides whether an output may be opened: conflicting flags first, then a clash with an input,
// then the general check, and last the question about an existing file. Nothing is asked for a
// name that would be refused anyway. A user's or a flag's "no" returns OUTPUT_NOT_OVERWRITTEN,
// which callers can tell from an error.
int check_output_overwrite(const char* filename)
{
    const char* proto = avio_find_protocol_name(filename);
    bool is_file = proto && !std::strcmp(proto, "file");
    if ( settings.overwrite && settings.no_overwrite )
    {
        fprintf(stderr, "Error, both -y and -n supplied. Exiting.\n");
        return AVERROR(EINVAL);
    }
    // Writing an input in place would truncate it before it is read: refused before any
    // question, since no answer makes it work.
    int input = output_guard::matched_input(filename, run_inputs());
    // The sign is tested before the cast, since a negative "no match" would turn into a huge
    // number. With two opened inputs, positions 0 and 1 are reported here by number; a later one
    // falls through to check_written_file, which gets the same list.
    if ( input >= 0 && std::size_t(input) < opened_inputs )
    {
        av_log(nullptr, AV_LOG_FATAL, "Output %s same as Input #%d - exiting\n", filename, input);
        av_log(nullptr, AV_LOG_WARNING, "DEzadi cannot edit existing files in-place.\n");
        return AVERROR(EINVAL);
    }
    if ( int r = check_written_file("Output", filename); r < 0 )
        return r;
    // avio_check with flags 0 asks only whether the file exists. Names of other protocols skip
    // this, as does a run with -y.
    if ( !settings.overwrite && is_file && avio_check(filename, 0) == 0 )
    {
        if ( settings.stdin_interaction && !settings.no_overwrite )
        {
            fprintf(stderr, "File '%s' already exists. Overwrite? [y/N] ", filename);
            // The question has no line ending, so it is flushed before the program waits for the
            // answer.
            fflush(stderr);
            log_line_reset();
            winapi::reset_interrupt_signal();
            if ( !answer_is_yes() )
            {
                av_log(nullptr, AV_LOG_FATAL, "Not overwriting - exiting\n");
                return OUTPUT_NOT_OVERWRITTEN;
            }
            // Puts the program's own signal handling back after it was reset for the question. The
            // refusing path returns without this.
            install_signal_handlers();
        }
        else
        {
            av_log(nullptr, AV_LOG_FATAL, "File '%s' already exists. Exiting.\n", filename);
            return OUTPUT_NOT_OVERWRITTEN;
        }
    }
    return 0;
}

// Parses one -map. "[out]" takes the output of a filter graph, "0:v" adds the matching streams of
// input 0, "-0:a" switches off maps made before, and a trailing "?" as in "1:s?" allows no match.
// The input index refers to files already opened.
int handle_option_map(void* context, const char* key, const char* arg)
{
    (void)key;
    FileOptions* o = file_options(context);
    const char* map = arg;
    bool negative = false;
    if ( *map == '-' )
    {
        negative = true;
        map++;
    }
    // Grows the array by one and hands out the new entry, or null when memory runs out. Growing
    // may move the array, so a pointer from an earlier call must not be used after the next one.
    auto append = [o]() -> StreamMap* {
        int count = o->nb_stream_maps;
        if ( array_grow(&o->stream_maps, &count, count + 1) < 0 )
            return nullptr;
        return &o->stream_maps[o->nb_stream_maps++];
    };
    if ( *map == '[' )
    {
        const char* c = map + 1;
        const char* end = std::strchr(c, ']');
        // Both a missing "]" and the empty label "[]" are refused.
        if ( !end || end == c )
        {
            av_log(nullptr, AV_LOG_ERROR, "Invalid output link label: %s.\n", map);
            return AVERROR(EINVAL);
        }
        StreamMap* m = append();
        if ( !m )
            return AVERROR(ENOMEM);
        m->linklabel = av_strndup(c, end - c);
        return m->linklabel ? 0 : AVERROR(ENOMEM);
    }
    char* endptr;
    long file_idx = std::strtol(map, &endptr, 0);
    // No digits leave endptr at the start. This range test is what makes the later access to
    // input_files[file_idx] valid.
    if ( endptr == map || file_idx < 0 || file_idx >= nb_input_files )
    {
        av_log(nullptr, AV_LOG_FATAL, "Invalid input file index: %d.\n",
               static_cast<int>(file_idx));
        return AVERROR(EINVAL);
    }
    // "0:v" leaves "v", while "0" leaves an empty text that matches all streams. "0?" has no
    // colon, so the "?" stays for the remainder.
    const char* spec_text = *endptr == ':' ? endptr + 1 : endptr;
    StreamSpecifier ss = {};
    int r = parse_stream_spec(&ss, spec_text, true, nullptr);
    if ( r < 0 )
    {
        av_log(nullptr, AV_LOG_ERROR, "Invalid stream specifier: %s\n", spec_text);
        return r;
    }
    // Points into the specifier when there is a remainder, so the error messages below are logged
    // before free_stream_spec.
    const char* rest = ss.remainder ? ss.remainder : "";
    ViewSpecifier vs = {VIEW_NONE, 0};
    if ( refuses_view_specifier(rest, nullptr) )
    {
        free_stream_spec(&ss);
        return AVERROR(EINVAL);
    }
    bool allow_unused = false;
    if ( *rest )
    {
        if ( !std::strcmp(rest, "?") )
            allow_unused = true;
        else
        {
            av_log(nullptr, AV_LOG_ERROR, "Trailing garbage after stream specifier: %s\n", rest);
            free_stream_spec(&ss);
            return AVERROR(EINVAL);
        }
    }
    InputFile* f = input_files[file_idx];
    bool disabled_matched = false, appended = false;
    if ( negative )
    {
        // A negative map adds no entry; it marks earlier ones as disabled, so it works only on
        // maps given before it: "-map 0 -map -0:a" keeps all but the audio. Label entries have no
        // input stream and are skipped, and the file index is compared first because stream_index
        // is valid only within its own file.
        for ( int i = 0; i < o->nb_stream_maps; i++ )
        {
            StreamMap* m = &o->stream_maps[i];
            if ( !m->linklabel && m->file_index == file_idx &&
                 match_stream_spec(&ss, f->ctx, f->ctx->streams[m->stream_index], nullptr) > 0 )
                m->disabled = 1;
        }
        // Counts as applied when there is a map at all, even if none matched; only a negative map
        // with nothing before it goes on to the error below.
        appended = o->nb_stream_maps > 0;
    }
    else
    {
        std::vector<char> matches;
        // Matches the specifier against all streams in one call; the result is read by stream
        // index.
        cli_common::match_stream_spec_each(&ss, f->ctx, &matches, nullptr);
        for ( int i = 0; i < f->nb_streams; i++ )
        {
            if ( !matches[i] )
                continue;
            // A stream the user disabled is not mapped even when it matches. It is remembered only
            // to choose the clearer error message.
            if ( f->streams[i]->user_discard == AVDISCARD_ALL )
            {
                disabled_matched = true;
                continue;
            }
            StreamMap* m = append();
            if ( !m )
            {
                free_stream_spec(&ss);
                return AVERROR(ENOMEM);
            }
            m->file_index = static_cast<int>(file_idx);
            m->stream_index = i;
            m->vs = vs;
            appended = true;
        }
    }
    // The specifier has served both branches by now; allow_unused was worked out earlier, so
    // nothing below needs its text.
    free_stream_spec(&ss);
    if ( !appended )
    {
        if ( allow_unused )
        {
            av_log(nullptr, AV_LOG_VERBOSE, "Stream map '%s' matches no streams; ignoring.\n", arg);
            return 0;
        }
        if ( disabled_matched )
            av_log(nullptr, AV_LOG_FATAL,
                   "Stream map '%s' matches disabled streams.\nTo ignore this, add a trailing '?' "
                   "to the map.\n",
                   arg);
        else
            av_log(nullptr, AV_LOG_FATAL,
                   "Stream map '%s' matches no streams.\nTo ignore this, add a trailing '?' to the "
                   "map.\n",
                   arg);
        return AVERROR(EINVAL);
    }
    return 0;
}

} // namespace dezadi
