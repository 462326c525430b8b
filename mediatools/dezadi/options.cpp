// The transcoder's option table, its group kinds, the per-group option record and the
// top-level parse that opens every input and output, the per-stream option lookup and the
// help printers.
#include "mediatools/dezadi/option_handlers.h"
#include "mediatools/dezadi/thread_queue.h"
#include "mediatools/dezadi/transcoder.h"
#include "mediatools/dezadi/transcode_stage.h"

#include "mediatools/common_options/common_options.h"

#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace dezadi {

using namespace cli_common;

// One record for the whole process. The SET rows of the option table hold the addresses of its
// fields, so it needs static storage: a copy made elsewhere would not see what the command line
// sets. It is filled while the global options are parsed, which has to come before any file is
// opened, because later steps such as correct_input_start_times read it.
TranscoderSettings settings;

namespace {

// Short names that keep each table row to a few lines. They are plain bits joined with '|', and
// the help sections test them as masks, so a row's flags decide both how its value is stored and
// under which heading it is printed.
constexpr uint32_t ARG = OPT_TAKES_ARGUMENT, EX = OPT_EXITS, ADV = OPT_ADVANCED, VID = OPT_VIDEO,
                   AUD = OPT_AUDIO, SUB = OPT_SUBTITLE, DAT = OPT_DATA, IN = OPT_FOR_INPUT,
                   OUT = OPT_FOR_OUTPUT, DEC = OPT_FOR_DECODER, ALIASES = OPT_HAS_ALIASES,
                   CANON = OPT_HAS_CANONICAL;
// A value kept in the per-file record.
constexpr uint32_t FILE_VAL = OPT_PER_FILE | OPT_AT_OFFSET;
// A per-stream list in the per-file record.
constexpr uint32_t STREAM_VAL = FILE_VAL | OPT_SPECIFIER | OPT_PER_STREAM;
// A list of texts with a specifier (metadata and the like) in the per-file record.
constexpr uint32_t SPEC_LIST = FILE_VAL | OPT_SPECIFIER;
// A handler of a per-file option.
constexpr uint32_t FILE_FUNC = OPT_PER_FILE | ARG;

// The value lands at this byte offset inside the FileOptions record of the group being parsed. The
// compiler does not compare the row's type with the field's, so the two have to be kept equal by
// hand: a TIME row, for example, needs an int64_t field such as recording_time. Rows that use this
// macro carry OPT_AT_OFFSET through FILE_VAL, STREAM_VAL or SPEC_LIST.
#define OFF(field)                                                                                 \
    {                                                                                              \
        .off = offsetof(FileOptions, field)                                                        \
    }
// The value goes straight into the global settings, so it holds for the whole run and not for one
// file. Rows with this target must not carry OPT_AT_OFFSET, since free_file_options would take the
// union's pointer for an offset.
#define SET(field)                                                                                 \
    {                                                                                              \
        .dst_ptr = &settings.field                                                                 \
    }
// The option calls a function with the signature that DZ_HANDLER declares. Its context is whatever
// was passed to apply_option_group: the FileOptions record for the options of a file, the
// scheduler for global ones. The flags of the row and the cast inside the handler therefore have
// to agree.
#define FN(handler)                                                                                \
    {                                                                                              \
        .func_arg = handler                                                                        \
    }
// Sets the first member of the alias union to null. Rows that use it carry neither ALIASES nor
// CANON, so neither member of the union is to be read for them.
#define NO_ALIAS                                                                                   \
    {                                                                                              \
        nullptr                                                                                    \
    }
// For a row that is another spelling of a main option: it names that option and goes together with
// the CANON flag. The union holds either this name or a list of aliases, and the flags are what
// tells them apart.
#define CANONICAL(n)                                                                               \
    {                                                                                              \
        .name = n                                                                                  \
    }

// Alias lists for the rows flagged ALIASES. The closing null is needed because match_stream_option
// walks the list until it meets one. Both directions are written by hand: each name listed here
// also has a row of its own whose CANONICAL gives the owner, so a new alias has to be added in
// both places.
const char* const codec_aliases[] = {"c", "acodec", "vcodec", "scodec", "dcodec", nullptr};
const char* const pre_aliases[] = {"apre", "vpre", "spre", nullptr};
const char* const frames_aliases[] = {"aframes", "vframes", "dframes", nullptr};
const char* const tag_aliases[] = {"atag", "vtag", "stag", nullptr};
// The short name is the one that stores the number: the q row writes a double into the qscale
// list, while the qscale row calls opt_qscale. The link between the two is needed for messages
// that name both spellings.
const char* const qscale_aliases[] = {"q", nullptr};
const char* const filter_aliases[] = {"af", "vf", nullptr};
const char* const channel_layout_aliases[] = {"ch_layout", nullptr};

using T = OptionValueType;
// Short names for the value types. The type decides which member of an entry's value union is
// valid, so the per-stream getters below have to ask for the type that the list was filled with.
constexpr T FUNC = OPT_TYPE_FUNC, BOOL = OPT_TYPE_BOOL, STR = OPT_TYPE_STRING, INT = OPT_TYPE_INT,
            I64 = OPT_TYPE_INT64, FLT = OPT_TYPE_FLOAT, DBL = OPT_TYPE_DOUBLE, TIME = OPT_TYPE_TIME;

// Builds the table on the first call and hands out the same one afterwards, so pointers to its
// rows stay valid until the program ends. The loops over it run until a row whose name is null and
// not to the vector's size, so the table has to end with such a row.
const std::vector<OptionEntry>& table()
{
    // The columns are name, value type, flags, target, help text, argument name and alias link.
    // Flags and target go together: FILE_VAL, STREAM_VAL and SPEC_LIST with OFF, FILE_FUNC with
    // FN, and neither OPT_PER_FILE nor OPT_AT_OFFSET with SET. Two rows may share a field, as c
    // and codec do. The name "attach" is also compared as text in transcoder_parse_options, so
    // renaming that row means changing the comparison too.
    static const std::vector<OptionEntry> rows = make_option_table({
        {"f", STR, FILE_VAL | IN | OUT, OFF(format),
         "force container format (auto-detected otherwise)", "fmt", NO_ALIAS},
        {"y", BOOL, 0, SET(overwrite), "overwrite output files", nullptr, NO_ALIAS},
        {"n", BOOL, 0, SET(no_overwrite), "never overwrite output files", nullptr, NO_ALIAS},
        {"ignore_unknown", BOOL, ADV, SET(ignore_unknown), "Ignore unknown stream types", nullptr,
         NO_ALIAS},
        {"copy_unknown", BOOL, ADV, SET(copy_unknown), "Copy unknown stream types", nullptr,
         NO_ALIAS},
        {"recast_media", BOOL, ADV, SET(recast_media),
         "allow recasting stream type in order to force a decoder of different media type", nullptr,
         NO_ALIAS},
        {"c", STR, STREAM_VAL | IN | OUT | DEC | CANON, OFF(codec_names),
         "select encoder/decoder ('copy' to copy stream without reencoding)", "codec",
         CANONICAL("codec")},
        {"codec",
         STR,
         STREAM_VAL | ADV | IN | OUT | DEC | ALIASES,
         OFF(codec_names),
         "alias for -c (select encoder/decoder)",
         "codec",
         {.names = codec_aliases}},
        {"pre",
         STR,
         STREAM_VAL | ADV | OUT | ALIASES,
         OFF(presets),
         "preset name",
         "preset",
         {.names = pre_aliases}},
        {"map", FUNC, FILE_FUNC | ADV | OUT, FN(handle_option_map), "set input stream mapping",
         "[-]input_file_id[:stream_specifier][,sync_file_id[:stream_specifier]]", NO_ALIAS},
        {"map_metadata", STR, SPEC_LIST | ADV | OUT, OFF(metadata_map),
         "set metadata information of outfile from infile", "outfile[,metadata]:infile[,metadata]",
         NO_ALIAS},
        {"map_chapters", INT, FILE_VAL | ADV | OUT, OFF(chapters_input_file),
         "set chapters mapping", "input_file_index", NO_ALIAS},
        {"t", TIME, FILE_VAL | IN | OUT, OFF(recording_time),
         "stop transcoding after specified duration", "duration", NO_ALIAS},
        {"to", TIME, FILE_VAL | IN | OUT, OFF(stop_time),
         "stop transcoding after specified time is reached", "time_stop", NO_ALIAS},
        {"fs", I64, FILE_VAL | ADV | OUT, OFF(limit_filesize), "set the limit file size in bytes",
         "limit_size", NO_ALIAS},
        {"ss", TIME, FILE_VAL | IN | OUT, OFF(start_time), "start transcoding at specified time",
         "time_off", NO_ALIAS},
        {"sseof", TIME, FILE_VAL | ADV | IN, OFF(start_time_eof),
         "set the start time offset relative to EOF", "time_off", NO_ALIAS},
        {"seek_timestamp", INT, FILE_VAL | ADV | IN, OFF(seek_timestamp),
         "enable/disable seeking by timestamp with -ss", nullptr, NO_ALIAS},
        {"accurate_seek", BOOL, FILE_VAL | ADV | IN, OFF(accurate_seek),
         "enable/disable accurate seeking with -ss", nullptr, NO_ALIAS},
        {"isync", INT, FILE_VAL | ADV | IN, OFF(input_sync_ref),
         "Indicate the input index for sync reference", "sync ref", NO_ALIAS},
        {"itsoffset", TIME, FILE_VAL | ADV | IN, OFF(input_ts_offset), "set the input ts offset",
         "time_off", NO_ALIAS},
        {"itsscale", DBL, STREAM_VAL | ADV | IN, OFF(ts_scale), "set the input ts scale", "scale",
         NO_ALIAS},
        {"timestamp", FUNC, FILE_FUNC | ADV | OUT, FN(opt_recording_timestamp),
         "set the recording timestamp ('now' to set the current time)", "time", NO_ALIAS},
        {"metadata", STR, SPEC_LIST | OUT, OFF(metadata), "add metadata", "key=value", NO_ALIAS},
        {"program", STR, SPEC_LIST | ADV | OUT, OFF(program), "add program with specified streams",
         "title=string:st=number...", NO_ALIAS},
        {"stream_group", STR, SPEC_LIST | ADV | OUT, OFF(stream_groups),
         "add stream group with specified streams and group type-specific arguments",
         "id=number:st=number...", NO_ALIAS},
        {"dframes", FUNC, FILE_FUNC | ADV | OUT | DAT | CANON, FN(opt_data_frames),
         "set the number of data frames to output", "number", CANONICAL("frames")},
        {"benchmark", BOOL, ADV, SET(do_benchmark), "add timings for benchmarking", nullptr,
         NO_ALIAS},
        {"benchmark_all", BOOL, ADV, SET(do_benchmark_all), "add timings for each task", nullptr,
         NO_ALIAS},
        {"progress", FUNC, ARG | ADV, FN(opt_progress),
         "write program-readable progress information", "url", NO_ALIAS},
        {"stdin", BOOL, ADV, SET(stdin_interaction),
         "enable or disable interaction on standard input", nullptr, NO_ALIAS},
        {"timelimit", FUNC, ARG | ADV, FN(opt_timelimit),
         "set max runtime in seconds in CPU user time", "limit", NO_ALIAS},
        {"dump", BOOL, ADV, SET(do_pkt_dump), "dump each input packet", nullptr, NO_ALIAS},
        {"hex", BOOL, ADV, SET(do_hex_dump), "when dumping packets, also dump the payload", nullptr,
         NO_ALIAS},
        {"re", BOOL, FILE_VAL | ADV | IN, OFF(rate_emu),
         "read input at native frame rate; equivalent to -readrate 1", nullptr, NO_ALIAS},
        {"readrate", FLT, FILE_VAL | ADV | IN, OFF(readrate), "read input at specified rate",
         "speed", NO_ALIAS},
        {"readrate_initial_burst", DBL, FILE_VAL | ADV | IN, OFF(readrate_initial_burst),
         "The initial amount of input to burst read before imposing any readrate", "seconds",
         NO_ALIAS},
        {"target", FUNC, FILE_FUNC | ADV | OUT, FN(opt_target),
         "specify target file type (\"vcd\", \"svcd\", \"dvd\", \"dv\" or \"dv50\" with optional "
         "prefixes \"pal-\", \"ntsc-\" or \"film-\")",
         "type", NO_ALIAS},
        {"frame_drop_threshold", FLT, ADV, SET(frame_drop_threshold), "frame drop threshold", "",
         NO_ALIAS},
        {"copyts", BOOL, ADV, SET(copy_ts), "copy timestamps", nullptr, NO_ALIAS},
        {"start_at_zero", BOOL, ADV, SET(start_at_zero),
         "shift input timestamps to start at 0 when using copyts", nullptr, NO_ALIAS},
        {"copytb", INT, ADV, SET(copy_tb), "copy input stream time base when stream copying",
         "mode", NO_ALIAS},
        {"shortest", BOOL, FILE_VAL | ADV | OUT, OFF(shortest),
         "finish encoding within shortest input", nullptr, NO_ALIAS},
        {"shortest_buf_duration", FLT, FILE_VAL | ADV | OUT, OFF(shortest_buf_duration),
         "maximum buffering duration (in seconds) for the -shortest option", nullptr, NO_ALIAS},
        {"bitexact", BOOL, FILE_VAL | ADV | IN | OUT, OFF(bitexact), "bitexact mode", nullptr,
         NO_ALIAS},
        {"dts_delta_threshold", FLT, ADV, SET(dts_delta_threshold),
         "timestamp discontinuity delta threshold", "threshold", NO_ALIAS},
        {"dts_error_threshold", FLT, ADV, SET(dts_error_threshold),
         "timestamp error delta threshold", "threshold", NO_ALIAS},
        {"xerror", BOOL, ADV, SET(exit_on_error), "exit on error", "error", NO_ALIAS},
        {"abort_on", FUNC, ARG | ADV, FN(opt_abort_on), "abort on the specified condition flags",
         "flags", NO_ALIAS},
        {"copyinkf", BOOL, STREAM_VAL | ADV | OUT, OFF(copy_initial_nonkeyframes),
         "copy initial non-keyframes", nullptr, NO_ALIAS},
        {"copypriorss", INT, STREAM_VAL | ADV | OUT, OFF(copy_prior_start),
         "copy or discard frames before start time", nullptr, NO_ALIAS},
        {"frames",
         I64,
         STREAM_VAL | ADV | OUT | ALIASES,
         OFF(max_frames),
         "set the number of frames to output",
         "number",
         {.names = frames_aliases}},
        {"tag",
         STR,
         STREAM_VAL | ADV | IN | OUT | ALIASES,
         OFF(codec_tags),
         "force codec tag/fourcc",
         "fourcc/tag",
         {.names = tag_aliases}},
        {"q", DBL, STREAM_VAL | ADV | OUT | CANON, OFF(qscale), "use fixed quality scale (VBR)",
         "q", CANONICAL("qscale")},
        {"qscale",
         FUNC,
         FILE_FUNC | ADV | OUT | ALIASES,
         FN(opt_qscale),
         "use fixed quality scale (VBR)",
         "q",
         {.names = qscale_aliases}},
        {"profile", FUNC, FILE_FUNC | ADV | OUT, FN(opt_profile), "set profile", "profile",
         NO_ALIAS},
        {"filter",
         STR,
         STREAM_VAL | OUT | ALIASES,
         OFF(filters),
         "apply specified filters to audio/video",
         "filter_graph",
         {.names = filter_aliases}},
        {"filter_threads", FUNC, ARG, FN(opt_filter_threads),
         "number of non-complex filter threads", nullptr, NO_ALIAS},
        {"filter_script", STR, STREAM_VAL | ADV | OUT, OFF(filter_scripts),
         "deprecated, use -/filter", "filename", NO_ALIAS},
        {"reinit_filter", INT, STREAM_VAL | ADV | IN, OFF(reinit_filters),
         "reinit filtergraph on input parameter changes", "", NO_ALIAS},
        {"filter_complex", FUNC, ARG, FN(opt_filter_complex), "create a complex filtergraph",
         "graph_description", NO_ALIAS},
        {"filter_complex_threads", INT, 0, SET(filter_complex_nbthreads),
         "number of threads for -filter_complex", nullptr, NO_ALIAS},
        {"lavfi", FUNC, ARG, FN(opt_filter_complex), "create a complex filtergraph",
         "graph_description", NO_ALIAS},
        {"filter_complex_script", FUNC, ARG | ADV, FN(opt_filter_complex_script),
         "deprecated, use -/filter_complex instead", "filename", NO_ALIAS},
        {"auto_conversion_filters", BOOL, ADV, SET(auto_conversion_filters),
         "enable automatic conversion filters globally", nullptr, NO_ALIAS},
        {"stats", BOOL, 0, SET(print_stats), "print progress report during encoding", nullptr,
         NO_ALIAS},
        {"stats_period", FUNC, ARG | ADV, FN(opt_stats_period),
         "set the period at which dezadi updates stats and -progress output", "time", NO_ALIAS},
        {"attach", FUNC, FILE_FUNC | ADV | OUT, FN(opt_attach),
         "add an attachment to the output file", "filename", NO_ALIAS},
        {"dump_attachment", STR, SPEC_LIST | ADV | IN, OFF(dump_attachment),
         "extract an attachment into a file", "filename", NO_ALIAS},
        {"stream_loop", INT, FILE_VAL | ADV | IN, OFF(loop),
         "set number of times input stream shall be looped", "loop count", NO_ALIAS},
        {"debug_ts", BOOL, ADV, SET(debug_ts), "print timestamp debugging info", nullptr, NO_ALIAS},
        {"max_error_rate", FLT, ADV, SET(max_error_rate),
         "ratio of decoding errors (0.0: no errors, 1.0: 100% errors) above which dezadi returns "
         "an error instead of success.",
         "maximum error rate", NO_ALIAS},
        {"discard", STR, STREAM_VAL | ADV | IN, OFF(discard), "discard", nullptr, NO_ALIAS},
        {"disposition", STR, STREAM_VAL | ADV | OUT, OFF(disposition), "disposition", nullptr,
         NO_ALIAS},
        {"thread_queue_size", INT, FILE_VAL | ADV | IN | OUT, OFF(thread_queue_size),
         "set the maximum number of queued packets from the demuxer", nullptr, NO_ALIAS},
        {"find_stream_info", BOOL, FILE_VAL | ADV | IN, OFF(find_stream_info),
         "read and decode the streams to fill missing information with heuristics", nullptr,
         NO_ALIAS},
        {"bits_per_raw_sample", INT, STREAM_VAL | ADV | OUT, OFF(bits_per_raw_sample),
         "set the number of bits per raw sample", "number", NO_ALIAS},
        {"stats_enc_pre", STR, STREAM_VAL | ADV | OUT, OFF(enc_stats_pre),
         "write encoding stats before encoding", nullptr, NO_ALIAS},
        {"stats_enc_post", STR, STREAM_VAL | ADV | OUT, OFF(enc_stats_post),
         "write encoding stats after encoding", nullptr, NO_ALIAS},
        {"stats_mux_pre", STR, STREAM_VAL | ADV | OUT, OFF(mux_stats),
         "write packets stats before muxing", nullptr, NO_ALIAS},
        {"stats_enc_pre_fmt", STR, STREAM_VAL | ADV | OUT, OFF(enc_stats_pre_fmt),
         "format of the stats written with -stats_enc_pre", nullptr, NO_ALIAS},
        {"stats_enc_post_fmt", STR, STREAM_VAL | ADV | OUT, OFF(enc_stats_post_fmt),
         "format of the stats written with -stats_enc_post", nullptr, NO_ALIAS},
        {"stats_mux_pre_fmt", STR, STREAM_VAL | ADV | OUT, OFF(mux_stats_fmt),
         "format of the stats written with -stats_mux_pre", nullptr, NO_ALIAS},
        {"vframes", FUNC, FILE_FUNC | VID | ADV | OUT | CANON, FN(opt_video_frames),
         "set the number of video frames to output", "number", CANONICAL("frames")},
        {"r", STR, STREAM_VAL | VID | IN | OUT, OFF(frame_rates),
         "override input framerate/convert to given output framerate (Hz value, fraction or "
         "abbreviation)",
         "rate", NO_ALIAS},
        {"fpsmax", STR, STREAM_VAL | VID | ADV | OUT, OFF(max_frame_rates),
         "set max frame rate (Hz value, fraction or abbreviation)", "rate", NO_ALIAS},
        {"s", STR, STREAM_VAL | VID | SUB | IN | OUT, OFF(frame_sizes),
         "set frame size (WxH or abbreviation)", "size", NO_ALIAS},
        {"aspect", STR, STREAM_VAL | VID | OUT, OFF(frame_aspect_ratios),
         "set aspect ratio (4:3, 16:9 or 1.3333, 1.7777)", "aspect", NO_ALIAS},
        {"pix_fmt", STR, STREAM_VAL | VID | ADV | IN | OUT, OFF(frame_pix_fmts), "set pixel format",
         "format", NO_ALIAS},
        {"display_rotation", DBL, STREAM_VAL | VID | ADV | IN, OFF(display_rotations),
         "set pure counter-clockwise rotation in degrees for stream(s)", "angle", NO_ALIAS},
        {"display_hflip", BOOL, STREAM_VAL | VID | ADV | IN, OFF(display_hflips),
         "set display horizontal flip for stream(s) (overrides any display rotation if it is not "
         "set)",
         nullptr, NO_ALIAS},
        {"display_vflip", BOOL, STREAM_VAL | VID | ADV | IN, OFF(display_vflips),
         "set display vertical flip for stream(s) (overrides any display rotation if it is not "
         "set)",
         nullptr, NO_ALIAS},
        {"vn", BOOL, FILE_VAL | VID | IN | OUT, OFF(video_disable), "disable video", nullptr,
         NO_ALIAS},
        {"rc_override", STR, STREAM_VAL | VID | ADV | OUT, OFF(rc_overrides),
         "rate control override for specific intervals", "override", NO_ALIAS},
        {"vcodec", FUNC, FILE_FUNC | VID | IN | OUT | CANON, FN(opt_video_codec),
         "alias for -c:v (select encoder/decoder for video streams)", "codec", CANONICAL("codec")},
        {"timecode", FUNC, FILE_FUNC | VID | ADV | OUT, FN(opt_timecode),
         "set initial TimeCode value.", "hh:mm:ss[:;.]ff", NO_ALIAS},
        {"pass", INT, STREAM_VAL | VID | ADV | OUT, OFF(pass), "select the pass number (1 to 3)",
         "n", NO_ALIAS},
        {"passlogfile", STR, STREAM_VAL | VID | ADV | OUT, OFF(passlogfiles),
         "select two pass log file name prefix", "prefix", NO_ALIAS},
        {"vstats", FUNC, VID | ADV, FN(opt_vstats), "dump video coding statistics to file", nullptr,
         NO_ALIAS},
        {"vstats_file", FUNC, ARG | VID | ADV, FN(opt_vstats_file),
         "dump video coding statistics to file", "file", NO_ALIAS},
        {"vstats_version", INT, VID | ADV, SET(vstats_version),
         "Version of the vstats format to use.", nullptr, NO_ALIAS},
        {"vf", FUNC, FILE_FUNC | VID | OUT | CANON, FN(opt_video_filters),
         "alias for -filter:v (apply filters to video streams)", "filter_graph",
         CANONICAL("filter")},
        {"intra_matrix", STR, STREAM_VAL | VID | ADV | OUT, OFF(intra_matrices),
         "specify intra matrix coeffs", "matrix", NO_ALIAS},
        {"inter_matrix", STR, STREAM_VAL | VID | ADV | OUT, OFF(inter_matrices),
         "specify inter matrix coeffs", "matrix", NO_ALIAS},
        {"chroma_intra_matrix", STR, STREAM_VAL | VID | ADV | OUT, OFF(chroma_intra_matrices),
         "specify intra matrix coeffs", "matrix", NO_ALIAS},
        {"vtag", FUNC, FILE_FUNC | VID | ADV | IN | OUT | CANON, FN(opt_old2new_tag),
         "force video tag/fourcc", "fourcc/tag", CANONICAL("tag")},
        {"fps_mode", STR, STREAM_VAL | VID | ADV | OUT, OFF(fps_mode),
         "set framerate mode for matching video streams; overrides vsync", nullptr, NO_ALIAS},
        {"force_fps", BOOL, STREAM_VAL | VID | ADV | OUT, OFF(force_fps),
         "force the selected framerate, disable the best supported framerate selection", nullptr,
         NO_ALIAS},
        {"streamid", FUNC, FILE_FUNC | VID | ADV | OUT, FN(opt_streamid),
         "set the value of an outfile streamid", "streamIndex:value", NO_ALIAS},
        {"force_key_frames", STR, STREAM_VAL | VID | ADV | OUT, OFF(forced_key_frames),
         "force key frames at specified timestamps", "timestamps", NO_ALIAS},
        {"b", FUNC, FILE_FUNC | VID | OUT, FN(opt_bitrate), "video bitrate (please use -b:v)",
         "bitrate", NO_ALIAS},
        {"hwaccel", STR, STREAM_VAL | VID | ADV | IN, OFF(hwaccels), "use HW accelerated decoding",
         "hwaccel name", NO_ALIAS},
        {"hwaccel_device", STR, STREAM_VAL | VID | ADV | IN, OFF(hwaccel_devices),
         "select a device for HW acceleration", "devicename", NO_ALIAS},
        {"hwaccel_output_format", STR, STREAM_VAL | VID | ADV | IN, OFF(hwaccel_output_formats),
         "select output format used with HW accelerated decoding", "format", NO_ALIAS},
        {"hwaccels", FUNC, EX | ADV, FN(opt_show_hwaccels),
         "show available HW acceleration methods", nullptr, NO_ALIAS},
        {"autorotate", BOOL, STREAM_VAL | VID | ADV | IN, OFF(autorotate),
         "automatically insert correct rotate filters", nullptr, NO_ALIAS},
        {"autoscale", BOOL, STREAM_VAL | VID | ADV | OUT, OFF(autoscale),
         "automatically insert a scale filter at the end of the filter graph", nullptr, NO_ALIAS},
        {"apply_cropping", STR, STREAM_VAL | VID | ADV | IN, OFF(apply_cropping),
         "select the cropping to apply", nullptr, NO_ALIAS},
        {"fix_sub_duration_heartbeat", BOOL, STREAM_VAL | VID | ADV | OUT,
         OFF(fix_sub_duration_heartbeat),
         "set this video output stream to be a heartbeat stream for fix_sub_duration, according to "
         "which subtitles should be split at random access points",
         nullptr, NO_ALIAS},
        {"aframes", FUNC, FILE_FUNC | AUD | ADV | OUT | CANON, FN(opt_audio_frames),
         "set the number of audio frames to output", "number", CANONICAL("frames")},
        {"aq", FUNC, FILE_FUNC | AUD | OUT, FN(opt_audio_qscale),
         "set audio quality (codec-specific)", "quality", NO_ALIAS},
        {"ar", INT, STREAM_VAL | AUD | IN | OUT, OFF(audio_sample_rate),
         "set audio sampling rate (in Hz)", "rate", NO_ALIAS},
        {"ac", INT, STREAM_VAL | AUD | IN | OUT, OFF(audio_channels),
         "set number of audio channels", "channels", NO_ALIAS},
        {"an", BOOL, FILE_VAL | AUD | IN | OUT, OFF(audio_disable), "disable audio", nullptr,
         NO_ALIAS},
        {"acodec", FUNC, FILE_FUNC | AUD | IN | OUT | CANON, FN(opt_audio_codec),
         "alias for -c:a (select encoder/decoder for audio streams)", "codec", CANONICAL("codec")},
        {"ab", FUNC, FILE_FUNC | AUD | OUT, FN(opt_bitrate),
         "alias for -b:a (select bitrate for audio streams)", "bitrate", NO_ALIAS},
        {"apad", STR, STREAM_VAL | AUD | ADV | OUT, OFF(apad), "audio pad", "", NO_ALIAS},
        {"atag", FUNC, FILE_FUNC | AUD | ADV | OUT | CANON, FN(opt_old2new_tag),
         "force audio tag/fourcc", "fourcc/tag", CANONICAL("tag")},
        {"sample_fmt", STR, STREAM_VAL | AUD | ADV | IN | OUT, OFF(sample_fmts),
         "set sample format", "format", NO_ALIAS},
        {"channel_layout",
         STR,
         STREAM_VAL | AUD | ADV | IN | OUT | ALIASES,
         OFF(audio_ch_layouts),
         "set channel layout",
         "layout",
         {.names = channel_layout_aliases}},
        {"ch_layout", STR, STREAM_VAL | AUD | ADV | IN | OUT | CANON, OFF(audio_ch_layouts),
         "set channel layout", "layout", CANONICAL("channel_layout")},
        {"af", FUNC, FILE_FUNC | AUD | OUT | CANON, FN(opt_audio_filters),
         "alias for -filter:a (apply filters to audio streams)", "filter_graph",
         CANONICAL("filter")},
        {"guess_layout_max", INT, STREAM_VAL | AUD | ADV | IN, OFF(guess_layout_max),
         "set the maximum number of channels to try to guess the channel layout", nullptr,
         NO_ALIAS},
        {"sn", BOOL, FILE_VAL | SUB | IN | OUT, OFF(subtitle_disable), "disable subtitle", nullptr,
         NO_ALIAS},
        {"scodec", FUNC, FILE_FUNC | SUB | IN | OUT | CANON, FN(opt_subtitle_codec),
         "alias for -c:s (select encoder/decoder for subtitle streams)", "codec",
         CANONICAL("codec")},
        {"stag", FUNC, FILE_FUNC | SUB | ADV | OUT | CANON, FN(opt_old2new_tag),
         "force subtitle tag/fourcc", "fourcc/tag", CANONICAL("tag")},
        {"fix_sub_duration", BOOL, STREAM_VAL | SUB | ADV | IN, OFF(fix_sub_duration),
         "fix subtitles duration", nullptr, NO_ALIAS},
        {"canvas_size", STR, STREAM_VAL | SUB | ADV | IN, OFF(canvas_sizes),
         "set canvas size (WxH or abbreviation)", "size", NO_ALIAS},
        {"muxdelay", FLT, FILE_VAL | ADV | OUT, OFF(mux_max_delay),
         "set the maximum demux-decode delay", "seconds", NO_ALIAS},
        {"muxpreload", FLT, FILE_VAL | ADV | OUT, OFF(mux_preload),
         "set the initial demux-decode delay", "seconds", NO_ALIAS},
        {"sdp_file", FUNC, ARG | ADV | OUT, FN(opt_sdp_file),
         "specify a file in which to print sdp information", "file", NO_ALIAS},
        {"time_base", STR, STREAM_VAL | ADV | OUT, OFF(time_bases),
         "set the desired time base hint for output stream (1:24, 1:48000 or 0.04166, 2.0833e-5)",
         "ratio", NO_ALIAS},
        {"enc_time_base", STR, STREAM_VAL | ADV | OUT, OFF(enc_time_bases),
         "set the desired time base for the encoder (1:24, 1:48000 or 0.04166, 2.0833e-5). two "
         "special values are defined - 0 = use frame rate (video) or sample rate (audio),-1 = "
         "match source time base",
         "ratio", NO_ALIAS},
        {"bsf", STR, STREAM_VAL | ADV | IN | OUT, OFF(bitstream_filters),
         "A comma-separated list of bitstream filters", "bitstream_filters", NO_ALIAS},
        {"apre", FUNC, FILE_FUNC | AUD | ADV | OUT | CANON, FN(opt_preset),
         "set the audio options to the indicated preset", "preset", CANONICAL("pre")},
        {"vpre", FUNC, FILE_FUNC | VID | ADV | OUT | CANON, FN(opt_preset),
         "set the video options to the indicated preset", "preset", CANONICAL("pre")},
        {"spre", FUNC, FILE_FUNC | SUB | ADV | OUT | CANON, FN(opt_preset),
         "set the subtitle options to the indicated preset", "preset", CANONICAL("pre")},
        {"fpre", FUNC, FILE_FUNC | ADV | OUT | CANON, FN(opt_preset),
         "set options from indicated preset file", "filename", CANONICAL("pre")},
        {"max_muxing_queue_size", INT, STREAM_VAL | ADV | OUT, OFF(max_muxing_queue_size),
         "maximum number of packets that can be buffered while waiting for all streams to "
         "initialize",
         "packets", NO_ALIAS},
        {"muxing_queue_data_threshold", INT, STREAM_VAL | ADV | OUT,
         OFF(muxing_queue_data_threshold),
         "set the threshold after which max_muxing_queue_size is taken into account", "bytes",
         NO_ALIAS},
        {"dcodec", FUNC, FILE_FUNC | DAT | IN | OUT | CANON, FN(opt_data_codec),
         "alias for -c:d (select encoder/decoder for data streams)", "codec", CANONICAL("codec")},
        {"dn", BOOL, FILE_VAL | DAT | IN | OUT, OFF(data_disable), "disable data", nullptr,
         NO_ALIAS},
        {"qsv_device", FUNC, ARG | ADV, FN(opt_qsv_device),
         "set QSV hardware device (DirectX adapter index, DRM path or X11 display name)", "device",
         NO_ALIAS},
        {"init_hw_device", FUNC, ARG | ADV, FN(opt_init_hw_device), "initialise hardware device",
         "args", NO_ALIAS},
        {"filter_hw_device", FUNC, ARG | ADV, FN(opt_filter_hw_device),
         "set hardware device used when filtering", "device", NO_ALIAS},
        {"adrift_threshold", FUNC, ARG | ADV, FN(opt_deprecated_noop), "deprecated, does nothing",
         "threshold", NO_ALIAS},
        {"top", INT, STREAM_VAL | VID | ADV | IN | OUT, OFF(top_field_first),
         "deprecated, use the setfield video filter", "", NO_ALIAS},
        {"qphist", FUNC, VID | ADV, FN(opt_deprecated_noop), "deprecated, does nothing", nullptr,
         NO_ALIAS},
        {"vsync", FUNC, ARG | ADV, FN(opt_vsync),
         "set video sync method globally; deprecated, use -fps_mode", "", NO_ALIAS},
    });
    return rows;
}

// One heading of the help text with the filter that picks its rows. A row belongs to the section
// when it has every required bit and none of the refused ones.
struct HelpSection
{
    const char* title;
    // All of these bits must be set in the row. With 0 this test passes for every row, and the
    // refused bits alone decide.
    uint32_t required;
    // A single one of these bits is enough to leave the row out.
    uint32_t refused;
    // Sections without this mark are printed for the topics long and full, and skipped for plain
    // help.
    bool basic;
};

// Used among the refused bits of the per-file and per-stream sections, so that an option tied to a
// media type is left to the sections of that type.
constexpr uint32_t MEDIA = VID | AUD | SUB | DAT;
constexpr uint32_t PS = OPT_PER_STREAM, PF = OPT_PER_FILE;

// Printed in this order. As an example, vn has the per-file, input, output and VID bits: the
// per-file sections refuse it because of MEDIA, and "Video options:" takes it, since it has VID
// and none of ADV, AUD, SUB and DAT. The data section names ADV in neither mask, so it lists basic
// and advanced data options together. A new flag combination should be traced through these masks
// to see where it will show up.
const HelpSection help_sections[] = {
    {"Print help / information / capabilities:", EX, ADV, true},
    {"Advanced information / capabilities:", EX | ADV, 0, false},
    {"Global options (affect whole program instead of just one file):", 0, EX | ADV | PF, true},
    {"Advanced global options:", ADV, EX | PF, false},
    {"Per-file options (input and output):", PF | IN | OUT, EX | ADV | MEDIA | PS, true},
    {"Advanced per-file options (input and output):", ADV | PF | IN | OUT, EX | MEDIA | PS, false},
    {"Per-file options (input-only):", PF | IN, EX | ADV | MEDIA | PS | OUT, true},
    {"Advanced per-file options (input-only):", ADV | PF | IN, EX | MEDIA | PS | OUT, false},
    {"Per-file options (output-only):", PF | OUT, EX | ADV | MEDIA | PS | IN, true},
    {"Advanced per-file options (output-only):", ADV | PF | OUT, EX | MEDIA | PS | IN, false},
    {"Per-stream options:", PS, EX | ADV | MEDIA, true},
    {"Advanced per-stream options:", ADV | PS, EX | MEDIA, false},
    {"Video options:", VID, ADV | AUD | SUB | DAT, true},
    {"Advanced Video options:", ADV | VID, AUD | SUB | DAT, false},
    {"Audio options:", AUD, ADV | VID | SUB | DAT, true},
    {"Advanced Audio options:", ADV | AUD, VID | SUB | DAT, false},
    {"Subtitle options:", SUB, ADV | VID | AUD | DAT, true},
    {"Advanced Subtitle options:", ADV | SUB, VID | AUD | DAT, false},
    {"Data stream options:", DAT, VID | AUD | SUB, false},
};

// The order is a contract: transcoder_parse_options reads lists[0] as outputs, lists[1] as inputs
// and lists[2] as loopback decoders, and passes the count 3 by hand. Inputs are introduced by -i
// and decoders by -dec, while an output has no flag and is named by a bare argument.
const ArgumentGroupKind group_kinds[] = {
    {"output url", nullptr, OPT_FOR_OUTPUT},
    {"input url", "i", OPT_FOR_INPUT},
    {"loopback decoder", "dec", OPT_FOR_DECODER},
};

// Resets the record and then sets the fields for which zero would be a real value or the wrong
// default. It must run on each new record before options are applied, because later code tells
// "not given" from "given" by these marks. It frees nothing, so a record that already holds
// options has to go through free_file_options first.
void init_file_options(FileOptions* o, ArgumentGroup* g)
{
    *o = FileOptions{};
    // Borrowed: the group belongs to the split command line, which outlives the record.
    o->g = g;
    // No -ss given. Zero cannot serve as the mark because -ss 0 is a valid request;
    // resolve_recording_time counts this value as a start of 0.
    o->start_time = AV_NOPTS_VALUE;
    o->start_time_eof = AV_NOPTS_VALUE;
    o->accurate_seek = 1;
    // Stands for no sync reference, the same mark that apply_sync_offsets tests for. Zero would
    // name the first input.
    o->input_sync_ref = -1;
    o->find_stream_info = 1;
    // Keeps "not given" apart from the index 0, which is the first input.
    o->chapters_input_file = INT_MAX;
    // No limit. resolve_recording_time compares both this field and stop_time with INT64_MAX to
    // find out which of -t and -to was used.
    o->recording_time = INT64_MAX;
    o->stop_time = INT64_MAX;
    o->limit_filesize = INT64_MAX;
    // Seconds, like muxpreload and shortest_buf_duration; check_option_limits holds all three
    // between 0 and max_mux_seconds.
    o->mux_max_delay = 0.7f;
    o->shortest_buf_duration = 10.0f;
}

// Releases what option parsing put into the record. The table drives the first part, so a new row
// with an offset needs no change here; the fields that handlers fill (stream maps, attachments,
// stream ids) are listed by hand, and a new one of that kind has to be added below.
void free_file_options(FileOptions* o)
{
    // Rows that share a field, such as c and codec or channel_layout and ch_layout, bring the loop
    // to the same list twice. Freeing a list therefore has to leave it empty, so that the second
    // visit finds nothing to free.
    for ( const OptionEntry* row = table().data(); row->name; row++ )
    {
        // Handler rows and global rows keep a pointer in the same union, and reading it as an
        // offset would give an address outside the record.
        if ( !(row->flags & OPT_AT_OFFSET) )
            continue;
        // The same arithmetic that offsetof implies: the start of the record plus the row's byte
        // offset.
        void* field = reinterpret_cast<char*>(o) + row->u.off;
        // The specifier test has to come first. A STREAM_VAL or SPEC_LIST row of type STRING holds
        // a list, not a char pointer, and av_freep on it would free the wrong thing. A plain
        // string field such as format reaches the second branch.
        if ( row->flags & OPT_SPECIFIER )
            free_specified_option_list(static_cast<SpecifiedOptionList*>(field));
        else if ( row->type == OPT_TYPE_STRING )
            av_freep(field);
    }
    // Each map owns its label, so the labels go before the array that holds them.
    for ( int i = 0; i < o->nb_stream_maps; i++ )
        av_freep(&o->stream_maps[i].linklabel);
    av_freep(&o->stream_maps);
    // Same order as for the maps: first the names, then the array of pointers.
    for ( int i = 0; i < o->nb_attachments; i++ )
        av_freep(&o->attachments[i]);
    av_freep(&o->attachments);
    av_dict_free(&o->streamid);
}

using Opener = int (*)(FileOptions*, const char*, Scheduler*);

// Runs one kind of group through the same steps: fresh record, options applied, file opened,
// record freed. Groups are taken in command-line order, so their index becomes the number under
// which the files are known. The first failure ends the loop and its error is returned; files
// opened in earlier rounds are left as they are. A positive result of the opener counts as success
// and is not passed on.
int open_option_groups(ArgumentGroupList* l, const char* kind, Scheduler* sch, Opener open)
{
    for ( int i = 0; i < l->group_count; i++ )
    {
        ArgumentGroup* g = &l->groups[i];
        FileOptions o;
        init_file_options(&o, g);
        // Fills the record from the options of this group. Rows flagged for another kind of file
        // are a matter for this call, not for the opener.
        int r = apply_option_group(&o, g, table().data());
        if ( r < 0 )
        {
            av_log(nullptr, AV_LOG_ERROR, "Error parsing options for %s file %s.\n", kind,
                   g->argument);
            // Options applied before the failing one may already hold memory, so the record is
            // freed on this path too.
            free_file_options(&o);
            return r;
        }
        av_log(nullptr, AV_LOG_DEBUG, "Opening an %s file: %s.\n", kind, g->argument);
        // The record lives only for this round. An opener has to copy or take over whatever it
        // needs from it, since pointers into the record dangle after the next line.
        r = open(&o, g->argument, sch);
        // Freed before the result is looked at, so that success and failure share one release.
        free_file_options(&o);
        if ( r < 0 )
        {
            av_log(nullptr, AV_LOG_ERROR, "Error opening %s file %s.\n", kind, g->argument);
            return r;
        }
        av_log(nullptr, AV_LOG_DEBUG, "Successfully opened the file.\n");
    }
    return 0;
}

// Gives the decoder creation the Opener signature, so that -dec groups go through
// open_option_groups like inputs and outputs do.
int create_loopback_decoder(FileOptions* o, const char* arg, Scheduler* sch)
{
    return loopback_decoder_create(o, arg, sch);
}

// For formats whose timestamps may jump, recomputes each input's start from the streams that are
// in use and rebuilds its timestamp offset from that. The container's own start time may come from
// a stream that is discarded. It assigns ts_offset anew, so it has to run before
// apply_sync_offsets, which adds to that value, and after the discard state of the streams is
// settled.
void correct_input_start_times()
{
    for ( int i = 0; i < nb_input_files; i++ )
    {
        InputFile* ifile = input_files[i];
        AVFormatContext* is = ifile->ctx;
        // The container's value stands unless a correction is made further down. It may be
        // AV_NOPTS_VALUE, and apply_sync_offsets checks for that.
        ifile->start_time_effective = is->start_time;
        // An unknown start leaves nothing to compare with, and formats without AVFMT_TS_DISCONT
        // keep the offset they already have.
        if ( is->start_time == AV_NOPTS_VALUE || !(is->iformat->flags & AVFMT_TS_DISCONT) )
            continue;
        // The largest value, so that the first stream that counts replaces it in the minimum
        // below.
        int64_t new_start = INT64_MAX;
        for ( unsigned j = 0; j < is->nb_streams; j++ )
        {
            AVStream* st = is->streams[j];
            // A discarded stream must not pull the start back to a time at which nothing is read,
            // and AV_NOPTS_VALUE, a hugely negative number, would win every minimum.
            if ( st->discard == AVDISCARD_ALL || st->start_time == AV_NOPTS_VALUE )
                continue;
            // Stream times are in each stream's own time base. They are brought to microseconds,
            // the unit of the container's start time, before they are compared.
            new_start =
                FFMIN(new_start, av_rescale_q(st->start_time, st->time_base, AV_TIME_BASE_Q));
        }
        // For example, a container start of 1400000 with the first kept stream at 2000000 gives
        // 600000, logged as a correction of 0.6 seconds.
        int64_t diff = new_start - is->start_time;
        if ( !diff )
            continue;
        av_log(nullptr, AV_LOG_VERBOSE, "Correcting start time of Input #%d by %lld us.\n", i,
               static_cast<long long>(diff));
        ifile->start_time_effective = new_start;
        // Where reading was asked to begin on the file's own clock: its start plus -ss, when one
        // was given. With a start of 1400000 and -ss 5 this is 6400000.
        int64_t abs_start_seek =
            is->start_time + (ifile->start_time != AV_NOPTS_VALUE ? ifile->start_time : 0);
        // Chooses what the output clock calls zero. With copy_ts and start_at_zero the corrected
        // start becomes 0, and with copy_ts alone timestamps stay as they are. Otherwise the later
        // of the corrected start and the seek point becomes 0: for 2000000 and 1400000 the offset
        // is -2000000, while with -ss 5 the seek point 6400000 is later and the offset is
        // -6400000.
        if ( settings.copy_ts && settings.start_at_zero )
            ifile->ts_offset = -new_start;
        else if ( settings.copy_ts )
            ifile->ts_offset = 0;
        else
            ifile->ts_offset = -FFMAX(new_start, abs_start_seek);
        // Added last because each branch above overwrites ts_offset; the user's own shift would
        // otherwise be lost.
        ifile->ts_offset += ifile->input_ts_offset;
    }
}

// Shifts each input that names a sync reference so that both run on one clock. A reference that
// does not exist, or a clash with copy_ts, fails the run with EINVAL. A reference that is itself
// resynced, or start times that are not known, leave that input unshifted and the run goes on.
int apply_sync_offsets()
{
    for ( int i = 0; i < nb_input_files; i++ )
    {
        InputFile* self = input_files[i];
        int r = self->input_sync_ref;
        // Either no reference was given or the input names itself, and in both cases there is
        // nothing to shift.
        if ( r == -1 || r == i )
            continue;
        // Checked before the index is used on input_files. With two inputs the valid references
        // are 0 and 1.
        if ( r < -1 || r >= nb_input_files )
        {
            av_log(nullptr, AV_LOG_FATAL, "-isync for input %d references non-existent input %d.\n",
                   i, r);
            return AVERROR(EINVAL);
        }
        // Tested inside the loop, after the inputs without a reference have been skipped, so the
        // combination is refused only when some input really uses -isync.
        if ( settings.copy_ts && !settings.start_at_zero )
        {
            av_log(nullptr, AV_LOG_FATAL,
                   "Use of -isync requires that start_at_zero be set if copyts is set.\n");
            return AVERROR(EINVAL);
        }
        InputFile* ref = input_files[r];
        // Chains are not followed. The offset of a resynced reference depends on a third input,
        // and whether it has been applied yet would depend on the order of this loop. A reference
        // that names itself counts as unsynced.
        if ( ref->input_sync_ref != -1 && ref->input_sync_ref != r )
        {
            av_log(nullptr, AV_LOG_ERROR,
                   "-isync for input %d references a resynced input %d. Sync not set.\n", i, r);
            continue;
        }
        int64_t self_start, ref_start;
        // Wall-clock start times are preferred, as they can relate two separate recordings. Both
        // inputs need one: a wall-clock time set against a file time would give a meaningless
        // difference.
        if ( self->ctx->start_time_realtime != AV_NOPTS_VALUE &&
             ref->ctx->start_time_realtime != AV_NOPTS_VALUE )
        {
            self_start = self->ctx->start_time_realtime;
            ref_start = ref->ctx->start_time_realtime;
        }
        else if ( self->start_time_effective != AV_NOPTS_VALUE &&
                  ref->start_time_effective != AV_NOPTS_VALUE )
        {
            // The second choice uses the start times that correct_input_start_times stored, so
            // that function must have run first.
            self_start = self->start_time_effective;
            ref_start = ref->start_time_effective;
        }
        else
        {
            av_log(nullptr, AV_LOG_INFO,
                   "Unable to identify start times for Inputs #%d and %d both. No sync adjustment "
                   "made.\n",
                   i, r);
            continue;
        }
        // Positive when this input began later than its reference. With starts of 1003000000 and
        // 1000000000 it is 3000000, which moves this input 3 seconds back in the output.
        int64_t adjust = self_start - ref_start;
        // Without copy_ts the offsets already contain each input's -ss, so the difference of the
        // two seeks has to be put back. With -ss 10 here and -ss 4 on the reference, 6000000 is
        // added. With copy_ts this step is left out.
        if ( !settings.copy_ts )
        {
            int64_t ss_self = self->start_time != AV_NOPTS_VALUE ? self->start_time : 0;
            int64_t ss_ref = ref->start_time != AV_NOPTS_VALUE ? ref->start_time : 0;
            adjust += ss_self - ss_ref;
        }
        // The reference may have been moved by its own input offset, and this input has to follow
        // it to stay in step.
        adjust += ref->input_ts_offset;
        // Added to the offset and not assigned, since ts_offset already carries the shift to the
        // input's start.
        self->ts_offset += adjust;
        av_log(nullptr, AV_LOG_INFO,
               "Adjusted ts offset for Input #%d by %lld us to sync with Input #%d.\n", i,
               static_cast<long long>(adjust), r);
    }
    return 0;
}

// Every output's name is claimed before any option opens a file: a side file the options
// name then cannot take an output's place, nor one output another's.
int claim_output_names(const ArgumentGroupList& outputs)
{
    // Stops at the first name that is refused. The index goes into the label so that a clash can
    // tell which output holds the name.
    for ( int i = 0; i < outputs.group_count; i++ )
    {
        const char* name = outputs.groups[i].argument;
        int r = claim_written_file("Output", name, "output " + std::to_string(i));
        if ( r < 0 )
            return r;
    }
    return 0;
}

} // namespace

