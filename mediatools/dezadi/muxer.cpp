// The muxer thread of one output file: stream-copy start and end rules, output bitstream
// filters, the muxer sync queue, timestamp repair, the size limit and the writes; the header,
// the SDP description, the trailer with the file's statistics, and freeing the file.
#include "compat/output_guard/replacement.h"
#include "mediatools/dezadi/side_record.h"
#include "mediatools/dezadi/transcode_stage.h"
#include "mediatools/dezadi/transcoder.h"

#include <pthread.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace dezadi {

// Raised by mux_write_header after the header is written and the format is dumped, so an output
// whose header failed is not counted.
std::atomic<int> nb_output_dumped{0};

namespace {

// How long the packet took from each stage to the next, for -debug_ts.
std::string latency_text(const AVPacket* pkt)
{
    // Entry i names the point at which stamps[i] was taken. Two neighbours with the same name
    // bound the time spent inside a stage, and two different names bound the wait between stages;
    // the loop below prints the two cases differently.
    static const char* const names[8] = {"demux",  "decode", "decode", "filter",
                                         "filter", "encode", "encode", "mux"};
    const TranscodeSideRecord* rec = packet_side_record(pkt);
    if ( !rec )
        return "N/A";
    int64_t stamps[8];
    for ( int i = 0; i < 7; i++ )
        stamps[i] = rec->wallclock_us[i];
    // The last slot is the present moment, so it is set even when the record's own stamps are not.
    stamps[7] = av_gettime_relative();
    std::string text;
    int64_t total = -1;
    for ( int i = 0; i < 7; i++ )
    {
        if ( stamps[i] == AV_NOPTS_VALUE )
            continue;
        if ( total < 0 )
        {
            // The first stamp that is set starts the total. The lower bound of 1 microsecond keeps
            // the percentage divisions below from dividing by zero.
            total = FFMAX(stamps[7] - stamps[i], 1);
            char buf[64];
            snprintf(buf, sizeof(buf), "total:%gms", total / 1000.0);
            text = buf;
        }
        int j = i + 1;
        // Stages the packet did not pass are skipped. With stamps[0] alone set, j runs up to 7 and
        // the text has a single demux-mux step covering the whole total.
        while ( j < 7 && stamps[j] == AV_NOPTS_VALUE )
            j++;
        int64_t d = stamps[j] - stamps[i];
        // Steps of 5% or less are left out: with a total of 10000 us, a step of 500 us is skipped
        // and one of 501 us is shown.
        if ( 100 * d <= 5 * total )
            continue;
        char buf[128];
        if ( !std::strcmp(names[i], names[j]) )
            snprintf(buf, sizeof(buf), ", %s %gms/%d%%", names[i], d / 1000.0,
                     static_cast<int>(100 * d / total));
        else
            snprintf(buf, sizeof(buf), ", %s-%s: %gms/%d%%", names[i], names[j], d / 1000.0,
                     static_cast<int>(100 * d / total));
        text += buf;
    }
    return text.empty() ? "N/A" : text;
}

// Whether the packet would take the file past -fs. What has reached the file lags behind what
// the muxer holds (its interleaving queue, a cluster being built) and will still add (the
// framing of each packet and the index its trailer writes): those are counted too.
bool past_size_limit(const OutputFile* of, const AVPacket* pkt, int64_t written)
{
    constexpr int64_t per_packet = 32; // framing and index entry, generously
    constexpr int64_t trailer = 4096;  // the index's fixed part and closing elements
    if ( of->limit_filesize == INT64_MAX )
        return false;
    int64_t held = of->header_size + of->packet_bytes + of->packets_muxed * per_packet;
    // Example: a header of 1000 bytes and 10 packets of 50000 bytes in all give held = 51320. If
    // 32768 bytes have reached the file, a packet of 2000 bytes makes expected 51320 + 2000 + 32 +
    // 4096 = 57448, so a limit of 57000 refuses it.
    int64_t expected = FFMAX(written, held) + pkt->size + per_packet + trailer;
    return expected > of->limit_filesize;
}

// Last step for a packet: size limit, conversion to the stream's time base, timestamp repair,
// counters, write. The packet is blank at every return, either unreferenced here or taken over by
// av_interleaved_write_frame, so callers can reuse it at once.
int write_packet(OutputFile* of, OutputStream* ost, AVPacket* pkt)
{
    AVFormatContext* s = of->fc;
    AVStream* st = ost->st;
    // avio_size fails on output that cannot report a size, such as a pipe; the write position
    // stands in for it. Without a pb the size stays -1, and the limit then rests on the bytes
    // counted in past_size_limit.
    int64_t size = s->pb ? avio_size(s->pb) : -1;
    if ( s->pb && size <= 0 )
        size = avio_tell(s->pb);
    of->current_size.store(size);
    if ( of->limit_filesize <= size || past_size_limit(of, pkt, size) )
    {
        av_packet_unref(pkt);
        // The refused packet is not counted. When its stream has not finished, muxer_thread_main
        // takes this code as the end of the whole file, not as an error.
        return AVERROR_EOF;
    }
    of->packet_bytes += pkt->size;
    of->packets_muxed++;
    if ( ost->type == AVMEDIA_TYPE_AUDIO )
    {
        int duration = av_get_audio_frame_duration2(st->codecpar, pkt->size);
        if ( !duration )
            duration = st->codecpar->frame_size;
        if ( pkt->dts != AV_NOPTS_VALUE && st->codecpar->sample_rate > 0 && duration > 0 )
        {
            // Coarse input timestamps would make audio jitter, so the position is tracked in
            // samples across packets. With 1024-sample packets at 48 kHz and a 1/1000 input time
            // base, dts 0, 21, 43 become samples 0, 1024, 2048, where plain rescaling gives 0,
            // 1008, 2064. The state belongs to one stream and must see its packets in order.
            pkt->dts =
                av_rescale_delta(pkt->time_base, pkt->dts, AVRational{1, st->codecpar->sample_rate},
                                 duration, &ost->audio_rescale_state, st->time_base);
            pkt->pts = pkt->dts;
            pkt->duration = av_rescale_q(pkt->duration, pkt->time_base, st->time_base);
        }
        else
        {
            av_packet_rescale_ts(pkt, pkt->time_base, st->time_base);
        }
    }
    else
    {
        av_packet_rescale_ts(pkt, pkt->time_base, st->time_base);
    }
    pkt->time_base = st->time_base;
    if ( ost->mux_stats )
    {
        // The line carries the packet and byte counts from before this packet; both are advanced
        // afterwards.
        stats_line_write(ost->mux_stats,
                         {nullptr, pkt, ost->packets_written.load(), 0, ost->mux_stats_bytes});
        ost->mux_stats_bytes += static_cast<uint64_t>(pkt->size);
    }
    if ( !(s->oformat->flags & AVFMT_NOTIMESTAMPS) )
    {
        if ( pkt->dts != AV_NOPTS_VALUE && pkt->pts != AV_NOPTS_VALUE && pkt->dts > pkt->pts )
        {
            av_log(s, AV_LOG_WARNING,
                   "Invalid DTS: %" PRId64 " PTS: %" PRId64 ", replacing by guess\n", pkt->dts,
                   pkt->pts);
            int64_t last = ost->last_mux_dts + 1;
            // The sum less the smallest and the largest leaves the median of pts, dts and last.
            // Example: pts 100, dts 105 and last_mux_dts 101 give last = 102, and 307 - 100 - 105
            // = 102 for both timestamps. With no previous dts, last is near the lowest int64 and
            // the pts wins.
            pkt->pts = pkt->dts = pkt->pts + pkt->dts + last - FFMIN3(pkt->pts, pkt->dts, last) -
                                  FFMAX3(pkt->pts, pkt->dts, last);
        }
        if ( (ost->type == AVMEDIA_TYPE_AUDIO || ost->type == AVMEDIA_TYPE_VIDEO ||
              ost->type == AVMEDIA_TYPE_SUBTITLE) &&
             pkt->dts != AV_NOPTS_VALUE && ost->last_mux_dts != AV_NOPTS_VALUE )
        {
            // The lowest dts the format accepts: one above the previous, or equal to it if the
            // format allows repeats. Example for a strict format: previous 500, then dts 498 and
            // pts 499, gives max = 501 and both become 501; a pts of 510 would stay.
            int64_t max = ost->last_mux_dts + !(s->oformat->flags & AVFMT_TS_NONSTRICT);
            if ( pkt->dts < max )
            {
                // Audio and subtitle steps back of one or two ticks are common rounding effects
                // and are logged at debug level only.
                int level = max - pkt->dts > 2 || ost->type == AVMEDIA_TYPE_VIDEO ? AV_LOG_WARNING
                                                                                  : AV_LOG_DEBUG;
                if ( settings.exit_on_error )
                    level = AV_LOG_ERROR;
                av_log(s, level, "Non-monotonic DTS; previous: %" PRId64 ", current: %" PRId64 "; ",
                       ost->last_mux_dts, pkt->dts);
                if ( settings.exit_on_error )
                {
                    av_packet_unref(pkt);
                    return AVERROR(EINVAL);
                }
                av_log(s, level,
                       "changing to %" PRId64
                       ". This may result in incorrect timestamps in the output file.\n",
                       max);
                // An unset pts is the lowest int64, so it fails this test and stays unset. The
                // test has to come before dts is changed, since it compares the packet's original
                // pair.
                if ( pkt->pts >= pkt->dts )
                    pkt->pts = FFMAX(pkt->pts, max);
                pkt->dts = max;
            }
        }
    }
    ost->last_mux_dts = pkt->dts;
    if ( settings.debug_ts )
    {
        char b[6][AV_TS_MAX_STRING_SIZE];
        av_log(ost, AV_LOG_INFO,
               "muxer <- pts:%s pts_time:%s dts:%s dts_time:%s duration:%s duration_time:%s "
               "size:%d latency(%s)\n",
               av_ts_make_string(b[0], pkt->pts),
               libav_compat::time_string(b[1], pkt->pts, pkt->time_base),
               av_ts_make_string(b[2], pkt->dts),
               libav_compat::time_string(b[3], pkt->dts, pkt->time_base),
               av_ts_make_string(b[4], pkt->duration),
               libav_compat::time_string(b[5], pkt->duration, pkt->time_base), pkt->size,
               latency_text(pkt).c_str());
    }
    // The size must be read before the write, because av_interleaved_write_frame takes the
    // packet's data and leaves pkt blank. A packet whose write then fails is therefore included in
    // the counts.
    ost->bytes_written += pkt->size;
    ost->packets_written.fetch_add(1);
    pkt->stream_index = ost->index;
    int r = av_interleaved_write_frame(s, pkt);
    if ( r < 0 )
    {
        char err[AV_ERROR_MAX_STRING_SIZE];
        av_log(ost, AV_LOG_ERROR, "Error submitting a packet to the muxer: %s\n",
               av_make_error_string(err, sizeof(err), r));
        av_packet_unref(pkt);
        return r;
    }
    return 0;
}

// Passes a packet to the file, through the sync queue if the stream is in one. A null pkt marks
// the end of the stream; without a queue there is nothing to do for it. stream_finished is set
// when the queue itself ends the stream.
int submit_packet(OutputFile* of, OutputStream* ost, AVPacket* pkt, bool* stream_finished)
{
    if ( ost->sq_idx_mux < 0 )
        return pkt ? write_packet(of, ost, pkt) : 0;
    int r = sync_queue_send(of->sq_mux, ost->sq_idx_mux, pkt);
    if ( r < 0 )
    {
        if ( pkt )
            av_packet_unref(pkt);
        // This EOF concerns a single stream. Without the flag, muxer_thread_main would take it for
        // the end of the file and stop the other streams too.
        if ( r == AVERROR_EOF )
            *stream_finished = true;
        return r;
    }
    for ( ;; )
    {
        // One packet sent can release several, also from other streams, so the queue is drained
        // until it asks for more input. The result is the queue index of the stream the packet
        // belongs to, and it may differ from the one just sent.
        r = sync_queue_receive(of->sq_mux, -1, of->sq_pkt);
        if ( r == AVERROR(EAGAIN) )
            return 0;
        if ( r < 0 )
            return r;
        OutputStream* o = nullptr;
        for ( int i = 0; i < of->nb_streams; i++ )
            if ( of->streams[i]->sq_idx_mux == r )
                o = of->streams[i];
        r = write_packet(of, o, of->sq_pkt);
        if ( r < 0 )
            return r;
    }
}

// Applies the copy start and end rules; 1 to write the packet, 0 to drop it, or -1 when the
// stream has reached its end.
int streamcopy_accept(OutputFile* of, OutputStream* ost, AVPacket* pkt)
{
    // The demuxer's estimate is in microseconds (AV_TIME_BASE units), unlike the packet's own
    // timestamps. A packet without a record has no estimate, which disables the end check and the
    // start_time check below.
    const TranscodeSideRecord* rec = packet_side_record(pkt);
    int64_t dts_est = rec ? rec->demux_ts_estimate : AV_NOPTS_VALUE;
    int64_t start = of->start_time == AV_NOPTS_VALUE ? 0 : of->start_time;
    // Example: a start of 10 s and a recording time of 5 s end the stream at the first packet
    // whose estimate is 15000000 or more.
    if ( of->recording_time != INT64_MAX && dts_est != AV_NOPTS_VALUE &&
         dts_est >= of->recording_time + start )
        return -1;
    // The start rules hold until the first accepted packet. Later packets skip them, otherwise the
    // non-key frames would be dropped all through the stream.
    if ( !ost->streamcopy_started )
    {
        // A decoder cannot normally start on a frame that refers to earlier ones, so the copy
        // waits for a key packet unless told otherwise.
        if ( !(pkt->flags & AV_PKT_FLAG_KEY) && !ost->copy_initial_nonkeyframes )
            return 0;
        if ( !ost->copy_prior_start )
        {
            int64_t ts_copy_start =
                av_rescale_q(ost->ts_copy_start, AV_TIME_BASE_Q, pkt->time_base);
            // The two comparisons use different units: the estimate goes with the microsecond
            // value, the pts with the rescaled one. If pts and estimate are both unset, the
            // estimate is the lowest int64 and the packet counts as too early.
            if ( pkt->pts == AV_NOPTS_VALUE ? ost->ts_copy_start > dts_est
                                            : pkt->pts < ts_copy_start )
                return 0;
        }
        if ( of->start_time != AV_NOPTS_VALUE && dts_est != AV_NOPTS_VALUE &&
             of->start_time > dts_est )
            return 0;
    }
    // Timestamps are moved so that the start becomes zero: with a start of 10 s and a 1/1000 time
    // base the offset is 10000, and a pts of 10040 becomes 40.
    int64_t offset = av_rescale_q(start, AV_TIME_BASE_Q, pkt->time_base);
    if ( pkt->pts != AV_NOPTS_VALUE )
        pkt->pts -= offset;
    if ( pkt->dts == AV_NOPTS_VALUE )
    {
        // The estimate is rescaled first, because offset is already in the packet's time base.
        // Without an estimate the dts stays unset.
        if ( dts_est != AV_NOPTS_VALUE )
            pkt->dts = av_rescale_q(dts_est, AV_TIME_BASE_Q, pkt->time_base) - offset;
    }
    else
    {
        pkt->dts -= offset;
        if ( ost->type == AVMEDIA_TYPE_AUDIO )
            pkt->pts = pkt->dts;
    }
    ost->streamcopy_started = 1;
    return 1;
}

// Sends one packet (or the end of its stream) through the stream's bitstream filter and on.
int mux_packet_filtered(OutputFile* of, OutputStream* ost, AVPacket* pkt, bool* finished)
{
    if ( !ost->bsf )
        return submit_packet(of, ost, pkt, finished);
    char err[AV_ERROR_MAX_STRING_SIZE];
    if ( pkt )
        av_packet_rescale_ts(pkt, pkt->time_base, ost->bsf->time_base_in);
    // A null packet tells the filter that its input has ended, so that it gives out what it still
    // holds. On success the filter owns the packet's data; on failure it is still ours and is
    // released below.
    int r = av_bsf_send_packet(ost->bsf, pkt);
    if ( r < 0 )
    {
        if ( pkt )
            av_packet_unref(pkt);
        av_log(ost, AV_LOG_ERROR, "Error %s: %s\n", "submitting a packet for bitstream filtering",
               av_make_error_string(err, sizeof(err), r));
        return r;
    }
    for ( ;; )
    {
        // One input packet can yield none, one or several output packets. They must be drained
        // until EAGAIN, or the filter may refuse the next packet sent.
        r = av_bsf_receive_packet(ost->bsf, ost->bsf_pkt);
        if ( r == AVERROR(EAGAIN) )
            return 0;
        if ( r == AVERROR_EOF )
        {
            *finished = true;
            // The filter is empty now, so the end of the stream can go on to the sync queue. Sent
            // earlier, it would overtake packets still inside the filter.
            return submit_packet(of, ost, nullptr, finished);
        }
        if ( r < 0 )
        {
            av_log(ost, AV_LOG_ERROR, "Error applying bitstream filters to a packet: %s",
                   av_make_error_string(err, sizeof(err), r));
            if ( settings.exit_on_error )
                return r;
            continue;
        }
        // write_packet rescales from the packet's own time base, so it must state the one the
        // filter's timestamps are in.
        ost->bsf_pkt->time_base = ost->bsf->time_base_out;
        r = submit_packet(of, ost, ost->bsf_pkt, finished);
        if ( r < 0 )
            return r;
    }
}

} // namespace

