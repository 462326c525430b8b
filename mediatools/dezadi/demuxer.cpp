// The demuxer thread of one input file: reading, dropping packets nothing uses, timestamp
// fix-up (wrap, offset, scale, loop offset, discontinuities), dts prediction, the recording
// end, read-rate throttling, input bitstream filters, -stream_loop, and the final
// statistics of the file.
#include "mediatools/dezadi/side_record.h"
#include "mediatools/dezadi/presentation_stamps.h"
#include "mediatools/dezadi/transcoder.h"

#include "compat/input_guard/input_guard.h"

#include <pthread.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>

namespace dezadi {

namespace {

constexpr AVRational kMicro = {1, 1000000};

// One -debug_ts line about a packet; extra: the file's offset, for the last line.
void debug_ts_line(void* logctx, const char* stage, const InputFile* f, const AVPacket* pkt,
                   bool with_offset)
{
    char pts[AV_TS_MAX_STRING_SIZE], pts_t[AV_TS_MAX_STRING_SIZE], dts[AV_TS_MAX_STRING_SIZE],
        dts_t[AV_TS_MAX_STRING_SIZE], dur[AV_TS_MAX_STRING_SIZE], dur_t[AV_TS_MAX_STRING_SIZE],
        off[AV_TS_MAX_STRING_SIZE], off_t[AV_TS_MAX_STRING_SIZE];
    // The stream index must still be the input file's own, so this has to run before send_packet
    // replaces it.
    const char* type = av_get_media_type_string(f->streams[pkt->stream_index]->par->codec_type);
    std::string line = std::string(stage) +
                       " -> ist_index:%d:%d type:%s pkt_pts:%s pkt_pts_time:%s pkt_dts:%s "
                       "pkt_dts_time:%s duration:%s duration_time:%s";
    // The offset arguments are passed in either case; without the two extra conversions they are
    // simply not read.
    line += with_offset ? " off:%s off_time:%s\n" : "\n";
    av_log(logctx, AV_LOG_INFO, line.c_str(), f->index, pkt->stream_index, type ? type : "unknown",
           av_ts_make_string(pts, pkt->pts),
           libav_compat::time_string(pts_t, pkt->pts, pkt->time_base),
           av_ts_make_string(dts, pkt->dts),
           libav_compat::time_string(dts_t, pkt->dts, pkt->time_base),
           av_ts_make_string(dur, pkt->duration),
           libav_compat::time_string(dur_t, pkt->duration, pkt->time_base),
           av_ts_make_string(off, f->ts_offset),
           libav_compat::time_string(off_t, f->ts_offset, AV_TIME_BASE_Q));
}

// Corrects the packet's times in place, in a fixed order: wrap, file offset, scale, loop offset,
// discontinuity offset. The jump test at the end compares the result with ist->next_dts, which
// ist_dts_update predicted from the stream's previous packet, so this must run before that
// function sees the new one.
void ts_fixup(InputFile* f, InputStream* ist, AVPacket* pkt)
{
    AVStream* st = ist->st;
    pkt->time_base = st->time_base;
    if ( settings.debug_ts )
        debug_ts_line(ist, "demuxer", f, pkt, false);
    // 64 wrap bits mean that the times do not wrap, and shifting by 64 would be undefined.
    if ( !ist->wrap_correction_done && f->start_time_effective != AV_NOPTS_VALUE &&
         st->pts_wrap_bits < 64 )
    {
        // A time more than half the range above the start is taken to lie before the wrap. With 33
        // bits at 90 kHz and a start of 1 s (90000), the border is 4295057296; a dts of 8589934000
        // lies above it and becomes -592.
        int64_t stime = av_rescale_q(f->start_time_effective, AV_TIME_BASE_Q, pkt->time_base);
        int64_t stime2 = stime + (1ULL << st->pts_wrap_bits);
        // Set first and taken back below if a time was corrected, so the test goes on until the
        // first packet that needs no correction.
        ist->wrap_correction_done = 1;
        // False when the sum left the 64-bit range; the correction is then skipped.
        if ( stime2 > stime )
        {
            if ( pkt->dts != AV_NOPTS_VALUE && pkt->dts > stime + (1LL << (st->pts_wrap_bits - 1)) )
            {
                pkt->dts -= 1ULL << st->pts_wrap_bits;
                ist->wrap_correction_done = 0;
            }
            if ( pkt->pts != AV_NOPTS_VALUE && pkt->pts > stime + (1LL << (st->pts_wrap_bits - 1)) )
            {
                pkt->pts -= 1ULL << st->pts_wrap_bits;
                ist->wrap_correction_done = 0;
            }
        }
    }
    int64_t off = av_rescale_q(f->ts_offset, AV_TIME_BASE_Q, pkt->time_base);
    // AV_NOPTS_VALUE is an ordinary integer, so adding an offset to it would turn a missing time
    // into a wrong one. Each addition in this function is guarded for that reason.
    if ( pkt->dts != AV_NOPTS_VALUE )
        pkt->dts += off;
    if ( pkt->pts != AV_NOPTS_VALUE )
        pkt->pts += off;
    // Works on times that already include the file offset, so the offset is scaled too. A scale of
    // 1.5 turns 1000 into 1500.
    auto scale = [&](int64_t& ts) {
        if ( ts == AV_NOPTS_VALUE || ist->ts_scale == 1.0 )
            return;
        double v = static_cast<double>(ts) * ist->ts_scale;
        // Converting a double outside the 64-bit range is undefined, so a result near or beyond
        // the limit becomes a missing time.
        ts = (v >= -9.2e18 && v <= 9.2e18) ? static_cast<int64_t>(v) : AV_NOPTS_VALUE;
    };
    scale(pkt->pts);
    scale(pkt->dts);
    // The length of the passes already read, as seek_to_start computed it. The extremes below
    // include this shift, so the length grows with each pass: if the first covers 0 to 10 s, the
    // second covers 10 to 20 s and the third starts at 20 s.
    int64_t d = av_rescale_q(f->loop_duration, f->loop_time_base, pkt->time_base);
    if ( pkt->pts != AV_NOPTS_VALUE )
    {
        pkt->pts += d;
        // The end includes the duration, so that the next pass begins after the last packet and
        // not on top of it.
        int64_t end = pkt->pts + pkt->duration;
        if ( f->max_pts == AV_NOPTS_VALUE ||
             av_compare_ts(f->max_pts, f->max_pts_tb, end, pkt->time_base) < 0 )
        {
            f->max_pts = end;
            // Streams of one file can have different time bases, so each extreme is kept with the
            // one it was measured in.
            f->max_pts_tb = pkt->time_base;
        }
        if ( f->min_pts == AV_NOPTS_VALUE ||
             av_compare_ts(f->min_pts, f->min_pts_tb, pkt->pts, pkt->time_base) > 0 )
        {
            f->min_pts = pkt->pts;
            f->min_pts_tb = pkt->time_base;
        }
    }
    if ( pkt->dts != AV_NOPTS_VALUE )
        pkt->dts += d;
    if ( settings.debug_ts )
        debug_ts_line(ist, "demuxer+tsfixup", f, pkt, false);
    // Added after the extremes were recorded, so the loop length does not contain it. The offset
    // belongs to the file: a jump found in one stream moves the later packets of all its streams.
    int64_t doff = av_rescale_q(f->discontinuity_offset, AV_TIME_BASE_Q, pkt->time_base);
    if ( pkt->dts != AV_NOPTS_VALUE )
        pkt->dts += doff;
    if ( pkt->pts != AV_NOPTS_VALUE )
        pkt->pts += doff;

    AVMediaType type = ist->par->codec_type;
    // Other streams, such as subtitles, receive the offset but never change it, and neither does a
    // packet without a dts.
    if ( (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) || pkt->dts == AV_NOPTS_VALUE )
        return;
    int64_t pkt_dts =
        av_rescale_q_rnd(pkt->dts, pkt->time_base, AV_TIME_BASE_Q,
                         static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
    // Set for formats whose times may jump, such as MPEG-TS. There a jump moves the file's offset;
    // in other formats an implausible time is dropped.
    bool discont_format = f->ctx->iformat->flags & AVFMT_TS_DISCONT;
    // Delta is how far the packet lies from the expected time. If 5 s was expected and 100 s came,
    // the offset drops by 95 s. The old offset is already in this packet, so its own times are
    // moved here as well.
    auto apply_discontinuity = [&](int64_t delta, bool inter_stream) {
        f->discontinuity_offset -= delta;
        if ( inter_stream )
            av_log(nullptr, AV_LOG_DEBUG,
                   "Inter stream timestamp discontinuity %lld, new offset= %lld\n",
                   static_cast<long long>(delta), static_cast<long long>(f->discontinuity_offset));
        else
            av_log(ist, AV_LOG_WARNING,
                   "timestamp discontinuity (stream id=%d): %lld, new offset= %lld\n", st->id,
                   static_cast<long long>(delta), static_cast<long long>(f->discontinuity_offset));
        int64_t dd = av_rescale_q(delta, AV_TIME_BASE_Q, pkt->time_base);
        pkt->dts -= dd;
        if ( pkt->pts != AV_NOPTS_VALUE )
            pkt->pts -= dd;
    };
    if ( settings.copy_ts )
    {
        // With copied timestamps only a wrap is evened out, other jumps being part of what is
        // kept. The limit of 60 bits leaves room for adding one full range.
        if ( ist->next_dts != AV_NOPTS_VALUE && discont_format && st->pts_wrap_bits < 60 )
        {
            int64_t wrap_dts = av_rescale_q_rnd(
                pkt->dts + (1LL << st->pts_wrap_bits), st->time_base, AV_TIME_BASE_Q,
                static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
            // The time one range later must be over ten times closer to the prediction. With 33
            // bits at 90 kHz the range is about 95443.7 s: if 95443 s is expected and 1 s arrives,
            // the distances are 1.7 s and 95442 s, so it is a wrap.
            if ( std::llabs(wrap_dts - ist->next_dts) < std::llabs(pkt_dts - ist->next_dts) / 10 )
            {
                int64_t delta = pkt_dts - ist->next_dts;
                if ( std::fabs(static_cast<float>(delta)) > 1e6f * settings.dts_delta_threshold ||
                     pkt_dts + 100000 < ist->dts )
                    apply_discontinuity(delta, false);
            }
        }
    }
    else if ( ist->next_dts != AV_NOPTS_VALUE )
    {
        int64_t delta = pkt_dts - ist->next_dts;
        if ( discont_format )
        {
            // The threshold is in seconds. Going backwards is judged more strictly: over 0.1 s
            // behind the stream's last dts is enough, so after 10 s a packet at 9.85 s counts as a
            // jump.
            if ( std::fabs(static_cast<float>(delta)) > 1e6f * settings.dts_delta_threshold ||
                 pkt_dts + 100000 < ist->dts )
                apply_discontinuity(delta, false);
        }
        else
        {
            if ( std::fabs(static_cast<double>(delta)) > 1e6 * settings.dts_error_threshold )
            {
                av_log(nullptr, AV_LOG_WARNING, "DTS %lld, next:%lld st:%d invalid dropping\n",
                       static_cast<long long>(pkt->dts), static_cast<long long>(ist->next_dts),
                       pkt->stream_index);
                // Without a dts, ist_dts_update carries on from its own prediction, so one bad
                // value does not shift the stream's clock.
                pkt->dts = AV_NOPTS_VALUE;
            }
            if ( pkt->pts != AV_NOPTS_VALUE )
            {
                // The pts is tested on its own against the same prediction, so either time can be
                // dropped while the other stays.
                int64_t pkt_pts = av_rescale_q(pkt->pts, pkt->time_base, AV_TIME_BASE_Q);
                if ( std::fabs(static_cast<double>(pkt_pts - ist->next_dts)) >
                     1e6 * settings.dts_error_threshold )
                {
                    av_log(nullptr, AV_LOG_WARNING, "PTS %lld, next:%lld invalid dropping st:%d\n",
                           static_cast<long long>(pkt->pts), static_cast<long long>(ist->next_dts),
                           pkt->stream_index);
                    pkt->pts = AV_NOPTS_VALUE;
                }
            }
        }
    }
    else if ( discont_format && f->last_ts != AV_NOPTS_VALUE )
    {
        // The stream has no prediction yet, so its first packet is measured against the latest dts
        // of any audio or video stream in the file.
        int64_t delta = pkt_dts - f->last_ts;
        if ( std::fabs(static_cast<float>(delta)) > 1e6f * settings.dts_delta_threshold )
            apply_discontinuity(delta, true);
    }
    // Tested again because the dts may have been dropped above, and converted again because a
    // discontinuity may have moved it.
    if ( pkt->dts != AV_NOPTS_VALUE )
        f->last_ts = av_rescale_q(pkt->dts, pkt->time_base, AV_TIME_BASE_Q);
}

// Keeps two times in microseconds: ist->dts, the decoding time of this packet, and ist->next_dts,
// the one expected of the next. ts_fixup detects jumps with them, and the recording end and the
// read rate are measured on ist->dts.
void ist_dts_update(InputStream* ist, AVPacket* pkt)
{
    const AVCodecParameters* par = ist->par;
    if ( !ist->saw_first_ts )
    {
        ist->first_dts = ist->dts = 0;
        // Decoding starts ahead of presentation by the number of reordered frames. With a delay of
        // 2 at 25 frames per second that is -80000 µs, so a first pts of 1 s gives an estimate of
        // 920000 µs.
        if ( ist->st->avg_frame_rate.num )
            ist->first_dts = ist->dts =
                static_cast<int64_t>(-par->video_delay * static_cast<double>(AV_TIME_BASE) /
                                     av_q2d(ist->st->avg_frame_rate));
        if ( pkt->pts != AV_NOPTS_VALUE )
        {
            int64_t p = av_rescale_q(pkt->pts, pkt->time_base, AV_TIME_BASE_Q);
            ist->first_dts += p;
            ist->dts += p;
        }
        ist->saw_first_ts = 1;
    }
    if ( ist->next_dts == AV_NOPTS_VALUE )
        ist->next_dts = ist->dts;
    // A dts in the packet replaces the prediction; without one the prediction becomes the packet's
    // time.
    if ( pkt->dts != AV_NOPTS_VALUE )
        ist->next_dts = av_rescale_q(pkt->dts, pkt->time_base, AV_TIME_BASE_Q);
    ist->dts = ist->next_dts;
    switch ( par->codec_type )
    {
        case AVMEDIA_TYPE_AUDIO:
            // A frame of 1024 samples at 48000 Hz moves the prediction by 21333 µs.
            if ( par->sample_rate )
                ist->next_dts +=
                    static_cast<int64_t>(AV_TIME_BASE) * par->frame_size / par->sample_rate;
            else
                ist->next_dts += av_rescale_q(pkt->duration, pkt->time_base, AV_TIME_BASE_Q);
            break;
        case AVMEDIA_TYPE_VIDEO:
            if ( ist->framerate.num )
            {
                // Counting in whole frames keeps the prediction on the frame grid, so rounding
                // errors do not add up. At 25 frames per second 41000 µs is frame 1, and the next
                // one is due at 80000 µs.
                AVRational tb = av_inv_q(ist->framerate);
                int64_t next = av_rescale_q(ist->next_dts, AV_TIME_BASE_Q, tb) + 1;
                ist->next_dts = av_rescale_q(next, tb, AV_TIME_BASE_Q);
            }
            else if ( pkt->duration )
            {
                ist->next_dts += av_rescale_q(pkt->duration, pkt->time_base, AV_TIME_BASE_Q);
            }
            else if ( ist->st->avg_frame_rate.num )
            {
                // This release keeps the stream's frame rate on the stream, not its parameters.
                ist->next_dts +=
                    static_cast<int64_t>(AV_TIME_BASE * 2 / (2 * av_q2d(ist->st->avg_frame_rate)));
            }
            break;
        default:
            break;
    }
}

// Hands one packet to the scheduler. When the consumers of this stream are done it still returns
// 0, because other streams may go on; AVERROR_EOF comes back only once all used streams have
// finished.
int send_packet(InputFile* f, InputStream* ist, AVPacket* pkt, unsigned flags, const char* kind)
{
    // From here on the index is the scheduler's number for the stream and must not be used to look
    // into f->streams.
    pkt->stream_index = ist->demux_node_stream;
    int r = scheduler_demux_send(f->sch, f->index, pkt, flags);
    if ( r == AVERROR_EOF )
    {
        av_packet_unref(pkt);
        av_log(ist, AV_LOG_VERBOSE, "All consumers of this stream are done\n");
        // The reading loop, the heartbeats and the flushing skip a stream with this mark.
        ist->finished = 1;
        if ( ++f->streams_finished == f->streams_used )
        {
            av_log(f, AV_LOG_VERBOSE, "All consumers are done\n");
            return AVERROR_EOF;
        }
        return 0;
    }
    // A termination request is passed on without an error message.
    if ( r == AVERROR_EXIT )
        return r;
    if ( r < 0 )
    {
        char err[AV_ERROR_MAX_STRING_SIZE];
        av_log(f, AV_LOG_ERROR, "Unable to send %s packet to consumers: %s\n", kind,
               av_make_error_string(err, sizeof(err), r));
    }
    return r < 0 ? r : 0;
}

// Every subtitle stream of the file that draws a canvas learns how far the file has been
// read, so that its canvas moves on (and a shown subtitle ends) between subtitle packets.
int send_heartbeats(InputFile* f, const AVPacket* pkt)
{
    AVPacket* hb = f->heartbeat_packet;
    // Flushing passes no packet, and without a pts there is no position to report.
    if ( !hb || !pkt || pkt->pts == AV_NOPTS_VALUE )
        return 0;
    for ( int i = 0; i < f->nb_streams; i++ )
    {
        InputStream* ist = f->streams[i];
        if ( ist->finished || !ist->has_canvas_consumer )
            continue;
        // Unreferencing resets the fields too, so the time, its base and the marker have to be set
        // again for each stream.
        av_packet_unref(hb);
        hb->pts = pkt->pts;
        hb->time_base = pkt->time_base;
        hb->opaque = reinterpret_cast<void*>(PACKET_OPAQUE_SUBTITLE_HEARTBEAT);
        int r = send_packet(f, ist, hb, 0, "heartbeat");
        if ( r )
            return r;
    }
    return 0;
}

// Takes the packet through the stream's bitstream filter, if it has one, and on to the scheduler.
// A null packet asks the filter for what it still holds, which is allowed only with a filter; the
// call then ends with AVERROR_EOF.
int send_filtered(InputFile* f, InputStream* ist, AVPacket* pkt, AVPacket* filtered, unsigned flags)
{
    DZ_ASSERT(ist->bsf || pkt);
    // The heartbeats go first, so the subtitle canvases learn the new position before the packet
    // itself is sent.
    if ( int r = send_heartbeats(f, pkt) )
        return r;
    if ( !ist->bsf )
        return send_packet(f, ist, pkt, flags, "demuxed");
    char err[AV_ERROR_MAX_STRING_SIZE];
    // The filter expects times in its own input time base, which need not be the packet's.
    if ( pkt )
        av_packet_rescale_ts(pkt, pkt->time_base, ist->bsf->time_base_in);
    int r = av_bsf_send_packet(ist->bsf, pkt);
    if ( r < 0 )
    {
        if ( pkt )
            av_packet_unref(pkt);
        av_log(ist, AV_LOG_ERROR, "Error submitting a packet for filtering: %s\n",
               av_make_error_string(err, sizeof(err), r));
        return r;
    }
    for ( ;; )
    {
        // One input packet can yield none, one or several. AVERROR(EAGAIN) means that the filter
        // wants more input, the normal end after a real packet.
        r = av_bsf_receive_packet(ist->bsf, filtered);
        if ( r == AVERROR(EAGAIN) )
            return 0;
        if ( r < 0 )
        {
            if ( r != AVERROR_EOF )
                av_log(ist, AV_LOG_ERROR, "Error applying bitstream filters to a packet: %s\n",
                       av_make_error_string(err, sizeof(err), r));
            return r;
        }
        filtered->time_base = ist->bsf->time_base_out;
        r = send_packet(f, ist, filtered, 0, "filtered");
        if ( r < 0 )
            return r;
    }
}

// Sleeps while a stream is ahead of its allowed position: the elapsed time multiplied by the rate,
// plus the stream's start. At rate 1 with a burst of 0.5 s, 2 s after the start, a stream at 3 s
// waits 0.5 s.
void readrate_sleep(InputFile* f)
{
    // Copied timestamps do not begin near zero, so the file's start has to be counted in, or the
    // reader would sleep through it.
    int64_t file_start =
        settings.copy_ts ? ((f->start_time_effective != AV_NOPTS_VALUE && !settings.start_at_zero
                                 ? f->start_time_effective
                                 : 0) +
                            (f->start_time != AV_NOPTS_VALUE ? f->start_time : 0))
                         : 0;
    int64_t burst = static_cast<int64_t>(f->readrate_initial_burst * AV_TIME_BASE);
    for ( int i = 0; i < f->nb_streams; i++ )
    {
        InputStream* ist = f->streams[i];
        int64_t stream_start =
            FFMAX(ist->first_dts != AV_NOPTS_VALUE ? ist->first_dts : 0, file_start);
        // Read anew for each stream, so a sleep for one stream already counts for the next.
        int64_t elapsed = av_gettime_relative() - f->start_wallclock;
        int64_t limit =
            static_cast<int64_t>(static_cast<float>(elapsed) * f->readrate + stream_start);
        if ( limit < ist->dts - burst )
            av_usleep(static_cast<unsigned>(ist->dts - burst - limit));
    }
}

// Prepares the next pass of -stream_loop: brings the latest end time up to date, seeks back and
// computes the offset that ts_fixup adds to the next pass.
int seek_to_start(InputFile* f, AVPacket* pkt)
{
    // An index of -1 belongs to no stream. After the call the packet is read for an end time,
    // which replaces the recorded one if it is later.
    pkt->stream_index = -1;
    int r = scheduler_demux_send(f->sch, f->index, pkt, 0);
    if ( r < 0 )
        return r;
    if ( pkt->pts != AV_NOPTS_VALUE &&
         (f->max_pts == AV_NOPTS_VALUE ||
          av_compare_ts(pkt->pts, pkt->time_base, f->max_pts, f->max_pts_tb) > 0) )
    {
        f->max_pts = pkt->pts;
        f->max_pts_tb = pkt->time_base;
    }
    av_packet_unref(pkt);
    AVFormatContext* ic = f->ctx;
    int64_t start = ic->start_time != AV_NOPTS_VALUE ? ic->start_time : 0;
    // The start is both the target and the upper bound, so the seek may land before it but not
    // after it. Stream -1 means that the times are in AV_TIME_BASE units.
    r = avformat_seek_file(ic, -1, INT64_MIN, start, start, 0);
    if ( r < 0 )
        return r;
    if ( f->max_pts != AV_NOPTS_VALUE )
    {
        // Both extremes must be in one time base before they are subtracted.
        int64_t min_pts = f->min_pts == AV_NOPTS_VALUE
                              ? 0
                              : av_rescale_q(f->min_pts, f->min_pts_tb, f->max_pts_tb);
        f->loop_duration = f->max_pts - min_pts;
    }
    f->loop_time_base = f->max_pts_tb;
    // Only a positive count runs down. A negative one never reaches zero, so the file loops
    // without end.
    if ( f->loop > 0 )
        f->loop--;
    return 0;
}

// Decides on the stream's first packet whether its packets need presentation times made.
PresentationStamps* start_stamps(InputStream* ist, const AVPacket* pkt)
{
    // Set even when no stamps are needed, so the question is settled once per stream. A null
    // result sends the packets straight to send_filtered.
    ist->stamps_checked = 1;
    if ( !ist->streamcopy_needed || ist->par->codec_type != AVMEDIA_TYPE_VIDEO )
        return nullptr;
    AVRational rate = input_stream_frame_rate(ist);
    // The packet's own duration comes first, then the frame rate (25 per second gives 40000 µs),
    // and 0 stands for unknown.
    int64_t frame_us =
        pkt->duration > 0              ? av_rescale_q(pkt->duration, pkt->time_base, AV_TIME_BASE_Q)
        : rate.num > 0 && rate.den > 0 ? av_rescale_q(1, av_inv_q(rate), AV_TIME_BASE_Q)
                                       : 0;
    return presentation_stamps_create(ist->par, pkt, frame_us);
}

// Sends the stream's packets whose presentation times are known, in decoding order.
int send_ready(InputFile* f, InputStream* ist, AVPacket* pkt, AVPacket* filtered)
{
    unsigned flags = 0;
    // The caller's packet is reused for each one released, and each brings back the flags it was
    // pushed with.
    while ( presentation_stamps_pop(ist->stamps, pkt, &flags) )
        if ( int r = send_filtered(f, ist, pkt, filtered, flags) )
            return r;
    return 0;
}

int send_stamped(InputFile* f, InputStream* ist, AVPacket* pkt, AVPacket* filtered, unsigned flags)
{
    // The estimate from ist_dts_update replaces the dts, so a packet that came without one has one
    // too.
    pkt->dts = av_rescale_q(ist->dts, AV_TIME_BASE_Q, pkt->time_base);
    if ( int r = presentation_stamps_push(ist->stamps, pkt, flags) )
        return r;
    return send_ready(f, ist, pkt, filtered);
}

// At the end of the input (or of a pass) every held packet goes out with its time.
int send_held_packets(InputFile* f, AVPacket* pkt, AVPacket* filtered)
{
    for ( int i = 0; i < f->nb_streams; i++ )
    {
        InputStream* ist = f->streams[i];
        if ( !ist->stamps || ist->finished )
            continue;
        presentation_stamps_flush(ist->stamps);
        // Goes through send_ready and so through the bitstream filter, which is why this has to
        // run before flush_bsfs ends the filter's input.
        if ( int r = send_ready(f, ist, pkt, filtered) )
            return r;
    }
    return 0;
}

// Drains the bitstream filters at the end of a pass. The status so far comes in as result, and an
// earlier failure is returned in preference to a flushing error.
int flush_bsfs(InputFile* f, AVPacket* filtered, int result)
{
    for ( int i = 0; i < f->nb_streams; i++ )
    {
        InputStream* ist = f->streams[i];
        if ( !ist->bsf || ist->awaiting_use || ist->finished )
            continue;
        int r = send_filtered(f, ist, nullptr, filtered, 0);
        // A drained filter reports AVERROR_EOF. A 0 would mean that it asked for more input after
        // its end, which is treated as an internal error.
        if ( r != AVERROR_EOF )
        {
            char err[AV_ERROR_MAX_STRING_SIZE];
            if ( r == 0 )
                r = AVERROR_BUG;
            av_log(ist, AV_LOG_ERROR, "Error flushing BSFs: %s\n",
                   av_make_error_string(err, sizeof(err), r));
            return result < 0 ? result : r;
        }
        // Clears the end state, so that the filter accepts packets again if another pass follows.
        av_bsf_flush(ist->bsf);
    }
    return result;
}

} // namespace

// Runs until the input ends, the consumers are done, a termination is requested or an error
// occurs, and returns 0 in all but the last case. Each packet passes ts_fixup, then
// ist_dts_update, then the throttle, and last the sending, directly or through the presentation
// stamps.
int demuxer_thread_main(void* arg)
{
    auto* f = static_cast<InputFile*>(arg);
    AVPacket* pkt = av_packet_alloc();
    AVPacket* filtered = av_packet_alloc();
    if ( !pkt || !filtered )
    {
        av_packet_free(&pkt);
        av_packet_free(&filtered);
        return AVERROR(ENOMEM);
    }
    name_current_thread("dmx", f->index, f->ctx->iformat->name);
    AVFormatContext* ic = f->ctx;
    for ( unsigned i = 0; i < ic->nb_programs; i++ )
    {
        AVProgram* p = ic->programs[i];
        bool used = false;
        for ( unsigned j = 0; j < p->nb_stream_indexes; j++ )
            used |= !f->streams[p->stream_index[j]]->awaiting_use;
        // A program without a used stream is discarded, so a demuxer that honours the setting need
        // not deliver its packets.
        p->discard = used ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    f->read_started = 1;
    // The read rate is measured from here across all passes; looping does not restart the clock.
    f->start_wallclock = av_gettime_relative();
    int ret = 0;
    // An attachment stream carries no packets: its copies end at once, so that they do not
    // hold the output position unknown for the whole run.
    bool all_done = false;
    for ( int i = 0; i < f->nb_streams && !all_done; i++ )
    {
        InputStream* ist = f->streams[i];
        if ( ist->awaiting_use || ist->par->codec_type != AVMEDIA_TYPE_ATTACHMENT )
            continue;
        int r = send_packet(f, ist, pkt, DEMUX_FLAG_COPY_EOF, "attachment");
        if ( r == AVERROR_EOF )
            all_done = true;
        else if ( r < 0 )
            ret = r == AVERROR_EXIT ? 0 : r;
    }
    for ( ; !all_done && ret >= 0; )
    {
        // A termination request ends reading even when the demuxer serves buffered data
        // and never reaches the interruptible I/O.
        if ( input_int_cb.callback(input_int_cb.opaque) )
            break;
        int r = av_read_frame(ic, pkt);
        if ( r == AVERROR(EAGAIN) )
        {
            // No data is ready yet; a pause of 10 ms keeps the loop from spinning.
            av_usleep(10000);
            continue;
        }
        if ( r < 0 )
        {
            if ( r == AVERROR_EOF )
            {
                av_log(f, AV_LOG_VERBOSE, "EOF while reading input\n");
                ret = 0;
            }
            else
            {
                char err[AV_ERROR_MAX_STRING_SIZE];
                av_log(f, AV_LOG_ERROR, "Error during demuxing: %s\n",
                       av_make_error_string(err, sizeof(err), r));
                // The input ended before its end (a pipe that cannot reach the data its index
                // names, a failing device): what was written is not the whole input, so the
                // run fails rather than report a cut file as a success. A termination request
                // is no failure of the input.
                ret = r == AVERROR_EXIT ? 0 : r;
            }
            if ( f->nb_streams )
            {
                int sent = send_held_packets(f, pkt, filtered);
                // A read error is kept over whatever the sending returns, while finished consumers
                // and a termination request count as a normal end.
                ret = ret < 0 ? ret : sent == AVERROR_EOF || sent == AVERROR_EXIT ? 0 : sent;
                ret = flush_bsfs(f, filtered, ret);
            }
            // An interrupted read (a termination request) ends every remaining pass too;
            // looping on would read nothing again and again.
            if ( !f->loop || r == AVERROR_EXIT )
                break;
            r = seek_to_start(f, pkt);
            if ( r < 0 )
            {
                ret = (r == AVERROR_EOF || r == AVERROR_EXIT) ? 0 : r;
                break;
            }
            // If the read or the flushing failed, ret is negative and the loop condition stops
            // here instead of starting the next pass.
            continue;
        }
        if ( settings.do_pkt_dump )
            av_pkt_dump_log2(nullptr, AV_LOG_INFO, pkt, settings.do_hex_dump,
                             ic->streams[pkt->stream_index]);
        if ( pkt->stream_index >= f->nb_streams )
        {
            // Streams that appear during reading have no InputStream, so their packets are
            // dropped, with one warning per new highest index. With 3 known streams, index 3 warns
            // once and raises the mark to 4.
            if ( pkt->stream_index >= f->nb_streams_warn )
            {
                AVStream* st = ic->streams[pkt->stream_index];
                char ts[AV_TS_MAX_STRING_SIZE];
                av_log(f, AV_LOG_WARNING, "New %s stream with index %d at pos:%lld and DTS:%ss\n",
                       av_get_media_type_string(st->codecpar->codec_type), pkt->stream_index,
                       static_cast<long long>(pkt->pos),
                       libav_compat::time_string(ts, pkt->dts, st->time_base));
                f->nb_streams_warn = pkt->stream_index + 1;
            }
            av_packet_unref(pkt);
            continue;
        }
        InputStream* ist = f->streams[pkt->stream_index];
        // Dropped before ts_fixup, so an unused stream cannot move the discontinuity offset or the
        // file's last time.
        if ( ist->awaiting_use || ist->finished )
        {
            av_packet_unref(pkt);
            continue;
        }
        if ( pkt->flags & AV_PKT_FLAG_CORRUPT )
        {
            av_log(f, settings.exit_on_error ? AV_LOG_FATAL : AV_LOG_WARNING,
                   "corrupt input packet in stream %d\n", pkt->stream_index);
            if ( settings.exit_on_error )
            {
                av_packet_unref(pkt);
                ret = AVERROR_INVALIDDATA;
                break;
            }
        }
        // The record travels with the packet, so it has to be filled in before the packet is sent.
        TranscodeSideRecord* rec = packet_side_record_writable(pkt);
        if ( !rec )
        {
            av_packet_unref(pkt);
            ret = AVERROR(ENOMEM);
            break;
        }
        ts_fixup(f, ist, pkt);
        ist_dts_update(ist, pkt);
        // The muxer's start and end rules for copied streams work on this estimate.
        rec->demux_ts_estimate = ist->dts;
        unsigned flags = 0;
        if ( f->recording_time != INT64_MAX )
        {
            // Normally the times start near zero and the duration itself is the end. With copied
            // timestamps the starts are added: 5 s of recording from a seek to 10 s in a file that
            // starts at 2 s end at 17 s.
            int64_t end = f->recording_time;
            if ( settings.copy_ts )
            {
                end += f->start_time != AV_NOPTS_VALUE ? f->start_time : 0;
                if ( !settings.start_at_zero )
                    end += f->start_time_effective != AV_NOPTS_VALUE ? f->start_time_effective : 0;
            }
            // The packet is still sent; the flag ends only the stream's copies.
            if ( ist->dts >= end )
                flags |= DEMUX_FLAG_COPY_EOF;
        }
        ist->packets_read++;
        ist->bytes_read += pkt->size;
        if ( settings.debug_ts )
            debug_ts_line(nullptr, "demuxer+dezadi", f, pkt, true);
        if ( f->readrate )
            readrate_sleep(f);
        // Taken after the throttle, so the wait is not counted as time spent on the packet.
        rec->wallclock_us[0] = av_gettime_relative();
        if ( !ist->stamps_checked )
            ist->stamps = start_stamps(ist, pkt);
        r = ist->stamps ? send_stamped(f, ist, pkt, filtered, flags)
                        : send_filtered(f, ist, pkt, filtered, flags);
        if ( r < 0 )
        {
            // Consumers that are all done and a termination request are normal ends, not failures.
            ret = (r == AVERROR_EOF || r == AVERROR_EXIT) ? 0 : r;
            break;
        }
    }
    av_packet_free(&pkt);
    av_packet_free(&filtered);
    return ret;
}

// Logs the totals, then frees the file and sets the caller's pointer to null. The demuxer thread
// must have ended by then, because it works on the same structures.
void demux_print_final_stats(InputFile** pf)
{
    InputFile* f = *pf;
    if ( !f )
        return;
    // Only the thread sets this mark, so a file that was never read logs nothing but is still
    // freed.
    if ( f->read_started )
    {
        uint64_t total_packets = 0, total_size = 0;
        av_log(f, AV_LOG_VERBOSE, "Input file #%d (%s):\n", f->index, f->ctx->url);
        for ( int j = 0; j < f->nb_streams; j++ )
        {
            InputStream* ist = f->streams[j];
            if ( ist->awaiting_use || ist->par->codec_type == AVMEDIA_TYPE_ATTACHMENT )
                continue;
            total_size += ist->bytes_read;
            total_packets += ist->packets_read;
            av_log(f, AV_LOG_VERBOSE, "  Input stream #%d:%d (%s): ", f->index, j,
                   av_get_media_type_string(ist->par->codec_type));
            av_log(f, AV_LOG_VERBOSE, "%llu packets read (%llu bytes); ",
                   static_cast<unsigned long long>(ist->packets_read),
                   static_cast<unsigned long long>(ist->bytes_read));
            av_log(f, AV_LOG_VERBOSE, "\n");
        }
        av_log(f, AV_LOG_VERBOSE, "  Total: %llu packets (%llu bytes) demuxed\n",
               static_cast<unsigned long long>(total_packets),
               static_cast<unsigned long long>(total_size));
    }
    for ( int j = 0; j < f->nb_streams; j++ )
    {
        InputStream* ist = f->streams[j];
        // What a stream owns goes before the stream itself, since nothing would point to it
        // afterwards.
        avcodec_parameters_free(&ist->par);
        av_dict_free(&ist->decoder_opts);
        av_bsf_free(&ist->bsf);
        presentation_stamps_free(&ist->stamps);
        av_freep(&f->streams[j]);
    }
    av_freep(&f->streams);
    av_packet_free(&f->heartbeat_packet);
    input_guard::close_input(&f->ctx);
    av_freep(pf);
}

} // namespace dezadi
