// The conversion stage of one output stream: its set-up from the stream's options, its
// scheduler nodes and the encoder thread ("enc%d:%d:%s"), which encodes what the stage's
// filtergraph thread (stage_filter.cpp) sends, hands the packets to the muxer and to any
// loopback decoders, and writes the pass log and the statistics lines. The decoders that
// feed the stage are shared between stages (stage_decoder.cpp). The filtergraph thread opens
// the encoder before the encoder thread receives anything.
#include "mediatools/dezadi/transcode_stage.h"

#include "mediatools/cli_common/platform.h"
#include "mediatools/dezadi/option_handlers.h"
#include "mediatools/dezadi/side_record.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace dezadi {

namespace {

// av_log calls this to label messages that have a stage as their context, so
// transcode_stage_create sets klass and log_name before anything can be logged.
const char* stage_item_name(void* obj)
{
    return static_cast<TranscodeStage*>(obj)->log_name;
}
const AVClass stage_class =
    make_log_class("TranscodeStage", stage_item_name, 0, AV_CLASS_CATEGORY_ENCODER);

} // namespace

// An "encoder" entry already in the stream's metadata wins. In bitexact mode the tag leaves out
// the libavcodec version, so the output does not change with the library.
void transcode_stage_tag_encoder(TranscodeStage* s)
{
    AVStream* st = s->ost->st;
    if ( av_dict_get(st->metadata, "encoder", nullptr, 0) )
        return;
    char tag[128];
    if ( s->ost->bitexact || s->of->bitexact || (s->enc->flags & AV_CODEC_FLAG_BITEXACT) )
        snprintf(tag, sizeof(tag), "Revu %s", s->codec->name);
    else
        snprintf(tag, sizeof(tag), "Revu%d.%d.%d %s", LIBAVCODEC_VERSION_MAJOR,
                 LIBAVCODEC_VERSION_MINOR, LIBAVCODEC_VERSION_MICRO, s->codec->name);
    av_dict_set(&st->metadata, "encoder", tag, 0);
}

namespace {

// Interlaced frames, a -top order or interlaced coding flags give the encoder a field order.
void set_field_order(TranscodeStage* s, const AVFrame* frame)
{
    AVCodecContext* enc = s->enc;
    // Progressive needs all three: no interlaced coding flag, a progressive frame and no -top.
    // Even -top 0 counts as given and selects an interlaced order.
    if ( !(enc->flags & (AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME)) &&
         !frame->interlaced_frame && s->top_field_first < 0 )
    {
        enc->field_order = AV_FIELD_PROGRESSIVE;
        return;
    }
    // -top overrides the frame: with -top 0, a frame marked top field first still gets a
    // bottom-first order.
    bool top = s->top_field_first >= 0 ? s->top_field_first > 0 : frame->top_field_first;
    if ( enc->codec_id == AV_CODEC_ID_MJPEG )
        enc->field_order = top ? AV_FIELD_TT : AV_FIELD_BB;
    else
        enc->field_order = top ? AV_FIELD_TB : AV_FIELD_BT;
}

} // namespace