// Body of the muxer thread: takes packets from the scheduler, applies the copy rules and sends
// them on until all streams have finished, the file is full or a write fails. Reaching the size
// limit is a normal end and returns 0.
int muxer_thread_main(void* arg)
{
    auto* of = static_cast<OutputFile*>(arg);
    AVPacket* pkt = av_packet_alloc();
    if ( !pkt )
        return AVERROR(ENOMEM);
    name_current_thread("mux", of->index, of->fc->oformat->name);
    int ret = 0;
    for ( ;; )
    {
        int r = scheduler_mux_receive(of->sch, of->sch_idx, pkt);
        // The scheduler reports through stream_index: negative means that all streams are done,
        // while a valid index with a negative r means that this one stream ended. It is read
        // before the index is overwritten with the file's own numbering, which can differ and is
        // reached through sch_stream_map.
        int node_stream = pkt->stream_index;
        if ( node_stream < 0 )
        {
            av_log(of, AV_LOG_VERBOSE, "All streams finished\n");
            break;
        }
        OutputStream* ost = of->streams[of->sch_stream_map[node_stream]];
        bool finished = false;
        AVPacket* to_mux = nullptr;
        if ( r >= 0 )
        {
            pkt->stream_index = ost->index;
            pkt->flags &= ~AV_PKT_FLAG_TRUSTED;
            to_mux = pkt;
            int accept = ost->stage ? 1 : streamcopy_accept(of, ost, pkt);
            if ( accept == 0 )
            {
                av_packet_unref(pkt);
                continue;
            }
            if ( accept < 0 )
            {
                av_packet_unref(pkt);
                // The packet past the end is dropped, and a null takes its place so that the
                // bitstream filter is flushed and the sync queue learns of the end.
                to_mux = nullptr;
                finished = true;
            }
        }
        r = mux_packet_filtered(of, ost, to_mux, &finished);
        if ( !to_mux )
            finished = true;
        if ( r == AVERROR_EOF && !finished )
        {
            av_log(of, AV_LOG_VERBOSE, "Muxer returned EOF\n");
            break;
        }
        if ( r < 0 && r != AVERROR_EOF )
        {
            char err[AV_ERROR_MAX_STRING_SIZE];
            av_log(of, AV_LOG_ERROR, "Error %s: %s\n", "submitting a packet to the muxer",
                   av_make_error_string(err, sizeof(err), r));
            av_log(of, AV_LOG_ERROR, "Error muxing a packet\n");
            ret = r;
            break;
        }
        // Tells the scheduler that this stream takes no more packets, while the loop goes on
        // serving the others.
        if ( finished )
            scheduler_mux_receive_finish(of->sch, of->sch_idx, ost->sch_idx);
    }
    av_packet_free(&pkt);
    return ret;
}

