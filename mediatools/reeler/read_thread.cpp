/*
 * Runs the read thread: it opens the input, picks one stream per media type, starts their decoders
 * and then loops over read_pass until an abort, an error or a quiet end. Each pass handles pause
 * changes, a pending seek, an attached picture, full queues and the end of playback, in that
 * order, before it reads one packet and routes it to its queue. Other threads steer it through
 * atomics in PlayerState: request_seek publishes a seek that the next pass carries out, and
 * abort_requested also breaks off blocking input calls through decode_interrupt_check. Failures
 * reach the main thread as a quit event.
 */
#include "mediatools/reeler/read_thread.h"

#include "mediatools/cli_common/command_groups.h"
#include "mediatools/cli_common/input_guard.h"
#include "mediatools/cli_common/stream_specifier.h"
#include "mediatools/reeler/audio_output.h"
#include "mediatools/reeler/clocks.h"
#include "mediatools/reeler/decoders.h"
#include "mediatools/reeler/display.h"
#include "mediatools/reeler/queues.h"

#include <climits>
#include <memory>

namespace reeler {
namespace {

// Upper bound of each wait in the loop, in milliseconds. The wake-up is signalled without holding
// the wait mutex and so can be missed; the bound keeps such a miss down to this delay.
constexpr int kWaitMs = 10;

void log_open_error(const char* name, int err)
{
    char text[64];
    av_strerror(err, text, sizeof(text));
    av_log(nullptr, AV_LOG_ERROR, "%s: %s\n", name, text);
}

// True when this stream gives no reason to read on, which includes a stream that is absent,
// aborted or only an attached picture. Otherwise it takes at least 26 packets and, where durations
// are known, more than one second. Audio packets of 1024 samples at 48000 Hz last about 21 ms, so
// 26 of them (0.55 s) are too few and 47 are enough.
bool stream_has_enough_packets(AVStream* st, int index, PlayerPacketQueue* q)
{
    // A stream being switched on the main thread may already have lost its record.
    return index < 0 || !st || q->aborted || (st->disposition & AV_DISPOSITION_ATTACHED_PIC) ||
           (q->count > kMinFrames && (!q->duration || av_q2d(st->time_base) * q->duration > 1.0));
}

// Decides by demuxer name or, for inputs with an I/O context, by URL prefix. The result turns on
// unlimited buffering in open_streams unless the option was set.
bool is_realtime_input(const AVFormatContext* ic)
{
    const char* name = ic->iformat->name;
    if ( !strcmp(name, "rtp") || !strcmp(name, "rtsp") || !strcmp(name, "sdp") )
        return true;
    return ic->pb && (!strncmp(ic->url, "rtp:", 4) || !strncmp(ic->url, "udp:", 4));
}

// Holds what the thread needs for its whole run and frees it on every way out of run_reader. The
// input context changes hands on the way: once s->input holds it, the destructor leaves it alone,
// even if a later step of the set-up fails.
struct ReaderContext
{
    PlayerState* s;
    SDL_mutex* wait_mutex = nullptr;
    AVPacket* pkt = nullptr;
    AVFormatContext* ic = nullptr; // owned until stored in s->input
    int chosen[AVMEDIA_TYPE_NB] = {};

    ~ReaderContext()
    {
        if ( ic && s->input != ic )
            input_guard::close_input(&ic);
        av_packet_free(&pkt);
        if ( wait_mutex )
            SDL_DestroyMutex(wait_mutex);
    }

