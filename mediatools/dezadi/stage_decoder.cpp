// The decoders of the conversion stages: each decoded input stream has one decoder, on a
// thread of its own ("dec%d:%d:%s"), which drops frames outside the input's -ss/-t window and
// sends the rest to every stage that takes the stream, on that stage's decoded-frame queue.
#include "mediatools/dezadi/transcode_stage.h"

#include "mediatools/dezadi/side_record.h"

#include <cstdlib>
#include <memory>

namespace dezadi {

namespace {

const char* decoder_item_name(void* obj)
{
    return static_cast<StageDecoder*>(obj)->log_name;
}
const AVClass decoder_class =
    make_log_class("StageDecoder", decoder_item_name, 0, AV_CLASS_CATEGORY_DECODER);

// The shared decoders, one per decoded input stream.
std::vector<StageDecoder*> shared_decoders;

std::string error_text(int r)
{
    char err[AV_ERROR_MAX_STRING_SIZE];
    return av_make_error_string(err, sizeof(err), r);
}

// Input -ss (with accurate seeking) and -t: decoded frames before the seek point are
// dropped, and the input ends at its recording time. -1 before the window, 1 past it, 0 in.
// With -copyts the timestamps keep their source values and no window applies.
int outside_input_window(const StageDecoder* in, const AVFrame* frame)
{
    if ( !in->ist || settings.copy_ts || frame->pts == AV_NOPTS_VALUE )
        return 0;
    const InputFile* f = in->ist->file;
    int64_t start = f->input_ts_offset;
    if ( past_input_end(in->ist, frame->pts, in->tb) )
        return 1;
    if ( f->start_time == AV_NOPTS_VALUE || !f->accurate_seek )
        return 0;
    int64_t end = frame->pts + FFMAX(frame->pkt_duration, in->type == AVMEDIA_TYPE_VIDEO ? 0 : 1);
    bool before = in->type == AVMEDIA_TYPE_VIDEO
                      ? av_compare_ts(frame->pts, in->tb, start, AV_TIME_BASE_Q) < 0
                      : av_compare_ts(end, in->tb, start, AV_TIME_BASE_Q) <= 0;
    return before ? -1 : 0;
}

// An audio frame that straddles the input window's start (with accurate seeking) or its end
// keeps only the samples inside it, so that the cut falls on the sample.
void clip_audio_to_window(const StageDecoder* in, AVFrame* frame)
{
    if ( in->type != AVMEDIA_TYPE_AUDIO || !in->ist || settings.copy_ts ||
         frame->pts == AV_NOPTS_VALUE || frame->sample_rate <= 0 || frame->nb_samples <= 0 )
        return;
    const InputFile* f = in->ist->file;
    const AVRational samples_tb = {1, frame->sample_rate};
    int64_t first = av_rescale_q(frame->pts, in->tb, samples_tb);
    int64_t skip = 0, keep = frame->nb_samples;
    if ( f->start_time != AV_NOPTS_VALUE && f->accurate_seek )
        skip = av_clip64(av_rescale_q(f->input_ts_offset, AV_TIME_BASE_Q, samples_tb) - first, 0,
                         frame->nb_samples - 1);
    if ( f->recording_time != INT64_MAX )
        keep = av_clip64(
            av_rescale_q(f->input_ts_offset + f->recording_time, AV_TIME_BASE_Q, samples_tb) -
                first,
            skip + 1, frame->nb_samples);
    if ( !skip && keep == frame->nb_samples )
        return;
    const int bytes = av_get_bytes_per_sample(static_cast<AVSampleFormat>(frame->format));
    const bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(frame->format));
    const int planes = planar ? frame->ch_layout.nb_channels : 1;
    const int64_t step = skip * bytes * (planar ? 1 : frame->ch_layout.nb_channels);
    for ( int i = 0; i < planes; i++ )
    {
        frame->extended_data[i] += step;
        if ( i < AV_NUM_DATA_POINTERS )
            frame->data[i] = frame->extended_data[i];
    }
    frame->nb_samples = static_cast<int>(keep - skip);
    frame->pts += av_rescale_q(skip, samples_tb, in->tb);
    frame->pkt_duration = av_rescale_q(frame->nb_samples, samples_tb, in->tb);
}

// Frame fields the stage relies on, and the record of the decoder's numbering and timing
// that travels with the frame, set before the frame leaves the decoder.
int prepare_frame(StageDecoder* in, AVFrame* frame)
{
    if ( in->type == AVMEDIA_TYPE_AUDIO && frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC )
    {
        // A file that gives only a channel count (a plain WAV, say) gets the usual layout
        // for that count, so that the format conversion can name it.
        int channels = frame->ch_layout.nb_channels;
        av_channel_layout_uninit(&frame->ch_layout);
        av_channel_layout_default(&frame->ch_layout, channels);
    }
    if ( in->ist && in->ist->top_field_first >= 0 && in->type == AVMEDIA_TYPE_VIDEO )
    {
        if ( !in->top_warned++ )
            av_log(in, AV_LOG_WARNING, "-top is deprecated, use the setfield filter instead\n");
        // 0 asks for the bottom field first, any other value for the top field.
        frame->top_field_first = in->ist->top_field_first != 0;
    }
    frame->pts = frame->best_effort_timestamp;
    frame->time_base = in->tb;
    TranscodeSideRecord* rec = frame_side_record_writable(frame);
    if ( !rec )
        return AVERROR(ENOMEM);
    rec->dec_frame_number = in->frames_decoded - 1;
    rec->dec_pts = frame->pts;
    rec->dec_time_base = in->tb;
    rec->bits_per_raw_sample = in->dec->bits_per_raw_sample;
    rec->wallclock_us[2] = av_gettime_relative();
    return 0;
}

// A subtitle tick has no data to share, only its time and marker.
int share_frame(AVFrame* dst, const AVFrame* src)
{
    if ( src->buf[0] )
        return av_frame_ref(dst, src);
    dst->pts = src->pts;
    dst->time_base = src->time_base;
    dst->opaque = src->opaque;
    return 0;
}

// Sends the frame to every stage that still takes frames: 0, AVERROR_EOF when none does, or
// an error. The frame is left empty.
int send_frame(StageDecoder* d, AVFrame* frame)
{
    size_t last = d->consumers.size();
    for ( size_t i = 0; i < d->consumers.size(); i++ )
        if ( !d->consumers[i].done )
            last = i;
    if ( last == d->consumers.size() )
        return AVERROR_EOF;
    for ( size_t i = 0; i <= last; i++ )
    {
        StageDecoder::Consumer& c = d->consumers[i];
        if ( c.done )
            continue;
        AVFrame* sent = frame;
        if ( i < last )
        {
            int r = share_frame(d->copy, frame);
            if ( r < 0 )
                return r;
            sent = d->copy;
        }
        int r = thread_queue_send(c.queue, c.stream, sent);
        av_frame_unref(sent);
        if ( r == AVERROR_EOF )
            c.done = 1;
        else if ( r < 0 )
            return r;
    }
    for ( const StageDecoder::Consumer& c : d->consumers )
        if ( !c.done )
            return 0;
    return AVERROR_EOF;
}

// 0, AVERROR_EOF when the input window ended or the graphs take no more, or an error.
int decode_packet(StageDecoder* in, AVPacket* pkt)
{
    int r = avcodec_send_packet(in->dec, pkt);
    if ( r < 0 && r != AVERROR_EOF )
    {
        in->decode_errors++;
        av_log(in, AV_LOG_ERROR, "Error submitting packet to decoder: %s\n", error_text(r).c_str());
        if ( settings.exit_on_error )
            return r;
        // A decoder with frame threads reports here how an earlier packet failed. The end of
        // the input is taken all the same: the frames and failures it still holds follow.
        if ( pkt )
            return 0;
    }
    for ( ;; )
    {
        r = avcodec_receive_frame(in->dec, in->frame);
        if ( r == AVERROR(EAGAIN) || r == AVERROR_EOF )
            return 0;
        if ( r < 0 )
        {
            in->decode_errors++;
            av_log(in, AV_LOG_ERROR, "Decoding error: %s\n", error_text(r).c_str());
            if ( settings.exit_on_error )
                return r;
            continue;
        }
        // A frame the decoder flags as damaged is still a decoded frame: it is shown, and only
        // fails the run with -xerror.
        if ( in->frame->decode_error_flags || (in->frame->flags & AV_FRAME_FLAG_CORRUPT) )
        {
            av_log(in, settings.exit_on_error ? AV_LOG_FATAL : AV_LOG_WARNING,
                   "corrupt decoded frame\n");
            if ( settings.exit_on_error )
                return AVERROR_INVALIDDATA;
        }
        in->frames_decoded++;
        if ( (r = prepare_frame(in, in->frame)) < 0 )
            return r;
        int window = outside_input_window(in, in->frame);
        if ( window )
        {
            av_frame_unref(in->frame);
            if ( window > 0 )
                return AVERROR_EOF;
            continue;
        }
        clip_audio_to_window(in, in->frame);
        r = send_frame(in, in->frame);
        if ( r < 0 )
            return r;
    }
}

// Subtitles for the canvases of graphs: a heartbeat from the demuxer goes on as a tick, a
// decoded subtitle in a frame of the decoder's size. pkt null: the decoder gives what it holds.
int decode_subtitle_packet(StageDecoder* in, AVPacket* pkt)
{
    // The canvas ends with the input's recording time, as its video does.
    if ( pkt && past_input_end(in->ist, pkt->pts, in->tb) )
        return AVERROR_EOF;
    if ( pkt && !pkt->size &&
         reinterpret_cast<intptr_t>(pkt->opaque) == PACKET_OPAQUE_SUBTITLE_HEARTBEAT )
    {
        in->frame->pts = pkt->pts;
        in->frame->time_base = pkt->time_base;
        in->frame->opaque = reinterpret_cast<void*>(FRAME_OPAQUE_SUBTITLE_TICK);
        return send_frame(in, in->frame);
    }
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> flush(pkt ? nullptr : av_packet_alloc(),
                                                         [](AVPacket* p) { av_packet_free(&p); });
    if ( !pkt && !flush )
        return AVERROR(ENOMEM);
    for ( ;; )
    {
        AVSubtitle sub = {};
        int got = 0;
        int r = avcodec_decode_subtitle2(in->dec, &sub, &got, pkt ? pkt : flush.get());
        if ( r < 0 )
        {
            in->decode_errors++;
            av_log(in, AV_LOG_ERROR, "Error decoding subtitles: %s\n", error_text(r).c_str());
            return settings.exit_on_error ? r : 0;
        }
        if ( !got )
            return 0;
        in->frames_decoded++;
        if ( (r = subtitle_frame_wrap(in->frame, &sub)) < 0 )
            return r;
        in->frame->width = in->dec->width;
        in->frame->height = in->dec->height;
        in->frame->pts = pkt ? pkt->pts : AV_NOPTS_VALUE;
        in->frame->time_base = in->tb;
        if ( (r = send_frame(in, in->frame)) < 0 || pkt )
            return r;
    }
}

int decode_for_graphs(StageDecoder* in, AVPacket* pkt)
{
    return in->type == AVMEDIA_TYPE_SUBTITLE ? decode_subtitle_packet(in, pkt)
                                             : decode_packet(in, pkt);
}

// The end of the input: the decoder gives what it holds, and a share of failed packets and
// frames above the maximum fails the stream.
int decoder_finish(StageDecoder* in)
{
    int r = decode_for_graphs(in, nullptr);
    if ( r < 0 )
        return r;
    int64_t total = in->frames_decoded + in->decode_errors;
    double rate = total ? static_cast<double>(in->decode_errors) / static_cast<double>(total) : 0;
    if ( rate > settings.max_error_rate )
    {
        av_log(in, AV_LOG_FATAL, "Decode error rate %g exceeds maximum %g\n", rate,
               settings.max_error_rate);
        return ERROR_RATE_EXCEEDED;
    }
    return 0;
}

// A loopback decoder's next packet from its encoder; the first opens the decoder with the
// encoder's parameters, which that packet carries.
int receive_encoded_packet(StageDecoder* d)
{
    int stream = -1;
    int r = thread_queue_receive(d->loopback_queue, &stream, d->pkt);
    if ( r < 0 )
        return AVERROR_EOF;
    if ( d->dec )
        return 0;
    const TranscodeSideRecord* rec = packet_side_record(d->pkt);
    if ( !rec || !rec->encoder_params )
        return AVERROR_BUG;
    const AVCodecParameters* par = rec->encoder_params;
    const AVCodec* codec =
        d->loopback_codec ? d->loopback_codec : avcodec_find_decoder(par->codec_id);
    if ( !codec )
    {
        const AVCodecDescriptor* desc = avcodec_descriptor_get(par->codec_id);
        av_log(d, AV_LOG_ERROR, "Cannot find a decoder for codec ID '%s'\n",
               desc ? desc->name : "?");
        return AVERROR_DECODER_NOT_FOUND;
    }
    char name[32];
    snprintf(name, sizeof(name), "dec%d:%s", d->loopback_index, codec->name);
    name_current_thread(name);
    d->tb = d->pkt->time_base;
    d->type = par->codec_type;
    d->dec = avcodec_alloc_context3(codec);
    if ( !d->dec )
        return AVERROR(ENOMEM);
    r = avcodec_parameters_to_context(d->dec, par);
    if ( r < 0 )
        return r;
    d->dec->pkt_timebase = d->tb;
    AVDictionary* opts = nullptr;
    av_dict_copy(&opts, d->loopback_opts, 0);
    r = avcodec_open2(d->dec, codec, &opts);
    av_dict_free(&opts);
    if ( r < 0 )
        av_log(d, AV_LOG_ERROR, "Error while opening decoder: %s\n", error_text(r).c_str());
    return r;
}

} // namespace