namespace {

// Opens the output's I/O. A regular file that is already there is not truncated: the output is
// written to a new file beside it, which takes its place only when the run succeeds
// (output_file_settle). A file the run creates is remembered, so that a failed run removes it
// again.
int open_output_io(OutputFile* of)
{
    AVFormatContext* fc = of->fc;
    if ( (fc->oformat->flags & AVFMT_NOFILE) || fc->pb )
        return 0;
    // Set up before the open and asked after it: made() gives the path of a file to remember for
    // removal, or an empty string if there is none.
    FileMaking making(of->url);
    auto replacement = std::make_unique<output_guard::Replacement>();
    std::string written;
    int r = cli_common::open_replacing(&fc->pb, of->url, *replacement, &fc->interrupt_callback,
                                       &of->opts, &written);
    if ( r < 0 )
    {
        char err[AV_ERROR_MAX_STRING_SIZE];
        av_log(of, AV_LOG_FATAL, "Error opening output %s: %s\n", of->url,
               av_make_error_string(err, sizeof(err), r));
        return r;
    }
    if ( replacement->active() )
    {
        // Ownership passes to the OutputFile; output_file_settle or output_file_free deletes it.
        // An inactive replacement is destroyed on return.
        of->replacement = replacement.release();
        // Muxers that read their output back (to move the index to the front) open it by the
        // context's name: the file being written, not the one it replaces.
        av_freep(&fc->url);
        if ( !(fc->url = av_strdup(written.c_str())) )
            return AVERROR(ENOMEM);
    }
    if ( std::string made = making.made();
         !made.empty() && !(of->created_path = strdup(made.c_str())) )
        return AVERROR(ENOMEM);
    return 0;
}

} // namespace

