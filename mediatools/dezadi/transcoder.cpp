// The transcoder's entry: start-up, the stream mapping, the supervision loop that waits on
// the scheduler, reads keys and prints progress, the orderly stop with every trailer
// written, the exit status, and the termination-signal handling.
#include "mediatools/dezadi/hw_device.h"
#include "mediatools/dezadi/side_record.h"
#include "mediatools/dezadi/transcode_stage.h"
#include "mediatools/dezadi/transcoder.h"

#include "compat/output_guard/stop_signals.h"
#include "compat/winapi/console.h"
#include "mediatools/common_options/common_options.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace dezadi {

namespace {

std::atomic<int> signal_count{0};
std::atomic<int> last_signal{0};
std::atomic<int> main_exited{0};
std::atomic<int> pipeline_started{0};
BenchmarkStamps bench_stamps;

void hard_exit_on_signals()
{
    static const char msg[] = "Received > 3 system signals, hard exiting\n";
    // No clean-up runs: the new files being written beside old ones go now, and the old
    // ones stay as they were.
    output_guard::remove_new_files_now();
    winapi::console_restore();
    ssize_t ignored = write(STDERR_FILENO, msg, sizeof(msg) - 1);
    (void)ignored;
    _exit(123);
}

void record_signal(int sig)
{
    last_signal.store(sig);
    if ( signal_count.fetch_add(1) + 1 > 3 )
        hard_exit_on_signals();
}

void on_termination_signal(int sig)
{
    record_signal(sig);
}

// A terminal hang-up is handled like a terminate request; SIGQUIT like an interrupt.
int on_console_event(unsigned long type)
{
    switch ( type )
    {
        case winapi::CTRL_C_EVENT:
        case winapi::CTRL_BREAK_EVENT:
            record_signal(SIGINT);
            return 1;
        case winapi::CTRL_CLOSE_EVENT:
        case winapi::CTRL_LOGOFF_EVENT:
        case winapi::CTRL_SHUTDOWN_EVENT:
            // The signal arrives on the main thread here, so it cannot wait for the clean-up.
            record_signal(SIGTERM);
            return 1;
        default:
            return 0;
    }
}

// Before the pipeline runs the first signal breaks off a blocking open or read. Afterwards the
// first signal stops reading (input I/O, opaque non-null, gives up at once) while the outputs
// finish their trailers, so their I/O is broken off only by a third signal, for a run stuck
// in it.
int io_interrupt_requested(void* reading)
{
    int n = signal_count.load();
    return !pipeline_started.load() || reading ? n > 0 : n >= 3;
}

// The -filter_complex description every stream fed by it runs (one description: the texts
// are joined), with its inputs' and outputs' names, and the input streams its inputs take.
struct ComplexGraph
{
    const TranscodeStage* stage = nullptr;
    std::vector<std::string> inputs, outputs;
    std::vector<const StageInput*> fed_by;
};

ComplexGraph complex_graph()
{
    ComplexGraph g;
    for ( OutputStream* ost = output_stream_next(nullptr); ost; ost = output_stream_next(ost) )
    {
        const TranscodeStage* s = ost->stage;
        if ( !s || s->graph_output < 0 )
            continue;
        if ( !g.stage )
        {
            g.stage = s;
            if ( graph_pad_names(s->filters, &g.inputs, &g.outputs) < 0 )
                return {};
            g.fed_by.resize(g.inputs.size());
        }
        for ( size_t i = 0; i < s->pad_inputs.size() && i < g.fed_by.size(); i++ )
            if ( !g.fed_by[i] && s->pad_inputs[i] && s->pad_inputs[i]->ist )
                g.fed_by[i] = s->pad_inputs[i];
    }
    return g;
}

void print_stream_mapping()
{
    av_log(nullptr, AV_LOG_INFO, "Stream mapping:\n");
    const ComplexGraph graph = complex_graph();
    for ( InputStream* ist = input_stream_next(nullptr); ist; ist = input_stream_next(ist) )
        for ( size_t i = 0; i < graph.fed_by.size(); i++ )
        {
            const StageInput* in = graph.fed_by[i];
            if ( !in || in->ist != ist )
                continue;
            const StageDecoder* d = in->decoder;
            av_log(nullptr, AV_LOG_INFO, "  Stream #%d:%d (%s) -> %s\n", ist->file->index,
                   ist->index, d && d->dec && d->dec->codec ? d->dec->codec->name : "?",
                   graph.inputs[i].c_str());
        }
    for ( OutputStream* ost = output_stream_next(nullptr); ost; ost = output_stream_next(ost) )
    {
        if ( ost->stage && ost->stage->graph_output >= 0 &&
             ost->stage->graph_output < static_cast<int>(graph.outputs.size()) )
        {
            av_log(nullptr, AV_LOG_INFO, "  %s -> Stream #%d:%d (%s)\n",
                   graph.outputs[ost->stage->graph_output].c_str(), ost->file->index, ost->index,
                   ost->stage->codec->name);
            continue;
        }
        if ( ost->attachment_filename )
        {
            av_log(nullptr, AV_LOG_INFO, "  File %s -> Stream #%d:%d\n", ost->attachment_filename,
                   ost->file->index, ost->index);
            continue;
        }
        if ( !ost->ist )
            continue;
        if ( ost->stage )
        {
            const TranscodeStage* s = ost->stage;
            const char* decoder = "?";
            for ( const StageInput* in : s->inputs )
                if ( in->ist == ost->ist && in->decoder && in->decoder->dec )
                    decoder = in->decoder->dec->codec->name;
            av_log(nullptr, AV_LOG_INFO, "  Stream #%d:%d -> #%d:%d (%s (%s) -> %s (%s))\n",
                   ost->ist->file->index, ost->ist->index, ost->file->index, ost->index,
                   avcodec_get_name(ost->ist->par->codec_id), decoder,
                   avcodec_get_name(s->codec->id), s->codec->name);
            continue;
        }
        av_log(nullptr, AV_LOG_INFO, "  Stream #%d:%d -> #%d:%d (copy)\n", ost->ist->file->index,
               ost->ist->index, ost->file->index, ost->index);
    }
}

// Every failure that has no status of its own exits with 1, never with a library error code
// cut to its lowest byte.
int map_error(int ret)
{
    if ( signal_count.load() )
        return 255;
    if ( ret == ERROR_RATE_EXCEEDED )
        return 69;
    if ( ret == AVERROR_EXIT )
        return 0;
    return ret < 0 ? 1 : ret;
}

int transcode(Scheduler* sch)
{
    print_stream_mapping();
    int ret = open_progress_file();
    if ( ret < 0 )
        return ret;
    pipeline_started.store(1);
    ret = scheduler_start(sch);
    if ( ret < 0 )
        return ret;
    if ( settings.stdin_interaction )
    {
        winapi::console_open_raw();
        av_log(nullptr, AV_LOG_INFO, "Press [q] to stop, [?] for help\n");
    }
    int64_t timer_start = av_gettime_relative();
    int64_t transcode_ts = AV_NOPTS_VALUE;
    while ( !scheduler_wait(sch, settings.stats_period, &transcode_ts) )
    {
        int64_t now = av_gettime_relative();
        // A signal stops the run whether or not the keyboard is read.
        if ( signal_count.load() )
            break;
        if ( settings.stdin_interaction && poll_console_keys(now) < 0 )
            break;
        print_progress_report(0, timer_start, now, transcode_ts);
    }
    ret = scheduler_stop(sch, &transcode_ts);
    for ( int i = 0; i < nb_output_files; i++ )
    {
        int r = mux_write_trailer(output_files[i]);
        if ( r < 0 && (ret == 0 || ret == AVERROR_EOF) )
            ret = r;
    }
    log_line_reset();
    // A progress block the reader did not get whole is a write that failed.
    if ( int r = print_progress_report(1, timer_start, av_gettime_relative(), transcode_ts);
         r < 0 && (ret == 0 || ret == AVERROR_EOF) )
        ret = r;
    winapi::console_restore();
    return ret;
}

} // namespace