    // Sleeps until request_seek or another signal on reader_wakeup, or until the time is up. The
    // mutex guards no data; SDL merely needs one to wait on a condition.
    void wait()
    {
        SDL_LockMutex(wait_mutex);
        SDL_CondWaitTimeout(s->reader_wakeup, wait_mutex, kWaitMs);
        SDL_UnlockMutex(wait_mutex);
    }
};

int find_stream_info(ReaderContext& r)
{
    AVDictionary** opts = nullptr;
    // Kept from before the probing, which can add streams to the context, while the option array
    // has entries only for the streams known now.
    int nb = static_cast<int>(r.ic->nb_streams);
    int ret = cli_common::decoder_options_per_stream(
        r.ic, cli_common::pending_library_options().codec_options, &opts);
    if ( ret < 0 )
    {
        av_log(nullptr, AV_LOG_ERROR, "Error setting up avformat_find_stream_info() options\n");
        return ret;
    }
    ret = avformat_find_stream_info(r.ic, opts);
    for ( int i = 0; opts && i < nb; i++ )
        av_dict_free(&opts[i]);
    av_freep(&opts);
    if ( ret < 0 )
    {
        av_log(nullptr, AV_LOG_WARNING, "%s: could not find codec parameters\n", r.s->url);
        return ret;
    }
    return 0;
}

int open_input(ReaderContext& r)
{
    PlayerState* s = r.s;
    if ( !(r.ic = avformat_alloc_context()) )
    {
        av_log(nullptr, AV_LOG_FATAL, "Could not allocate context.\n");
        return AVERROR(ENOMEM);
    }
    // Set before opening, so that a connection that hangs can already be broken off by
    // abort_requested.
    r.ic->interrupt_callback.callback = decode_interrupt_check;
    r.ic->interrupt_callback.opaque = s;
    AVDictionary** format_opts = &cli_common::pending_library_options().format_options;
    bool scan_all_pmts_added = false;
    // Switched on only if the user did not give the option, and taken out again after opening so
    // that the check for leftover options does not report an entry the user never typed.
    if ( !av_dict_get(*format_opts, "scan_all_pmts", nullptr, AV_DICT_MATCH_CASE) )
    {
        av_dict_set(format_opts, "scan_all_pmts", "1", AV_DICT_DONT_OVERWRITE);
        scan_all_pmts_added = true;
    }
    int ret = input_guard::open_input(&r.ic, s->url, s->forced_format, format_opts,
                                      cli_common::kNestedInputRemedy);
    if ( ret < 0 )
    {
        log_open_error(s->url, ret);
        return ret;
    }
    if ( scan_all_pmts_added )
        av_dict_set(format_opts, "scan_all_pmts", nullptr, AV_DICT_MATCH_CASE);
    // Codec options sit in both sets; they are removed here so that only entries that nobody
    // claimed count as leftover.
    cli_common::dict_remove_keys_of(format_opts,
                                    cli_common::pending_library_options().codec_options);
    if ( (ret = cli_common::report_leftover_option(*format_opts)) < 0 )
        return ret;
    // From here other threads can see the context, and the destructor of ReaderContext no longer
    // closes it.
    s->input = r.ic;
    if ( g_options.genpts )
        r.ic->flags |= AVFMT_FLAG_GENPTS;
    if ( g_options.find_stream_info && (ret = find_stream_info(r)) < 0 )
        return ret;
    // Probing may have run to the end of a short input; read_pass tests this mark through
    // avio_feof.
    if ( r.ic->pb )
        r.ic->pb->eof_reached = 0;
    const AVInputFormat* fmt = r.ic->iformat;
    // A negative value means the user left the choice open. Byte seeking is then taken for formats
    // whose timestamps may jump, unless they forbid it or are ogg.
    if ( g_options.seek_by_bytes < 0 )
        g_options.seek_by_bytes = (fmt->flags & AVFMT_TS_DISCONT) &&
                                  !(fmt->flags & AVFMT_NO_BYTE_SEEK) &&
                                  strcmp("ogg", fmt->name) != 0;
    // Gaps above this many seconds are not plausible as a frame's length; formats with jumping
    // timestamps get the tighter limit.
    s->max_frame_gap = (fmt->flags & AVFMT_TS_DISCONT) ? 10.0 : 3600.0;
    const AVDictionaryEntry* title = av_dict_get(r.ic->metadata, "title", nullptr, 0);
    if ( !g_options.window_title && title )
        g_options.window_title = av_asprintf("%s - %s", title->value, g_options.input_filename);
    if ( g_options.start_time != AV_NOPTS_VALUE )
    {
        // The option counts from the start of the input, the seek needs the container's own time:
        // 5 s into an input that starts at 1.4 s gives 5000000 + 1400000 = 6400000 microseconds. A
        // failed seek only warns, and playback starts where the input stands.
        int64_t timestamp = g_options.start_time;
        if ( r.ic->start_time != AV_NOPTS_VALUE )
            timestamp += r.ic->start_time;
        if ( avformat_seek_file(r.ic, -1, INT64_MIN, timestamp, INT64_MAX, 0) < 0 )
            av_log(nullptr, AV_LOG_WARNING, "%s: could not seek to position %0.3f\n", s->url,
                   static_cast<double>(timestamp) / AV_TIME_BASE);
    }
    s->is_realtime = is_realtime_input(r.ic);
    if ( g_options.show_status )
        av_dump_format(r.ic, 0, s->url, 0);
    return 0;
}

// Fills chosen with one stream index per type, negative for a type that is not played. The
// specifiers are matched first and narrow the choice; av_find_best_stream then decides.
void choose_streams(ReaderContext& r)
{
    AVFormatContext* ic = r.ic;
    const char* specs[AVMEDIA_TYPE_NB] = {};
    specs[AVMEDIA_TYPE_VIDEO] = g_options.video_spec;
    specs[AVMEDIA_TYPE_AUDIO] = g_options.audio_spec;
    specs[AVMEDIA_TYPE_SUBTITLE] = g_options.subtitle_spec;
    for ( int& c : r.chosen )
        c = -1;
    for ( unsigned i = 0; i < ic->nb_streams; i++ )
    {
        AVStream* st = ic->streams[i];
        int type = st->codecpar->codec_type;
        st->discard = AVDISCARD_ALL;
        // The first match wins. The type is tested for being negative because an unknown media
        // type is -1 and would index before the array.
        if ( type >= 0 && specs[type] && r.chosen[type] == -1 &&
             avformat_match_stream_specifier(ic, st, specs[type]) > 0 )
            r.chosen[type] = static_cast<int>(i);
    }
    for ( int type = 0; type < AVMEDIA_TYPE_NB; type++ )
        if ( specs[type] && r.chosen[type] == -1 )
        {
            av_log(nullptr, AV_LOG_ERROR, "Stream specifier %s does not match any %s stream\n",
                   specs[type], av_get_media_type_string(static_cast<AVMediaType>(type)));
            // Unlike -1, which leaves the choice free, this index makes av_find_best_stream fail,
            // so an unmatched specifier does not fall back to some other stream.
            r.chosen[type] = INT_MAX;
        }
    int* c = r.chosen;
    // A type that is not played has no stream, also when its specifier matched none (whose
    // index no stream has).
    c[AVMEDIA_TYPE_VIDEO] =
        g_options.video_disable
            ? -1
            : av_find_best_stream(ic, AVMEDIA_TYPE_VIDEO, c[AVMEDIA_TYPE_VIDEO], -1, nullptr, 0);
    // Naming the video stream as related makes the search prefer audio from the same program;
    // subtitles follow the audio, or the video if there is no audio.
    c[AVMEDIA_TYPE_AUDIO] = g_options.audio_disable
                                ? -1
                                : av_find_best_stream(ic, AVMEDIA_TYPE_AUDIO, c[AVMEDIA_TYPE_AUDIO],
                                                      c[AVMEDIA_TYPE_VIDEO], nullptr, 0);
    c[AVMEDIA_TYPE_SUBTITLE] =
        g_options.video_disable || g_options.subtitle_disable
            ? -1
            : av_find_best_stream(ic, AVMEDIA_TYPE_SUBTITLE, c[AVMEDIA_TYPE_SUBTITLE],
                                  c[AVMEDIA_TYPE_AUDIO] >= 0 ? c[AVMEDIA_TYPE_AUDIO]
                                                             : c[AVMEDIA_TYPE_VIDEO],
                                  nullptr, 0);
}

// Opens audio, video and subtitles in that order. One stream that fails is tolerated; the call
// fails only if neither audio nor video could be opened.
int open_streams(ReaderContext& r)
{
    PlayerState* s = r.s;
    int* c = r.chosen;
    s->show_mode = g_options.show_mode;
    if ( c[AVMEDIA_TYPE_VIDEO] >= 0 )
    {
        AVStream* st = r.ic->streams[c[AVMEDIA_TYPE_VIDEO]];
        if ( st->codecpar->width )
            fit_default_window_size(st->codecpar->width, st->codecpar->height,
                                    av_guess_sample_aspect_ratio(r.ic, st, nullptr));
    }
    // Must be set before the audio decoder opens. Without a picture to wait for, nothing would end
    // the hold, so it needs both streams and a display.
    if ( c[AVMEDIA_TYPE_AUDIO] >= 0 && c[AVMEDIA_TYPE_VIDEO] >= 0 && !g_options.display_disable )
        s->audio_start_hold = 1;
    if ( c[AVMEDIA_TYPE_AUDIO] >= 0 )
        open_stream_decoder(s, c[AVMEDIA_TYPE_AUDIO]);
    int ret = -1;
    if ( c[AVMEDIA_TYPE_VIDEO] >= 0 )
        ret = open_stream_decoder(s, c[AVMEDIA_TYPE_VIDEO]);
    // Also true when there is no video stream at all, since ret starts at -1.
    if ( ret < 0 )
        release_held_audio(s);
    if ( s->show_mode == SHOW_MODE_NONE )
        s->show_mode = ret >= 0 ? SHOW_MODE_VIDEO : SHOW_MODE_RDFT;
    if ( c[AVMEDIA_TYPE_SUBTITLE] >= 0 )
        open_stream_decoder(s, c[AVMEDIA_TYPE_SUBTITLE]);
    if ( s->video_index < 0 && s->audio_index < 0 )
    {
        av_log(nullptr, AV_LOG_FATAL, "Failed to open file '%s' or configure filtergraph\n",
               s->url);
        return -1;
    }
    // Holding back a live source does not slow it down, so its queues may grow without the limit
    // in queues_full.
    if ( g_options.infinite_buffer < 0 && s->is_realtime )
        g_options.infinite_buffer = 1;
    return 0;
}

void execute_seek(PlayerState* s, AVFormatContext* ic)
{
    int64_t target = s->seek_target, delta = s->seek_delta;
    int flags = s->seek_flags;
    // The bounds keep a relative seek from landing on the wrong side of its origin. Forward 10 s
    // from 60 s: target 70000000, delta 10000000, so min is 60000002. Back 10 s: target 50000000,
    // delta -10000000, so max is 59999998. With delta 0 both sides are open.
    int64_t min = delta > 0 ? target - delta + 2 : INT64_MIN;
    int64_t max = delta < 0 ? target - delta - 2 : INT64_MAX;
    if ( avformat_seek_file(ic, -1, min, target, max, flags) < 0 )
    {
        av_log(nullptr, AV_LOG_ERROR, "%s: error while seeking\n", ic->url);
    }
    else
    {
        // Flushed only after the seek succeeded, so a failed one leaves the queued packets
        // playable. The raised serials mark what the decoders still hold as stale.
        if ( s->audio_index >= 0 )
            player_packet_queue_flush(&s->audio_packets);
        if ( s->subtitle_index >= 0 )
            player_packet_queue_flush(&s->subtitle_packets);
        if ( s->video_index >= 0 )
            player_packet_queue_flush(&s->video_packets);
        // A byte offset says nothing about time, so the external clock is left undefined.
        if ( flags & AVSEEK_FLAG_BYTE )
            clock_set(&s->external_clock, NAN, 0);
        else
            clock_set(&s->external_clock, target / static_cast<double>(AV_TIME_BASE), 0);
    }
    // Cleared after a failed seek too, otherwise request_seek would refuse each later request.
    s->seek_pending.store(0, std::memory_order_release);
    // The flush has dropped an attached picture from the video queue, so it has to be queued
    // again.
    s->attachments_pending = 1;
    s->input_ended = 0;
    if ( s->paused )
    {
        flip_pause(s);
        s->stepping = 1;
    }
}

int queue_attachment(PlayerState* s, AVPacket* pkt)
{
    AVStream* st = s->video_stream;
    if ( st && (st->disposition & AV_DISPOSITION_ATTACHED_PIC) )
    {
        // A new reference, so the stream keeps its picture for the next seek.
        int ret = av_packet_ref(pkt, &st->attached_pic);
        if ( ret < 0 )
            return ret;
        player_packet_queue_put(&s->video_packets, pkt);
        // The put above left the packet blank, so it can serve as the empty packet that makes the
        // decoder give out the single picture.
        player_packet_queue_put_empty(&s->video_packets, pkt, s->video_index);
    }
    s->attachments_pending = 0;
    return 0;
}

bool queues_full(PlayerState* s)
{
    if ( g_options.infinite_buffer > 0 )
        return false;
    // The limit is for the three queues together: 15 * 1024 * 1024 = 15728640 bytes, overhead
    // included.
    if ( s->audio_packets.bytes + s->video_packets.bytes + s->subtitle_packets.bytes >
         kMaxQueueBytes )
        return true;
    return stream_has_enough_packets(s->audio_stream, s->audio_index, &s->audio_packets) &&
           stream_has_enough_packets(s->video_stream, s->video_index, &s->video_packets) &&
           stream_has_enough_packets(s->subtitle_stream, s->subtitle_index, &s->subtitle_packets);
}

// A stream is done when its decoder reached the end under the queue's present serial and no frame
// is left to show. A seek raises the serial, so an end from before it does not count. Absent
// streams count as done.
bool playback_ended(PlayerState* s)
{
    if ( s->paused )
        return false;
    bool audio_done = !s->audio_stream || (s->audio_dec.ended_serial == s->audio_packets.serial &&
                                           frame_queue_remaining(&s->sample_queue) == 0);
    bool video_done = !s->video_stream || (s->video_dec.ended_serial == s->video_packets.serial &&
                                           frame_queue_remaining(&s->picture_queue) == 0);
    return audio_done && video_done;
}

// Applies the duration option, measured from the start option and not from the stream's first
// packet. With time base 1/90000, stream start 126000, pts 1026000 and a start of 5 s, t is 10 - 5
// = 5 s, which a duration of 6 s keeps.
bool in_play_range(const AVFormatContext* ic, const AVPacket* pkt)
{
    if ( g_options.duration == AV_NOPTS_VALUE )
        return true;
    const AVStream* st = ic->streams[pkt->stream_index];
    int64_t stream_start = st->start_time;
    int64_t ts = pkt->pts == AV_NOPTS_VALUE ? pkt->dts : pkt->pts;
    double t =
        (ts - (stream_start != AV_NOPTS_VALUE ? stream_start : 0)) * av_q2d(st->time_base) -
        static_cast<double>(g_options.start_time != AV_NOPTS_VALUE ? g_options.start_time : 0) /
            1000000;
    return t <= static_cast<double>(g_options.duration) / 1000000;
}

// Each branch leaves the packet blank, as a put takes it over even when it fails, so the next read
// can use it again. Packets of an attached picture are dropped here because queue_attachment
// supplies it.
void route_packet(PlayerState* s, AVFormatContext* ic, AVPacket* pkt)
{
    AVStream* video = s->video_stream;
    if ( !in_play_range(ic, pkt) )
        av_packet_unref(pkt);
    else if ( pkt->stream_index == s->audio_index )
        player_packet_queue_put(&s->audio_packets, pkt);
    else if ( pkt->stream_index == s->video_index && video &&
              !(video->disposition & AV_DISPOSITION_ATTACHED_PIC) )
        player_packet_queue_put(&s->video_packets, pkt);
    else if ( pkt->stream_index == s->subtitle_index )
        player_packet_queue_put(&s->subtitle_packets, pkt);
    else
        av_packet_unref(pkt);
}

// One pass of the reading loop. Returns 0 to go on, 1 to end quietly, or a negative error.
int read_pass(ReaderContext& r)
{
    PlayerState* s = r.s;
    AVFormatContext* ic = r.ic;
    // Passes a pause on to the demuxer once per change, which matters for network protocols that
    // can pause the sender.
    if ( s->paused != s->reader_paused )
    {
        s->reader_paused = s->paused.load();
        if ( s->reader_paused )
            s->read_pause_result = av_read_pause(ic);
        else
            av_read_play(ic);
    }
    if ( s->paused &&
         (!strcmp(ic->iformat->name, "rtsp") ||
          (ic->pb && g_options.input_filename && !strncmp(g_options.input_filename, "mmsh:", 5))) )
    {
        SDL_Delay(kWaitMs);
        return 0;
    }
    // Comes before the test for full queues: with them full the pass would end early and the seek
    // would wait for the decoders to make room. Only the value 1 counts, as under 2 the fields are
    // still being written.
    if ( s->seek_pending.load(std::memory_order_acquire) == 1 )
        execute_seek(s, ic);
    if ( s->attachments_pending )
    {
        int ret = queue_attachment(s, r.pkt);
        if ( ret < 0 )
            return ret;
    }
    if ( queues_full(s) )
    {
        r.wait();
        return 0;
    }
    if ( playback_ended(s) )
    {
        int loop = g_options.loop;
        // The option counts the plays still to come, this one included: 3 becomes 2, then 1, which
        // ends it. 0 stays 0 and repeats for ever.
        if ( loop != 1 )
        {
            if ( loop )
                g_options.loop = loop - 1;
            request_seek(s, g_options.start_time != AV_NOPTS_VALUE ? g_options.start_time : 0, 0,
                         false);
        }
        else if ( g_options.autoexit )
        {
            return AVERROR_EOF;
        }
    }
    int ret = av_read_frame(ic, r.pkt);
    if ( ret < 0 )
    {
        // The input_ended mark sends the empty packets once per end and not on each pass; a seek
        // or a successful read clears it.
        if ( (ret == AVERROR_EOF || avio_feof(ic->pb)) && !s->input_ended )
        {
            if ( s->video_index >= 0 )
                player_packet_queue_put_empty(&s->video_packets, r.pkt, s->video_index);
            if ( s->audio_index >= 0 )
                player_packet_queue_put_empty(&s->audio_packets, r.pkt, s->audio_index);
            if ( s->subtitle_index >= 0 )
                player_packet_queue_put_empty(&s->subtitle_packets, r.pkt, s->subtitle_index);
            s->input_ended = 1;
        }
        if ( ic->pb && ic->pb->error )
            return g_options.autoexit ? AVERROR_EOF : 1;
        // At the end of the input the thread stays in the loop, as a seek may still bring it back
        // to reading.
        r.wait();
        return 0;
    }
    s->input_ended = 0;
    route_packet(s, ic, r.pkt);
    return 0;
}

int run_reader(ReaderContext& r)
{
    if ( !(r.wait_mutex = SDL_CreateMutex()) )
    {
        av_log(nullptr, AV_LOG_FATAL, "SDL_CreateMutex(): %s\n", SDL_GetError());
        return AVERROR(ENOMEM);
    }
    r.s->input_ended = 0;
    if ( !(r.pkt = av_packet_alloc()) )
    {
        av_log(nullptr, AV_LOG_FATAL, "Could not allocate packet.\n");
        return AVERROR(ENOMEM);
    }
    int ret = open_input(r);
    if ( ret < 0 )
        return ret;
    choose_streams(r);
    if ( (ret = open_streams(r)) < 0 )
        return ret;
    while ( !r.s->abort_requested )
    {
        ret = read_pass(r);
        if ( ret < 0 )
            return ret;
        if ( ret == 1 )
            return 0;
    }
    return 0;
}

} // namespace

int read_thread_main(void* arg)
{
    PlayerState* s = static_cast<PlayerState*>(arg);
    ReaderContext r{s};
    int ret = run_reader(r);
    // End of playback under -autoexit arrives as end of file; everything else is a failure.
    if ( ret < 0 && !s->abort_requested )
        push_quit_event(s, ret == AVERROR_EOF ? 0 : 1);
    return 0;
}

// Takes target and delta in microseconds, or in bytes with by_bytes. A request made while another
// is being written or waits to be carried out is dropped.
void request_seek(PlayerState* s, int64_t target, int64_t delta, bool by_bytes)
{
    int expected = 0;
    // Claiming the request first keeps a second requester from mixing its fields in.
    if ( !s->seek_pending.compare_exchange_strong(expected, 2, std::memory_order_acquire) )
        return;
    s->seek_target = target;
    s->seek_delta = delta;
    s->last_seek_target = target;
    s->seek_flags = by_bytes ? AVSEEK_FLAG_BYTE : 0;
    // Published last: the release pairs with the acquire in read_pass, so the reader sees all the
    // fields written above.
    s->seek_pending.store(1, std::memory_order_release);
    SDL_CondSignal(s->reader_wakeup);
}

// Finds the first chapter that starts after the present time and steps back by one to the current
// one. With chapters at 0, 60 and 120 s and the clock at 70 s the search stops at 2 and gives 1,
// so step 1 leads to 120 s and step -1 to 0 s.
void seek_to_chapter(PlayerState* s, int step)
{
    AVFormatContext* ic = s->input;
    if ( !ic || !ic->nb_chapters )
        return;
    int64_t pos = static_cast<int64_t>(master_clock_time(s) * AV_TIME_BASE);
    int i = 0;
    int count = static_cast<int>(ic->nb_chapters);
    for ( ; i < count; i++ )
    {
        AVChapter* ch = ic->chapters[i];
        if ( av_compare_ts(pos, AV_TIME_BASE_Q, ch->start, ch->time_base) < 0 )
        {
            i--;
            break;
        }
    }
    i += step;
    // Before the first chapter the index is -1, and stepping back may go lower still; both end at
    // the first chapter. Past the last one nothing happens.
    i = FFMAX(i, 0);
    if ( i >= count )
        return;
    av_log(nullptr, AV_LOG_VERBOSE, "Seeking to chapter %d.\n", i);
    request_seek(s,
                 av_rescale_q(ic->chapters[i]->start, ic->chapters[i]->time_base, AV_TIME_BASE_Q),
                 0, false);
}

// A nonzero result makes libav give up the blocking input call it is in.
int decode_interrupt_check(void* arg)
{
    return static_cast<PlayerState*>(arg)->abort_requested;
}

} // namespace reeler