// Decides what stays on disk. Without a header, created files are removed. With one, success keeps
// everything and failure removes created files. If a signal stopped a run that did not count as
// succeeded, created files stay, but an existing file is not replaced. The first error is
// returned, and the later steps still run.
int output_file_settle(OutputFile* of, bool run_succeeded, bool stopped_by_signal)
{
    bool keep = of->header_written && run_succeeded;
    // A run stopped by a signal finished its new files properly and keeps them.
    bool remove_made = !of->header_written || (!keep && !stopped_by_signal);
    int ret = of->fc ? settle_muxer_files(of->fc, keep, remove_made) : 0;
    if ( of->fc )
        if ( int r = settle_segment_files(of->fc, keep, remove_made, of); r < 0 && ret == 0 )
            ret = r;
    // Closed before the file is renamed or removed, so that no buffered data is still to be
    // written. After a complete mux_write_trailer the pb is already null and this does nothing.
    if ( (of->created_path || of->replacement) && of->fc &&
         !(of->fc->oformat->flags & AVFMT_NOFILE) )
        avio_closep(&of->fc->pb);
    if ( of->replacement )
    {
        if ( int r = settle_replacement(*of->replacement, of->url, keep, of); r < 0 && ret == 0 )
            ret = r;
        delete of->replacement;
        // Cleared so that output_file_free does not delete it a second time; created_path is
        // treated the same way below.
        of->replacement = nullptr;
    }
    if ( of->created_path && remove_made && unlink(of->created_path) == 0 )
        av_log(of, AV_LOG_INFO, "Removed the unfinished output %s\n",
               cli_common::local_file(of->url).c_str());
    std::free(of->created_path);
    of->created_path = nullptr;
    return ret;
}