const AVIOInterruptCB int_cb = {io_interrupt_requested, nullptr};
const AVIOInterruptCB input_int_cb = {io_interrupt_requested, &signal_count};

void install_signal_handlers()
{
    winapi::install_console_signals(on_termination_signal, on_console_event);
}

void log_line_reset()
{
    av_log(nullptr, AV_LOG_QUIET, "%s", "");
}

int received_signal_count()
{
    return signal_count.load();
}

int transcoder_main(int argc, char** argv)
{
    cli_common::set_program_info({"dezadi", 2000, print_transcoder_help, transcoder_options()});
    cli_common::harden_dll_search_path();
    setvbuf(stderr, nullptr, _IONBF, 0);
    av_log_set_flags(AV_LOG_SKIP_REPEATED);
    if ( cli_common::parse_early_options(argc, argv, transcoder_options()) < 0 )
        return 1;
    if ( cli_common::command_line_may_need_devices(argc, argv, transcoder_options(),
                                                   cli_common::PositionalWords::Output) )
        avdevice_register_all();
    avformat_network_init();
    cli_common::print_program_banner(argc, argv, transcoder_options());
    Scheduler* sch = scheduler_alloc();
    int ret;
    if ( !sch )
    {
        ret = AVERROR(ENOMEM);
        goto finish;
    }
    scheduler_set_sdp_writer(sch, write_sdp);
    ret = transcoder_parse_options(argc, argv, sch);
    if ( ret < 0 )
    {
        ret = ret == AVERROR_EXIT ? 0 : 1;
        goto finish;
    }
    if ( nb_output_files <= 0 )
    {
        if ( nb_input_files == 0 )
        {
            print_transcoder_usage();
            av_log(nullptr, AV_LOG_WARNING,
                   "Use -h to get full help or, even better, run 'man %s'\n", "dezadi");
        }
        else
        {
            av_log(nullptr, AV_LOG_FATAL, "At least one output file must be specified\n");
        }
        ret = 1;
        goto finish;
    }
    bench_stamps = get_benchmark_stamps();
    ret = transcode(sch);
    if ( ret < 0 )
    {
        ret = map_error(ret);
    }
    else
    {
        if ( settings.do_benchmark )
        {
            BenchmarkStamps now = get_benchmark_stamps();
            av_log(nullptr, AV_LOG_INFO, "bench: utime=%0.3fs stime=%0.3fs rtime=%0.3fs\n",
                   (now.user_us - bench_stamps.user_us) / 1e6,
                   (now.sys_us - bench_stamps.sys_us) / 1e6,
                   (now.real_us - bench_stamps.real_us) / 1e6);
            bench_stamps = now;
        }
        if ( signal_count.load() )
            ret = 255;
    }
finish:
    if ( settings.do_benchmark )
        av_log(nullptr, AV_LOG_INFO, "bench: maxrss=%lldKiB\n",
               static_cast<long long>(winapi::peak_working_set_bytes() / 1024));
    for ( int i = 0; i < nb_output_files; i++ )
    {
        if ( output_file_settle(output_files[i], ret == 0, signal_count.load() != 0) < 0 &&
             ret == 0 )
            ret = 1;
        output_file_free(&output_files[i]);
    }
    stage_decoders_free();
    for ( int i = 0; i < nb_input_files; i++ )
        demux_print_final_stats(&input_files[i]);
    vstats_close();
    av_freep(&settings.vstats_filename);
    stats_files_close();
    if ( side_files_settle(ret == 0) < 0 && ret == 0 )
        ret = 1;
    av_freep(&settings.filter_nbthreads);
    free_hw_devices();
    avio_closep(&settings.progress_avio);
    av_freep(&settings.progress_url);
    av_freep(&input_files);
    av_freep(&output_files);
    cli_common::free_pending_library_options();
    avformat_network_deinit();
    if ( last_signal.load() )
        av_log(nullptr, AV_LOG_INFO, "Exiting normally, received signal %d.\n", last_signal.load());
    else if ( ret && pipeline_started.load() )
        av_log(nullptr, AV_LOG_INFO, "Conversion failed!\n");
    log_line_reset();
    main_exited.store(1);
    scheduler_free(&sch);
    winapi::console_restore();
    return ret;
}

} // namespace dezadi
