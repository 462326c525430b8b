// sondar's entry: settings, writer choice (never writing over the input), opening and probing
// the input, the order of the top-level sections and the exit status.
#include "mediatools/sondar/prober.h"

#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/hash.h>
}

#include "compat/output_guard/output_guard.h"
#include "mediatools/cli_common/replacing_output.h"
#include "mediatools/cli_common/input_guard.h"
#include "mediatools/sondar/options.h"
#include "mediatools/sondar/probe.h"

namespace sondar {
namespace {

// Takes one probe from command line to exit status. prober_main calls run, which fills g_settings,
// resolves the output format and hash, and hands over to print_with_writer. That opens the root
// section and, when an input is given, has probe_file open it, select streams, read packets and
// print the requested sections. Failures travel back up as negative AVERROR codes. Options reach
// the lower functions through g_settings and g_show, so parsing and compute_show_flags must run
// before print_with_writer. The InputFile lives only inside probe_file, while clean_up releases
// the settings once run has returned.
constexpr const char* kProgramName = "sondar";

void print_usage()
{
    av_log(nullptr, AV_LOG_INFO, "Simple multimedia streams analyzer\n");
    av_log(nullptr, AV_LOG_INFO, "usage: %s [OPTIONS] INPUT_FILE\n", kProgramName);
    av_log(nullptr, AV_LOG_INFO, "\n");
}

// Handed to set_program_info in run; neither argument is used. The log callback is switched before
// anything else because print_usage writes its text through av_log.
void print_prober_help(const char*, const char*)
{
    cli_common::use_help_log_callback();
    print_usage();
    cli_common::print_option_section(prober_option_table().data(), "Main options:", 0, 0);
    printf("\n");
    cli_common::print_class_options(avformat_get_class(), AV_OPT_FLAG_DECODING_PARAM);
    cli_common::print_class_options(avcodec_get_class(), AV_OPT_FLAG_DECODING_PARAM);
}

// av_strerror fills the buffer with a generic text even for a code it does not know, so the result
// can be logged without checking its return value.
void log_open_error(const char* name, int err)
{
    char text[64];
    av_strerror(err, text, sizeof(text));
    av_log(nullptr, AV_LOG_ERROR, "%s: %s\n", name, text);
}

// Builds ifile->streams parallel to the demuxer's streams and opens a decoder for each one that
// has a known codec. A stream whose codec is unprobed or unsupported only draws a warning and
// keeps a null dec_ctx; a decoder that exists but fails to open ends the probe. On failure the
// contexts opened so far stay in ifile for close_input_file to free.
int open_decoders(InputFile* ifile)
{
    AVFormatContext* fmt_ctx = ifile->fmt_ctx;
    ifile->streams = static_cast<InputStream*>(av_calloc(fmt_ctx->nb_streams, sizeof(InputStream)));
    if ( !ifile->streams && fmt_ctx->nb_streams )
        return AVERROR(ENOMEM);
    // Set only after the array exists, so the loop in close_input_file does not run over a null
    // array when the allocation failed. It also freezes the decoder count: streams found later,
    // while reading, have no entry here.
    ifile->nb_streams = static_cast<int>(fmt_ctx->nb_streams);
    const AVDictionary* codec_opts = cli_common::pending_library_options().codec_options;
    for ( int i = 0; i < ifile->nb_streams; ++i )
    {
        AVStream* stream = fmt_ctx->streams[i];
        ifile->streams[i].st = stream;
        AVCodecID id = stream->codecpar->codec_id;
        if ( id == AV_CODEC_ID_PROBE )
        {
            av_log(nullptr, AV_LOG_WARNING, "Failed to probe codec for input stream %d\n", i);
            continue;
        }
        const AVCodec* codec = avcodec_find_decoder(id);
        if ( !codec )
        {
            av_log(nullptr, AV_LOG_WARNING, "Unsupported codec with id %d for input stream %d\n",
                   id, i);
            continue;
        }
        AVDictionary* opts = nullptr;
        int ret = cli_common::select_codec_options(codec_opts, id, fmt_ctx, stream, codec, &opts,
                                                   nullptr);
        if ( ret < 0 )
            return ret;
        AVCodecContext* dec_ctx = avcodec_alloc_context3(codec);
        if ( !dec_ctx )
        {
            av_dict_free(&opts);
            return AVERROR(ENOMEM);
        }
        // Stored before the next step that can fail, so every later error return leaves the
        // context where close_input_file finds it. Only opts has to be freed by hand.
        ifile->streams[i].dec_ctx = dec_ctx;
        if ( (ret = avcodec_parameters_to_context(dec_ctx, stream->codecpar)) < 0 )
        {
            av_dict_free(&opts);
            return ret;
        }
        // A single decoding thread keeps the log lines of one frame from mixing with those of
        // another being decoded at the same time. The call overwrites a thread count given by the
        // user.
        if ( g_settings.show_log )
            av_dict_set(&opts, "threads", "1", 0);
        // Works through the options dictionary, so it has to come before avcodec_open2 consumes
        // that dictionary.
        libav_compat::request_frame_packet_origin(&opts);
        // Tells the decoder the unit of the packet timestamps it will be sent, which are in the
        // stream's time base.
        dec_ctx->pkt_timebase = stream->time_base;
        if ( (ret = avcodec_open2(dec_ctx, codec, &opts)) < 0 )
        {
            av_log(nullptr, AV_LOG_WARNING, "Could not open codec for input stream %d\n", i);
            av_dict_free(&opts);
            return ret;
        }
        // avcodec_open2 takes the options it recognises out of opts and leaves the others. One
        // leftover is enough to fail the probe, unlike the demuxer options, where leftovers are
        // only warned about.
        const AVDictionaryEntry* left = av_dict_get(opts, "", nullptr, AV_DICT_IGNORE_SUFFIX);
        if ( left )
        {
            av_log(nullptr, AV_LOG_ERROR, "Option %s for input stream %d not found\n", left->key,
                   i);
            av_dict_free(&opts);
            return AVERROR_OPTION_NOT_FOUND;
        }
        av_dict_free(&opts);
    }
    return 0;
}

// Opens the demuxer, optionally probes the streams, then opens the decoders. From the point where
// fmt_ctx is stored in ifile, error returns free nothing of it here; probe_file calls
// close_input_file whatever the result.
int open_input_file(InputFile* ifile, const char* filename)
{
    AVFormatContext* fmt_ctx = avformat_alloc_context();
    if ( !fmt_ctx )
        return AVERROR(ENOMEM);
    AVDictionary** format_opts = &cli_common::pending_library_options().format_options;
    bool scan_all_pmts_added = false;
    // Turns on scan_all_pmts for the MPEG-TS demuxer unless the user set the option. The flag
    // remembers who added it, so that the entry can be taken out again below.
    if ( !av_dict_get(*format_opts, "scan_all_pmts", nullptr, AV_DICT_MATCH_CASE) )
    {
        av_dict_set(format_opts, "scan_all_pmts", "1", AV_DICT_DONT_OVERWRITE);
        scan_all_pmts_added = true;
    }
    int ret = input_guard::open_input(&fmt_ctx, filename, g_settings.input_format, format_opts,
                                      cli_common::kNestedInputRemedy);
    if ( ret < 0 )
    {
        log_open_error(filename, ret);
        return ret;
    }
    ifile->fmt_ctx = fmt_ctx;
    // Changes only the name held in the context. The input is already open under its actual
    // filename, which is also the name used in the messages and the dump below.
    if ( g_settings.print_input_filename )
    {
        av_freep(&fmt_ctx->url);
        fmt_ctx->url = av_strdup(g_settings.print_input_filename);
        if ( !fmt_ctx->url )
            return AVERROR(ENOMEM);
    }
    // A null value deletes the entry. Without this, a demuxer that does not know the option would
    // leave it behind and the next loop would warn about something the user never typed.
    if ( scan_all_pmts_added )
        av_dict_set(format_opts, "scan_all_pmts", nullptr, AV_DICT_MATCH_CASE);
    const AVDictionaryEntry* t = nullptr;
    while ( (t = av_dict_get(*format_opts, "", t, AV_DICT_IGNORE_SUFFIX)) )
        av_log(nullptr, AV_LOG_WARNING, "Option %s skipped - not known to demuxer.\n", t->key);

    if ( g_settings.find_stream_info )
    {
        AVDictionary** opts = nullptr;
        // Counted before the call because avformat_find_stream_info may add streams, while opts
        // was built for the streams present now. Using the new count would free past the end of
        // the array.
        int nb = static_cast<int>(fmt_ctx->nb_streams);
        ret = cli_common::decoder_options_per_stream(
            fmt_ctx, cli_common::pending_library_options().codec_options, &opts);
        if ( ret < 0 )
            return ret;
        ret = avformat_find_stream_info(fmt_ctx, opts);
        // The options are released before ret is looked at, so the failing path does not leak
        // them. The test on opts covers an array that was not allocated.
        for ( int i = 0; opts && i < nb; ++i )
            av_dict_free(&opts[i]);
        av_freep(&opts);
        if ( ret < 0 )
        {
            log_open_error(filename, ret);
            return ret;
        }
    }
    av_dump_format(fmt_ctx, 0, filename, 0);
    return open_decoders(ifile);
}

// Also works on a partly opened input: the fields of InputFile start out null or zero, and
// open_decoders leaves entries without a decoder zeroed. Decoders go first, then the demuxer whose
// streams they were set up from.
void close_input_file(InputFile* ifile)
{
    for ( int i = 0; i < ifile->nb_streams; ++i )
        avcodec_free_context(&ifile->streams[i].dec_ctx);
    av_freep(&ifile->streams);
    ifile->nb_streams = 0;
    input_guard::close_input(&ifile->fmt_ctx);
    free_stream_arrays(ifile);
}

// Marks the streams to be read, by specifier or all of them. Only the streams known now are
// marked. One that appears during reading gets a zeroed slot from grow_stream_arrays, so its
// packets are passed over.
int select_streams(InputFile* ifile)
{
    int ret = grow_stream_arrays(ifile);
    if ( ret < 0 )
        return ret;
    AVFormatContext* fmt_ctx = ifile->fmt_ctx;
    for ( unsigned i = 0; i < fmt_ctx->nb_streams; ++i )
    {
        if ( g_settings.stream_specifier )
        {
            // The match returns a positive number for a match, 0 for none and a negative code for
            // a malformed specifier, so a non-negative result can be stored directly as the flag.
            ret = avformat_match_stream_specifier(fmt_ctx, fmt_ctx->streams[i],
                                                  g_settings.stream_specifier);
            if ( ret < 0 )
                return ret;
            ifile->selected_streams[i] = ret;
        }
        else
        {
            ifile->selected_streams[i] = 1;
        }
        // Lets the demuxer drop these packets itself. The check in read_interval_packets is still
        // needed, because a demuxer may return them anyway.
        if ( !ifile->selected_streams[i] )
            fmt_ctx->streams[i]->discard = AVDISCARD_ALL;
    }
    return 0;
}

int read_packets_and_frames(Writer* w, InputFile* ifile)
{
    // Counting needs the same reading as showing, so either one turns it on. With counting alone
    // the packets are read and counted, but no section is opened.
    ReadMode mode{g_show.packets || g_settings.count_packets,
                  g_show.frames || g_settings.count_frames};
    if ( !mode.read_packets && !mode.read_frames )
        return 0;
    int section_id = -1;
    // Showing both kinds uses the combined section only if the writer asks for it by flag;
    // otherwise both go under the frames section. The choice made in the last branch has no effect
    // when nothing is shown, since the section is then not opened.
    if ( g_show.frames && g_show.packets &&
         (w->writer->flags & WRITER_FLAG_PUT_PACKETS_AND_FRAMES_IN_SAME_CHAPTER) )
        section_id = PROBE_SECTION_PACKETS_AND_FRAMES;
    else if ( g_show.packets && !g_show.frames )
        section_id = PROBE_SECTION_PACKETS;
    else
        section_id = PROBE_SECTION_FRAMES;
    bool print_enclosing = g_show.frames || g_show.packets;
    if ( print_enclosing )
        open_section(w, nullptr, section_id);
    int ret = 0;
    // Shared by all intervals: each one moves it forward, and a relative start in the next is
    // counted from there. It is AV_NOPTS_VALUE if the container gives no start time.
    int64_t cur_ts = ifile->fmt_ctx->start_time;
    if ( !g_settings.read_intervals_count )
    {
        // A zeroed interval has neither start nor end, so there is no seek and reading runs to the
        // end of the input.
        ReadInterval whole = {};
        ret = read_interval_packets(w, ifile, &whole, &cur_ts, mode);
    }
    else
    {
        // The first failing interval stops the loop, but the enclosing section is still closed
        // below.
        for ( int i = 0; i < g_settings.read_intervals_count && ret >= 0; ++i )
            ret = read_interval_packets(w, ifile, &g_settings.read_intervals[i], &cur_ts, mode);
    }
    if ( print_enclosing )
        close_section(w);
    return ret;
}

// Reading comes before the stream and format sections because it fills the per-stream counters and
// may add streams. After a failure the remaining printers are skipped, and the input is closed on
// every path.
int probe_file(Writer* w, const char* filename)
{
    InputFile ifile;
    int ret = open_input_file(&ifile, filename);
    if ( ret >= 0 )
        ret = select_streams(&ifile);
    if ( ret >= 0 )
        ret = read_packets_and_frames(w, &ifile);
    if ( ret >= 0 && g_show.programs )
        ret = print_programs(w, &ifile);
    if ( ret >= 0 && g_show.stream_groups )
        ret = print_stream_groups(w, &ifile);
    if ( ret >= 0 && g_show.streams )
        ret = print_streams(w, &ifile);
    if ( ret >= 0 && g_show.chapters )
        ret = print_chapters(w, &ifile);
    if ( ret >= 0 && g_show.format )
        ret = print_format(w, &ifile);
    close_input_file(&ifile);
    return ret;
}

void print_error_section(Writer* w, int err)
{
    char text[64];
    av_strerror(err, text, sizeof(text));
    open_section(w, nullptr, PROBE_SECTION_ERROR);
    print_int_entry(w, "code", err);
    print_string_entry(w, "string", text);
    close_section(w);
}

// Splits "name=arguments": leading '=' are skipped, the rest after the next '=' are the
// writer's arguments.
int split_output_format(const char* spec, const char** name, const char** args, char** storage)
{
    *storage = av_strdup(spec);
    // Both results point into *storage, so the caller must keep it until the writer arguments are
    // no longer used, and must free it after a failure too. For example, "a=b=c" gives the name
    // "a" and the arguments "b=c", while "a" and "a=" both give null arguments.
    if ( !*storage )
        return AVERROR(ENOMEM);
    char* save = nullptr;
    *name = av_strtok(*storage, "=", &save);
    *args = save && *save ? save : nullptr;
    if ( !*name )
    {
        av_log(nullptr, AV_LOG_ERROR, "No name specified for the output format\n");
        return AVERROR(EINVAL);
    }
    return 0;
}

// Without a hash name nothing is allocated and the result is 0. An unknown name is answered with
// the list of known algorithms, logged in pieces that form one line up to the final newline.
int create_hash()
{
    if ( !g_settings.data_hash_name )
        return 0;
    int ret = av_hash_alloc(&g_settings.hash, g_settings.data_hash_name);
    if ( ret == AVERROR(EINVAL) )
    {
        av_log(nullptr, AV_LOG_ERROR,
               "Unknown hash algorithm '%s'\nKnown algorithms:", g_settings.data_hash_name);
        for ( int i = 0; const char* name = av_hash_names(i); ++i )
            av_log(nullptr, AV_LOG_ERROR, " %s", name);
        av_log(nullptr, AV_LOG_ERROR, "\n");
    }
    return ret < 0 ? ret : 0;
}

// 0, or the reason logged and AVERROR(EINVAL) when -o would write over the input (however
// either is spelled) or names a file too long to open whole.
int check_output_file()
{
    if ( !g_settings.output_filename )
        return 0;
    std::vector<std::string> inputs;
    if ( g_settings.input_filename )
        inputs.emplace_back(g_settings.input_filename);
    std::string refusal = output_guard::refusal("Output", g_settings.output_filename, inputs);
    if ( refusal.empty() )
        return 0;
    av_log(nullptr, AV_LOG_ERROR, "%s\n", refusal.c_str());
    return AVERROR(EINVAL);
}

// Runs the whole report for one writer. The output check comes first, before anything is created,
// and the early returns all happen before the root section is opened.
int print_with_writer(const OutputWriter* writer, const char* args)
{
    Writer* w = nullptr;
    int ret = check_output_file();
    if ( ret < 0 )
        return ret;
    // A report already there gives way to the new one only when the whole probe succeeds.
    output_guard::Replacement replacement;
    std::string written;
    if ( g_settings.output_filename &&
         (ret = cli_common::replacing_url(g_settings.output_filename, replacement, &written)) < 0 )
        return ret;
    // The writer gets the name filled in by replacing_url, not the name given with -o, which is
    // replaced only by the commit further down.
    ret = open_writer_context(&w, writer, args,
                              g_settings.output_filename ? written.c_str() : nullptr);
    if ( ret < 0 )
        return ret;
    // XML cannot represent most control characters even when escaped, so string validation has to
    // treat them as invalid for this writer. The flag needs the context to exist but must be set
    // before the first string is printed.
    if ( writer == &xml_writer )
        w->string_validation_utf8_flags |= AV_UTF8_FLAG_EXCLUDE_XML_INVALID_CONTROL_CODES;

    open_section(w, nullptr, PROBE_SECTION_ROOT);
    if ( g_show.program_version )
        print_program_version(w);
    if ( g_show.library_versions )
        print_library_versions(w);
    if ( g_show.pixel_formats )
        print_pixel_formats(w);

    if ( g_settings.input_filename )
    {
        ret = probe_file(w, g_settings.input_filename);
        // Printed inside the still open root section, so the report stays well formed and carries
        // the failure. ret keeps its value and still decides the exit status.
        if ( ret < 0 && g_show.error )
            print_error_section(w, ret);
    }
    else if ( g_show.format || g_show.programs || g_show.stream_groups || g_show.streams ||
              g_show.chapters || g_show.packets || g_show.error ||
              !(g_show.program_version || g_show.library_versions || g_show.pixel_formats) )
    {
        print_usage();
        av_log(nullptr, AV_LOG_ERROR, "You have to specify one input file.\n");
        av_log(nullptr, AV_LOG_ERROR, "Use -h to get full help or, even better, run 'man %s'.\n",
               kProgramName);
        ret = AVERROR(EINVAL);
    }
    // The sections are closed after a failed probe as well, so that the output is complete in its
    // format.
    close_section(w);
    int close_ret = close_writer_context(&w);
    // Committed only after the writer is closed and only if both results are good. A failing
    // commit is reported by the same message as a failing close.
    if ( close_ret >= 0 && ret >= 0 )
        close_ret = replacement.commit();
    if ( close_ret < 0 )
    {
        char text[64];
        av_strerror(close_ret, text, sizeof(text));
        av_log(nullptr, AV_LOG_ERROR, "Writing output failed: %s\n", text);
    }
    if ( replacement.active() )
    {
        replacement.discard();
        av_log(nullptr, AV_LOG_ERROR, "Kept %s as it was\n", g_settings.output_filename);
    }
    // Errors are negative, so the smaller value is a failure if either one is: 0 and -5 give -5,
    // and -22 with 0 gives -22.
    return ret < close_ret ? ret : close_ret;
}

int run(int argc, char** argv)
{
    const std::vector<cli_common::OptionEntry>& table = prober_option_table();
    cli_common::set_program_info({kProgramName, 2026, print_prober_help, table.data()});
    cli_common::harden_dll_search_path();
    av_log_set_flags(AV_LOG_SKIP_REPEATED);
    if ( int ret = cli_common::parse_early_options(argc, argv, table.data()); ret < 0 )
        return ret;
    avformat_network_init();
    // Device registration is skipped for command lines that cannot need it. It has to be done
    // before the options are parsed, since an input format may name a device.
    if ( cli_common::command_line_may_need_devices(argc, argv, table.data(),
                                                   cli_common::PositionalWords::Input) )
        avdevice_register_all();
    cli_common::print_program_banner(argc, argv, table.data());

    int ret =
        cli_common::parse_flat_options(nullptr, argc, argv, table.data(), prober_input_handler);
    // AVERROR_EXIT means that an option has done all the work, such as printing help, and counts
    // as success.
    if ( ret < 0 )
        return ret == AVERROR_EXIT ? 0 : ret;
    // Possible only after parsing, when show_log is known. Messages logged earlier are therefore
    // not captured.
    if ( g_settings.show_log )
        av_log_set_callback(prober_log_capture);
    // Derives g_show from the parsed options; the check below and print_with_writer read it.
    compute_show_flags();
    if ( g_settings.bitexact && (g_show.program_version || g_show.library_versions) )
    {
        av_log(nullptr, AV_LOG_ERROR,
               "-bitexact and -show_program_version or -show_library_versions options are "
               "incompatible\n");
        return AVERROR(EINVAL);
    }
    char* format_storage = nullptr;
    const char* writer_name = nullptr;
    const char* writer_args = nullptr;
    ret = split_output_format(g_settings.output_format ? g_settings.output_format : "default",
                              &writer_name, &writer_args, &format_storage);
    if ( ret >= 0 )
        ret = create_hash();
    if ( ret >= 0 )
    {
        const OutputWriter* writer = find_output_writer(writer_name);
        if ( !writer )
        {
            av_log(nullptr, AV_LOG_ERROR, "Unknown output format with name '%s'\n", writer_name);
            ret = AVERROR(EINVAL);
        }
        else
        {
            ret = print_with_writer(writer, writer_args);
        }
    }
    // Freed only after print_with_writer has returned, because writer_name and writer_args point
    // into this block.
    av_free(format_storage);
    return ret;
}

// Runs after both success and failure, so each call has to cope with settings that were never
// filled in. av_freep also nulls the pointers, which keeps g_settings free of dangling ones.
void clean_up()
{
    ProberSettings& s = g_settings;
    av_freep(&s.output_format);
    av_freep(&s.output_filename);
    av_freep(&s.input_filename);
    av_freep(&s.print_input_filename);
    av_freep(&s.read_intervals);
    av_freep(&s.stream_specifier);
    av_freep(&s.data_hash_name);
    av_hash_freep(&s.hash);
    cli_common::free_pending_library_options();
    reset_section_selection();
    avformat_network_deinit();
    // Takes prober_log_capture out again, so later library messages no longer reach the capture
    // buffer.
    av_log_set_callback(av_log_default_callback);
}

} // namespace

int prober_main(int argc, char** argv)
{
    int ret = run(argc, argv);
    // Most allocation failures deep in the run are not reported where they happen (and
    // -max_alloc makes them easy to cause): say what ended the run.
    if ( ret == AVERROR(ENOMEM) )
    {
        char text[64];
        av_strerror(ret, text, sizeof(text));
        av_log(nullptr, AV_LOG_ERROR, "Probing failed: %s\n", text);
    }
    clean_up();
    return ret < 0 ? 1 : 0;
}

} // namespace sondar