int mux_write_header(void* arg)
{
    auto* of = static_cast<OutputFile*>(arg);
    int r = open_output_io(of);
    if ( r < 0 )
        return r;
    r = avformat_write_header(of->fc, &of->opts);
    if ( r < 0 )
    {
        char err[AV_ERROR_MAX_STRING_SIZE];
        av_log(of, AV_LOG_ERROR, "Could not write header (incorrect codec parameters ?): %s\n",
               av_make_error_string(err, sizeof(err), r));
        return r;
    }
    // Set only once the header is in the file: mux_write_trailer refuses to run without it, and
    // output_file_settle then removes what was created.
    of->header_written = 1;
    // The position just after the header is the starting amount in past_size_limit.
    of->header_size = of->fc->pb ? avio_tell(of->fc->pb) : 0;
    av_dump_format(of->fc, of->index, of->url, 1);
    nb_output_dumped.fetch_add(1);
    return 0;
}

// Fills the stream's codec parameters, passing them through the bitstream filter if there is one,
// since a filter can change them. The header is written from these, so this must come first.
int init_stream_bitstream_filter(OutputFile* of, OutputStream* ost)
{
    int r;
    if ( ost->bsf )
    {
        AVBSFContext* ctx = ost->bsf;
        r = avcodec_parameters_copy(ctx->par_in, ost->par_in);
        if ( r < 0 )
            return r;
        ctx->time_base_in = ost->st->time_base;
        r = av_bsf_init(ctx);
        if ( r < 0 )
        {
            char err[AV_ERROR_MAX_STRING_SIZE];
            av_log(ost, AV_LOG_ERROR, "Error initializing bitstream filter: %s\n",
                   av_make_error_string(err, sizeof(err), r));
            return r;
        }
        r = avcodec_parameters_copy(ost->st->codecpar, ctx->par_out);
        if ( r < 0 )
            return r;
        // A proposal: avformat_write_header may choose another time base. For that reason
        // write_packet reads st->time_base for each packet.
        ost->st->time_base = ctx->time_base_out;
        ost->bsf_pkt = av_packet_alloc();
        if ( !ost->bsf_pkt )
            return AVERROR(ENOMEM);
    }
    else
    {
        r = avcodec_parameters_copy(ost->st->codecpar, ost->par_in);
        if ( r < 0 )
            return r;
    }
    if ( ost->stream_duration )
        ost->st->duration =
            av_rescale_q(ost->stream_duration, ost->stream_duration_tb, ost->st->time_base);
    // The stream is reported ready last, when its parameters and time base are complete. A
    // negative index means that the scheduler does not feed it.
    if ( ost->sch_idx >= 0 )
        return scheduler_mux_stream_ready(of->sch, of->sch_idx, ost->sch_idx);
    return 0;
}