// Completes the encoder context from the graph's sink, opens the codec and copies the result to
// the output stream. The graph must be configured already. frame supplies the field order and
// colour properties and may be null, which leaves those at their defaults.
int stage_encoder_open(TranscodeStage* s, const AVFrame* frame)
{
    transcode_stage_tag_encoder(s);
    AVCodecContext* enc = s->enc;
    AVFilterContext* sink = s->sink;
    // -enc_time_base: a given value, the demuxed stream's ("demux") or the filtered frames'
    // ("filter"); none leaves the choice to the frame or sample rate.
    AVRational tb = s->enc_time_base;
    // Only the first input counts for the demuxed time base and the fallback rate. Without inputs
    // both are 0/0, which the checks below treat as unknown.
    const AVRational in_tb = s->inputs.empty() ? AVRational{0, 0} : s->inputs[0]->tb;
    const AVRational in_rate = s->inputs.empty() ? AVRational{0, 0} : s->inputs[0]->rate;
    // parse_encoder_time_base stores {-1, 0} for "demux" and {-2, 0} for "filter". Both are
    // replaced here, before the value is used as a real time base.
    if ( tb.num == -1 )
    {
        if ( in_tb.num < 1 || in_tb.den < 1 )
        {
            av_log(s, AV_LOG_ERROR,
                   "Demuxing timebase not available - cannot use it for encoding\n");
            av_log(s, AV_LOG_ERROR, "Could not choose an output time base\n");
            return AVERROR(EINVAL);
        }
        tb = in_tb;
    }
    else if ( tb.num == -2 )
    {
        tb = av_buffersink_get_time_base(sink);
    }
    if ( s->type == AVMEDIA_TYPE_VIDEO )
    {
        enc->width = av_buffersink_get_w(sink);
        enc->height = av_buffersink_get_h(sink);
        enc->pix_fmt = static_cast<AVPixelFormat>(av_buffersink_get_format(sink));
        // The user's display aspect ratio is turned into a sample aspect ratio, so width and
        // height must be set first. For 16:9 at 720x576 this is 16/9 * 576/720 = 64/45.
        enc->sample_aspect_ratio =
            s->ost->frame_aspect_ratio.num
                ? av_mul_q(s->ost->frame_aspect_ratio, AVRational{enc->height, enc->width})
                : av_buffersink_get_sample_aspect_ratio(sink);
        // The rate is taken from the first source that has one: the user's rate, the sink, the
        // first input, then 25 fps.
        AVRational rate =
            s->frame_rate.num > 0 ? s->frame_rate : av_buffersink_get_frame_rate(sink);
        if ( rate.num <= 0 || rate.den <= 0 )
            rate = in_rate.num > 0 ? in_rate : AVRational{25, 1};
        enc->framerate = rate;
        // A usable -enc_time_base wins. Passthrough without a given rate keeps the sink's time
        // base so that timestamps are not rounded to a frame grid; otherwise one tick is one
        // frame, for example 1001/30000 for 30000/1001 fps.
        enc->time_base = tb.num > 0 && tb.den > 0 ? tb
                         : s->fps_mode == FPS_MODE_PASSTHROUGH && s->frame_rate.num <= 0
                             ? av_buffersink_get_time_base(sink)
                             : av_inv_q(rate);
        if ( frame )
        {
            set_field_order(s, frame);
            enc->colorspace = frame->colorspace;
            enc->color_range = frame->color_range;
            enc->color_primaries = frame->color_primaries;
            enc->color_trc = frame->color_trc;
            enc->chroma_sample_location = frame->chroma_location;
        }
    }
    else
    {
        enc->sample_fmt = static_cast<AVSampleFormat>(av_buffersink_get_format(sink));
        enc->sample_rate = av_buffersink_get_sample_rate(sink);
        int r = av_buffersink_get_ch_layout(sink, &enc->ch_layout);
        if ( r < 0 )
            return r;
        // By default one tick is one sample, such as 1/48000 at 48 kHz.
        enc->time_base = tb.num > 0 && tb.den > 0 ? tb : AVRational{1, enc->sample_rate};
    }
    // Has to be set before the codec is opened, because that is when the encoder decides whether
    // its headers go into extradata or into the packets.
    if ( s->of->fc->oformat->flags & AVFMT_GLOBALHEADER )
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // avcodec_open2 takes the options it knows out of enc_opts and leaves the others there, which
    // the next check relies on.
    int r = avcodec_open2(enc, s->codec, &s->enc_opts);
    if ( r < 0 )
    {
        av_log(s, AV_LOG_ERROR,
               "Error while opening encoder - maybe incorrect parameters such as bit_rate, rate, "
               "width or height.\n");
        return r;
    }
    // The empty key with AV_DICT_IGNORE_SUFFIX matches any entry, so a single option left over
    // makes the set-up fail.
    if ( AVDictionaryEntry* e = av_dict_get(s->enc_opts, "", nullptr, AV_DICT_IGNORE_SUFFIX) )
    {
        av_log(s, AV_LOG_ERROR, "Codec AVOption %s (%s) has not been used for any stream.\n",
               e->key, e->value);
        return AVERROR_OPTION_NOT_FOUND;
    }
    if ( enc->bit_rate > 0 && enc->bit_rate < 1000 && enc->codec_id != AV_CODEC_ID_CODEC2 )
        av_log(s, AV_LOG_WARNING,
               "The bitrate parameter is set too low. It takes bits/s as argument, not kbits/s\n");
    // A fixed encoder frame size shapes the graph output; encoders taking any size may still
    // report one, which then only guides the graph.
    if ( s->type == AVMEDIA_TYPE_AUDIO && enc->frame_size > 0 )
        av_buffersink_set_frame_size(sink, static_cast<unsigned>(enc->frame_size));
    OutputStream* ost = s->ost;
    // Follows the opening of the codec, since only then are extradata and any values the encoder
    // adjusted in place.
    r = avcodec_parameters_from_context(ost->par_in, enc);
    if ( r < 0 )
        return r;
    // A -time_base the user gave stays; the muxer may still change it when writing the header.
    if ( ost->st->time_base.num < 1 || ost->st->time_base.den < 1 )
        av_reduce(&ost->st->time_base.num, &ost->st->time_base.den, enc->time_base.num,
                  enc->time_base.den, INT_MAX);
    if ( s->type == AVMEDIA_TYPE_VIDEO )
    {
        ost->st->avg_frame_rate = enc->framerate;
        ost->st->sample_aspect_ratio = enc->sample_aspect_ratio;
    }
    // encoder_thread_main drains the encoder only when this is set; flushing a codec that was
    // never opened would fail.
    s->enc_opened = 1;
    return init_stream_bitstream_filter(s->of, ost);
}