// Points at the shared static table, so callers must not free it and may keep it for the whole
// run.
const OptionEntry* transcoder_options()
{
    return table().data();
}

// Splits the command line and then works through it in an order that later steps depend on: output
// names, global options, inputs, outputs, loopback decoders, bindings, and last the timestamp
// offsets. Each stage runs only while r is not negative, so the first error skips the rest and
// falls through to the common message and release at the end. The result is that error, also when
// no message is printed for it.
int transcoder_parse_options(int argc, char** argv, Scheduler* sch)
{
    // Zeroed because it is released at the end on every path, including the one where splitting
    // fails partway.
    SplitCommandLine split = {};
    // Names the stage in progress for the error message at the end, so it has to be set before the
    // call that may fail.
    const char* step = "splitting the argument list";
    // The list numbers used from here on follow the order of group_kinds.
    int r = split_argv_into_groups(&split, argc, argv, table().data(), group_kinds, 3);
    if ( r >= 0 )
    {
        std::vector<std::string> inputs;
        for ( int i = 0; i < split.lists[1].group_count; i++ )
            inputs.emplace_back(split.lists[1].groups[i].argument);
        // Taken before attached files are appended to the same vector. It marks how many of the
        // leading names are real -i inputs; with two inputs and one attachment it is 2, out of
        // three names.
        const std::size_t opened = inputs.size();
        // A file an output attaches is read by the run too.
        for ( int i = 0; i < split.lists[0].group_count; i++ )
        {
            const ArgumentGroup& output = split.lists[0].groups[i];
            // An output's options are still unparsed at this point, so the raw option list of the
            // group is searched by row name.
            for ( int j = 0; j < output.option_count; j++ )
                if ( !std::strcmp(output.options[j].row->name, "attach") )
                    inputs.emplace_back(output.options[j].value);
        }
        // The vector is given away here, and that is why its earlier size was saved in a separate
        // variable. The run's inputs are set before the first output name is claimed.
        set_run_inputs(std::move(inputs), opened);
        step = "checking the output names";
        r = claim_output_names(split.lists[0]);
    }
    if ( r >= 0 )
    {
        // Global options come before any file because opening and the offset steps read the
        // settings they fill. Here the context handed to the handlers is the scheduler, not a file
        // record.
        step = "parsing global options";
        r = apply_option_group(sch, &split.global_group, table().data());
        // Checked after parsing, on the final value, because -filter_complex_threads is a plain
        // integer row that stores its number with no handler to look at it.
        if ( r >= 0 )
            r = cli_common::check_thread_count(
                "filter_complex_threads", settings.filter_complex_nbthreads,
                std::to_string(settings.filter_complex_nbthreads).c_str());
        if ( r >= 0 )
            r = check_global_option_limits();
    }
    if ( r >= 0 )
    {
        // In place before the first input is opened, so the handlers are already active while
        // files are being opened.
        install_signal_handlers();
        step = "opening input files";
        r = open_option_groups(&split.lists[1], "input", sch, input_file_open);
    }
    if ( r >= 0 )
    {
        // Outputs come after inputs because their options refer to inputs by index, as -map 0:1
        // does.
        step = "opening output files";
        r = open_option_groups(&split.lists[0], "output", sch, output_file_open);
    }
    if ( r >= 0 )
    {
        // Loopback decoders take the encoded streams of outputs as their source, so the outputs
        // have to exist by now.
        step = "creating loopback decoders";
        r = open_option_groups(&split.lists[2], "decoder", sch, create_loopback_decoder);
    }
    // With no output there is nothing to bind. Loopbacks are bound first, so that the check for
    // unbound graph outputs sees the finished connections.
    if ( r >= 0 && nb_output_files )
    {
        step = "binding filtergraph inputs/outputs";
        r = transcode_stages_bind_loopbacks();
        if ( r >= 0 )
            r = check_graph_outputs_bound();
    }
    if ( r >= 0 )
    {
        // Needs the inputs open, and has to come right before the sync step, which builds on the
        // start times and offsets it leaves.
        correct_input_start_times();
        // The failing cases of apply_sync_offsets have logged their own reason by then, so no
        // stage is named.
        step = "";
        r = apply_sync_offsets();
    }
    // Two results end the run early without being reported as an error here: AVERROR_EXIT and
    // OUTPUT_NOT_OVERWRITTEN. Both are still returned, so the caller has to tell them from
    // success.
    if ( r < 0 && r != AVERROR_EXIT && r != OUTPUT_NOT_OVERWRITTEN )
    {
        char err[AV_ERROR_MAX_STRING_SIZE];
        av_log(nullptr, AV_LOG_FATAL, "Error %s: %s\n", step,
               av_make_error_string(err, sizeof(err), r));
    }
    // Comes after every opener, because the records and the file names passed to them point into
    // the split command line.
    free_split_command_line(&split);
    return r;
}

