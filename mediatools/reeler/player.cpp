/*
 * Starts the player, runs its window and input handling, and takes everything down again.
 * player_main parses the options, initialises SDL, makes the window and then a PlayerState, whose
 * creation starts the reader thread; after that run_event_loop keeps the main thread until the
 * process ends. While no event is waiting, wait_for_event redraws the picture, so input and
 * display take turns on one thread. Keys and mouse turn into seeks, stream changes or flags on the
 * shared state. An ordinary end goes through shutdown_player, which frees the state before the
 * renderer and window; a termination signal skips that cleanup.
 */
#include "mediatools/reeler/player.h"

#include "mediatools/cli_common/command_groups.h"
#include "mediatools/cli_common/input_guard.h"
#include "mediatools/cli_common/logging.h"
#include "mediatools/cli_common/platform.h"
#include "mediatools/common_options/common_options.h"
#include "mediatools/reeler/audio_output.h"
#include "mediatools/reeler/clocks.h"
#include "mediatools/reeler/decoders.h"
#include "mediatools/reeler/display.h"
#include "mediatools/reeler/options.h"
#include "mediatools/reeler/queues.h"
#include "mediatools/reeler/read_thread.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace reeler {

// Window, renderer and cursor state. The window and renderer stay null with -nodisp or when
// creation failed, which is why shutdown_player tests both before destroying them.
PlayerDisplay g_display;