bool past_input_end(const InputStream* ist, int64_t pts, AVRational tb)
{
    const InputFile* f = ist->file;
    return !settings.copy_ts && pts != AV_NOPTS_VALUE && f->recording_time != INT64_MAX &&
           av_compare_ts(pts, tb, f->input_ts_offset + f->recording_time, AV_TIME_BASE_Q) >= 0;
}

int stage_decoder_open(StageDecoder* in, InputStream* ist)
{
    in->klass = &decoder_class;
    in->ist = ist;
    in->sch = ist->file->sch;
    snprintf(in->log_name, sizeof(in->log_name), "%s", ist->log_name);
    in->type = ist->par->codec_type;
    in->tb = ist->st->time_base;
    in->rate = ist->framerate.num > 0 ? ist->framerate : ist->st->avg_frame_rate;
    const AVCodec* codec = avcodec_find_decoder(ist->par->codec_id);
    if ( !codec )
    {
        av_log(in, AV_LOG_ERROR, "Decoding requested, but no decoder found for: %s\n",
               avcodec_get_name(ist->par->codec_id));
        return AVERROR(EINVAL);
    }
    in->dec = avcodec_alloc_context3(codec);
    in->frame = av_frame_alloc();
    in->copy = av_frame_alloc();
    in->pkt = av_packet_alloc();
    if ( !in->dec || !in->frame || !in->copy || !in->pkt )
        return AVERROR(ENOMEM);
    int r = avcodec_parameters_to_context(in->dec, ist->par);
    if ( r < 0 )
        return r;
    in->dec->pkt_timebase = in->tb;
    AVDictionary* opts = nullptr;
    av_dict_copy(&opts, ist->decoder_opts, 0);
    if ( !av_dict_get(opts, "threads", nullptr, 0) )
        av_dict_set(&opts, "threads", "auto", 0);
    r = avcodec_open2(in->dec, codec, &opts);
    av_dict_free(&opts);
    if ( r < 0 )
        av_log(in, AV_LOG_ERROR, "Error while opening decoder for input stream #%d:%d : %s\n",
               ist->file->index, ist->index, error_text(r).c_str());
    return r;
}