void print_transcoder_usage()
{
    av_log(nullptr, AV_LOG_INFO, "Universal media converter\n");
    av_log(nullptr, AV_LOG_INFO,
           "usage: %s [options] [[infile options] -i infile]... {[outfile options] outfile}...\n",
           "dezadi");
    av_log(nullptr, AV_LOG_INFO, "\n");
}

// Prints the help for a null or empty topic, "long" or "full". Any other topic is reported as
// unknown, and the basic sections are printed all the same. The second parameter is there for the
// callback's signature and is not used.
void print_transcoder_help(const char* topic, const char*)
{
    print_transcoder_usage();
    std::printf("Getting help:\n"
                "    -h      -- print basic options\n"
                "    -h long -- print more options\n"
                "    -h full -- print all options (including all format and codec specific "
                "options, very long)\n"
                "    -h type=name -- print all options for the named "
                "decoder/encoder/demuxer/muxer/filter/bsf/protocol\n"
                "    See man %s for detailed description of the options.\n"
                "\n"
                "Per-stream options can be followed by :<stream_spec> to apply that option to "
                "specific streams only. "
                "<stream_spec> can be a stream index, or v/a/s for video/audio/subtitle (see "
                "manual for advanced stream specifiers).\n"
                "\n",
                "dezadi");
    // Covers both longer forms; "full" adds the library options further down.
    bool all = topic && (!std::strcmp(topic, "long") || !std::strcmp(topic, "full"));
    if ( topic && *topic && !all )
        av_log(nullptr, AV_LOG_ERROR, "Unknown help option '%s'.\n", topic);
    for ( const HelpSection& s : help_sections )
    {
        if ( !all && !s.basic )
            continue;
        // Looks for one row that passes the section's filter and stops there. The vn row passes
        // for "Video options:" because it has VID and no refused bit. The test repeats the rule
        // described at HelpSection, and the two masks are then handed to print_option_section.
        bool has_rows = false;
        for ( const OptionEntry* row = table().data(); row->name && !has_rows; row++ )
            has_rows = (row->flags & s.required) == s.required && !(row->flags & s.refused);
        // Every section is listed, also one whose options are all advanced ones.
        if ( has_rows )
            print_option_section(table().data(), s.title, s.required, s.refused);
        else
            std::printf("%s\n\n", s.title);
    }
    // The options of the codec, format, scaling, resampling, filter and bitstream filter classes,
    // each limited to the flags that make sense for that class. They are left out of "long"
    // because of their length.
    if ( topic && !std::strcmp(topic, "full") )
    {
        int flags = AV_OPT_FLAG_ENCODING_PARAM | AV_OPT_FLAG_DECODING_PARAM;
        print_class_options(avcodec_get_class(), flags);
        print_class_options(avformat_get_class(), flags);
        print_class_options(sws_get_class(), flags);
        print_class_options(swr_get_class(), AV_OPT_FLAG_AUDIO_PARAM);
        print_class_options(avfilter_get_class(), AV_OPT_FLAG_VIDEO_PARAM |
                                                      AV_OPT_FLAG_AUDIO_PARAM |
                                                      AV_OPT_FLAG_FILTERING_PARAM);
        print_class_options(av_bsf_get_class(), AV_OPT_FLAG_VIDEO_PARAM | AV_OPT_FLAG_AUDIO_PARAM |
                                                    AV_OPT_FLAG_BSF_PARAM);
    }
    std::printf("\n");
}

