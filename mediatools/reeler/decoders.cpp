/*
 * Opens and closes the decoders of the input's streams and runs the threads that turn queued
 * packets into queued pictures, samples and subtitles. open_stream_decoder builds a codec context
 * and launch_decoder hands it to a thread, whose body calls decode_next_frame in a loop; the video
 * and audio bodies also pass frames through a filter graph before queueing them. Serials tie the
 * stages together: a packet whose serial differs from its queue's current one is outdated and gets
 * dropped. Closing must stop the thread before its codec and packet are freed, which is why
 * abort_decoder precedes destroy_decoder.
 */
#include "mediatools/reeler/decoders.h"

#include "mediatools/cli_common/command_groups.h"
#include "mediatools/cli_common/stream_specifier.h"
#include "mediatools/reeler/audio_output.h"
#include "mediatools/reeler/clocks.h"
#include "mediatools/reeler/display.h"
#include "mediatools/reeler/queues.h"

namespace reeler {
namespace {

constexpr double kNoSyncThreshold = 10.0;
// A weight multiplied by this twenty times falls to one percent.
constexpr double kDriftAverageCoefficient = 0.7943282347242815; // 0.01 ^ (1 / 20)

// Returns 1 with a frame, 0 once the codec is fully drained, AVERROR(EAGAIN) when it needs another
// packet and -1 when the queue is aborted. Other decode errors go round the loop again, so a
// damaged frame does not end the thread.
int receive_output(PlayerDecoder* d, AVFrame* frame)
{
    AVCodecContext* codec = d->codec;
    for ( ;; )
    {
        if ( d->queue->aborted )
            return -1;
        int ret = avcodec_receive_frame(codec, frame);
        if ( ret >= 0 )
        {
            if ( codec->codec_type == AVMEDIA_TYPE_VIDEO )
            {
                // With -1 the timestamp is libavcodec's best estimate, with 0 it is the packet's
                // dts, and any other value leaves the decoder's own pts in place.
                if ( g_options.decoder_reorder_pts == -1 )
                    frame->pts = frame->best_effort_timestamp;
                else if ( !g_options.decoder_reorder_pts )
                    frame->pts = frame->pkt_dts;
            }
            else
            {
                // Audio timestamps are recounted in samples. With a packet time base of 1/1000 and
                // 48000 Hz, a pts of 500 becomes 24000; if the frame holds 1024 samples,
                // expected_pts becomes 25024 and serves a following frame that arrives without a
                // pts.
                AVRational tb{1, frame->sample_rate};
                if ( frame->pts != AV_NOPTS_VALUE )
                    frame->pts = av_rescale_q(frame->pts, codec->pkt_timebase, tb);
                else if ( d->expected_pts != AV_NOPTS_VALUE )
                    frame->pts = av_rescale_q(d->expected_pts, d->expected_time_base, tb);
                if ( frame->pts != AV_NOPTS_VALUE )
                {
                    d->expected_pts = frame->pts + frame->nb_samples;
                    d->expected_time_base = tb;
                }
            }
            return 1;
        }
        if ( ret == AVERROR_EOF )
        {
            // Records which serial has run out of output. The flush takes the codec out of its
            // drained state; without it, the codec would refuse packets that arrive later, for
            // example after a seek.
            d->ended_serial = d->packet_serial.load();
            avcodec_flush_buffers(codec);
            return 0;
        }
        if ( ret == AVERROR(EAGAIN) )
            return AVERROR(EAGAIN);
    }
}

// Takes the next packet of the queue's current serial into d->packet. -1 when aborted.
int fetch_packet(PlayerDecoder* d)
{
    do
    {
        // The signal goes out before the get below, which may have to wait for a packet, so that
        // whoever waits on this condition can refill the queue.
        if ( d->queue->count == 0 )
            SDL_CondSignal(d->queue_empty_signal);
        // The packet from the previous round is still in d->packet, so nothing is taken from the
        // queue and packet_serial stays as it was.
        if ( d->resend_packet )
        {
            d->resend_packet = 0;
        }
        else
        {
            int old_serial = d->packet_serial;
            int serial = 0;
            if ( player_packet_queue_get(d->queue, d->packet, &serial) < 0 )
                return -1;
            d->packet_serial = serial;
            // A new serial means the packets no longer continue the earlier ones, so buffered
            // codec state is discarded and timestamp prediction restarts from restart_pts. As
            // packet_serial starts at -1, the first packet normally passes through here too, which
            // is how the restart values first take effect.
            if ( old_serial != serial )
            {
                avcodec_flush_buffers(d->codec);
                d->ended_serial = 0;
                d->expected_pts = d->restart_pts;
                d->expected_time_base = d->restart_time_base;
            }
        }
        // The queue may have moved to a newer serial in the meantime. An outdated packet is
        // released and the loop takes the next one; this applies to a resent packet as well.
        if ( d->queue->serial == d->packet_serial )
            return 0;
        av_packet_unref(d->packet);
    } while ( true );
}

// Maps the subtitle call onto the codes the caller expects: 0 for a subtitle, AVERROR(EAGAIN) for
// more input needed, AVERROR_EOF when drained. A decode error also becomes EAGAIN, so a bad packet
// is skipped.
int decode_subtitle_packet(PlayerDecoder* d, AVSubtitle* sub)
{
    int got = 0;
    int ret = avcodec_decode_subtitle2(d->codec, sub, &got, d->packet);
    if ( ret < 0 )
    {
        ret = AVERROR(EAGAIN);
    }
    else
    {
        // A packet without data asks the codec to drain. While that still yields subtitles it has
        // to be sent again, and the unref below does no harm because an emptied packet is still a
        // drain request.
        if ( got && !d->packet->data )
            d->resend_packet = 1;
        ret = got ? 0 : (d->packet->data ? AVERROR(EAGAIN) : AVERROR_EOF);
    }
    av_packet_unref(d->packet);
    return ret;
}

int start_decoder(PlayerDecoder* d, int (*body)(void*), const char* name, PlayerState* s)
{
    // The queue is started before the thread exists, so the body's first fetch already meets a
    // started queue.
    player_packet_queue_start(d->queue);
    d->thread = SDL_CreateThread(body, name, s);
    if ( !d->thread )
    {
        av_log(nullptr, AV_LOG_ERROR, "SDL_CreateThread(): %s\n", SDL_GetError());
        return AVERROR(ENOMEM);
    }
    return 0;
}

// On failure the codec still belongs to the caller. The fields are set before any thread runs, so
// no locking is needed here.
int init_decoder(PlayerDecoder* d, AVCodecContext* codec, PlayerPacketQueue* queue,
                 SDL_cond* wakeup)
{
    d->packet = av_packet_alloc();
    if ( !d->packet )
        return AVERROR(ENOMEM);
    d->codec = codec;
    d->queue = queue;
    d->queue_empty_signal = wakeup;
    d->restart_pts = AV_NOPTS_VALUE;
    d->restart_time_base = AVRational{0, 1};
    d->expected_pts = AV_NOPTS_VALUE;
    d->packet_serial = -1;
    d->ended_serial = 0;
    d->resend_packet = 0;
    d->thread = nullptr;
    return 0;
}

// Hands the codec to the decoder and starts its thread; from then on *codec is the decoder's.
int launch_decoder(PlayerState* s, PlayerDecoder* d, AVCodecContext** codec, PlayerPacketQueue* q,
                   int (*body)(void*), const char* name, int64_t restart_pts = AV_NOPTS_VALUE,
                   AVRational restart_time_base = {0, 1})
{
    int ret = init_decoder(d, *codec, q, s->reader_wakeup);
    if ( ret < 0 )
        return ret;
    *codec = nullptr;
    // These must be set after init_decoder, which resets them, and before start_decoder, whose
    // thread reads them on its first packet.
    d->restart_pts = restart_pts;
    d->restart_time_base = restart_time_base;
    return start_decoder(d, body, name, s);
}

// The order matters: the queue is aborted and the ring signalled first, so that a thread waiting
// on either can notice and leave, and only then is the thread joined. The flush comes last, when
// the decoder thread can no longer take packets.
void abort_decoder(PlayerDecoder* d, PlayerFrameQueue* ring)
{
    player_packet_queue_abort(d->queue);
    frame_queue_signal(ring);
    SDL_WaitThread(d->thread, nullptr);
    d->thread = nullptr;
    player_packet_queue_flush(d->queue);
}

// Call this after abort_decoder, since a running thread still uses both the packet and the codec
// context.
void destroy_decoder(PlayerDecoder* d)
{
    av_packet_free(&d->packet);
    avcodec_free_context(&d->codec);
}

// Declared here because open_stream_decoder passes them to launch_decoder, while their bodies
// stand in the second unnamed namespace block below, which is the same namespace.
int video_thread_main(void* arg);
int audio_thread_main(void* arg);
int subtitle_thread_main(void* arg);

// Null means that no decoder was named for this type, and the lookup by codec id stands.
const char* forced_decoder_name(AVMediaType type)
{
    switch ( type )
    {
        case AVMEDIA_TYPE_AUDIO:
            return g_options.audio_codec_name;
        case AVMEDIA_TYPE_SUBTITLE:
            return g_options.subtitle_codec_name;
        case AVMEDIA_TYPE_VIDEO:
            return g_options.video_codec_name;
        default:
            return nullptr;
    }
}

// The filter chain is built first from the codec's own format, because the rate and layout that
// come out of its sink, not the codec's, are what the device is asked for. open_audio_device
// returns a negative error or the buffer size in bytes.
int open_audio_output(PlayerState* s, AVCodecContext* codec, AVStream* stream)
{
    s->filter_params.rate = codec->sample_rate;
    int ret = av_channel_layout_copy(&s->filter_params.layout, &codec->ch_layout);
    if ( ret < 0 )
        return ret;
    s->filter_params.format = codec->sample_fmt;
    if ( (ret = build_audio_filter_chain(s, g_options.audio_filters, 0)) < 0 )
        return ret;
    AVFilterContext* sink = s->audio_filter_out;
    int rate = av_buffersink_get_sample_rate(sink);
    AVChannelLayout layout{};
    if ( (ret = av_buffersink_get_ch_layout(sink, &layout)) < 0 )
        return ret;
    ret = open_audio_device(s, &layout, rate, &s->device_params);
    av_channel_layout_uninit(&layout);
    if ( ret < 0 )
        return ret;
    s->device_buffer_bytes = ret;
    av_channel_layout_uninit(&s->source_params.layout);
    // Until something changes it, the source format is taken to equal the device format just
    // obtained.
    s->source_params.rate = s->device_params.rate;
    s->source_params.format = s->device_params.format;
    s->source_params.bytes_per_frame = s->device_params.bytes_per_frame;
    s->source_params.bytes_per_second = s->device_params.bytes_per_second;
    av_channel_layout_copy(&s->source_params.layout, &s->device_params.layout);
    s->out_size = 0;
    s->out_index = 0;
    s->drift_coef = kDriftAverageCoefficient;
    s->drift_count = 0;
    // The threshold is the playing time of one device buffer: 8192 bytes at 192000 bytes per
    // second give about 0.043 seconds. The cast keeps the division from truncating to zero.
    s->drift_threshold =
        static_cast<double>(s->device_buffer_bytes) / s->device_params.bytes_per_second;
    (void)stream;
    return 0;
}

} // namespace

// Returns 1 with a frame or subtitle, 0 when the current serial is drained and -1 on abort. A
// return of 0 is not final: callers call again, and the next fetch waits for packets of a later
// serial. Video and audio fill frame, subtitles fill sub, and the other pointer may be null.
int decode_next_frame(PlayerDecoder* d, AVFrame* frame, AVSubtitle* sub)
{
    int ret = AVERROR(EAGAIN);
    for ( ;; )
    {
        // Output is collected before more input is sent, and only while the last packet belongs to
        // the current serial. After a serial change this is skipped, so frames left in the codec
        // from the old position are not returned.
        if ( d->queue->serial == d->packet_serial )
        {
            if ( d->codec->codec_type != AVMEDIA_TYPE_SUBTITLE )
            {
                ret = receive_output(d, frame);
                if ( ret != AVERROR(EAGAIN) )
                    return ret;
            }
            else if ( d->queue->aborted )
            {
                return -1;
            }
        }
        if ( fetch_packet(d) < 0 )
            return -1;
        if ( d->codec->codec_type == AVMEDIA_TYPE_SUBTITLE )
        {
            ret = decode_subtitle_packet(d, sub);
            if ( ret == 0 )
                return 1;
            if ( ret == AVERROR_EOF )
            {
                d->ended_serial = d->packet_serial.load();
                return 0;
            }
            continue;
        }
        if ( avcodec_send_packet(d->codec, d->packet) == AVERROR(EAGAIN) )
        {
            av_log(
                d->codec, AV_LOG_ERROR,
                "Receive_frame and send_packet both returned EAGAIN, which is an API violation.\n");
            // The codec did not take the packet, so it is kept for the next round. With any other
            // result it is released below, and decoding goes on with the next packet.
            d->resend_packet = 1;
        }
        else
        {
            av_packet_unref(d->packet);
        }
    }
}

// Until launch_decoder succeeds in taking it, the codec context is owned here and freed at fail.
// The stream indexes and pointers in the state are set before the thread starts, as
// video_thread_main reads video_stream straight away.
int open_stream_decoder(PlayerState* s, int stream_index)
{
    AVFormatContext* ic = s->input;
    if ( stream_index < 0 || stream_index >= static_cast<int>(ic->nb_streams) )
        return -1;
    AVStream* stream = ic->streams[stream_index];
    AVCodecContext* codec = avcodec_alloc_context3(nullptr);
    if ( !codec )
        return AVERROR(ENOMEM);
    AVDictionary* opts = nullptr;
    int ret = avcodec_parameters_to_context(codec, stream->codecpar);
    const AVCodec* decoder = nullptr;
    if ( ret < 0 )
        goto fail;
    codec->pkt_timebase = stream->time_base;
    decoder = avcodec_find_decoder(codec->codec_id);
    switch ( codec->codec_type )
    {
        case AVMEDIA_TYPE_AUDIO:
            // Remembered before a decoder is known to exist, so that after a failed open
            // cycle_stream continues from this stream and does not try the same one over and over.
            s->last_audio_index = stream_index;
            break;
        case AVMEDIA_TYPE_SUBTITLE:
            s->last_subtitle_index = stream_index;
            break;
        case AVMEDIA_TYPE_VIDEO:
            s->last_video_index = stream_index;
            break;
        default:
            break;
    }
    if ( const char* forced = forced_decoder_name(codec->codec_type) )
    {
        // A forced name replaces the decoder found by id. If the name is unknown there is no
        // falling back, and the open fails with EINVAL.
        decoder = avcodec_find_decoder_by_name(forced);
        if ( !decoder )
            av_log(nullptr, AV_LOG_WARNING, "No codec could be found with name '%s'\n", forced);
    }
    else if ( !decoder )
    {
        av_log(nullptr, AV_LOG_WARNING, "No decoder could be found for codec %s\n",
               avcodec_get_name(codec->codec_id));
    }
    if ( !decoder )
    {
        ret = AVERROR(EINVAL);
        goto fail;
    }
    // A forced decoder may belong to a different codec id than the stream declares, and
    // avcodec_open2 rejects a context whose id does not match the decoder.
    codec->codec_id = decoder->id;
    {
        // The enclosing braces end the scope of lowres before the fail label; C++ does not allow a
        // goto to jump past an initialised variable into its scope.
        int lowres = g_options.lowres;
        if ( lowres > decoder->max_lowres )
        {
            av_log(codec, AV_LOG_WARNING,
                   "The maximum value for lowres supported by the decoder is %d\n",
                   decoder->max_lowres);
            lowres = decoder->max_lowres;
        }
        codec->lowres = lowres;
        if ( g_options.fast )
            codec->flags2 |= AV_CODEC_FLAG2_FAST;
        ret =
            cli_common::select_codec_options(cli_common::pending_library_options().codec_options,
                                             codec->codec_id, ic, stream, decoder, &opts, nullptr);
        if ( ret < 0 )
            goto fail;
        // Automatic threading is just a default: a threads entry chosen by the user is already in
        // opts and is left alone.
        if ( !av_dict_get(opts, "threads", nullptr, 0) )
            av_dict_set(&opts, "threads", "auto", 0);
        if ( lowres )
            av_dict_set_int(&opts, "lowres", lowres, 0);
        libav_compat::request_frame_packet_origin(&opts);
    }
    if ( codec->codec_type == AVMEDIA_TYPE_VIDEO && g_options.hwaccel )
    {
        if ( av_hwdevice_find_type_by_name(g_options.hwaccel) == AV_HWDEVICE_TYPE_NONE )
        {
            ret = AVERROR(ENOTSUP);
            goto fail;
        }
        // No GPU renderer exists to share a hardware device with.
        av_log(nullptr, AV_LOG_ERROR, "Vulkan renderer is not available\n");
        ret = AVERROR(ENOTSUP);
        goto fail;
    }
    if ( (ret = avcodec_open2(codec, decoder, &opts)) < 0 )
        goto fail;
    // avcodec_open2 removes the entries it recognised, so whatever is left in opts was not
    // understood by the codec.
    if ( (ret = cli_common::report_leftover_option(opts)) < 0 )
        goto fail;
    // This also sets opts to null, so a later jump to fail can free it again without harm.
    av_dict_free(&opts);
    s->input_ended = 0;
    stream->discard = AVDISCARD_DEFAULT;

    switch ( codec->codec_type )
    {
        case AVMEDIA_TYPE_AUDIO:
            if ( (ret = open_audio_output(s, codec, stream)) < 0 )
                goto fail;
            s->audio_index = stream_index;
            s->audio_stream = stream;
            // A format without timestamps gives the decoder nothing to count from, so the stream's
            // start time seeds expected_pts and later frames are counted on from it by their
            // sample numbers.
            if ( ic->iformat->flags & AVFMT_NOTIMESTAMPS )
                ret = launch_decoder(s, &s->audio_dec, &codec, &s->audio_packets, audio_thread_main,
                                     "audio_decoder", stream->start_time, stream->time_base);
            else
                ret = launch_decoder(s, &s->audio_dec, &codec, &s->audio_packets, audio_thread_main,
                                     "audio_decoder");
            if ( ret < 0 )
                goto fail;
            // The device is started last, once the thread that supplies its samples has been
            // launched.
            start_audio_device(s);
            break;
        case AVMEDIA_TYPE_VIDEO:
            s->video_index = stream_index;
            s->video_stream = stream;
            if ( (ret = launch_decoder(s, &s->video_dec, &codec, &s->video_packets,
                                       video_thread_main, "video_decoder")) < 0 )
                goto fail;
            s->attachments_pending = 1;
            break;
        case AVMEDIA_TYPE_SUBTITLE:
            s->subtitle_index = stream_index;
            s->subtitle_stream = stream;
            if ( (ret = launch_decoder(s, &s->subtitle_dec, &codec, &s->subtitle_packets,
                                       subtitle_thread_main, "subtitle_decoder")) < 0 )
                goto fail;
            break;
        default:
            break;
    }
    return 0;
fail:
    // After launch_decoder has taken the codec, this pointer is null and the call does nothing;
    // the context then belongs to the decoder.
    avcodec_free_context(&codec);
    av_dict_free(&opts);
    return ret;
}

// An index outside the input's streams is ignored, so callers may pass -1 for a stream that is not
// open.
void close_stream_decoder(PlayerState* s, int stream_index)
{
    AVFormatContext* ic = s->input;
    if ( !ic || stream_index < 0 || stream_index >= static_cast<int>(ic->nb_streams) )
        return;
    AVCodecParameters* par = ic->streams[stream_index]->codecpar;
    switch ( par->codec_type )
    {
        case AVMEDIA_TYPE_AUDIO:
            // The decoder thread is stopped first, then the device is closed, after which SDL no
            // longer runs its callback. Only then are the resampler and its buffer freed.
            abort_decoder(&s->audio_dec, &s->sample_queue);
            SDL_CloseAudioDevice(g_display.audio_device);
            g_display.audio_device = 0;
            destroy_decoder(&s->audio_dec);
            swr_free(&s->resampler);
            av_freep(&s->resample_buffer);
            s->resample_buffer_size = 0;
            s->out_data = nullptr;
            free_spectrum(s);
            break;
        case AVMEDIA_TYPE_VIDEO:
            abort_decoder(&s->video_dec, &s->picture_queue);
            destroy_decoder(&s->video_dec);
            break;
        case AVMEDIA_TYPE_SUBTITLE:
            abort_decoder(&s->subtitle_dec, &s->subtitle_frames);
            destroy_decoder(&s->subtitle_dec);
            break;
        default:
            break;
    }
    // Tells the demuxer to drop this stream's packets while nobody decodes them;
    // open_stream_decoder sets the default again.
    ic->streams[stream_index]->discard = AVDISCARD_ALL;
    switch ( par->codec_type )
    {
        case AVMEDIA_TYPE_AUDIO:
            s->audio_stream = nullptr;
            s->audio_index = -1;
            break;
        case AVMEDIA_TYPE_VIDEO:
            s->video_stream = nullptr;
            s->video_index = -1;
            break;
        case AVMEDIA_TYPE_SUBTITLE:
            s->subtitle_stream = nullptr;
            s->subtitle_index = -1;
            break;
        default:
            break;
    }
}

// Searches forward from the last used stream of this type and wraps round at the end. When no
// other usable stream is found it returns with the current one still playing.
void cycle_stream(PlayerState* s, AVMediaType type)
{
    AVFormatContext* ic = s->input;
    int nb = static_cast<int>(ic->nb_streams);
    int start, old;
    if ( type == AVMEDIA_TYPE_VIDEO )
    {
        start = s->last_video_index;
        old = s->video_index;
    }
    else if ( type == AVMEDIA_TYPE_AUDIO )
    {
        start = s->last_audio_index;
        old = s->audio_index;
    }
    else
    {
        start = s->last_subtitle_index;
        old = s->subtitle_index;
    }
    int index = start;
    AVProgram* program = nullptr;
    // Audio and subtitles stay within the program of the current video. From here index and start
    // are positions in the program's list: with streams 4, 5 and 7 and stream 5 in use, start is
    // 1, and position 2 leads to stream 7.
    if ( type != AVMEDIA_TYPE_VIDEO && s->video_index != -1 )
    {
        program = av_find_program_from_stream(ic, nullptr, s->video_index);
        if ( program )
        {
            nb = static_cast<int>(program->nb_stream_indexes);
            for ( start = 0; start < nb; start++ )
                if ( static_cast<int>(program->stream_index[start]) == index )
                    break;
            // The stream is not part of this program, so the search begins at the program's first
            // entry.
            if ( start == nb )
                start = -1;
            index = start;
        }
    }
    for ( ;; )
    {
        if ( ++index >= nb )
        {
            // For subtitles the step past the last stream means off. The -1 stored here makes the
            // next call start again from the first stream.
            if ( type == AVMEDIA_TYPE_SUBTITLE )
            {
                index = -1;
                s->last_subtitle_index = -1;
                break;
            }
            // With no starting position, the check for coming back to start could never match, so
            // one pass must end the search or it would run forever.
            if ( start == -1 )
                return;
            index = 0;
        }
        if ( index == start )
            return;
        AVStream* st = ic->streams[program ? program->stream_index[index] : index];
        if ( st->codecpar->codec_type == type )
        {
            // An audio stream whose rate or channel count is unknown is passed over.
            if ( type != AVMEDIA_TYPE_AUDIO ||
                 (st->codecpar->sample_rate != 0 && st->codecpar->ch_layout.nb_channels != 0) )
                break;
        }
    }
    // Turns the position in the program back into a stream number of the input.
    if ( program && index != -1 )
        index = static_cast<int>(program->stream_index[index]);
    av_log(nullptr, AV_LOG_INFO, "Switch %s stream from #%d to #%d\n",
           av_get_media_type_string(type), old, index);
    close_stream_decoder(s, old);
    // An index of -1 is turned away at once, which is how subtitles end up off.
    open_stream_decoder(s, index);
}

namespace {

// Decides whether a decoded picture is already too late to be worth filtering. A positive
// framedrop setting enables this in any case, a negative one only when video is not the master
// clock, and zero disables it.
bool early_drop(PlayerState* s, const AVFrame* frame, double pts)
{
    if ( !(g_options.framedrop > 0 ||
           (g_options.framedrop && master_sync_type(s) != SYNC_VIDEO_MASTER)) )
        return false;
    if ( frame->pts == AV_NOPTS_VALUE )
        return false;
    double diff = pts - master_clock_time(s);
    // The picture must be late even after allowing for filter time: at pts 5.00 and master 4.99, a
    // filter delay of 0.02 gives -0.01 and a drop. An unknown time or a gap of ten seconds or more
    // proves nothing. The serials must match for the times to be comparable, and more packets must
    // be waiting, so the last available picture is kept.
    return !std::isnan(diff) && std::fabs(diff) < kNoSyncThreshold && diff - s->filter_delay < 0 &&
           s->video_dec.packet_serial == s->video_clock.serial && s->video_packets.count;
}

// Returns -1 when no slot can be had. The picture's buffers move into the slot, leaving src empty,
// so its fields are read beforehand; the push comes last because it hands over the finished slot.
int queue_picture(PlayerState* s, AVFrame* src, double pts, double duration, int64_t pos,
                  int serial)
{
    QueuedFrame* vp = frame_queue_peek_writable(&s->picture_queue);
    if ( !vp )
        return -1;
    vp->sar = src->sample_aspect_ratio;
    vp->in_texture = 0;
    vp->width = src->width;
    vp->height = src->height;
    vp->format = src->format;
    vp->pts = pts;
    vp->duration = duration;
    vp->pos = pos;
    vp->serial = serial;
    fit_default_window_size(vp->width, vp->height, vp->sar);
    av_frame_move_ref(vp->frame, src);
    frame_queue_push(&s->picture_queue);
    return 0;
}

struct FilterInputs
{
    // The starting values match no real frame, so the first picture causes a graph to be built.
    int width = 0, height = 0, format = -2, serial = -1, filter_index = 0;
};

bool filter_inputs_changed(const FilterInputs& last, const AVFrame* frame, int serial, int index)
{
    return last.width != frame->width || last.height != frame->height ||
           last.format != frame->format || last.serial != serial || last.filter_index != index;
}

const char* pixel_format_name(int format)
{
    // The name is null for an unknown format, such as the initial -2, and must not reach a %s in
    // the log.
    const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(format));
    return name ? name : "none";
}

// Ends the program for a picture path that could not be set up: without it the player would
// go on with no pictures and no word of why.
int end_without_pictures(PlayerState* s, const char* what)
{
    av_log(nullptr, AV_LOG_FATAL, "Could not allocate %s.\n", what);
    push_quit_event(s, 1);
    return AVERROR(ENOMEM);
}

int video_thread_main(void* arg)
{
    PlayerState* s = static_cast<PlayerState*>(arg);
    AVFrame* frame = av_frame_alloc();
    if ( !frame )
        return end_without_pictures(s, "video frame");
    AVFilterGraph* graph = nullptr;
    AVStream* stream = s->video_stream;
    AVRational tb = stream->time_base;
    AVRational frame_rate = av_guess_frame_rate(s->input, stream, nullptr);
    FilterInputs last;
    int ret = 0;
    for ( ;; )
    {
        ret = decode_next_frame(&s->video_dec, frame, nullptr);
        if ( ret < 0 )
            break;
        if ( !ret )
            continue;
        double dpts = frame->pts == AV_NOPTS_VALUE ? NAN : av_q2d(tb) * frame->pts;
        frame->sample_aspect_ratio = av_guess_sample_aspect_ratio(s->input, stream, frame);
        if ( early_drop(s, frame, dpts) )
        {
            s->early_drops++;
            av_frame_unref(frame);
            continue;
        }
        int serial = s->video_dec.packet_serial;
        int filter_index = s->video_filter_index;
        // The serial counts as an input too: rebuilding the graph after a seek discards pictures
        // from the old position that filters still hold.
        if ( filter_inputs_changed(last, frame, serial, filter_index) )
        {
            av_log(nullptr, AV_LOG_DEBUG,
                   "Video frame changed from size:%dx%d format:%s serial:%d to size:%dx%d "
                   "format:%s serial:%d\n",
                   last.width, last.height, pixel_format_name(last.format), last.serial,
                   frame->width, frame->height, pixel_format_name(frame->format), serial);
            avfilter_graph_free(&graph);
            graph = avfilter_graph_alloc();
            if ( !graph )
            {
                ret = end_without_pictures(s, "video filter graph");
                break;
            }
            graph->nb_threads = g_options.filter_threads;
            const char* text =
                g_options.video_filter_count ? g_options.video_filters[filter_index] : nullptr;
            if ( (ret = build_video_filter_chain(graph, s, text, frame)) < 0 )
            {
                push_quit_event(s, 1);
                break;
            }
            last = FilterInputs{frame->width, frame->height, frame->format, serial, filter_index};
            // Filters can change the frame rate, so durations follow the rate at the sink from
            // here on.
            frame_rate = av_buffersink_get_frame_rate(s->video_filter_out);
        }
        if ( (ret = av_buffersrc_add_frame(s->video_filter_in, frame)) < 0 )
            break;
        // One picture in may give none, one or several out. Running dry is the normal end of this
        // loop, so ret goes back to 0 and the outer loop continues.
        while ( ret >= 0 )
        {
            s->filter_pull_time = wall_time();
            ret = av_buffersink_get_frame_flags(s->video_filter_out, frame, 0);
            if ( ret < 0 )
            {
                if ( ret == AVERROR_EOF )
                    s->video_dec.ended_serial = s->video_dec.packet_serial.load();
                ret = 0;
                break;
            }
            double delay = wall_time() - s->filter_pull_time;
            // The time spent pulling the picture from the graph feeds early_drop; more than a
            // second is treated as a disturbance and counted as zero.
            s->filter_delay = std::fabs(delay) > 1.0 ? 0.0 : delay;
            AVRational sink_tb = av_buffersink_get_time_base(s->video_filter_out);
            // The duration is the inverse of the rate: 25/1 gives 0.04 seconds, and an unknown
            // rate gives 0.
            double duration = frame_rate.num && frame_rate.den
                                  ? av_q2d(AVRational{frame_rate.den, frame_rate.num})
                                  : 0;
            double pts = frame->pts == AV_NOPTS_VALUE ? NAN : frame->pts * av_q2d(sink_tb);
            int64_t pos = libav_compat::frame_packet_origin(frame).position;
            ret = queue_picture(s, frame, pts, duration, pos, s->video_dec.packet_serial);
            av_frame_unref(frame);
            // The queue has moved on, so further pictures from this input would be outdated.
            if ( s->video_packets.serial != s->video_dec.packet_serial )
                break;
        }
        if ( ret < 0 )
            break;
    }
    avfilter_graph_free(&graph);
    av_frame_free(&frame);
    return 0;
}

bool audio_format_changed(const AudioFormatParams& p, const AVFrame* frame)
{
    AVSampleFormat a = p.format, b = static_cast<AVSampleFormat>(frame->format);
    int channels = frame->ch_layout.nb_channels;
    bool format_differs;
    // With one channel, planar and packed samples are laid out alike in memory, so only the sample
    // type is compared and a switch between the two does not rebuild the filters.
    if ( p.layout.nb_channels == 1 && channels == 1 )
        format_differs = av_get_packed_sample_fmt(a) != av_get_packed_sample_fmt(b);
    else
        format_differs = p.layout.nb_channels != channels || a != b;
    return format_differs || av_channel_layout_compare(&p.layout, &frame->ch_layout) ||
           p.rate != frame->sample_rate;
}

int audio_thread_main(void* arg)
{
    PlayerState* s = static_cast<PlayerState*>(arg);
    AVFrame* frame = av_frame_alloc();
    if ( !frame )
        return AVERROR(ENOMEM);
    int last_serial = -1;
    int ret = 0;
    do
    {
        int got = decode_next_frame(&s->audio_dec, frame, nullptr);
        if ( got < 0 )
        {
            ret = got;
            break;
        }
        // In this do loop, continue goes on to test the condition with ret from the previous
        // round, which is either its initial 0 or a value that already passed.
        if ( !got )
            continue;
        int serial = s->audio_dec.packet_serial;
        if ( audio_format_changed(s->filter_params, frame) || serial != last_serial )
        {
            char from[1024], to[1024];
            av_channel_layout_describe(&s->filter_params.layout, from, sizeof(from));
            av_channel_layout_describe(&frame->ch_layout, to, sizeof(to));
            av_log(nullptr, AV_LOG_DEBUG,
                   "Audio frame changed from rate:%d ch:%d fmt:%s layout:%s serial:%d to rate:%d "
                   "ch:%d fmt:%s layout:%s serial:%d\n",
                   s->filter_params.rate, s->filter_params.layout.nb_channels,
                   av_get_sample_fmt_name(s->filter_params.format), from, last_serial,
                   frame->sample_rate, frame->ch_layout.nb_channels,
                   av_get_sample_fmt_name(static_cast<AVSampleFormat>(frame->format)), to, serial);
            s->filter_params.format = static_cast<AVSampleFormat>(frame->format);
            if ( (ret = av_channel_layout_copy(&s->filter_params.layout, &frame->ch_layout)) < 0 )
                break;
            s->filter_params.rate = frame->sample_rate;
            last_serial = serial;
            if ( (ret = build_audio_filter_chain(s, g_options.audio_filters, 1)) < 0 )
                break;
        }
        if ( (ret = av_buffersrc_add_frame(s->audio_filter_in, frame)) < 0 )
            break;
        // Normally ends with EAGAIN once the graph needs more input, which the outer condition
        // accepts, as it does EOF. The -1 set when no slot can be had does end the thread.
        while ( (ret = av_buffersink_get_frame_flags(s->audio_filter_out, frame, 0)) >= 0 )
        {
            AVRational tb = av_buffersink_get_time_base(s->audio_filter_out);
            QueuedFrame* af = frame_queue_peek_writable(&s->sample_queue);
            if ( !af )
            {
                ret = -1;
                break;
            }
            af->pts = frame->pts == AV_NOPTS_VALUE ? NAN : frame->pts * av_q2d(tb);
            af->pos = libav_compat::frame_packet_origin(frame).position;
            af->serial = s->audio_dec.packet_serial;
            // 1024 samples at 48000 Hz last about 0.021 seconds.
            af->duration = av_q2d(AVRational{frame->nb_samples, frame->sample_rate});
            av_frame_move_ref(af->frame, frame);
            frame_queue_push(&s->sample_queue);
            if ( s->audio_packets.serial != s->audio_dec.packet_serial )
                break;
        }
        if ( ret == AVERROR_EOF )
            s->audio_dec.ended_serial = s->audio_dec.packet_serial.load();
    } while ( ret >= 0 || ret == AVERROR(EAGAIN) || ret == AVERROR_EOF );
    // The graph is kept in the player state, but this thread frees it on leaving;
    // open_audio_output builds the first one before the thread is launched.
    avfilter_graph_free(&s->audio_graph);
    av_frame_free(&frame);
    return ret;
}

int subtitle_thread_main(void* arg)
{
    PlayerState* s = static_cast<PlayerState*>(arg);
    for ( ;; )
    {
        // The slot is taken before decoding because the subtitle is decoded straight into it. It
        // counts as filled only after the push, so a round without a push can use it again.
        QueuedFrame* sp = frame_queue_peek_writable(&s->subtitle_frames);
        if ( !sp )
            return 0;
        int got = decode_next_frame(&s->subtitle_dec, nullptr, &sp->subtitle);
        if ( got < 0 )
            break;
        // Format 0 stands for bitmap subtitles. Others are freed here, since their slot is not
        // pushed and nothing else would release them.
        if ( got && sp->subtitle.format == 0 )
        {
            // Subtitle times are in microseconds, so 2500000 becomes 2.5 seconds; a missing time
            // becomes 0.
            sp->pts = sp->subtitle.pts != AV_NOPTS_VALUE
                          ? sp->subtitle.pts / static_cast<double>(AV_TIME_BASE)
                          : 0;
            sp->serial = s->subtitle_dec.packet_serial;
            sp->width = s->subtitle_dec.codec->width;
            sp->height = s->subtitle_dec.codec->height;
            sp->in_texture = 0;
            frame_queue_push(&s->subtitle_frames);
        }
        else if ( got )
        {
            avsubtitle_free(&sp->subtitle);
        }
    }
    return 0;
}

} // namespace
} // namespace reeler