// Writes one description covering all the rtp outputs, to stdout if filename is null. It reads
// each output's fc, so these must exist already.
int write_sdp(const char* filename)
{
    std::vector<AVFormatContext*> ctx;
    for ( int i = 0; i < nb_output_files; i++ )
        if ( !std::strcmp(output_files[i]->fc->oformat->name, "rtp") )
            ctx.push_back(output_files[i]->fc);
    if ( ctx.empty() )
    {
        av_log(nullptr, AV_LOG_ERROR, "No output streams in the SDP.\n");
        return AVERROR(EINVAL);
    }
    char sdp[16384];
    int r = av_sdp_create(ctx.data(), static_cast<int>(ctx.size()), sdp, sizeof(sdp));
    if ( r < 0 )
        return r;
    if ( !filename )
    {
        std::printf("SDP:\n%s\n", sdp);
        std::fflush(stdout);
        return 0;
    }
    AVIOContext* sdp_pb = nullptr;
    output_guard::Replacement replacement;
    r = cli_common::open_replacing(&sdp_pb, filename, replacement, &int_cb, nullptr);
    if ( r < 0 )
    {
        av_log(nullptr, AV_LOG_ERROR, "Failed to open sdp file '%s'\n", filename);
        return r;
    }
    // avio_write returns no status; a failed write shows up when the file is closed. The new file
    // is therefore committed only after a close without error, and otherwise the existing one is
    // not replaced.
    avio_write(sdp_pb, reinterpret_cast<const unsigned char*>(sdp),
               static_cast<int>(std::strlen(sdp)));
    // The receivers read the description while the run goes on: it is in place at once.
    r = avio_closep(&sdp_pb);
    return r < 0 ? r : replacement.commit();
}