// Finds the entry of a per-stream option that applies to st. The result is the entry's index plus
// one, so that 0 can mean no match and callers can test it directly; they have to subtract one
// before using it. When several entries match, the last one wins, however specific the others are.
int match_stream_option(void* logctx, OptionValueType type, const SpecifiedOptionList* sol,
                        AVFormatContext* fc, AVStream* st)
{
    // A list that was never filled has no matching type, and that is normal as long as it is
    // empty. A mismatch on a list with entries means that the wrong getter was used for the
    // option, since its union would be read through the wrong member.
    if ( type != sol->type )
    {
        DZ_ASSERT((type == sol->type) || !sol->nb_opt);
        return 0;
    }
    int matches = 0, match_idx = -1;
    // Goes through the whole list without stopping at a match, because a later entry overrides an
    // earlier one. With -c:v:0 x followed by -c:v y, the first video stream matches both,
    // match_idx ends as 1 and the function returns 2, so y is used.
    for ( int i = 0; i < sol->nb_opt; i++ )
    {
        // A result of zero or below counts as no match.
        if ( match_stream_spec(&sol->entries[i].stream_specifier, fc, st, logctx) > 0 )
        {
            matches++;
            match_idx = i;
        }
    }
    // The warning needs the option's main row to name it; without one the last match is used
    // silently.
    if ( matches > 1 && sol->canonical_row )
    {
        const OptionEntry* row = sol->canonical_row;
        // Builds a text such as -codec/-c/-acodec/-vcodec/-scodec/-dcodec, because the user may
        // have written any of these spellings.
        std::string names = std::string("-") + row->name;
        // The flag has to be tested first: for other rows the union may be null or hold a single
        // name instead of a list.
        if ( row->flags & OPT_HAS_ALIASES )
            for ( const char* const* a = row->aliases.names; *a; a++ )
                names += std::string("/-") + *a;
        // Keeps the warning to a bounded length; the cut affects the message and nothing else.
        if ( names.size() > 127 )
            names.resize(127);
        const SpecifiedOptionEntry* e = &sol->entries[match_idx];
        // Holds a number as text. snprintf cuts a longer one at 63 characters, and strings bypass
        // the buffer through text.
        char value[64];
        const char* text = value;
        // Reads the union member that belongs to the type. Whatever has no case of its own is
        // printed as a double, so a further list type needs a case here.
        switch ( type )
        {
            case OPT_TYPE_STRING:
                text = e->value.str;
                break;
            case OPT_TYPE_INT:
                snprintf(value, sizeof(value), "%d", e->value.i);
                break;
            case OPT_TYPE_INT64:
                snprintf(value, sizeof(value), "%lld", static_cast<long long>(e->value.i64));
                break;
            case OPT_TYPE_FLOAT:
                snprintf(value, sizeof(value), "%f", e->value.f);
                break;
            default:
                snprintf(value, sizeof(value), "%f", e->value.dbl);
                break;
        }
        av_log(logctx, AV_LOG_WARNING,
               "Multiple %s options specified for stream %d, only the last option '-%s%s%s %s' "
               "will be used.\n",
               names.c_str(), st->index, row->name, *e->specifier_text ? ":" : "",
               e->specifier_text, text);
    }
    // From -1 this gives 0, the value for no match.
    return match_idx + 1;
}