namespace {

// Without a way to have the codec carry the frames' records, they wait here: an encoder
// that hands back each frame's reordered_opaque value is given the record's number, any
// other one (no reordering) gives its packets in frame order.
bool encoder_returns_opaque(const TranscodeStage* s)
{
    return s->codec->capabilities & AV_CODEC_CAP_ENCODER_REORDERED_OPAQUE;
}

// Keeps the frame's record until its packet comes out. Frames without a record pass through
// untouched.
int hold_record(TranscodeStage* s, AVFrame* frame)
{
    if ( !frame->opaque_ref )
        return 0;
    // A reference of its own is needed because the caller unreferences the frame as soon as it has
    // been submitted.
    AVBufferRef* ref = av_buffer_ref(frame->opaque_ref);
    if ( !ref )
        return AVERROR(ENOMEM);
    int64_t seq = s->record_seq++;
    frame->reordered_opaque = seq;
    s->pending_records.emplace_back(seq, ref);
    // Frames that gave no packet of their own must not pile up.
    while ( s->pending_records.size() > 256 )
    {
        // The oldest record goes first. If its packet still comes, an encoder that returns the
        // number finds no match and the packet goes on without this record.
        av_buffer_unref(&s->pending_records.front().second);
        s->pending_records.pop_front();
    }
    return 0;
}

// Finds the record held for this packet: by its number where the encoder returns one, otherwise
// the oldest. Without a match the packet is left as it is.
void attach_record(TranscodeStage* s, AVPacket* pkt)
{
    auto& held = s->pending_records;
    auto it = held.begin();
    if ( encoder_returns_opaque(s) )
        while ( it != held.end() && it->first != s->enc->reordered_opaque )
            ++it;
    if ( it == held.end() )
        return;
    // A reference already on the packet is released first, as it would leak when overwritten. The
    // held reference then passes to the packet, which is why the entry is erased without
    // unreferencing it.
    av_buffer_unref(&pkt->opaque_ref);
    pkt->opaque_ref = it->second;
    held.erase(it);
    if ( TranscodeSideRecord* rec = packet_side_record_writable(pkt) )
        rec->wallclock_us[6] = av_gettime_relative();
}

// A copy of each packet for the loopback decoders of this stream; the first carries the
// encoder's parameters, which open them.
int send_to_loopbacks(TranscodeStage* s, AVPacket* pkt)
{
    if ( s->loopbacks.empty() )
        return 0;
    // A null loopback_pkt marks the first packet. The parameters go into the record of pkt itself
    // before any copy is made, so the copies made below carry them.
    if ( !s->loopback_pkt )
    {
        TranscodeSideRecord* rec = packet_side_record_writable(pkt);
        s->loopback_pkt = av_packet_alloc();
        if ( !rec || !s->loopback_pkt || !(rec->encoder_params = avcodec_parameters_alloc()) )
            return AVERROR(ENOMEM);
        int r = avcodec_parameters_from_context(rec->encoder_params, s->enc);
        if ( r < 0 )
            return r;
    }
    // A decoder whose graphs have all ended takes no more; the muxer and the other decoders
    // still get every packet.
    for ( TranscodeStage::LoopbackDestination& dst : s->loopbacks )
    {
        if ( dst.done )
            continue;
        // The queue takes the content of what it is given, so it gets a second reference and pkt
        // stays whole for the next decoder and the muxer.
        int r = av_packet_ref(s->loopback_pkt, pkt);
        if ( r >= 0 )
            r = thread_queue_send(dst.queue, 0, s->loopback_pkt);
        // Empty after a successful send, but on an error or a closed stream the content is still
        // here and has to be released.
        av_packet_unref(s->loopback_pkt);
        // Remembering the end matters: another send on this queue would return AVERROR(EINVAL) and
        // stop the whole stage.
        if ( r == AVERROR_EOF )
            dst.done = true;
        else if ( r < 0 )
            return r;
    }
    return 0;
}

// Takes packets until the encoder has no more for now, and passes each to the statistics, the
// loopback decoders and the scheduler in turn. Emptying the encoder after each frame means it can
// accept the next one.
int send_packets(TranscodeStage* s)
{
    for ( ;; )
    {
        int r = avcodec_receive_packet(s->enc, s->pkt);
        // EAGAIN means the encoder wants more input, EOF that it is fully drained. Both are a
        // normal end, so a successful drain returns 0.
        if ( r == AVERROR(EAGAIN) || r == AVERROR_EOF )
            return 0;
        if ( r < 0 )
        {
            av_log(s, AV_LOG_ERROR, "%s encoding failed\n", av_get_media_type_string(s->type));
            return r;
        }
        // Packet timestamps count in the encoder's time base; the field tells later users of the
        // packet which one that is.
        s->pkt->time_base = s->enc->time_base;
        s->pkt->stream_index = 0;
        attach_record(s, s->pkt);
        if ( s->type == AVMEDIA_TYPE_VIDEO )
        {
            size_t sd_size = 0;
            const uint8_t* sd =
                av_packet_get_side_data(s->pkt, AV_PKT_DATA_QUALITY_STATS, &sd_size);
            // The first four bytes of the side data are the quality as a little-endian number; -1
            // stands for an encoder that reports none.
            s->ost->quality.store(sd && sd_size >= 4 ? static_cast<int>(AV_RL32(sd)) : -1);
            if ( (r = vstats_write(s, s->pkt)) < 0 )
                return r;
        }
        // Written before the counters move, so the first packet is number 0 and the byte count
        // covers the packets before it.
        stats_line_write(&s->stats_post,
                         {nullptr, s->pkt, s->packets_encoded, 0, s->bytes_encoded});
        s->packets_encoded++;
        s->bytes_encoded += static_cast<uint64_t>(s->pkt->size);
        // The encoder replaces stats_out as it goes, so the pass log has to take it with each
        // packet.
        if ( s->passlog && s->enc->stats_out )
            fputs(s->enc->stats_out, s->passlog);
        if ( (r = send_to_loopbacks(s, s->pkt)) < 0 )
            return r;
        r = scheduler_dec_send(s->sch, s->sch_idx, s->pkt);
        // The packet is reused for the next avcodec_receive_packet, whether or not the scheduler
        // took it.
        av_packet_unref(s->pkt);
        if ( r < 0 )
            return r;
    }
}

// av_expr_parse binds each name to its position in this list, so the order must match the enum
// below and the list must end in a null pointer.
const char* const key_frame_vars[] = {"n", "n_forced", "prev_forced_n", "prev_forced_t",
                                      "t", nullptr};
enum
{
    KF_N,
    KF_N_FORCED,
    KF_PREV_FORCED_N,
    KF_PREV_FORCED_T,
    KF_T,
    KF_NB
};

// Decides whether this frame must be a key frame. Listed times come first, then the expression,
// then the source's own key frames. Needs frame->pts in the encoder's time base.
bool forced_key_frame(TranscodeStage* s, const AVFrame* frame)
{
    if ( frame->pts == AV_NOPTS_VALUE )
        return false;
    // The first frame with a timestamp is time zero for the expression's t. The listed times below
    // are compared with the unshifted timestamp.
    if ( s->key_reference_pts == AV_NOPTS_VALUE )
        s->key_reference_pts = frame->pts;
    double pts_time =
        static_cast<double>(frame->pts - s->key_reference_pts) * av_q2d(s->enc->time_base);
    bool force = false;
    // Each frame uses up at most one listed time, and a time is due at the first frame at or after
    // it. With 1.0 and 1.01 at 25 fps, the frame at 1.00 takes the first and the frame at 1.04 the
    // second.
    if ( s->key_frame_next < s->forced_key_times.size() &&
         av_compare_ts(frame->pts, s->enc->time_base, s->forced_key_times[s->key_frame_next],
                       AV_TIME_BASE_Q) >= 0 )
    {
        s->key_frame_next++;
        force = true;
    }
    else if ( s->key_expr )
    {
        double* v = s->key_vars;
        v[KF_T] = pts_time;
        // With gte(t,n_forced*2) the frame at t = 0 is forced and n_forced becomes 1, so the next
        // one is the first frame at t >= 2.
        double res = av_expr_eval(s->key_expr, v, nullptr);
        av_log(
            s, AV_LOG_TRACE,
            "force_key_frame: n:%f n_forced:%f prev_forced_n:%f t:%f prev_forced_t:%f -> res:%f\n",
            v[KF_N], v[KF_N_FORCED], v[KF_PREV_FORCED_N], v[KF_T], v[KF_PREV_FORCED_T], res);
        // n grows for each evaluated frame, but only after the evaluation, so the first frame sees
        // n = 0. That is why prev_forced_n below is stored as n - 1.
        v[KF_N] += 1;
        if ( res != 0 )
        {
            v[KF_PREV_FORCED_N] = v[KF_N] - 1;
            v[KF_PREV_FORCED_T] = v[KF_T];
            v[KF_N_FORCED] += 1;
            force = true;
        }
    }
    else if ( s->key_frames_from_source && frame->key_frame )
    {
        force = true;
    }
    if ( force )
        av_log(s, AV_LOG_DEBUG, "Forced keyframe at time %f\n", pts_time);
    return force;
}

// Output -t: frames from the end of the recording time on are not encoded.
bool past_recording_time(const TranscodeStage* s, const AVFrame* frame)
{
    // INT64_MAX means no limit. For 10 seconds at a time base of 1/25, the frame with pts 250 is
    // the first one refused and 249 the last one encoded.
    if ( s->of->recording_time == INT64_MAX || frame->pts == AV_NOPTS_VALUE )
        return false;
    return av_compare_ts(frame->pts, s->enc->time_base, s->of->recording_time, AV_TIME_BASE_Q) >= 0;
}

// Prepares one frame, submits it and passes on the packets that come out; a null frame drains the
// encoder. A dropped frame returns 0 and encoding goes on, while AVERROR_EOF tells the caller that
// a frame or time limit was reached.
int encode_frame(TranscodeStage* s, AVFrame* frame)
{
    if ( frame )
    {
        // The graph may be replaced meanwhile: the frame carries the time base of its sink.
        AVRational tb = frame->time_base;
        // Comes first because the duplicate check, the key frame times and the time limit all
        // compare in the encoder's time base.
        if ( frame->pts != AV_NOPTS_VALUE )
            frame->pts = av_rescale_q(frame->pts, tb, s->enc->time_base);
        if ( s->type == AVMEDIA_TYPE_VIDEO &&
             (frame->width != s->enc->width || frame->height != s->enc->height ||
              frame->format != s->enc->pix_fmt) )
        {
            // The encoder reads frames of the size and format it was opened with.
            av_log(s, AV_LOG_ERROR,
                   "Video frame size or format changed and the encoder cannot take it\n");
            return 0;
        }
        if ( s->type == AVMEDIA_TYPE_VIDEO )
        {
            // Encoders need rising timestamps. With last_pts 10, a frame at 9 or 10 is dropped in
            // vfr mode and becomes 11 in the others. Frames without a timestamp skip the check.
            if ( frame->pts != AV_NOPTS_VALUE && s->last_pts != AV_NOPTS_VALUE &&
                 frame->pts <= s->last_pts )
            {
                // Frames landing on an already used timestamp are dropped in vfr mode and
                // moved on by one tick otherwise.
                if ( s->fps_mode == FPS_MODE_VFR )
                    return 0;
                frame->pts = s->last_pts + 1;
            }
            s->last_pts = frame->pts;
            // Runs before key_frame is overwritten below, because the "source" mode reads the flag
            // the source left there.
            bool key = forced_key_frame(s, frame);
            // AV_PICTURE_TYPE_NONE leaves the choice to the encoder; a type carried over from the
            // source would otherwise be forced on it.
            frame->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
            // Fixed-quality encoders read the quality of each frame.
            frame->quality = s->enc->global_quality;
            frame->key_frame = key;
            if ( s->top_field_first >= 0 )
                frame->top_field_first = s->top_field_first > 0;
        }
        if ( s->type == AVMEDIA_TYPE_AUDIO &&
             !(s->codec->capabilities & AV_CODEC_CAP_PARAM_CHANGE) &&
             frame->ch_layout.nb_channels != s->enc->ch_layout.nb_channels )
        {
            av_log(s, AV_LOG_ERROR,
                   "Audio channel count changed and encoder does not support parameter changes\n");
            return 0;
        }
        // The limits are checked before counting, so a refused frame appears neither in the
        // counters nor in the statistics.
        if ( s->frames_encoded >= s->ost->max_frames )
            return AVERROR_EOF;
        if ( past_recording_time(s, frame) )
            return AVERROR_EOF;
        frame->time_base = s->enc->time_base;
        // The counters still exclude this frame, so the first line shows frame 0 and sample 0.
        stats_line_write(&s->stats_pre, {frame, nullptr, static_cast<uint64_t>(s->frames_encoded),
                                         s->samples_encoded, 0});
        s->samples_encoded += static_cast<uint64_t>(FFMAX(frame->nb_samples, 0));
        s->frames_encoded++;
    }
    // The record is stored before the frame is submitted, since send_packets may need it for a
    // packet this very frame produces.
    int r = frame ? hold_record(s, frame) : 0;
    if ( r < 0 )
        return r;
    r = avcodec_send_frame(s->enc, frame);
    // AVERROR_EOF means the encoder was flushed earlier. That is no failure, and send_packets then
    // finds nothing left.
    if ( r < 0 && r != AVERROR_EOF )
    {
        av_log(s, AV_LOG_ERROR, "Error submitting %s frame to the encoder\n",
               av_get_media_type_string(s->type));
        return r;
    }
    return send_packets(s);
}

// Encodes filtered frames until the queue ends, a limit is reached or an error occurs, then closes
// every connection of the stage. The closing calls run on all paths, as the threads at the other
// ends may be waiting for them.
int encoder_thread_main(TranscodeStage* s)
{
    int r = 0;
    for ( bool first = true;; first = false )
    {
        int stream = -1;
        r = thread_queue_receive(s->filtered_queue, &stream, s->encoder_frame);
        if ( first )
            name_current_thread("enc", s->of->index,
                                (std::to_string(s->ost->index) + ":" + s->codec->name).c_str());
        if ( r < 0 )
            break;
        r = encode_frame(s, s->encoder_frame);
        // The queue moves the next frame in by overwriting this one, so it has to be empty by
        // then.
        av_frame_unref(s->encoder_frame);
        if ( r < 0 )
            break;
    }
    // The end of the stream or a frame or time limit: drain what the encoder holds.
    if ( r == AVERROR_EOF && s->enc_opened )
        r = encode_frame(s, nullptr);
    // After a limit or an error the filtergraph thread may be blocked on a full queue. Closing the
    // stream makes its send return AVERROR_EOF; otherwise stage_thread_main would wait for it
    // without end.
    thread_queue_receive_finish(s->filtered_queue, 0);
    for ( const TranscodeStage::LoopbackDestination& dst : s->loopbacks )
        thread_queue_send_finish(dst.queue, 0);
    // A null packet marks the end of this stage's output.
    scheduler_dec_send(s->sch, s->sch_idx, nullptr);
    return r == AVERROR_EOF ? 0 : r;
}

// The scheduler's task of the stage: the filtergraph, with the encoder on a thread beside it
// (subtitles are decoded and encoded on this thread).
int stage_thread_main(void* arg)
{
    auto* s = static_cast<TranscodeStage*>(arg);
    if ( s->type == AVMEDIA_TYPE_SUBTITLE )
    {
        int r = stage_decoder_run(s->own_decoder);
        scheduler_dec_send(s->sch, s->sch_idx, nullptr);
        return r;
    }
    int encoder_result = 0;
    // The lambda uses locals of this function by reference, so the thread must be joined before
    // they go out of scope.
    std::thread encoder([&] { encoder_result = encoder_thread_main(s); });
    int r = stage_filter_thread_main(s);
    encoder.join();
    // encoder_result may be read only after the join. If both threads failed, the filtergraph's
    // error is the one reported.
    return r < 0 ? r : encoder_result;
}

// Room for 8 frames is shared by all streams of the queue, so one input that runs ahead can fill
// it.
ThreadQueue* frame_queue_alloc(unsigned streams)
{
    ObjectPool* pool = object_pool_alloc_frames();
    ThreadQueue* q = pool ? thread_queue_alloc(streams, 8, pool, frame_move) : nullptr;
    // A failed thread_queue_alloc leaves the pool with this function. A pool that was never made
    // is null, which object_pool_free accepts.
    if ( !q )
        object_pool_free(&pool);
    return q;
}

// Turns the option into a ratio or one of the two markers that stage_encoder_open resolves later.
// Their denominator of 0 keeps them apart from a parsed ratio, as those need a denominator of at
// least 1.
int parse_encoder_time_base(TranscodeStage* s, FileOptions* o)
{
    const char* text = nullptr;
    stream_option_get_string(s->ost, &o->enc_time_bases, s->of->fc, s->ost->st, &text);
    if ( !text )
        return 0;
    if ( s->type == AVMEDIA_TYPE_SUBTITLE )
    {
        av_log(s, AV_LOG_WARNING, "-enc_time_base not supported for subtitles, ignoring\n");
        return 0;
    }
    if ( !std::strcmp(text, "demux") )
    {
        s->enc_time_base = AVRational{-1, 0};
        return 0;
    }
    if ( !std::strcmp(text, "filter") )
    {
        s->enc_time_base = AVRational{-2, 0};
        return 0;
    }
    AVRational q;
    int r = av_parse_ratio(&q, text, INT_MAX, 0, nullptr);
    if ( r < 0 || q.den < 1 )
    {
        av_log(s, AV_LOG_FATAL, "Invalid time base: %s\n", text);
        return r < 0 ? r : AVERROR(EINVAL);
    }
    // Negative numbers become the "demux" marker. A value of 0 is kept and selects the default,
    // since stage_encoder_open only uses a numerator above 0.
    if ( q.num < 0 )
    {
        av_log(s, AV_LOG_WARNING, "-enc_time_base -1 is deprecated, use -enc_time_base demux\n");
        q = AVRational{-1, 0};
    }
    s->enc_time_base = q;
    return 0;
}

// A list item "chapters[offset]": the start of every output chapter, moved by the offset.
int add_chapter_times(TranscodeStage* s, const std::string& item)
{
    int64_t offset = 0;
    // The caller has checked that the item starts with "chapters"; substr would throw on a shorter
    // string.
    const std::string rest = item.substr(std::strlen("chapters"));
    // An empty rest means no offset. "chapters-0.1" gives -100000 microseconds, so a chapter at 60
    // s forces a key frame at 59900000.
    if ( !rest.empty() && av_parse_time(&offset, rest.c_str(), 1) < 0 )
    {
        av_log(s, AV_LOG_ERROR, "Invalid chapter time offset: %s\n", rest.c_str());
        return AVERROR(EINVAL);
    }
    const AVFormatContext* oc = s->of->fc;
    for ( unsigned i = 0; i < oc->nb_chapters; i++ )
    {
        const AVChapter* c = oc->chapters[i];
        s->forced_key_times.push_back(av_rescale_q(c->start, c->time_base, AV_TIME_BASE_Q) +
                                      offset);
    }
    return 0;
}

// Accepts "expr:" with an expression, "source", or a comma-separated list of times and chapter
// items. A null text leaves nothing forced.
int parse_forced_key_frames(TranscodeStage* s, const char* text)
{
    if ( !text )
        return 0;
    if ( !std::strncmp(text, "expr:", 5) )
    {
        int r = av_expr_parse(&s->key_expr, text + 5, key_frame_vars, nullptr, nullptr, nullptr,
                              nullptr, 0, s);
        if ( r < 0 )
        {
            av_log(s, AV_LOG_ERROR, "Invalid force_key_frames expression '%s'\n", text + 5);
            return r;
        }
        // NaN says that no frame has been forced yet, which an expression can test with
        // isnan(prev_forced_t).
        s->key_vars[KF_PREV_FORCED_N] = s->key_vars[KF_PREV_FORCED_T] = NAN;
        return 0;
    }
    if ( !std::strcmp(text, "source_no_drop") )
    {
        av_log(
            s, AV_LOG_WARNING,
            "The 'source_no_drop' value for -force_key_frames is deprecated, use just 'source'\n");
        text = "source";
    }
    if ( !std::strcmp(text, "source") )
    {
        s->key_frames_from_source = 1;
        return 0;
    }
    std::string all(text);
    size_t pos = 0;
    for ( ;; )
    {
        // "0,5.5,chapters" is cut into three items: 0, 5500000 microseconds, and the start of each
        // output chapter.
        size_t comma = all.find(',', pos);
        std::string item =
            all.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        int64_t t;
        if ( !item.compare(0, 8, "chapters") )
        {
            int r = add_chapter_times(s, item);
            if ( r < 0 )
                return r;
        }
        else if ( av_parse_time(&t, item.c_str(), 1) < 0 )
        {
            av_log(s, AV_LOG_ERROR, "Invalid keyframe time: %s\n", item.c_str());
            return AVERROR(EINVAL);
        }
        else
        {
            s->forced_key_times.push_back(t);
        }
        if ( comma == std::string::npos )
            break;
        pos = comma + 1;
    }
    // forced_key_frame walks the list with one index that only moves forward, so user times and
    // chapter times must be merged in ascending order.
    std::sort(s->forced_key_times.begin(), s->forced_key_times.end());
    return 0;
}

// A subtitle stream feeding a video input of the graph is drawn on a canvas, a BGRA picture
// in microseconds.
int bind_canvas(TranscodeStage* s, StageInput* in)
{
    // Only type changes; source_type still says subtitle, so the two together identify a canvas
    // input.
    in->type = AVMEDIA_TYPE_VIDEO;
    in->tb = AV_TIME_BASE_Q;
    // A rate of 0 means none is known. If neither the user nor the sink gives one,
    // stage_encoder_open falls back to 25 fps.
    in->rate = AVRational{0, 1};
    if ( !(in->canvas = av_frame_alloc()) )
        return AVERROR(ENOMEM);
    int r = input_stream_bind_to_canvas(in->ist, &in->canvas_width, &in->canvas_height);
    if ( r >= 0 )
        av_log(s, AV_LOG_VERBOSE, "sub2video: using %dx%d canvas\n", in->canvas_width,
               in->canvas_height);
    return r;
}

// The scheduler nodes: the stage's own node feeds the muxer stream; each input is fed by the
// shared decoder of its stream, a node of its own. A subtitle stage's node decodes itself.
int connect_stage(TranscodeStage* s)
{
    // The scheduler treats the whole stage as a decoder node: a result of 0 or more is the node's
    // index, a negative one an error.
    int r = scheduler_add_decoder(s->sch, stage_thread_main, s);
    if ( r < 0 )
        return r;
    s->sch_idx = r;
    const auto stage_node = static_cast<unsigned>(s->sch_idx);
    // A subtitle stage has no separate decoder node, so the demuxer stream is connected straight
    // to the stage.
    if ( s->own_decoder )
    {
        InputStream* ist = s->own_decoder->ist;
        s->own_decoder->sch_idx = s->sch_idx;
        r = scheduler_connect(s->sch, sch_demux_node(ist->file->index, ist->demux_node_stream),
                              sch_dec_node(stage_node));
    }
    for ( StageInput* in : s->inputs )
    {
        if ( s->own_decoder || r < 0 )
            break;
        // Loopback inputs are linked later, by transcode_stages_bind_loopbacks.
        if ( in->loopback >= 0 )
            continue;
        // The input's index is also its stream number in decoded_queue, which tells the
        // filtergraph side whose frame it received.
        r = stage_decoder_attach(in->ist, s->sch, s->decoded_queue,
                                 static_cast<unsigned>(in->index), &in->decoder);
        if ( r >= 0 )
            r = scheduler_link_stage_input(s->sch, static_cast<unsigned>(in->decoder->sch_idx),
                                           stage_node);
    }
    if ( r >= 0 )
        r = scheduler_connect(s->sch, sch_dec_node(stage_node),
                              sch_mux_node(s->of->sch_idx, s->ost->sch_idx));
    return r;
}

} // namespace