// Finishes the file and logs its statistics. AVERROR_EOF from the trailer is not treated as a
// failure: closing and statistics still follow, and the code is returned at the end.
int mux_write_trailer(OutputFile* of)
{
    AVFormatContext* fc = of->fc;
    char err[AV_ERROR_MAX_STRING_SIZE];
    if ( !of->header_written )
    {
        av_log(of, AV_LOG_ERROR,
               "Nothing was written into output file, because at least one of its streams received "
               "no packets.\n");
        return AVERROR(EINVAL);
    }
    note_muxer_finishing(fc);
    int r = av_write_trailer(fc);
    bool eof = r == AVERROR_EOF;
    if ( r < 0 && !eof )
    {
        av_log(of, AV_LOG_ERROR, "Error writing trailer: %s\n",
               av_make_error_string(err, sizeof(err), r));
        return r;
    }
    if ( fc->pb )
    {
        // Read after the trailer, so that the index is included, and before the close, which
        // clears fc->pb.
        int64_t size = avio_size(fc->pb);
        of->current_size.store(size > 0 ? size : avio_tell(fc->pb));
    }
    if ( !(fc->oformat->flags & AVFMT_NOFILE) )
    {
        int rc = avio_closep(&fc->pb);
        if ( rc < 0 )
        {
            av_log(of, AV_LOG_ERROR, "Error closing file: %s\n",
                   av_make_error_string(err, sizeof(err), rc));
            return rc;
        }
        eof |= rc == AVERROR_EOF;
    }
    uint64_t per_type[5] = {0}, total_packets = 0, total_size = 0, extra = 0;
    av_log(of, AV_LOG_VERBOSE, "Output file #%d (%s):\n", of->index, of->url);
    bool any_packets = false, fail = false;
    for ( int i = 0; i < of->nb_streams; i++ )
    {
        OutputStream* ost = of->streams[i];
        uint64_t packets = ost->packets_written.load();
        int slot = ost->type == AVMEDIA_TYPE_VIDEO      ? 0
                   : ost->type == AVMEDIA_TYPE_AUDIO    ? 1
                   : ost->type == AVMEDIA_TYPE_SUBTITLE ? 2
                                                        : 3;
        per_type[slot] += ost->bytes_written;
        extra += ost->st->codecpar->extradata_size;
        total_packets += packets;
        total_size += ost->bytes_written;
        av_log(of, AV_LOG_VERBOSE, "  Output stream #%d:%d (%s): ", of->index, i,
               av_get_media_type_string(ost->type));
        av_log(of, AV_LOG_VERBOSE, "%" PRIu64 " packets muxed (%" PRIu64 " bytes); \n", packets,
               ost->bytes_written);
        // A stream that the scheduler does not feed, with a negative sch_idx, is expected to have
        // no packets and is not reported as empty.
        if ( packets )
            any_packets = true;
        else if ( ost->sch_idx >= 0 )
        {
            if ( settings.abort_on_flags & ABORT_ON_FLAG_EMPTY_OUTPUT_STREAM )
            {
                av_log(of, AV_LOG_FATAL, "Empty output stream\n");
                fail = true;
            }
        }
    }
    av_log(of, AV_LOG_VERBOSE, "  Total: %" PRIu64 " packets (%" PRIu64 " bytes) muxed\n",
           total_packets, total_size);
    int64_t current = of->current_size.load();
    char overhead[32] = "unknown";
    // Example: a file of 1050000 bytes holding 1000000 bytes of packets gives 5.000000%. It stays
    // "unknown" if no bytes were muxed or the known size is below the packet total, which also
    // avoids a division by zero.
    if ( total_size && current >= static_cast<int64_t>(total_size) )
        snprintf(overhead, sizeof(overhead), "%f%%",
                 (current - static_cast<double>(total_size)) * 100.0 / total_size);
    av_log(of, AV_LOG_INFO,
           "video:%1.0fKiB audio:%1.0fKiB subtitle:%1.0fKiB other streams:%1.0fKiB global "
           "headers:%1.0fKiB muxing overhead: %s\n",
           per_type[0] / 1024.0, per_type[1] / 1024.0, per_type[2] / 1024.0, per_type[3] / 1024.0,
           extra / 1024.0, overhead);
    if ( !any_packets )
    {
        bool abort = settings.abort_on_flags & ABORT_ON_FLAG_EMPTY_OUTPUT;
        av_log(of, abort ? AV_LOG_FATAL : AV_LOG_WARNING,
               "Output file is empty, nothing was encoded%s\n",
               of->nb_streams ? "(check -ss / -t / -frames parameters if used)" : "");
        fail |= abort;
    }
    if ( fail )
        return AVERROR(EINVAL);
    return eof ? AVERROR_EOF : 0;
}

