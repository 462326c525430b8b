// The status line and the -progress block the main thread prints while the pipeline runs,
// and the console keys it reads between reports.
#include "mediatools/dezadi/transcoder.h"

#include "mediatools/dezadi/transcode_stage.h"

#include "compat/winapi/console.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace dezadi {

namespace {

// Stays 1 until a report has been printed in full. While it is set the period check is skipped, so
// a call that had to give up because the outputs were not ready is tried again on the next call.
int first_report = 1;
int64_t last_report_time = -1;
int64_t copy_ts_first_pts = AV_NOPTS_VALUE;
int64_t last_key_poll = 0;

void appendf(std::string& s, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Each call adds at most 255 characters, since vsnprintf cuts what does not fit in buf. Longer
// text has to be appended in several pieces, as the callers do.
void appendf(std::string& s, const char* fmt, ...)
{
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof(buf), fmt, ap);
    va_end(ap);
    s += buf;
}

} // namespace

// Returns 0 when no progress URL is set, else the result of the open. The context stays in
// settings.progress_avio, where print_progress_report writes to it and closes it with the last
// report.
int open_progress_file()
{
    if ( !settings.progress_url )
        return 0;
    int r = avio_open2(&settings.progress_avio, settings.progress_url, AVIO_FLAG_WRITE, &int_cb,
                       nullptr);
    if ( r < 0 )
    {
        char err[AV_ERROR_MAX_STRING_SIZE];
        av_log(nullptr, AV_LOG_ERROR, "Failed to open progress URL \"%s\": %s\n",
               settings.progress_url, av_make_error_string(err, sizeof(err), r));
    }
    return r;
}