// Leaves *out untouched when nothing matches, so callers set their default before the call; the
// int, int64 and double versions below do the same. The string is not copied: it belongs to the
// option list and is gone after free_file_options, so a caller that keeps it longer has to
// duplicate it.
void stream_option_get_string(void* l, const SpecifiedOptionList* s, AVFormatContext* fc,
                              AVStream* st, const char** out)
{
    // The returned position counts from one, hence the minus one.
    if ( int i = match_stream_option(l, OPT_TYPE_STRING, s, fc, st) )
        *out = s->entries[i - 1].value.str;
}
// For lists with int values, such as -ar and -ac.
void stream_option_get_int(void* l, const SpecifiedOptionList* s, AVFormatContext* fc, AVStream* st,
                           int* out)
{
    if ( int i = match_stream_option(l, OPT_TYPE_INT, s, fc, st) )
        *out = s->entries[i - 1].value.i;
}
// For 64-bit lists such as -frames. Asking for one of these through the int version would trip the
// type check in match_stream_option.
void stream_option_get_int64(void* l, const SpecifiedOptionList* s, AVFormatContext* fc,
                             AVStream* st, int64_t* out)
{
    if ( int i = match_stream_option(l, OPT_TYPE_INT64, s, fc, st) )
        *out = s->entries[i - 1].value.i64;
}
// For real-valued lists such as -q, -itsscale and -display_rotation.
void stream_option_get_double(void* l, const SpecifiedOptionList* s, AVFormatContext* fc,
                              AVStream* st, double* out)
{
    if ( int i = match_stream_option(l, OPT_TYPE_DOUBLE, s, fc, st) )
        *out = s->entries[i - 1].value.dbl;
}