// Accepts a null file and sets the caller's pointer to null. Files on disk are decided on in
// output_file_settle, which has to run first: here created_path is just freed, and the file it
// names is not removed.
void output_file_free(OutputFile** pof)
{
    OutputFile* of = *pof;
    if ( !of )
        return;
    sync_queue_free(&of->sq_mux);
    av_packet_free(&of->sq_pkt);
    for ( int i = 0; i < of->nb_streams; i++ )
    {
        OutputStream* ost = of->streams[i];
        transcode_stage_free(&ost->stage);
        delete ost->mux_stats;
        avcodec_parameters_free(&ost->par_in);
        av_bsf_free(&ost->bsf);
        av_packet_free(&ost->bsf_pkt);
        av_packet_free(&ost->pkt);
        av_freep(&ost->attachment_filename);
        av_freep(&of->streams[i]);
    }
    av_freep(&of->streams);
    av_freep(&of->sch_stream_map);
    av_dict_free(&of->opts);
    av_dict_free(&of->enc_opts_used);
    std::free(of->created_path);
    delete of->replacement;
    if ( of->fc )
    {
        // The I/O is closed before the context goes, because avformat_free_context does not close
        // it. For AVFMT_NOFILE formats the muxer handles its own I/O.
        if ( !(of->fc->oformat->flags & AVFMT_NOFILE) )
            avio_closep(&of->fc->pb);
        avformat_free_context(of->fc);
    }
    av_freep(pof);
}

} // namespace dezadi