void stage_decoder_free(StageDecoder** pd)
{
    StageDecoder* d = *pd;
    if ( !d )
        return;
    avcodec_free_context(&d->dec);
    thread_queue_free(&d->loopback_queue);
    av_dict_free(&d->loopback_opts);
    av_frame_free(&d->frame);
    av_frame_free(&d->copy);
    av_packet_free(&d->pkt);
    delete d;
    *pd = nullptr;
}

int stage_decoder_attach(InputStream* ist, Scheduler* sch, ThreadQueue* queue, unsigned stream,
                         StageDecoder** out)
{
    StageDecoder* d = nullptr;
    for ( StageDecoder* known : shared_decoders )
        if ( known->ist == ist )
            d = known;
    if ( !d )
    {
        d = new StageDecoder();
        shared_decoders.push_back(d);
        int r = stage_decoder_open(d, ist);
        if ( r < 0 )
            return r;
        if ( (r = scheduler_add_stage_input(sch, stage_decoder_thread_main, d)) < 0 )
            return r;
        d->sch_idx = r;
        r = scheduler_connect(sch, sch_demux_node(ist->file->index, ist->demux_node_stream),
                              sch_dec_node(static_cast<unsigned>(d->sch_idx)));
        if ( r < 0 )
            return r;
    }
    d->consumers.push_back({queue, stream, 0});
    *out = d;
    return 0;
}