// Holds a rate to the upper bound only, with the bound itself allowed. A zero or negative rate
// returns 0 here, so a caller that needs a positive one has to test for that itself. The text is
// used for the message and is not parsed.
int check_frame_rate(void* logctx, AVRational rate, const char* text)
{
    // The times here cannot tell frames shorter than a microsecond apart, and the rate
    // conversion would make millions of copies of each input frame.
    if ( av_cmp_q(rate, AVRational{max_frame_rate, 1}) <= 0 )
        return 0;
    av_log(logctx, AV_LOG_FATAL,
           "Frame rate %s is too high: at most %d frames per second can be timed.\n", text,
           max_frame_rate);
    return AVERROR(EINVAL);
}

// Turns -ss, -t and -to into one duration, so that later code needs only recording_time. The
// record is changed in place. When neither -t nor -to was given, the duration stays INT64_MAX,
// meaning no limit.
int resolve_recording_time(FileOptions* o, void* logctx)
{
    if ( o->stop_time != INT64_MAX && o->recording_time != INT64_MAX )
    {
        // Clearing the stop time makes -t win, because the next block then has nothing to convert.
        o->stop_time = INT64_MAX;
        av_log(logctx, AV_LOG_WARNING, "-t and -to cannot be used together; using -t.\n");
    }
    if ( o->stop_time != INT64_MAX && o->recording_time == INT64_MAX )
    {
        // Without -ss the stop time is measured from 0.
        int64_t start = o->start_time == AV_NOPTS_VALUE ? 0 : o->start_time;
        // A stop equal to the start is refused as well, since it leaves no duration.
        if ( o->stop_time <= start )
        {
            av_log(logctx, AV_LOG_ERROR, "-to value smaller than -ss; aborting.\n");
            return AVERROR(EINVAL);
        }
        // With -ss 10 and -to 25 this is 25000000 - 10000000 = 15000000, a recording of 15
        // seconds.
        o->recording_time = o->stop_time - start;
    }
    // A duration of nothing would write a file without a frame; like -to at -ss, it is refused.
    if ( o->recording_time <= 0 )
    {
        av_log(logctx, AV_LOG_ERROR, "-t value must be more than 0 seconds; aborting.\n");
        return AVERROR(EINVAL);
    }
    return 0;
}