int transcode_stage_create(OutputFile* of, OutputStream* ost,
                           const std::vector<InputStream*>& inputs, const AVCodec* codec,
                           FileOptions* o, AVDictionary** enc_opts, const GraphFeed* graph)
{
    // Builds the stage from the options without opening an audio or video encoder. The stage is
    // stored in ost at once, so after an early error return it can still be released through
    // transcode_stage_free.
    auto* s = new TranscodeStage();
    ost->stage = s;
    s->klass = &stage_class;
    snprintf(s->log_name, sizeof(s->log_name), "%s", ost->log_name);
    s->of = of;
    s->ost = ost;
    s->sch = of->sch;
    s->type = ost->type;
    s->codec = codec;
    // The stage takes over the dictionary and clears the caller's pointer, so that only one of
    // them frees it.
    s->enc_opts = *enc_opts;
    *enc_opts = nullptr;
    s->auto_conversion = settings.auto_conversion_filters;
    s->filter_threads = settings.filter_nbthreads ? std::atoi(settings.filter_nbthreads) : 0;
    AVFormatContext* oc = of->fc;
    AVStream* st = ost->st;

    s->enc = avcodec_alloc_context3(codec);
    s->filtered = av_frame_alloc();
    s->encoder_frame = av_frame_alloc();
    s->pkt = av_packet_alloc();
    if ( !s->enc || !s->filtered || !s->encoder_frame || !s->pkt )
        return AVERROR(ENOMEM);
    int r = 0;
    for ( size_t i = 0; i < inputs.size(); i++ )
    {
        InputStream* ist = inputs[i];
        int loopback = graph ? graph->loopbacks[i] : -1;
        // A pad with no source gets a null entry, so pad_inputs keeps the pad order while index
        // counts real inputs only. Sources A, none, B give pad_inputs {0, null, 1}.
        if ( !ist && loopback < 0 )
        {
            s->pad_inputs.push_back(nullptr);
            continue;
        }
        auto* in = new StageInput();
        in->stage = s;
        in->index = static_cast<int>(s->inputs.size());
        in->ist = ist;
        in->loopback = loopback;
        s->inputs.push_back(in);
        s->pad_inputs.push_back(in);
        if ( !ist )
            continue; // its type and time base come from the loopback decoder
        in->type = in->source_type = ist->par->codec_type;
        in->tb = ist->st->time_base;
        in->rate = input_stream_frame_rate(ist);
        if ( in->source_type == AVMEDIA_TYPE_SUBTITLE && s->type != AVMEDIA_TYPE_SUBTITLE &&
             (r = bind_canvas(s, in)) < 0 )
            return r;
        if ( s->type == AVMEDIA_TYPE_SUBTITLE )
        {
            // Subtitles bypass the queues and the filtergraph: the decoder belongs to this stage
            // and holds a pointer back to it.
            s->own_decoder = in->decoder = new StageDecoder();
            s->own_decoder->subtitle_stage = s;
            if ( (r = stage_decoder_open(s->own_decoder, ist)) < 0 )
                return r;
        }
    }
    if ( s->type != AVMEDIA_TYPE_SUBTITLE )
    {
        // Needs the final number of inputs, hence after the loop. A graph without inputs still
        // gets one stream.
        s->decoded_queue = frame_queue_alloc(static_cast<unsigned>(FFMAX(s->inputs.size(), 1)));
        s->filtered_queue = frame_queue_alloc(1);
        if ( !s->decoded_queue || !s->filtered_queue )
            return AVERROR(ENOMEM);
    }

    const char *filters = nullptr, *script = nullptr;
    stream_option_get_string(ost, &o->filters, oc, st, &filters);
    stream_option_get_string(ost, &o->filter_scripts, oc, st, &script);
    // The complex graph already defines all the filtering, so a filter option on the same stream
    // is refused instead of being ignored.
    if ( graph && (filters || script) )
    {
        av_log(s, AV_LOG_ERROR,
               "%s '%s' was specified for a stream fed from a complex filtergraph. Simple and "
               "complex filtering cannot be used together for the same stream.\n",
               filters ? "Filtergraph" : "Filtergraph script", filters ? filters : script);
        return AVERROR(EINVAL);
    }
    if ( graph )
    {
        s->filters = graph->description;
        s->graph_output = graph->output;
        // For a complex graph its own thread setting replaces the simple-filter one read above.
        s->filter_threads = settings.filter_complex_nbthreads;
    }
    else if ( script )
    {
        char* text = cli_common::read_file_to_string(script);
        if ( !text )
            return AVERROR(EIO);
        // The text is copied into the stage's string, so the buffer is freed right away.
        s->filters = text;
        av_free(text);
    }
    else if ( filters )
    {
        s->filters = filters;
    }
    // -1 means the user gave no value. The option belongs to the input stream, so it is looked up
    // only when the output has one.
    s->reinit_filters = -1;
    if ( ost->ist )
        stream_option_get_int(ost, &o->reinit_filters, nullptr, ost->ist->st, &s->reinit_filters);

    if ( s->type == AVMEDIA_TYPE_VIDEO )
    {
        s->frame_rate = ost->frame_rate;
        s->frame_rate_max = ost->frame_rate_max;
        const char *size = nullptr, *pix = nullptr, *mode = nullptr, *keys = nullptr;
        stream_option_get_string(ost, &o->frame_sizes, oc, st, &size);
        if ( size && av_parse_video_size(&s->width, &s->height, size) < 0 )
        {
            av_log(s, AV_LOG_FATAL, "Invalid frame size: %s.\n", size);
            return AVERROR(EINVAL);
        }
        stream_option_get_string(ost, &o->frame_pix_fmts, oc, st, &pix);
        if ( pix && (s->pix_fmt = av_get_pix_fmt(pix)) == AV_PIX_FMT_NONE )
        {
            av_log(s, AV_LOG_FATAL, "Unknown pixel format requested: %s.\n", pix);
            return AVERROR(EINVAL);
        }
        stream_option_get_string(ost, &o->fps_mode, oc, st, &mode);
        // The global sync method is the default and the stream's own mode overrides it. A negative
        // value leaves the choice to the code below.
        int method = settings.video_sync_method;
        if ( mode && parse_fps_mode(mode, &method, s->of->index, s->ost->index) < 0 )
            return AVERROR(EINVAL);
        // A rate, or a most rate, holds only where frames are made at a constant rate.
        if ( (s->frame_rate.num > 0 || s->frame_rate_max.num > 0) && method >= 0 &&
             method != FPS_MODE_CFR )
        {
            av_log(s, AV_LOG_FATAL,
                   "One of -r/-fpsmax was specified together a non-CFR -vsync/-fps_mode. This is "
                   "contradictory.\n");
            return AVERROR(EINVAL);
        }
        // A most rate always gives CFR. A given rate gives CFR too, unless the container is
        // flagged both variable-rate and without timestamps. With no rate at all the mode is VFR.
        if ( method < 0 )
            method = s->frame_rate_max.num > 0 ? FPS_MODE_CFR
                     : s->frame_rate.num > 0 && !(oc->oformat->flags & AVFMT_VARIABLE_FPS)
                         ? FPS_MODE_CFR
                     : s->frame_rate.num > 0 && !(oc->oformat->flags & AVFMT_NOTIMESTAMPS)
                         ? FPS_MODE_CFR
                         : FPS_MODE_VFR;
        s->fps_mode = method;
        stream_option_get_string(ost, &o->forced_key_frames, oc, st, &keys);
        // Only the text is kept here; transcode_stage_parse_key_frames reads it later.
        if ( keys )
            s->forced_keys_text = keys;
        stream_option_get_int(ost, &o->top_field_first, oc, st, &s->top_field_first);
        if ( s->top_field_first >= 0 )
            av_log(s, AV_LOG_WARNING, "-top is deprecated, use the setfield filter instead\n");
    }
    else if ( s->type == AVMEDIA_TYPE_AUDIO )
    {
        stream_option_get_int(ost, &o->audio_sample_rate, oc, st, &s->sample_rate);
        stream_option_get_int(ost, &o->audio_channels, oc, st, &s->channels);
        const char* fmt = nullptr;
        stream_option_get_string(ost, &o->sample_fmts, oc, st, &fmt);
        if ( fmt && (s->sample_fmt = av_get_sample_fmt(fmt)) == AV_SAMPLE_FMT_NONE )
        {
            av_log(s, AV_LOG_FATAL, "Invalid sample format '%s'\n", fmt);
            return AVERROR(EINVAL);
        }
    }
    if ( (r = parse_encoder_time_base(s, o)) < 0 )
        return r;
    double qscale = -1;
    stream_option_get_double(ost, &o->qscale, oc, st, &qscale);
    if ( qscale >= 0 )
    {
        s->enc->flags |= AV_CODEC_FLAG_QSCALE;
        // Quality is stored in lambda units, 118 per quantizer step, so a scale of 2 becomes 236.
        // encode_frame copies the value into each video frame.
        s->enc->global_quality = static_cast<int>(FF_QP2LAMBDA * qscale);
    }
    if ( ost->bitexact )
        s->enc->flags |= AV_CODEC_FLAG_BITEXACT;
    if ( (r = transcode_stage_setup_passes(s, o)) < 0 )
        return r;
    const char *path = nullptr, *fmt = nullptr;
    stream_option_get_string(ost, &o->enc_stats_pre, oc, st, &path);
    stream_option_get_string(ost, &o->enc_stats_pre_fmt, oc, st, &fmt);
    if ( path &&
         (r = stats_line_format_open(&s->stats_pre, path, fmt, 1, of->index, ost->index, s)) < 0 )
        return r;
    // Cleared because a lookup without a match leaves its target unchanged; the path of the first
    // log would otherwise be used for the second.
    path = fmt = nullptr;
    stream_option_get_string(ost, &o->enc_stats_post, oc, st, &path);
    stream_option_get_string(ost, &o->enc_stats_post_fmt, oc, st, &fmt);
    if ( path &&
         (r = stats_line_format_open(&s->stats_post, path, fmt, 0, of->index, ost->index, s)) < 0 )
        return r;

    // With no filtergraph thread to do it, the subtitle encoder is opened here.
    if ( s->type == AVMEDIA_TYPE_SUBTITLE && (r = subtitle_encoder_open(s)) < 0 )
        return r;
    return connect_stage(s);
}