// Builds the status line and the key=value block side by side from the same numbers. All times are
// in microseconds, and pts may be AV_NOPTS_VALUE. A skipped report returns 0 too; a negative
// result comes only from closing the progress output on the last call.
int print_progress_report(int is_last, int64_t timer_start, int64_t cur_time, int64_t pts)
{
    if ( !is_last )
    {
        if ( !settings.print_stats && !settings.progress_avio )
            return 0;
        int64_t elapsed = 0;
        if ( last_report_time == -1 )
            last_report_time = cur_time;
        else
            elapsed = cur_time - last_report_time;
        if ( elapsed < settings.stats_period && !first_report )
            return 0;
        // The first report waits until the count of dumped outputs reaches the number of output
        // files. Returning here leaves last_report_time and first_report as they are, so the wait
        // costs no reporting period.
        if ( first_report && nb_output_dumped.load() < nb_output_files )
            return 0;
        last_report_time = cur_time;
    }
    float t = static_cast<float>(cur_time - timer_start) / 1000000.0f;
    std::string line, block;
    bool first_video = true;
    for ( OutputStream* ost = output_stream_next(nullptr); ost; ost = output_stream_next(ost) )
    {
        if ( ost->type != AVMEDIA_TYPE_VIDEO )
            continue;
        int quality = ost->quality.load();
        // The stored quality is in lambda units, and FF_QP2LAMBDA is 118: a value of 2360 is shown
        // as q=20.0. Any negative value is shown as -1.
        float q = quality < 0 ? -1.0f : static_cast<float>(quality) / FF_QP2LAMBDA;
        // Only the first video stream gives the frame count and the rate; further ones add just
        // their q, so that the line stays short and the block has one frame key.
        if ( !first_video )
        {
            appendf(line, "q=%2.1f ", q);
            appendf(block, "stream_%d_%d_q=%.1f\n", ost->file->index, ost->index, q);
            continue;
        }
        uint64_t frames = ost->packets_written.load();
        float fps = t > 1 ? frames / t : 0;
        // The rate is kept to three characters: 9.9 has a decimal, but 9.95 would round to 10.0,
        // so from there on it is printed without one.
        appendf(line, "frame=%5" PRIu64 " fps=%3.*f q=%3.1f ", frames, (fps < 9.95f) ? 1 : 0, fps,
                q);
        appendf(block, "frame=%" PRIu64 "\n", frames);
        appendf(block, "fps=%.2f\n", fps);
        appendf(block, "stream_%d_%d_q=%.1f\n", ost->file->index, ost->index, q);
        if ( is_last )
            line += "L";
        first_video = false;
    }
    if ( settings.copy_ts )
    {
        // With copied timestamps the first pts above 1 becomes the origin: 5000000 is reported as
        // 0, and a later 7500000 as 2.5 seconds. AV_NOPTS_VALUE is the lowest int64, so it cannot
        // become the origin.
        if ( copy_ts_first_pts == AV_NOPTS_VALUE && pts > 1 )
        {
            copy_ts_first_pts = pts;
            pts = 0;
        }
        else if ( copy_ts_first_pts != AV_NOPTS_VALUE )
        {
            pts -= copy_ts_first_pts;
        }
    }
    int64_t total_size = nb_output_files ? output_file_current_size(output_files[0]) : 0;
    // The time is split from its absolute value and the sign printed apart, or every field would
    // carry a minus. 3723450000 gives 01:02:03.45.
    int64_t us = pts == AV_NOPTS_VALUE ? 0 : std::llabs(pts);
    int hundredths = static_cast<int>((us % 1000000) / 10000);
    int secs = static_cast<int>((us / 1000000) % 60);
    int mins = static_cast<int>((us / 60000000) % 60);
    long long hours = us / 3600000000LL;
    const char* sign = pts < 0 && pts != AV_NOPTS_VALUE ? "-" : "";
    // Bits divided by milliseconds are kbit/s: 1000000 bytes over 8000000 us give 1000. A pts of 0
    // is kept out of the division, and any negative result is printed as N/A.
    double bitrate =
        (total_size >= 0 && pts && pts != AV_NOPTS_VALUE) ? total_size * 8 / (pts / 1000.0) : -1;
    // Media seconds per elapsed second: 30 seconds of output after 10 seconds of running is 3x.
    double speed = t != 0 && pts != AV_NOPTS_VALUE ? (pts / 1000000.0) / t : -1;
    if ( total_size < 0 )
        line += "size=N/A time=";
    else
        appendf(line, "size=%8.0fKiB time=", total_size / 1024.0);
    if ( pts == AV_NOPTS_VALUE )
        line += "N/A ";
    else
        appendf(line, "%s%02lld:%02d:%02d.%02d ", sign, hours, mins, secs, hundredths);
    if ( bitrate < 0 )
    {
        line += "bitrate=N/A";
        block += "bitrate=N/A\n";
    }
    else
    {
        appendf(line, "bitrate=%6.1fkbits/s", bitrate);
        appendf(block, "bitrate=%6.1fkbits/s\n", bitrate);
    }
    if ( total_size < 0 )
        block += "total_size=N/A\n";
    else
        appendf(block, "total_size=%" PRId64 "\n", total_size);
    if ( pts == AV_NOPTS_VALUE )
    {
        block += "out_time_us=N/A\nout_time_ms=N/A\nout_time=N/A\n";
    }
    else
    {
        appendf(block, "out_time_us=%" PRId64 "\n", pts);
        appendf(block, "out_time_ms=%" PRId64 "\n", pts);
        appendf(block, "out_time=%s%02lld:%02d:%02d.%06d\n", sign, hours, mins, secs,
                static_cast<int>(us % 1000000));
    }
    block += "dup_frames=0\ndrop_frames=0\n";
    if ( speed < 0 )
    {
        line += " speed=N/A";
        block += "speed=N/A\n";
    }
    else
    {
        appendf(line, " speed=%4.3gx", speed);
        appendf(block, "speed=%4.3gx\n", speed);
    }
    if ( settings.print_stats || is_last )
    {
        // The carriage return lets the next report overwrite this one, and the four spaces wipe
        // the tail of a slightly longer line. The last report ends with a newline so that it stays
        // on screen.
        const char end = is_last ? '\n' : '\r';
        // Below the info level av_log would drop the line, so with print_stats at exactly 1 it
        // goes straight to stderr.
        if ( settings.print_stats == 1 && av_log_get_level() < AV_LOG_INFO )
            fprintf(stderr, "%s    %c", line.c_str(), end);
        else
            av_log(nullptr, AV_LOG_INFO, "%s    %c", line.c_str(), end);
        fflush(stderr);
    }
    if ( settings.progress_avio )
    {
        // The progress key closes the block, so a reader can take it as the end of one report and
        // learn whether another follows.
        appendf(block, "progress=%s\n", is_last ? "end" : "continue");
        avio_write(settings.progress_avio, reinterpret_cast<const unsigned char*>(block.data()),
                   static_cast<int>(block.size()));
        avio_flush(settings.progress_avio);
        if ( is_last )
        {
            // A block that did not go out whole leaves its error on the context.
            int r = settings.progress_avio->error;
            // The context is closed in both cases; the result of the close counts only when no
            // earlier write failed, so the first error is the one reported.
            if ( int closed = avio_closep(&settings.progress_avio); r >= 0 )
                r = closed;
            if ( r < 0 )
            {
                char err[AV_ERROR_MAX_STRING_SIZE];
                av_log(nullptr, AV_LOG_ERROR,
                       "Error closing progress log, loss of information possible: %s\n",
                       av_make_error_string(err, sizeof(err), r));
                return r;
            }
        }
    }
    first_report = 0;
    return 0;
}