namespace {

// Both bounds are allowed values. Returns 0 or EINVAL, and logs the option with its value and
// range, so callers only pass the result on.
int check_limits(void* logctx, const char* option, int64_t value, int64_t least, int64_t most)
{
    if ( value >= least && value <= most )
        return 0;
    av_log(logctx, AV_LOG_FATAL,
           "Invalid value for option %s: %" PRId64 " (it must be between %" PRId64 " and %" PRId64
           ").\n",
           option, value, least, most);
    return AVERROR(EINVAL);
}

// A real number outside [least, most], or none at all, is refused the same way.
int check_real_limits(void* logctx, const char* option, double value, double least, double most)
{
    // Written as a test for being inside the range, because a NaN fails every comparison and so
    // ends up refused. Turned round into value < least || value > most, it would let a NaN
    // through. Infinity passes when the bound is HUGE_VAL.
    if ( value >= least && value <= most )
        return 0;
    av_log(logctx, AV_LOG_FATAL,
           "Invalid value for option %s: %g (it must be a number between %.15g and %.15g).\n",
           option, value, least, most);
    return AVERROR(EINVAL);
}

// Every value given for any stream, not only those of the streams that read it: a value no
// stream takes is as wrong. Integer lists (int and int64) are held to whole bounds, real ones
// to real bounds.
int check_stream_limits(void* logctx, const SpecifiedOptionList& list, const char* option,
                        int64_t least, int64_t most)
{
    for ( int i = 0; i < list.nb_opt; i++ )
    {
        const auto& value = list.entries[i].value;
        // The union is read by the list's type and a plain int is widened, so one check with
        // 64-bit bounds serves both kinds. Lists of other types must not be passed here.
        int r = check_limits(logctx, option, list.type == OPT_TYPE_INT64 ? value.i64 : value.i,
                             least, most);
        if ( r < 0 )
            return r;
    }
    return 0;
}

// The counterpart for real numbers. It reads the double member without looking at the list's type,
// so it is meant for lists of type OPT_TYPE_DOUBLE. An empty list passes.
int check_stream_real_limits(void* logctx, const SpecifiedOptionList& list, const char* option,
                             double least, double most)
{
    for ( int i = 0; i < list.nb_opt; i++ )
    {
        int r = check_real_limits(logctx, option, list.entries[i].value.dbl, least, most);
        if ( r < 0 )
            return r;
    }
    return 0;
}

} // namespace