// Must run once the output's chapters are in place, because "chapters" items read them. Returns 0
// when no key frames were asked for.
int transcode_stage_parse_key_frames(TranscodeStage* s)
{
    return s->forced_keys_text.empty() ? 0
                                       : parse_forced_key_frames(s, s->forced_keys_text.c_str());
}

// Joins graph inputs to the loopback decoders they name. Runs after all stages and loopback
// decoders exist, since an input may name a decoder fed by a stage created after its own.
int transcode_stages_bind_loopbacks()
{
    for ( OutputStream* ost = output_stream_next(nullptr); ost; ost = output_stream_next(ost) )
    {
        TranscodeStage* s = ost->stage;
        // Output streams without a stage are given an empty list and so are skipped.
        for ( StageInput* in : s ? s->inputs : std::vector<StageInput*>() )
        {
            if ( in->loopback < 0 )
                continue;
            StageDecoder* d = loopback_decoder(in->loopback);
            if ( !d )
            {
                av_log(s, AV_LOG_ERROR,
                       "Invalid decoder index %d in filtergraph description dec:%d\n", in->loopback,
                       in->loopback);
                return AVERROR(EINVAL);
            }
            // The decoder is shared, so the stage only borrows it; transcode_stage_free releases
            // own_decoder and no other.
            in->decoder = d;
            in->type = in->source_type = d->type;
            // The decoder will send its frames to this stage's queue under the input's index, just
            // as an ordinary shared decoder does.
            d->consumers.push_back({s->decoded_queue, static_cast<unsigned>(in->index), 0});
            const auto stage_node = static_cast<unsigned>(s->sch_idx);
            int r =
                scheduler_link_stage_input(s->sch, static_cast<unsigned>(d->sch_idx), stage_node);
            // The demuxers behind the encoder that feeds the decoder read on for this stage too.
            for ( const StageInput* source : d->loopback_source->inputs )
                if ( r >= 0 && source->decoder )
                    r = scheduler_link_stage_input(
                        s->sch, static_cast<unsigned>(source->decoder->sch_idx), stage_node);
            if ( r < 0 )
                return r;
        }
    }
    // A decoder that no graph reads would decode for nothing: the run is refused before it starts.
    for ( int i = 0; StageDecoder* d = loopback_decoder(i); i++ )
        if ( d->consumers.empty() )
        {
            av_log(d, AV_LOG_ERROR, "Decoder output 0 not connected to any sink\n");
            return AVERROR(EINVAL);
        }
    return 0;
}