// Returns AVERROR_EXIT when the run should stop and 0 otherwise. Signals are checked before the
// time limit, so they are noticed on every call, while the console is read at most once per 100
// ms.
int poll_console_keys(int64_t cur_time)
{
    if ( received_signal_count() )
        return AVERROR_EXIT;
    if ( cur_time - last_key_poll < 100000 )
        return 0;
    int key = winapi::console_read_key();
    last_key_poll = cur_time;
    if ( key < 0 )
        return 0;
    switch ( key )
    {
        case 'q':
            av_log(nullptr, AV_LOG_INFO, "\n\n[q] command received. Exiting.\n\n");
            return AVERROR_EXIT;
        case '+':
            // The av_log levels are 8 apart: from info (32) one step up gives 42, which includes
            // verbose (40), and one step down gives 22, which drops warnings (24) as well.
            av_log_set_level(av_log_get_level() + 10);
            return 0;
        case '-':
            av_log_set_level(av_log_get_level() - 10);
            return 0;
        case 'c':
        case 'C':
        {
            fprintf(stderr, "\nEnter command: <target>|all <time>|-1 <command>[ <argument>]\n");
            // The entry is read in a loop on the calling thread, which does nothing else until the
            // line ends. One byte of buf is kept for the terminator.
            char buf[4096];
            int n = 0, k = 0;
            for ( ;; )
            {
                // The entry ends with the input (what was typed is taken as it stands) and
                // gives way to a signal, which stops the run.
                if ( received_signal_count() )
                    return AVERROR_EXIT;
                bool ended = false;
                k = winapi::console_read_key(&ended);
                if ( k == '\n' || k == '\r' || ended )
                    break;
                if ( n >= static_cast<int>(sizeof(buf)) - 1 )
                {
                    if ( k < 0 )
                        n = 0;
                    break;
                }
                if ( k > 0 )
                    buf[n++] = static_cast<char>(k);
                else
                    av_usleep(10000);
            }
            buf[n] = '\0';
            fprintf(stderr, "\n");
            char target[64], command[256], arg[256] = {0};
            double time;
            int fields =
                n ? sscanf(buf, "%63[^ ] %lf %255[^ ] %255[^\n]", target, &time, command, arg) : 0;
            if ( fields < 3 )
            {
                av_log(nullptr, AV_LOG_ERROR,
                       "Parse error, at least 3 arguments were expected, only %d given in string "
                       "'%s'\n",
                       fields < 0 ? 0 : fields, buf);
                return 0;
            }
            av_log(nullptr, AV_LOG_DEBUG, "Processing command target:%s time:%f command:%s arg:%s",
                   target, time, command, arg);
            // The command goes to the stages of all output files, and streams without a stage are
            // passed over. The last argument tells 'C' from 'c'.
            for ( int i = 0; i < nb_output_files; i++ )
                for ( int j = 0; j < output_files[i]->nb_streams; j++ )
                    if ( TranscodeStage* s = output_files[i]->streams[j]->stage )
                        transcode_stage_queue_command(s, time, target, command, arg, key == 'C');
            return 0;
        }
        case '?':
            fprintf(stderr, "key    function\n"
                            "?      show this help\n"
                            "+      increase verbosity\n"
                            "-      decrease verbosity\n"
                            "c      Send command to first matching filter supporting it\n"
                            "C      Send/Queue command to all matching filters\n"
                            "q      quit\n");
            return 0;
        default:
            return 0;
    }
}

} // namespace dezadi
