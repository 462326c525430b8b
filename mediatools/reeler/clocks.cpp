/*
 * Keeps audio, video and external time together and decides when the next picture appears. A clock
 * stores a position, the moment it was set and the serial it belongs to, and its current time is
 * computed on reading; one of the three is the master the others are measured against. On each
 * refresh the picture schedule compares video time with the master, lengthens or shortens the
 * wait, and then shows or drops pictures. The audio side calls wanted_sample_count to correct its
 * own drift when it does not lead. Pausing re-anchors clocks before it freezes or restarts them.
 */
#include "mediatools/reeler/clocks.h"

#include "mediatools/reeler/display.h"
#include "mediatools/reeler/queues.h"

#include <cstdio>

namespace reeler {
namespace {

constexpr double kSyncThresholdMin = 0.04;
constexpr double kSyncThresholdMax = 0.1;
constexpr double kFrameDuplicationLimit = 0.1;
constexpr double kNoSyncThreshold = 10.0;
constexpr int kExternalMinPackets = 2;
constexpr int kExternalMaxPackets = 10;
constexpr double kExternalSpeedMin = 0.900;
constexpr double kExternalSpeedMax = 1.010;
constexpr double kExternalSpeedStep = 0.001;
constexpr int kDriftMeasurements = 20;
constexpr int kMaxSampleCorrectionPercent = 10;
constexpr int64_t kStatusIntervalUs = 30000;

// How long picture a stays before b. The gap between timestamps is preferred; if it is missing,
// not positive or too large, a's own duration is used. Across a serial change the answer is 0, so
// the first picture after a seek need not wait.
double picture_duration(const PlayerState* s, const QueuedFrame* a, const QueuedFrame* b)
{
    if ( a->serial != b->serial )
        return 0.0;
    double gap = b->pts - a->pts;
    if ( std::isnan(gap) || gap <= 0 || gap > s->max_frame_gap )
        return a->duration;
    return gap;
}

// Adjusts the nominal delay by how far video is from the master: less when it is late, more when
// it is early.
double target_delay(const PlayerState* s, double delay)
{
    double diff = 0;
    if ( master_sync_type(s) != SYNC_VIDEO_MASTER )
    {
        diff = clock_time(&s->video_clock) - master_clock_time(s);
        // The tolerance is the delay itself, held between 0.04 and 0.1 s. With a delay of 0.04,
        // video 0.05 behind gives max(0, -0.01) = 0, and 0.05 ahead doubles it to 0.08. With a
        // delay of 0.2, video 0.15 ahead waits 0.35 instead.
        double threshold = FFMAX(kSyncThresholdMin, FFMIN(kSyncThresholdMax, delay));
        if ( !std::isnan(diff) && std::fabs(diff) < s->max_frame_gap )
        {
            if ( diff <= -threshold )
                delay = FFMAX(0, delay + diff);
            else if ( diff >= threshold && delay > kFrameDuplicationLimit )
                delay = delay + diff;
            else if ( diff >= threshold )
                delay = 2 * delay;
        }
    }
    av_log(nullptr, AV_LOG_TRACE, "video: delay=%0.3f A-V=%f\n", delay, -diff);
    return delay;
}

// For live input, where the sender sets the pace: playback slows down while a queue is nearly
// empty and speeds up when the queues in use fill, changing by 0.001 per call within 0.9 to 1.01.
void adjust_external_clock_speed(PlayerState* s)
{
    bool video = s->video_index >= 0, audio = s->audio_index >= 0;
    double speed = s->external_clock.speed;
    if ( (video && s->video_packets.count <= kExternalMinPackets) ||
         (audio && s->audio_packets.count <= kExternalMinPackets) )
    {
        clock_set_speed(&s->external_clock, FFMAX(kExternalSpeedMin, speed - kExternalSpeedStep));
    }
    else if ( (!video || s->video_packets.count > kExternalMaxPackets) &&
              (!audio || s->audio_packets.count > kExternalMaxPackets) )
    {
        clock_set_speed(&s->external_clock, FFMIN(kExternalSpeedMax, speed + kExternalSpeedStep));
    }
    else if ( speed != 1.0 )
    {
        // The quotient is just the sign, 1 or -1, so the speed moves one step back towards normal.
        // The test above keeps it from dividing by zero.
        clock_set_speed(&s->external_clock,
                        speed + kExternalSpeedStep * (1.0 - speed) / std::fabs(1.0 - speed));
    }
}

// Clears the texture area of a subtitle that leaves the screen.
void clear_subtitle_rects(PlayerState* s, QueuedFrame* sp)
{
    for ( unsigned i = 0; i < sp->subtitle.num_rects; i++ )
    {
        AVSubtitleRect* r = sp->subtitle.rects[i];
        SDL_Rect area{r->x, r->y, r->w, r->h};
        uint8_t* pixels;
        int pitch;
        if ( !SDL_LockTexture(s->subtitle_texture, &area, reinterpret_cast<void**>(&pixels),
                              &pitch) )
        {
            // Rows are cleared one by one because the pitch may be wider than the area; a pixel
            // takes four bytes.
            for ( int y = 0; y < r->h; y++, pixels += pitch )
                memset(pixels, 0, r->w << 2);
            SDL_UnlockTexture(s->subtitle_texture);
        }
    }
}

void expire_subtitles(PlayerState* s)
{
    PlayerFrameQueue* subs = &s->subtitle_frames;
    while ( frame_queue_remaining(subs) > 0 )
    {
        QueuedFrame* sp = frame_queue_peek(subs);
        // The following subtitle is looked at only when it exists, because its start also ends the
        // present one.
        QueuedFrame* sp2 = frame_queue_remaining(subs) > 1 ? frame_queue_peek_next(subs) : nullptr;
        double video_pts = s->video_clock.pts;
        // Display times are milliseconds after the subtitle's pts: with pts 10 and an end of 2500
        // it expires once video passes 12.5 s. One from an old serial goes regardless of time.
        bool expired =
            sp->serial != s->subtitle_packets.serial ||
            video_pts > sp->pts + static_cast<float>(sp->subtitle.end_display_time) / 1000 ||
            (sp2 &&
             video_pts > sp2->pts + static_cast<float>(sp2->subtitle.start_display_time) / 1000);
        if ( !expired )
            break;
        if ( sp->in_texture )
            clear_subtitle_rects(s, sp);
        frame_queue_next(subs);
    }
}

// A positive setting permits drops in any mode, a negative one only while video is not the master,
// and 0 forbids them.
bool late_drop_allowed(const PlayerState* s)
{
    return g_options.framedrop > 0 ||
           (g_options.framedrop && master_sync_type(s) != SYNC_VIDEO_MASTER);
}

// Advances the picture on screen when its successor is due. Returns after one decision.
void schedule_pictures(PlayerState* s, double* remaining)
{
    PlayerFrameQueue* pq = &s->picture_queue;
    for ( ;; )
    {
        if ( frame_queue_remaining(pq) == 0 )
            return;
        QueuedFrame* last = frame_queue_peek_last(pq);
        QueuedFrame* next = frame_queue_peek(pq);
        // Pictures from before a seek are thrown away without waiting or touching the clock.
        if ( next->serial != s->video_packets.serial )
        {
            frame_queue_next(pq);
            continue;
        }
        // The old frame time means nothing on the new timeline, so timing starts afresh from now.
        if ( last->serial != next->serial )
            s->shown_frame_time = wall_time();
        if ( s->paused )
            return;
        double delay = target_delay(s, picture_duration(s, last, next));
        double now = wall_time();
        if ( now < s->shown_frame_time + delay )
        {
            *remaining = FFMIN(s->shown_frame_time + delay - now, *remaining);
            return;
        }
        // Advances by the planned delay rather than to the present moment, so that small delays in
        // calling do not add up.
        s->shown_frame_time = s->shown_frame_time + delay;
        // More than 0.1 s behind, the schedule is restarted from now; otherwise a long stall would
        // be followed by a burst of pictures.
        if ( delay > 0 && now - s->shown_frame_time > kSyncThresholdMax )
            s->shown_frame_time = now;

        SDL_LockMutex(pq->mutex);
        if ( !std::isnan(next->pts) )
        {
            clock_set(&s->video_clock, next->pts, next->serial);
            resync_clock_to(&s->external_clock, &s->video_clock);
        }
        SDL_UnlockMutex(pq->mutex);

        // Dropping needs a successor in the queue, so the last picture available is shown however
        // late it is.
        if ( frame_queue_remaining(pq) > 1 )
        {
            QueuedFrame* after = frame_queue_peek_next(pq);
            double d2 = picture_duration(s, next, after);
            // The picture is dropped if its own display time is already over. Single stepping is
            // exempt, as the user asked for that very picture.
            if ( !s->stepping && late_drop_allowed(s) && now > s->shown_frame_time + d2 )
            {
                s->late_drops++;
                frame_queue_next(pq);
                continue;
            }
        }
        if ( s->subtitle_stream )
            expire_subtitles(s);
        // Makes next the picture on screen, which is why the drawing is requested only after this.
        frame_queue_next(pq);
        s->redraw_needed = 1;
        // A step plays just long enough to bring up one picture, then pauses again.
        if ( s->stepping && !s->paused )
            flip_pause(s);
        return;
    }
}

void print_status_line(PlayerState* s)
{
    static int64_t last_time = 0;
    int64_t now = av_gettime_relative();
    // A last_time of 0 lets the first line through; later ones come at least 30 ms apart.
    if ( last_time && now - last_time < kStatusIntervalUs )
        return;
    last_time = now;
    bool audio = s->audio_stream != nullptr, video = s->video_stream != nullptr;
    int aq = audio ? s->audio_packets.bytes / 1024 : 0;
    int vq = video ? s->video_packets.bytes / 1024 : 0;
    int sq = s->subtitle_stream ? s->subtitle_packets.bytes.load() : 0;
    double diff = 0;
    const char* label = "   ";
    if ( audio && video )
    {
        diff = clock_time(&s->audio_clock) - clock_time(&s->video_clock);
        label = "A-V";
    }
    else if ( video )
    {
        diff = master_clock_time(s) - clock_time(&s->video_clock);
        label = "M-V";
    }
    else if ( audio )
    {
        diff = master_clock_time(s) - clock_time(&s->audio_clock);
        label = "M-A";
    }
    const char* format = "%7.2f %s:%7.3f fd=%4d aq=%5dKB vq=%5dKB sq=%5dB \r";
    int drops = s->early_drops + s->late_drops;
    if ( g_options.show_status == 1 && AV_LOG_INFO > av_log_get_level() )
        fprintf(stderr, format, master_clock_time(s), label, diff, drops, aq, vq, sq);
    else
        av_log(nullptr, AV_LOG_INFO, format, master_clock_time(s), label, diff, drops, aq, vq, sq);
    fflush(stderr);
}

} // namespace

// The clock starts with serial -1 and no time, so it reads as NAN until it is set. The followed
// serial must be in place before the clock is read, because clock_time dereferences it.
void clock_init(PlayerClock* c, const std::atomic<int>* followed_serial)
{
    c->speed = 1.0;
    c->paused = 0;
    c->followed_serial = followed_serial;
    clock_set(c, NAN, -1);
}

double clock_time(const PlayerClock* c)
{
    // The queue has moved on to another serial, so this time belongs to data no longer played.
    // Callers must be ready for NAN.
    if ( *c->followed_serial != c->serial )
        return NAN;
    if ( c->paused )
        return c->pts;
    double now = wall_time();
    // Time since the clock was set counts at the clock's speed. Set to 5 at time 100 with speed
    // 0.9 and read at 110, it gives -95 + 110 - 10 * 0.1 = 14.
    return c->drift + now - (now - c->set_time) * (1.0 - c->speed);
}

void clock_set_at(PlayerClock* c, double pts, int serial, double time)
{
    c->pts = pts;
    c->set_time = time;
    c->drift = pts - time;
    c->serial = serial;
}

void clock_set(PlayerClock* c, double pts, int serial)
{
    clock_set_at(c, pts, serial, wall_time());
}

void clock_set_speed(PlayerClock* c, double speed)
{
    // Re-anchors at the present value under the old speed first; changing the speed alone would
    // apply it to the time already passed and make the clock jump.
    clock_set(c, clock_time(c), c->serial);
    c->speed = speed;
}

// Copies the source only when this clock has no valid time or is more than 10 s away; smaller
// differences are left alone. A source without a valid time changes nothing.
void resync_clock_to(PlayerClock* c, const PlayerClock* source)
{
    double source_time = clock_time(source);
    double own = clock_time(c);
    if ( !std::isnan(source_time) &&
         (std::isnan(own) || std::fabs(own - source_time) > kNoSyncThreshold) )
        clock_set(c, source_time, source->serial);
}

int master_sync_type(const PlayerState* s)
{
    if ( s->sync_mode == SYNC_VIDEO_MASTER )
        return s->video_stream ? SYNC_VIDEO_MASTER : SYNC_AUDIO_MASTER;
    // Audio leads only until its current serial has been played out. After that the external clock
    // takes over, so that remaining pictures are not held up by a finished sound.
    if ( s->sync_mode == SYNC_AUDIO_MASTER )
        return s->audio_stream && s->audio_played_out_serial != s->audio_packets.serial
                   ? SYNC_AUDIO_MASTER
                   : SYNC_EXTERNAL_MASTER;
    return SYNC_EXTERNAL_MASTER;
}

double master_clock_time(const PlayerState* s)
{
    switch ( master_sync_type(s) )
    {
        case SYNC_VIDEO_MASTER:
            return clock_time(&s->video_clock);
        case SYNC_AUDIO_MASTER:
            return clock_time(&s->audio_clock);
        default:
            return clock_time(&s->external_clock);
    }
}

void flip_pause(PlayerState* s)
{
    if ( s->paused )
    {
        // Moves the frame time on by the time since the video clock was last set, so the pause is
        // not taken for lateness and no pictures are dropped to catch up.
        s->shown_frame_time = s->shown_frame_time + wall_time() - s->video_clock.set_time;
        if ( s->read_pause_result != AVERROR(ENOSYS) )
            s->video_clock.paused = 0;
        clock_set(&s->video_clock, clock_time(&s->video_clock), s->video_clock.serial);
    }
    // Must come before the paused flags change. When pausing it stores the running time as the
    // value to freeze; when resuming it anchors the frozen value at now, so the pause does not
    // count.
    clock_set(&s->external_clock, clock_time(&s->external_clock), s->external_clock.serial);
    int paused = !s->paused;
    s->paused = paused;
    s->audio_clock.paused = paused;
    s->video_clock.paused = paused;
    s->external_clock.paused = paused;
}

void refresh_video_display(PlayerState* s, double* remaining)
{
    if ( !s->paused && master_sync_type(s) == SYNC_EXTERNAL_MASTER && s->is_realtime )
        adjust_external_clock_speed(s);

    if ( !g_options.display_disable && s->show_mode != SHOW_MODE_VIDEO && s->audio_stream )
    {
        double now = wall_time();
        if ( s->redraw_needed || s->last_visual_time + visual_interval() < now )
        {
            draw_current_picture(s);
            s->last_visual_time = now;
        }
        *remaining = FFMIN(*remaining, s->last_visual_time + visual_interval() - now);
    }

    if ( s->video_stream )
        schedule_pictures(s, remaining);

    // read_shown ensures that there has been a picture to show. The request is cleared below even
    // if nothing was drawn.
    if ( !g_options.display_disable && s->redraw_needed && s->show_mode == SHOW_MODE_VIDEO &&
         s->picture_queue.read_shown )
        draw_current_picture(s);
    s->redraw_needed = 0;

    if ( g_options.show_status )
        print_status_line(s);
}

// Returns how many samples this frame should be played as so that audio drifts back to the master:
// more when audio is ahead, fewer when it is behind.
int wanted_sample_count(PlayerState* s, int samples)
{
    int wanted = samples;
    if ( master_sync_type(s) == SYNC_AUDIO_MASTER )
        return wanted;
    double diff = clock_time(&s->audio_clock) - master_clock_time(s);
    // Without a valid difference, or with one of 10 s or more, stretching cannot help, so the
    // collected measurements are discarded.
    if ( std::isnan(diff) || std::fabs(diff) >= kNoSyncThreshold )
    {
        s->drift_count = 0;
        s->drift_sum = 0;
        return wanted;
    }
    // A sum in which older differences fade by drift_coef each time. Multiplied by 1 - drift_coef
    // further down it becomes a weighted average; the first 20 measurements are only collected, so
    // that single jitters cause no correction.
    s->drift_sum = diff + s->drift_coef * s->drift_sum;
    if ( s->drift_count < kDriftMeasurements )
    {
        s->drift_count++;
        return wanted;
    }
    double avg = s->drift_sum * (1.0 - s->drift_coef);
    if ( std::fabs(avg) >= s->drift_threshold )
    {
        // The average decides whether to correct, the latest difference by how much. 1024 samples
        // at 48000 Hz with audio 0.02 s ahead would need 1984, but the 10 percent limit holds it
        // to 1126, so the correction spreads over several frames.
        wanted = samples + static_cast<int>(diff * s->source_params.rate);
        int min = samples * (100 - kMaxSampleCorrectionPercent) / 100;
        int max = samples * (100 + kMaxSampleCorrectionPercent) / 100;
        wanted = av_clip(wanted, min, max);
    }
    av_log(nullptr, AV_LOG_TRACE, "diff=%f adiff=%f sample_diff=%d apts=%0.3f %f\n", diff, avg,
           wanted - samples, s->audio_end_pts, s->drift_threshold);
    return wanted;
}

} // namespace reeler