namespace {

constexpr const char* kProgramName = "reeler";
// Both delays are in microseconds, to match av_gettime_relative: one second of rest before the
// cursor is hidden, half a second between the clicks of a double-click.
constexpr int64_t kCursorHideDelayUs = 1000000;
constexpr int64_t kDoubleClickUs = 500000;
// Seconds, the longest pause between two display passes: 0.01 becomes a sleep of 10000
// microseconds.
constexpr double kRefreshRate = 0.01;
constexpr double kAudioHoldLimit = 1.0; // seconds

// Written by the signal handler and read by the main thread. sig_atomic_t makes the write
// indivisible, and volatile makes the loop read it afresh each time.
volatile std::sig_atomic_t g_terminate_requested = 0;

// Only notes the request: the event loop ends the process, which keeps the handler safe.
void on_terminate_signal(int)
{
    g_terminate_requested = 1;
}

// Leaves at once with status 123, without exit handlers or freeing, so a thread stuck in a read
// cannot delay it. It is called both while waiting and after each event, so a steady stream of
// events does not postpone it.
void exit_if_terminated()
{
    if ( g_terminate_requested )
        _exit(123);
}

PlayerState* g_state = nullptr;

// Also used by create_player_state for a half-built state, hence the tests for null handles and
// negative stream indexes. The order matters: the reader is stopped first, then the decoders, then
// the input, and only then the queues they all work on. Takes ownership of s and deletes it.
void close_player_state(PlayerState* s)
{
    // Set before the join, since SDL_WaitThread blocks until the reader returns and the reader
    // needs a reason to do so.
    s->abort_requested = 1;
    if ( s->reader_thread )
        SDL_WaitThread(s->reader_thread, nullptr);
    if ( s->audio_index >= 0 )
        close_stream_decoder(s, s->audio_index);
    if ( s->video_index >= 0 )
        close_stream_decoder(s, s->video_index);
    if ( s->subtitle_index >= 0 )
        close_stream_decoder(s, s->subtitle_index);
    // The shared pointer is emptied before the context is closed, so nobody can pick up a context
    // that is being freed.
    AVFormatContext* ic = s->input.exchange(nullptr);
    input_guard::close_input(&ic);
    player_packet_queue_destroy(&s->video_packets);
    player_packet_queue_destroy(&s->audio_packets);
    player_packet_queue_destroy(&s->subtitle_packets);
    player_frame_queue_destroy(&s->picture_queue);
    player_frame_queue_destroy(&s->sample_queue);
    player_frame_queue_destroy(&s->subtitle_frames);
    if ( s->reader_wakeup )
        SDL_DestroyCond(s->reader_wakeup);
    sws_freeContext(s->subtitle_scaler);
    av_free(s->url);
    if ( s->visual_texture )
        SDL_DestroyTexture(s->visual_texture);
    if ( s->video_texture )
        SDL_DestroyTexture(s->video_texture);
    if ( s->subtitle_texture )
        SDL_DestroyTexture(s->subtitle_texture);
    av_channel_layout_uninit(&s->source_params.layout);
    av_channel_layout_uninit(&s->filter_params.layout);
    av_channel_layout_uninit(&s->device_params.layout);
    delete s;
}

// Never returns, so callers need no code after it. A null s is accepted for failures that come
// before a state exists; the status becomes the exit code of the process.
[[noreturn]] void shutdown_player(PlayerState* s, int status = 0)
{
    // The state goes first because its textures belong to the renderer. Destroying an SDL renderer
    // frees its textures too, so the reverse order would destroy them twice.
    if ( s )
        close_player_state(s);
    g_state = nullptr;
    if ( g_display.renderer )
        SDL_DestroyRenderer(g_display.renderer);
    if ( g_display.window )
        SDL_DestroyWindow(g_display.window);
    cli_common::free_pending_library_options();
    // The strings are freed one by one before the array that holds them. av_freep also sets each
    // pointer to null.
    for ( int i = 0; i < g_options.video_filter_count; i++ )
        av_freep(&g_options.video_filters[i]);
    av_freep(&g_options.video_filters);
    av_freep(&g_options.video_codec_name);
    av_freep(&g_options.audio_codec_name);
    av_freep(&g_options.subtitle_codec_name);
    av_freep(&g_options.input_filename);
    avformat_network_deinit();
    if ( g_options.show_status )
        printf("\n");
    SDL_Quit();
    av_log(nullptr, AV_LOG_QUIET, "%s", "");
    exit(status);
}

// Maps the user's 0 to 100 onto SDL's 0 to SDL_MIX_MAXVOLUME, which is 128: 50 gives 128 * 50 /
// 100 = 64. Values outside the range are clipped with a warning, not refused. Clipping comes
// before the multiplication, so a huge value cannot overflow it.
int start_volume()
{
    int v = g_options.startup_volume;
    if ( v < 0 )
        av_log(nullptr, AV_LOG_WARNING, "-volume=%d < 0, setting to 0\n", v);
    if ( v > 100 )
        av_log(nullptr, AV_LOG_WARNING, "-volume=%d > 100, setting to 100\n", v);
    v = av_clip(v, 0, 100);
    return av_clip(SDL_MIX_MAXVOLUME * v / 100, 0, SDL_MIX_MAXVOLUME);
}

// Returns a state with its reader thread already running, or null after undoing whatever was
// built. The new state is value-initialised, and that lets the teardown tell which parts were
// made.
PlayerState* create_player_state(const char* filename, const AVInputFormat* format)
{
    PlayerState* s = new (std::nothrow) PlayerState();
    if ( !s )
        return nullptr;
    bool ok = true;
    s->url = av_strdup(filename);
    ok = s->url != nullptr;
    s->forced_format = format;
    // Once a step fails, ok keeps the later ones from running. Each frame queue receives the
    // address of its packet queue before that queue is created.
    ok = ok && player_frame_queue_create(&s->picture_queue, &s->video_packets, 3, 1) >= 0;
    ok = ok && player_frame_queue_create(&s->subtitle_frames, &s->subtitle_packets, 16, 0) >= 0;
    ok = ok && player_frame_queue_create(&s->sample_queue, &s->audio_packets, 9, 1) >= 0;
    ok = ok && player_packet_queue_create(&s->video_packets) >= 0;
    ok = ok && player_packet_queue_create(&s->audio_packets) >= 0;
    ok = ok && player_packet_queue_create(&s->subtitle_packets) >= 0;
    if ( ok && !(s->reader_wakeup = SDL_CreateCond()) )
    {
        av_log(nullptr, AV_LOG_FATAL, "SDL_CreateCond(): %s\n", SDL_GetError());
        ok = false;
    }
    if ( ok )
    {
        // The audio and video clocks keep the address of their packet queue's serial; the external
        // clock has no queue and points at its own. The state therefore holds pointers into itself
        // and must not be copied or moved.
        clock_init(&s->video_clock, &s->video_packets.serial);
        clock_init(&s->audio_clock, &s->audio_packets.serial);
        clock_init(&s->external_clock, &s->external_clock.serial);
        s->audio_end_serial = -1;
        s->volume = start_volume();
        s->muted = 0;
        s->sync_mode = g_options.sync_type;
        // Comes last because the new thread works on s at once: queues, clocks, volume and sync
        // mode must all be set by then.
        s->reader_thread = SDL_CreateThread(read_thread_main, "read_thread", s);
        if ( !s->reader_thread )
        {
            av_log(nullptr, AV_LOG_FATAL, "SDL_CreateThread(): %s\n", SDL_GetError());
            ok = false;
        }
    }
    if ( !ok )
    {
        close_player_state(s);
        return nullptr;
    }
    return s;
}

// The desktop variant of full screen keeps the current screen resolution and stretches the window
// over it; 0 returns to a normal window. A redraw is requested so that a paused picture is drawn
// again as well.
void toggle_full_screen(PlayerState* s)
{
    g_options.full_screen = !g_options.full_screen;
    SDL_SetWindowFullscreen(g_display.window,
                            g_options.full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    s->redraw_needed = 1;
}

// Steps through modes 0 to 2 in a ring and stops at the first that can be shown: video needs a
// video stream, the other two need audio. With sound only, mode 2 goes to 0, which is rejected,
// and then to 1. Coming back to the current mode ends the search, so with nothing else to show the
// mode stays.
void advance_show_mode(PlayerState* s)
{
    int current = s->show_mode;
    int next = current;
    do
    {
        next = (next + 1) % 3;
    } while ( next != current && !((next == SHOW_MODE_VIDEO && s->video_stream) ||
                                   (next != SHOW_MODE_VIDEO && s->audio_stream)) );
    if ( current != next )
    {
        s->redraw_needed = 1;
        s->show_mode = next;
    }
}

// Goes through all filters first and then on to the next show mode. With two filters, index 0
// becomes 1; the next press resets it to 0 and advances the mode. Without filters the comparison
// is 0 < -1, so the mode advances directly.
void cycle_filters_or_show_mode(PlayerState* s)
{
    if ( s->show_mode == SHOW_MODE_VIDEO &&
         s->video_filter_index < g_options.video_filter_count - 1 )
    {
        int next = s->video_filter_index + 1;
        s->video_filter_index = next >= g_options.video_filter_count ? 0 : next;
    }
    else
    {
        s->video_filter_index = 0;
        advance_show_mode(s);
    }
}

// incr is in seconds, negative for backward. Nothing happens while no input is open.
void seek_relative(PlayerState* s, double incr)
{
    AVFormatContext* ic = s->input;
    if ( !ic )
        return;
    if ( g_options.seek_by_bytes )
    {
        // -1 marks a position not yet known. The last shown picture is asked first, then the last
        // sound, and the read position of the file comes last, since it runs ahead of what is
        // being played.
        int64_t pos = -1;
        if ( s->video_stream )
            pos = frame_queue_last_position(&s->picture_queue);
        if ( pos < 0 && s->audio_stream )
            pos = frame_queue_last_position(&s->sample_queue);
        if ( pos < 0 )
            pos = avio_tell(ic->pb);
        // Seconds become bytes here. At 800000 bits per second, 10 seconds are 10 * 100000 =
        // 1000000 bytes; without a known bit rate, 180000 bytes per second are assumed.
        if ( ic->bit_rate )
            incr *= ic->bit_rate / 8.0;
        else
            incr *= 180000.0;
        pos += static_cast<int64_t>(incr);
        request_seek(s, pos, static_cast<int64_t>(incr), true);
        return;
    }
    // The master clock can be NaN, meaning it has no valid time, and adding to it would stay NaN.
    // The last seek target, converted from microseconds to seconds, then serves as the starting
    // point.
    double pos = master_clock_time(s);
    if ( std::isnan(pos) )
        pos = static_cast<double>(s->last_seek_target) / AV_TIME_BASE;
    pos += incr;
    // Keeps a backward seek from going before the start of the input, which need not be zero.
    // There is no matching limit at the end.
    if ( ic->start_time != AV_NOPTS_VALUE &&
         pos < ic->start_time / static_cast<double>(AV_TIME_BASE) )
        pos = ic->start_time / static_cast<double>(AV_TIME_BASE);
    request_seek(s, static_cast<int64_t>(pos * AV_TIME_BASE),
                 static_cast<int64_t>(incr * AV_TIME_BASE), false);
}

// x is a horizontal position in the window. In a window 640 wide, x = 160 gives 0.25, so a 200
// second input is sought to 50 seconds. The width is tested first because it is the divisor.
void seek_to_fraction(PlayerState* s, double x)
{
    AVFormatContext* ic = s->input;
    if ( !ic || s->width <= 0 )
        return;
    // Without a known duration a fraction of time means nothing, so the same fraction of the file
    // size in bytes is used.
    if ( g_options.seek_by_bytes || ic->duration <= 0 )
    {
        int64_t size = avio_size(ic->pb);
        request_seek(s, static_cast<int64_t>(size * x / s->width), 0, true);
        return;
    }
    double frac = x / s->width;
    // Whole seconds, used for the log line only. The seek itself is computed below from the full
    // duration in microseconds.
    int total = static_cast<int>(ic->duration / 1000000LL);
    int target = static_cast<int>(frac * total);
    av_log(nullptr, AV_LOG_INFO,
           "Seek to %2.0f%% (%2d:%02d:%02d) of total duration (%2d:%02d:%02d)       \n", frac * 100,
           target / 3600, (target / 60) % 60, target % 60, total / 3600, (total / 60) % 60,
           total % 60);
    // The fraction counts from the beginning of the content, so the start time is added to get a
    // real timestamp: 50 seconds into an input that starts at 10 becomes 60 seconds.
    int64_t ts = static_cast<int64_t>(frac * ic->duration);
    if ( ic->start_time != AV_NOPTS_VALUE )
        ts += ic->start_time;
    request_seek(s, ts, 0, false);
}

// Handles the keys that do not quit. The input pointer is read once, so the null test and the
// chapter count refer to the same context.
void handle_key(PlayerState* s, SDL_Keycode key)
{
    AVFormatContext* ic = s->input;
    switch ( key )
    {
        case SDLK_f:
            toggle_full_screen(s);
            break;
        case SDLK_p:
        case SDLK_SPACE:
            flip_pause(s);
            // An explicit pause or resume ends frame stepping.
            s->stepping = 0;
            break;
        case SDLK_m:
            s->muted = !s->muted;
            break;
        case SDLK_KP_MULTIPLY:
        case SDLK_0:
            step_volume(s, 1);
            break;
        case SDLK_KP_DIVIDE:
        case SDLK_9:
            step_volume(s, -1);
            break;
        case SDLK_s:
            // Playback has to run for a next frame to come up, so a paused player is resumed
            // before stepping is switched on.
            if ( s->paused )
                flip_pause(s);
            s->stepping = 1;
            break;
        case SDLK_a:
            cycle_stream(s, AVMEDIA_TYPE_AUDIO);
            break;
        case SDLK_v:
            cycle_stream(s, AVMEDIA_TYPE_VIDEO);
            break;
        case SDLK_c:
            cycle_stream(s, AVMEDIA_TYPE_VIDEO);
            cycle_stream(s, AVMEDIA_TYPE_AUDIO);
            cycle_stream(s, AVMEDIA_TYPE_SUBTITLE);
            break;
        case SDLK_t:
            cycle_stream(s, AVMEDIA_TYPE_SUBTITLE);
            break;
        case SDLK_w:
            cycle_filters_or_show_mode(s);
            break;
        case SDLK_PAGEUP:
            // With a single chapter or none there is nowhere to jump, so the key falls back to ten
            // minutes.
            if ( ic && ic->nb_chapters > 1 )
                seek_to_chapter(s, 1);
            else
                seek_relative(s, 600.0);
            break;
        case SDLK_PAGEDOWN:
            if ( ic && ic->nb_chapters > 1 )
                seek_to_chapter(s, -1);
            else
                seek_relative(s, -600.0);
            break;
        case SDLK_LEFT:
            // An interval of 0 counts as not set and gives 10 seconds. A negative interval would
            // swap the directions of the two keys.
            seek_relative(s, g_options.seek_interval ? -g_options.seek_interval : -10.0);
            break;
        case SDLK_RIGHT:
            seek_relative(s, g_options.seek_interval ? g_options.seek_interval : 10.0);
            break;
        case SDLK_UP:
            seek_relative(s, 60.0);
            break;
        case SDLK_DOWN:
            seek_relative(s, -60.0);
            break;
        default:
            break;
    }
}

// Returns as soon as one event has been taken from the queue, and draws the picture in the
// meantime. This is where the display is driven, so a handler that runs for long in the event loop
// also holds up the picture.
void wait_for_event(PlayerState* s, SDL_Event* event)
{
    // Zero on entry, so the first pass draws without sleeping.
    double remaining = 0.0;
    SDL_PumpEvents();
    while ( !SDL_PeepEvents(event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) )
    {
        exit_if_terminated();
        if ( !g_display.cursor_hidden &&
             av_gettime_relative() - g_display.cursor_last_shown > kCursorHideDelayUs )
        {
            SDL_ShowCursor(0);
            g_display.cursor_hidden = true;
        }
        // Sound held for a first picture that does not come starts all the same.
        release_held_audio(s, kAudioHoldLimit);
        if ( remaining > 0.0 )
            av_usleep(static_cast<unsigned>(remaining * 1000000.0));
        // Set anew on each pass as the upper limit; refresh_video_display gets its address and can
        // change it to suit the next frame. The sleep happens at the next pass, after events were
        // checked once more.
        remaining = kRefreshRate;
        // While paused the picture does not change, so it is drawn only if something asked for it.
        if ( s->show_mode != SHOW_MODE_NONE && (!s->paused || s->redraw_needed) )
            refresh_video_display(s, &remaining);
        // SDL_PeepEvents only looks at the queue. Without pumping, new input from the window
        // system would never reach it.
        SDL_PumpEvents();
    }
}

// Serves button presses and motion alike: both bring the cursor back and restart its hide delay.
// Only the right button, pressed or held while moving, goes on to seek.
void handle_mouse(PlayerState* s, const SDL_Event& event)
{
    if ( event.type == SDL_MOUSEBUTTONDOWN )
    {
        if ( g_options.exit_on_mousedown )
            shutdown_player(s);
        if ( event.button.button == SDL_BUTTON_LEFT )
        {
            int64_t now = av_gettime_relative();
            if ( now - g_display.last_left_click <= kDoubleClickUs )
            {
                toggle_full_screen(s);
                s->redraw_needed = 1;
                // Cleared after a double-click so that a third quick click counts as a first one
                // and does not toggle full screen back.
                g_display.last_left_click = 0;
            }
            else
            {
                g_display.last_left_click = now;
            }
        }
    }
    if ( g_display.cursor_hidden )
    {
        SDL_ShowCursor(1);
        g_display.cursor_hidden = false;
    }
    g_display.cursor_last_shown = av_gettime_relative();
    double x;
    if ( event.type == SDL_MOUSEBUTTONDOWN )
    {
        if ( event.button.button != SDL_BUTTON_RIGHT )
            return;
        x = event.button.x;
    }
    else
    {
        // A motion event carries a mask of the buttons held, not a single button, so dragging with
        // the right button down keeps seeking.
        if ( !(event.motion.state & SDL_BUTTON_RMASK) )
            return;
        x = event.motion.x;
    }
    seek_to_fraction(s, x);
}

// Takes one event at a time until a quit condition calls shutdown_player. There is no other way
// out besides exit_if_terminated.
[[noreturn]] void run_event_loop(PlayerState* s)
{
    SDL_Event event;
    for ( ;; )
    {
        wait_for_event(s, &event);
        exit_if_terminated();
        switch ( event.type )
        {
            case SDL_KEYDOWN:
                // Tested before the width check below, so quitting also works before there is a
                // picture area.
                if ( g_options.exit_on_keydown || event.key.keysym.sym == SDLK_ESCAPE ||
                     event.key.keysym.sym == SDLK_q )
                    shutdown_player(s);
                // A width of 0 means the display size is not set yet, and the remaining keys are
                // ignored until it is.
                if ( !s->width )
                    break;
                handle_key(s, event.key.keysym.sym);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEMOTION:
                handle_mouse(s, event);
                break;
            case SDL_WINDOWEVENT:
                if ( event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED )
                {
                    // The new size goes into the options as well as the state, so a later reader
                    // of either sees the current window.
                    g_options.screen_width = s->width = event.window.data1;
                    g_options.screen_height = s->height = event.window.data2;
                    // The texture was made for the old size. The pointer is cleared after
                    // destruction so that neither the drawing code nor close_player_state touches
                    // the dead texture.
                    if ( s->visual_texture )
                    {
                        SDL_DestroyTexture(s->visual_texture);
                        s->visual_texture = nullptr;
                    }
                    s->redraw_needed = 1;
                }
                else if ( event.window.event == SDL_WINDOWEVENT_EXPOSED )
                {
                    s->redraw_needed = 1;
                }
                break;
            case SDL_QUIT:
                shutdown_player(s);
            case PLAYER_QUIT_EVENT:
                // The sender's code becomes the exit status, which lets playback that failed end
                // differently from playback that finished.
                shutdown_player(s, event.user.code);
            default:
                break;
        }
    }
}

// A GL renderer whose driver rasterises on the processor (Mesa's llvmpipe, softpipe or swrast,
// as on a virtual display) costs several times what SDL's own software renderer does, which
// writes into the window's shared-memory image directly.
bool renderer_rasterises_on_cpu(const SDL_RendererInfo& info)
{
    // Only SDL's two OpenGL drivers can hide a processor-based implementation that this test
    // recognises by name.
    if ( strcmp(info.name, "opengl") != 0 && strcmp(info.name, "opengles2") != 0 )
        return false;
    using GetString = const unsigned char* (*)(unsigned);
    // Looked up at run time through SDL, so the program needs no link to a GL library. The query
    // needs a current context, and without one the answer is simply "no".
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if ( !get_string || !SDL_GL_GetCurrentContext() )
        return false;
    constexpr unsigned kGlRenderer = 0x1F01;
    const char* name = reinterpret_cast<const char*>(get_string(kGlRenderer));
    return name && (strstr(name, "llvmpipe") || strstr(name, "softpipe") ||
                    strstr(name, "swrast") || strstr(name, "Software Rasterizer"));
}

// Replaces a renderer that rasterises on the processor with SDL's software one, unless the
// user chose the driver (SDL_RENDER_DRIVER) or the software one cannot be made.
void prefer_software_rendering()
{
    if ( SDL_GetHint(SDL_HINT_RENDER_DRIVER) ||
         !renderer_rasterises_on_cpu(g_display.renderer_info) )
        return;
    // SDL allows one renderer per window, so the old one must go before the new one is made. The
    // hint has to be set in between, because it is read when the software renderer sets up the
    // window's surface.
    SDL_DestroyRenderer(g_display.renderer);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    g_display.renderer = SDL_CreateRenderer(g_display.window, -1, SDL_RENDERER_SOFTWARE);
    // If the software renderer cannot be made, any available driver is taken, which may be the one
    // just dropped. The description is then read again, since create_window_and_renderer checks it
    // afterwards.
    if ( !g_display.renderer )
        g_display.renderer = SDL_CreateRenderer(g_display.window, -1, 0);
    if ( g_display.renderer )
        SDL_GetRendererInfo(g_display.renderer, &g_display.renderer_info);
}

// Window and renderer; false when the program must end (the reason is logged).
bool create_window_and_renderer()
{
    // The window starts hidden, so no empty frame appears before there is something to show.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if ( g_options.always_on_top )
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if ( g_options.borderless )
        flags |= SDL_WINDOW_BORDERLESS;
    else
        flags |= SDL_WINDOW_RESIZABLE;
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if ( g_options.hwaccel || g_options.enable_vulkan )
    {
        if ( !g_options.enable_vulkan )
        {
            av_log(nullptr, AV_LOG_INFO, "Enable vulkan renderer to support hwaccel %s\n",
                   g_options.hwaccel);
            g_options.enable_vulkan = 1;
        }
        // No GPU renderer exists in this program; the SDL renderer is used.
        av_log(nullptr, AV_LOG_WARNING,
               "Doesn't support vulkan renderer, fallback to SDL renderer\n");
        g_options.enable_vulkan = 0;
    }
    g_display.window =
        SDL_CreateWindow(kProgramName, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         g_display.default_width, g_display.default_height, flags);
    // Asks for smooth scaling. SDL reads this hint when a texture is created, so it must be set
    // before the first one.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if ( !g_display.window )
    {
        av_log(nullptr, AV_LOG_FATAL, "Failed to create window: %s", SDL_GetError());
        return false;
    }
    // First choice is a hardware renderer synchronised to the screen; the retry passes no flags
    // and accepts whatever SDL offers.
    g_display.renderer = SDL_CreateRenderer(g_display.window, -1,
                                            SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if ( !g_display.renderer )
    {
        av_log(nullptr, AV_LOG_WARNING,
               "Failed to initialize a hardware accelerated renderer: %s\n", SDL_GetError());
        g_display.renderer = SDL_CreateRenderer(g_display.window, -1, 0);
    }
    // SDL_GetRendererInfo returns 0 on success. prefer_software_rendering may swap the renderer
    // and can even leave it null, so the check after this block must look at the pointer again.
    if ( g_display.renderer && !SDL_GetRendererInfo(g_display.renderer, &g_display.renderer_info) )
    {
        prefer_software_rendering();
        av_log(nullptr, AV_LOG_VERBOSE, "Initialized %s renderer.\n", g_display.renderer_info.name);
    }
    if ( !g_display.renderer || !g_display.renderer_info.num_texture_formats )
    {
        av_log(nullptr, AV_LOG_FATAL, "Failed to create window or renderer: %s", SDL_GetError());
        return false;
    }
    return true;
}

} // namespace

// Runs the start-up steps in a fixed order and then stays in the event loop, which never returns;
// hence no return statement at the end. Failures before SDL is up return 1 directly.
int player_main(int argc, char** argv)
{
    const std::vector<cli_common::OptionEntry>& table = player_option_table();
    // Comes before any parsing, because the help option needs the program's name, table and
    // printer.
    cli_common::set_program_info({kProgramName, 2026, print_player_help, table.data()});
    cli_common::harden_dll_search_path();
    av_log_set_flags(AV_LOG_SKIP_REPEATED);
    if ( cli_common::parse_early_options(argc, argv, table.data()) < 0 )
        return 1;
    avdevice_register_all();
    avformat_network_init();

    std::signal(SIGINT, on_terminate_signal);
    std::signal(SIGTERM, on_terminate_signal);

    cli_common::print_program_banner(argc, argv, table.data());
    int ret = cli_common::parse_flat_options(nullptr, argc, argv, table.data(), opt_input_file);
    // AVERROR_EXIT means an option such as help has done its work and asked to stop, which is a
    // success and not an error.
    if ( ret < 0 )
        return ret == AVERROR_EXIT ? 0 : 1;
    if ( !option_values_playable() )
        return 1;
    if ( !g_options.input_filename )
    {
        av_log(nullptr, AV_LOG_INFO, "Simple media player\n");
        av_log(nullptr, AV_LOG_INFO, "usage: %s [options] input_file\n", kProgramName);
        av_log(nullptr, AV_LOG_INFO, "\n");
        av_log(nullptr, AV_LOG_FATAL, "An input file must be specified\n");
        av_log(nullptr, AV_LOG_FATAL, "Use -h to get full help or, even better, run 'man %s'\n",
               kProgramName);
        return 1;
    }
    // Without a display there is nothing to show pictures on, so video is switched off as a whole.
    if ( g_options.display_disable )
        g_options.video_disable = 1;
    // The event queue carries the end of playback and failures to the main loop: without a
    // window or sound nothing else would start it, and a run would wait for ever.
    Uint32 flags = SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_TIMER | SDL_INIT_EVENTS;
    // Audio is left out when disabled, so a machine without a sound device can still play.
    // Otherwise the ALSA buffer variable is set, but only if the user has not set it already.
    if ( g_options.audio_disable )
        flags &= ~SDL_INIT_AUDIO;
    else if ( !SDL_getenv("SDL_AUDIO_ALSA_SET_BUFFER_SIZE") )
        SDL_setenv("SDL_AUDIO_ALSA_SET_BUFFER_SIZE", "1", 1);
    if ( g_options.display_disable )
        flags &= ~SDL_INIT_VIDEO;
    if ( SDL_Init(flags) )
    {
        av_log(nullptr, AV_LOG_FATAL, "Could not initialize SDL - %s\n", SDL_GetError());
        av_log(nullptr, AV_LOG_FATAL, "(Did you set the DISPLAY variable?)\n");
        return 1;
    }
    // Ignored events never enter the queue, so they do not wake the loop. Any event the player
    // sends itself must therefore have a type other than SDL_USEREVENT.
    SDL_EventState(SDL_SYSWMEVENT, SDL_IGNORE);
    SDL_EventState(SDL_USEREVENT, SDL_IGNORE);
    // The window is made before the state, because creating the state starts the reader thread and
    // g_display should be complete by then.
    if ( !g_options.display_disable && !create_window_and_renderer() )
        shutdown_player(nullptr);

    g_state = create_player_state(g_options.input_filename, g_options.input_format);
    if ( !g_state )
    {
        av_log(nullptr, AV_LOG_FATAL, "Failed to initialize VideoState!\n");
        shutdown_player(nullptr);
    }
    run_event_loop(g_state);
}

} // namespace reeler