int loopback_decoder_create(FileOptions* o, const char* arg, Scheduler* sch)
{
    char* end;
    long file = std::strtol(arg, &end, 0);
    if ( file < 0 || file >= nb_output_files )
    {
        av_log(nullptr, AV_LOG_ERROR, "Invalid output file index '%ld' in %s\n", file, arg);
        return AVERROR(EINVAL);
    }
    OutputFile* of = output_files[file];
    long stream = *end ? std::strtol(end + 1, nullptr, 0) : -1;
    if ( stream < 0 || stream >= of->nb_streams )
    {
        av_log(nullptr, AV_LOG_ERROR, "Invalid output stream index '%ld' in %s\n", stream, arg);
        return AVERROR(EINVAL);
    }
    OutputStream* ost = of->streams[stream];
    if ( !ost->stage || ost->type == AVMEDIA_TYPE_SUBTITLE )
    {
        av_log(nullptr, AV_LOG_ERROR, "Output stream %s has no encoder\n", arg);
        return AVERROR(EINVAL);
    }
    auto* d = new StageDecoder();
    shared_decoders.push_back(d);
    int index = 0;
    for ( const StageDecoder* known : shared_decoders )
        index += known->loopback_index >= 0;
    d->klass = &decoder_class;
    d->loopback_index = index;
    d->sch = sch;
    d->type = ost->type;
    snprintf(d->log_name, sizeof(d->log_name), "dec%d", index);
    d->frame = av_frame_alloc();
    d->copy = av_frame_alloc();
    d->pkt = av_packet_alloc();
    ObjectPool* pool = object_pool_alloc_packets();
    d->loopback_queue = pool ? thread_queue_alloc(1, 8, pool, packet_move) : nullptr;
    if ( !d->loopback_queue )
        object_pool_free(&pool);
    if ( !d->frame || !d->copy || !d->pkt || !d->loopback_queue ||
         av_dict_copy(&d->loopback_opts, o->g->codec_options, 0) < 0 )
        return AVERROR(ENOMEM);
    if ( o->codec_names.nb_opt )
    {
        const char* name = o->codec_names.entries[o->codec_names.nb_opt - 1].value.str;
        if ( !(d->loopback_codec = avcodec_find_decoder_by_name(name)) )
        {
            av_log(nullptr, AV_LOG_ERROR, "No such decoder: %s\n", name);
            return AVERROR_DECODER_NOT_FOUND;
        }
    }
    int r = scheduler_add_stage_input(sch, stage_decoder_thread_main, d);
    if ( r < 0 )
        return r;
    d->sch_idx = r;
    ost->stage->loopbacks.push_back({d->loopback_queue});
    d->loopback_source = ost->stage;
    return 0;
}