// A negative threshold takes every timestamp for broken (the error threshold drops them all and
// fails the run with part of the output written), a negative error rate fails a clean run, and
// a NaN one none.
int check_global_option_limits()
{
    // The upper bound is HUGE_VAL, so an infinite threshold is accepted and switches the test off
    // in effect, while a NaN is still refused.
    int r = check_real_limits(nullptr, "dts_delta_threshold", settings.dts_delta_threshold, 0,
                              HUGE_VAL);
    if ( r >= 0 )
        r = check_real_limits(nullptr, "dts_error_threshold", settings.dts_error_threshold, 0,
                              HUGE_VAL);
    if ( r >= 0 )
        r = check_real_limits(nullptr, "max_error_rate", settings.max_error_rate, 0, HUGE_VAL);
    return r;
}

// Checks the numbers of one file's options and reports the first that is out of range; the checks
// after it are skipped. Options that were not given have to pass as well, so the defaults set by
// init_file_options must stay inside these limits.
int check_option_limits(const FileOptions* o, void* logctx, bool output)
{
    // An input's sample rate and channel count must be at least 1, while an output may also give
    // 0.
    const int least = output ? 0 : 1;
    int r = check_stream_limits(logctx, o->audio_sample_rate, "ar", least, max_sample_rate);
    if ( r >= 0 )
        r = check_stream_limits(logctx, o->audio_channels, "ac", least, max_channels);
    // A count of none would make a stream without a frame, and the run a success.
    if ( r >= 0 )
        r = check_stream_limits(logctx, o->max_frames, "frames", 1, INT64_MAX);
    // The bound 0 has to stay allowed, because a record without -thread_queue_size holds 0.
    if ( r >= 0 )
        r = check_limits(logctx, "thread_queue_size", o->thread_queue_size, 0, max_queued_packets);
    // A negative count or size would lift the bound on what a stream may hold before its
    // muxer starts.
    if ( r >= 0 )
        r = check_stream_limits(logctx, o->max_muxing_queue_size, "max_muxing_queue_size", 0,
                                max_queued_packets);
    // The values are ints already, so the upper bound excludes nothing and the check is there for
    // negative ones.
    if ( r >= 0 )
        r = check_stream_limits(logctx, o->muxing_queue_data_threshold,
                                "muxing_queue_data_threshold", 0, INT_MAX);
    // Seconds that become whole microseconds: a value that is no number, or one past what they
    // hold, has no such microseconds.
    if ( r >= 0 )
        r = check_real_limits(logctx, "muxdelay", o->mux_max_delay, 0, max_mux_seconds);
    // The default here is 0, the value the record is zeroed to, and it passes.
    if ( r >= 0 )
        r = check_real_limits(logctx, "muxpreload", o->mux_preload, 0, max_mux_seconds);
    if ( r >= 0 )
        r = check_real_limits(logctx, "shortest_buf_duration", o->shortest_buf_duration, 0,
                              max_mux_seconds);
    // A quality below 0 sets none; one above the limit has no lambda of the encoder's int.
    if ( r >= 0 )
        r = check_stream_real_limits(logctx, o->qscale, "q", -HUGE_VAL, max_qscale);
    // A scale of 0 or below stops or reverses the timestamps, and one far from 1 either way
    // gathers them at 0 or carries them past 64 bits.
    if ( r >= 0 )
        r = check_stream_real_limits(logctx, o->ts_scale, "itsscale", 1 / max_timestamp_scale,
                                     max_timestamp_scale);
    // A turn either way; a rotation that is no number would fill the display matrix with none.
    if ( r >= 0 )
        r = check_stream_real_limits(logctx, o->display_rotations, "display_rotation", -360, 360);
    return r;
}

// Accepts a tag as a number or as characters. The text is tried as a number first, in base 0, so
// 27 and 0x1b give the same tag and a leading 0 means octal.
uint32_t codec_tag_from_text(const char* text)
{
    char* end;
    uint32_t tag = static_cast<uint32_t>(std::strtol(text, &end, 0));
    // Only a text used up entirely counts as a number. "avc1" stops at its first letter, and a tag
    // such as "2vuy" stops after the 2, so both are read as characters below. A tag made of digits
    // alone is taken as a number.
    if ( !*end )
        return tag;
    // Up to four characters, the first in the lowest byte.
    uint32_t fourcc = 0;
    // Stops at the end of a shorter text, which leaves the upper bytes 0; characters after the
    // fourth are ignored. "avc1" becomes 0x31637661, with 'a' (0x61) in the lowest byte. The cast
    // to unsigned char keeps a character above 127 from spreading its sign into the other bytes.
    for ( int i = 0; i < 4 && text[i]; i++ )
        fourcc |= static_cast<uint32_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    return fourcc;
}

// Looks an option up by media type when there is no stream yet to match against. Values are read
// as strings, so the list has to be a string one. The result still belongs to the list, and null
// means that no entry fits.
const char* stream_option_for_media_letter(const SpecifiedOptionList* l, char letter)
{
    for ( int i = 0; i < l->nb_opt; i++ )
    {
        const char* spec = l->entries[i].specifier_text;
        // The specifier has to be exactly the one letter: "v" fits 'v', while "v:0" and an option
        // without a specifier do not. The first such entry is returned, unlike
        // match_stream_option, where the last one counts.
        if ( spec[0] == letter && !spec[1] )
            return l->entries[i].value.str;
    }
    return nullptr;
}

} // namespace dezadi