void transcode_stage_queue_command(TranscodeStage* s, double time, const char* target,
                                   const char* command, const char* arg, bool all_filters)
{
    // Subtitle stages have no filtergraph that could carry out a command.
    if ( s->type != AVMEDIA_TYPE_VIDEO && s->type != AVMEDIA_TYPE_AUDIO )
        return;
    // The lock lets commands be added from a thread other than the one that reads the list.
    std::lock_guard<std::mutex> lock(s->command_lock);
    s->commands.push_back({target, command, arg, time, all_filters});
}

// Both threads of the stage must have ended, as they use everything released here. Also handles a
// stage that transcode_stage_create left half built, and clears the caller's pointer.
void transcode_stage_free(TranscodeStage** ps)
{
    TranscodeStage* s = *ps;
    if ( !s )
        return;
    for ( StageInput*& in : s->inputs )
    {
        // Frames held back for an input belong to the stage and have to be freed one by one.
        for ( AVFrame* f : in->held )
            av_frame_free(&f);
        av_frame_free(&in->canvas);
        delete in;
    }
    stage_decoder_free(&s->own_decoder);
    avcodec_free_context(&s->enc);
    // Filter contexts belong to their graph, so the sink is not freed separately.
    avfilter_graph_free(&s->graph);
    av_frame_free(&s->filtered);
    av_frame_free(&s->encoder_frame);
    // Frames still queued are released together with the queue and its pool.
    thread_queue_free(&s->decoded_queue);
    thread_queue_free(&s->filtered_queue);
    av_packet_free(&s->pkt);
    av_packet_free(&s->loopback_pkt);
    av_dict_free(&s->enc_opts);
    av_expr_free(s->key_expr);
    // Records are left here when their frames never gave a packet, for instance after an error.
    for ( auto& held : s->pending_records )
        av_buffer_unref(&held.second);
    if ( s->passlog )
        close_side_file(s->passlog, "logfile");
    av_freep(&s->passlog_in);
    delete s;
    *ps = nullptr;
}

} // namespace dezadi