StageDecoder* loopback_decoder(int index)
{
    for ( StageDecoder* d : shared_decoders )
        if ( d->loopback_index == index )
            return d;
    return nullptr;
}

void stage_decoders_free()
{
    for ( StageDecoder*& d : shared_decoders )
        stage_decoder_free(&d);
    shared_decoders.clear();
}

int stage_decoder_run(StageDecoder* in)
{
    char name[32];
    if ( in->ist )
    {
        snprintf(name, sizeof(name), "%d:%s", in->ist->index, in->dec->codec->name);
        name_current_thread("dec", in->ist->file->index, name);
    }
    TranscodeStage* subtitles = in->subtitle_stage;
    for ( ;; )
    {
        int r = in->loopback_queue
                    ? receive_encoded_packet(in)
                    : scheduler_dec_receive(in->sch, static_cast<unsigned>(in->sch_idx), in->pkt);
        if ( r == AVERROR_EOF && !in->dec )
        {
            av_log(in, AV_LOG_ERROR, "Cannot initialize a standalone decoder\n");
            return r;
        }
        if ( r == AVERROR_EOF )
            return subtitles ? 0 : decoder_finish(in);
        if ( r < 0 )
            return r;
        if ( in->pkt->time_base.num > 0 && av_cmp_q(in->pkt->time_base, in->tb) )
            av_packet_rescale_ts(in->pkt, in->pkt->time_base, in->tb);
        r = subtitles ? subtitle_decode_packet(in, in->pkt) : decode_for_graphs(in, in->pkt);
        av_packet_unref(in->pkt);
        // AVERROR_EOF: a time limit ended the input, or everything after the decoder is done.
        if ( r == AVERROR_EOF )
            return 0;
        if ( r < 0 )
            return r;
    }
}

int stage_decoder_thread_main(void* arg)
{
    auto* d = static_cast<StageDecoder*>(arg);
    int r = stage_decoder_run(d);
    if ( d->loopback_queue )
        thread_queue_receive_finish(d->loopback_queue, 0);
    for ( const StageDecoder::Consumer& c : d->consumers )
        thread_queue_send_finish(c.queue, c.stream);
    return r;
}

} // namespace dezadi
