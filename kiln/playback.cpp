// The playback loop on the main thread: keys from the console, standard input or the SDL
// window become transport actions; a status line shows where we are.
#include "kiln.h"

#include <SDL2/SDL.h>

#include "compat/output_guard/stop_signals.h"

#include <csignal>
#include <cstring>
#include <ctime>

// Runs the main-thread loop that turns keys and signals into changes of the producer and consumer
// until one of them ends. Keys from the terminal, standard input or the SDL window all go through
// transport_action, which sets speed and position and tells the JACK filter, if there is one.
// JACK's own start and stop events come back through listeners that find the producer by a
// property on the consumer. The "done" property on the producer is the shared stop flag: the quit
// key, a closed window and a stop signal all set it, and the loop tests it on each pass.
vorn_producer g_producer = nullptr;

namespace {

// Written in a signal handler and read by the loop, hence the volatile sig_atomic_t.
volatile std::sig_atomic_t stop_requested = 0;

void stop_handler(int)
{
    // Only flags: the loop marks the producer done on its next pass, and a render cut short
    // leaves the file it would have replaced as it was.
    stop_requested = 1;
    output_guard::keep_old_files();
}

// Gives the terminal its settings back, then raises the same signal again with the default action,
// so the process still ends by that signal and its parent sees the true cause.
void abnormal_exit_handler(int signum)
{
    term_exit();
    std::signal(signum, SIG_DFL);
    std::raise(signum);
}

void install(int signum, void (*handler)(int))
{
    // Zeroed flags mean no SA_RESTART: a blocking read is interrupted by the signal instead of
    // being resumed.
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signum, &action, nullptr);
}

void fire(vorn_filter jack, const char* name, vorn_event_data data)
{
    vorn_events_fire(jack, name, data);
}

void sleep_40ms()
{
    // 40,000,000 ns is 40 ms, so the loop makes at most about 25 passes a second where it waits
    // here.
    struct timespec interval = {0, 40000000};
    nanosleep(&interval, nullptr);
}

// Wraps the key as the one-character string transport_action expects; a key of 0 makes an empty
// string, which is ignored there.
void send_key(vorn_producer producer, int key)
{
    char text[2] = {char(key), 0};
    transport_action(producer, text);
}

// Printed by run_playback. The speeds shown must match the cases '1' to '9' in transport_action.
const char* const key_box[] = {
    "+-----+ +-----+ +-----+ +-----+ +-----+ +-----+ +-----+ +-----+ +-----+\n",
    "|1=-10| |2= -5| |3= -2| |4= -1| |5=  0| |6=  1| |7=  2| |8=  5| |9= 10|\n",
    "+-----+ +-----+ +-----+ +-----+ +-----+ +-----+ +-----+ +-----+ +-----+\n",
    "+---------------------------------------------------------------------+\n",
    "|               H = back 1 minute,  L = forward 1 minute              |\n",
    "|                 h = previous frame,  l = next frame                 |\n",
    "|           g = start of clip, j = next clip, k = previous clip       |\n",
    "|                0 = restart, q = quit, space = play                  |\n",
    "+---------------------------------------------------------------------+\n",
};

} // namespace

void install_abnormal_exit_handlers()
{
    install(SIGSEGV, abnormal_exit_handler);
    install(SIGILL, abnormal_exit_handler);
    install(SIGABRT, abnormal_exit_handler);
}

// Also handed to consumers as their "transport_callback", so it finds all it needs through
// properties of the producer: the consumer by "transport_consumer", and through that the JACK
// filter. Anything but a string of exactly one character changes neither speed nor position.
void transport_action(vorn_producer producer, char* value)
{
    vorn_properties multitrack =
        static_cast<vorn_properties>(vorn_properties_get_data(producer, "multitrack", nullptr));
    vorn_consumer consumer = static_cast<vorn_consumer>(
        vorn_properties_get_data(producer, "transport_consumer", nullptr));
    vorn_filter jack =
        static_cast<vorn_filter>(vorn_properties_get_data(consumer, "jack_filter", nullptr));
    // Read before any case acts, so the relative moves below start from where the producer stood
    // when the key came.
    int position = producer ? vorn_producer_position(producer) : 0;
    // Raised while the action runs; both ways out set it back to 0. The loop prints no status
    // while it is set.
    vorn_properties_set_int(producer, "stats_off", 1);
    if ( !value || std::strlen(value) != 1 )
    {
        vorn_properties_set_int(producer, "stats_off", 0);
        return;
    }
    double fps = vorn_producer_get_fps(producer);
    switch ( value[0] )
    {
        case 'q':
        case 'Q':
            vorn_properties_set_int(producer, "done", 1);
            fire(jack, "jack-stop", vorn_event_data_none());
            break;
        case '0':
            vorn_producer_set_speed(producer, 1);
            vorn_producer_seek(producer, 0);
            vorn_consumer_purge(consumer);
            fire(jack, "jack-seek", vorn_event_data_from_int(0));
            break;
        case '1':
            vorn_producer_set_speed(producer, -10);
            break;
        case '2':
            vorn_producer_set_speed(producer, -5);
            break;
        case '3':
            vorn_producer_set_speed(producer, -2);
            break;
        case '4':
            vorn_producer_set_speed(producer, -1);
            break;
        case '5':
            // Pauses on the frame after the one the consumer reports, not where the producer has
            // got to: with the consumer at 100 and the producer at 110, the seek goes to 101.
            vorn_producer_set_speed(producer, 0);
            vorn_consumer_purge(consumer);
            vorn_producer_seek(producer, vorn_consumer_position(consumer) + 1);
            fire(jack, "jack-stop", vorn_event_data_none());
            break;
        case '6':
        case ' ':
            // With JACK attached and playback paused, the speed stays 0 here. on_jack_started is
            // what sets it to 1, and it would answer a speed that is already nonzero with
            // "jack-stop".
            if ( !jack || vorn_producer_get_speed(producer) != 0 )
                vorn_producer_set_speed(producer, 1);
            vorn_consumer_purge(consumer);
            fire(jack, "jack-start", vorn_event_data_none());
            break;
        case '7':
            vorn_producer_set_speed(producer, 2);
            break;
        case '8':
            vorn_producer_set_speed(producer, 5);
            break;
        case '9':
            vorn_producer_set_speed(producer, 10);
            break;
        case 'd':
            if ( multitrack )
            {
                // Starts at -1 so that a first clip at frame 0 is not taken for a repeat. The list
                // ends when the next index gives the same frame as the one before.
                int last = -1;
                std::fprintf(stderr, "\n");
                for ( int i = 0;; ++i )
                {
                    int frame = vorn_multitrack_clip(multitrack, vorn_whence_relative_start, i);
                    if ( frame == last )
                        break;
                    std::fprintf(stderr, "%d: %d\n", i, frame);
                    last = frame;
                }
            }
            break;
        case 'g':
            if ( multitrack )
            {
                position = vorn_multitrack_clip(multitrack, vorn_whence_relative_current, 0);
                vorn_producer_seek(producer, position);
                vorn_consumer_purge(consumer);
                fire(jack, "jack-seek", vorn_event_data_from_int(position));
            }
            break;
        case 'H':
        case 'L':
            if ( producer )
            {
                // One minute in frames, cut to a whole number: 1500 at 25 fps, so 'H' at frame
                // 2000 goes to 500. At 30000/1001 fps the step is 1798.
                position += int((value[0] == 'H' ? -60 : 60) * fps);
                vorn_consumer_purge(consumer);
                vorn_producer_seek(producer, position);
                fire(jack, "jack-seek", vorn_event_data_from_int(position));
            }
            break;
        case 'h':
            if ( producer )
            {
                // Steps back and pauses in one go, even while playing: from frame 100 it stops at
                // 99. JACK is told to stop before it is told the new frame.
                position -= 1;
                vorn_producer_set_speed(producer, 0);
                vorn_consumer_purge(consumer);
                vorn_producer_seek(producer, position);
                fire(jack, "jack-stop", vorn_event_data_none());
                fire(jack, "jack-seek", vorn_event_data_from_int(position));
            }
            break;
        case 'j':
        case 'k':
            if ( multitrack )
            {
                position = vorn_multitrack_clip(multitrack, vorn_whence_relative_current,
                                                value[0] == 'j' ? 1 : -1);
                vorn_consumer_purge(consumer);
                vorn_producer_seek(producer, position);
                fire(jack, "jack-seek", vorn_event_data_from_int(position));
            }
            break;
        case 'l':
            if ( producer )
            {
                vorn_consumer_purge(consumer);
                // While playing, the first press only pauses; the next ones, at speed 0, move on
                // one frame each, from 100 to 101.
                if ( vorn_producer_get_speed(producer) != 0 )
                {
                    vorn_producer_set_speed(producer, 0);
                    fire(jack, "jack-stop", vorn_event_data_none());
                }
                else
                {
                    position += 1;
                    vorn_producer_seek(producer, position);
                    fire(jack, "jack-seek", vorn_event_data_from_int(position));
                }
            }
            break;
        default:
            break;
    }
    // Reached after unknown keys too, since they fall to the default case and not to the early
    // return.
    vorn_properties_set_int(consumer, "refresh", 1);
    vorn_properties_set_int(producer, "stats_off", 0);
}

// The owner is the consumer itself, as play registers it. play reads "kiln_error" back after the
// loop and returns it as the exit status.
void on_fatal_error(vorn_properties, void* owner, vorn_event_data)
{
    auto consumer = static_cast<vorn_consumer>(owner);
    vorn_properties_set_int(consumer, "done", 1);
    vorn_properties_set_int(consumer, "kiln_error", 1);
}

namespace {

// Moves the owner's producer to a frame at a speed, as the JACK transport asked.
void follow_transport(vorn_consumer consumer, vorn_producer producer, double speed,
                      vorn_event_data data)
{
    // The event data carries the frame to go to. Both JACK listeners end here, with speed 1 for a
    // start and 0 for a stop.
    vorn_producer_set_speed(producer, speed);
    vorn_consumer_purge(consumer);
    vorn_producer_seek(producer, vorn_event_data_to_int(data));
    vorn_properties_set_int(consumer, "refresh", 1);
}

// settle_consumer stores this pointer without a destructor, so the consumer does not own the
// producer. It is null when no producer was set, and both listeners then do nothing.
vorn_producer transport_producer(vorn_consumer consumer)
{
    return static_cast<vorn_producer>(
        vorn_properties_get_data(consumer, "transport_producer", nullptr));
}

} // namespace

void on_jack_started(vorn_properties, void* owner, vorn_event_data data)
{
    auto consumer = static_cast<vorn_consumer>(owner);
    vorn_producer producer = transport_producer(consumer);
    if ( !producer )
        return;
    // A start that arrives while the producer is already moving is answered with a stop to JACK,
    // and the producer's speed and position are left alone.
    if ( vorn_producer_get_speed(producer) != 0 )
    {
        auto jack =
            static_cast<vorn_filter>(vorn_properties_get_data(consumer, "jack_filter", nullptr));
        vorn_events_fire(jack, "jack-stop", vorn_event_data_none());
        return;
    }
    follow_transport(consumer, producer, 1, data);
}

// Pauses the producer on the frame JACK stopped at.
void on_jack_stopped(vorn_properties, void* owner, vorn_event_data data)
{
    auto consumer = static_cast<vorn_consumer>(owner);
    if ( vorn_producer producer = transport_producer(consumer) )
        follow_transport(consumer, producer, 0, data);
}

// Expects a consumer that play has already connected and started. Returns with the consumer
// stopped; play then puts the terminal back with term_exit.
void run_playback(vorn_consumer consumer, vorn_producer producer)
{
    // From here these signals ask for an orderly stop, replacing the handling SDL_main set up for
    // the time before playback.
    install(SIGINT, stop_handler);
    install(SIGTERM, stop_handler);
    // These three are read once, from properties settle_consumer put on the consumer, so changing
    // them during playback has no effect on this loop.
    int silent = vorn_properties_get_int(consumer, "silent");
    int progress = vorn_properties_get_int(consumer, "progress");
    int is_getc = vorn_properties_get_int(consumer, "kiln_getc");
    int total_length = vorn_producer_get_playtime(producer);
    int last_position = 0;

    // If playback is over before the first pass, this leaves before the terminal mode is changed
    // or the key box is printed.
    if ( vorn_properties_get_int(producer, "done") || vorn_consumer_is_stopped(consumer) )
    {
        vorn_consumer_stop(consumer);
        return;
    }
    if ( !progress && !silent )
    {
        // In getc mode keys come through stdio, so the terminal keeps its line mode and echo.
        if ( !is_getc )
            term_init();
        for ( const char* line : key_box )
            std::fputs(line, stderr);
    }
    while ( !vorn_properties_get_int(producer, "done") && !vorn_consumer_is_stopped(consumer) )
    {
        // Done here because the handler itself only sets a flag. The rest of this pass still runs;
        // the loop condition then sees "done".
        if ( stop_requested && g_producer )
            vorn_properties_set_int(g_producer, "done", 1);
        if ( !progress && !is_getc )
        {
            int value = term_read();
            // term_read gives 0 when no key is waiting, which makes an empty string that
            // transport_action turns away. The call is therefore made on idle passes as well.
            if ( value != -1 )
            {
                char string[2] = {char(value), 0};
                transport_action(producer, string);
            }
        }
        else if ( is_getc )
        {
            int value = std::getc(stdin);
            // The end of standard input counts as 'q', so a pipe that runs dry ends playback
            // instead of feeding EOF for ever. getc blocks, so in this mode a pass waits for the
            // next character.
            send_key(producer, value == EOF ? 'q' : value);
        }

        SDL_Event event;
        // Empties the whole event queue on each pass, so several keys pressed within one pause are
        // all acted on, in order.
        while ( SDL_PollEvent(&event) )
        {
            switch ( event.type )
            {
                case SDL_QUIT:
                    vorn_properties_set_int(producer, "done", 1);
                    break;
                case SDL_WINDOWEVENT:
                    // Only the "sdl2" consumer is told the new window size. The empty string
                    // stands in for a missing service name, as strcmp must not be given null.
                    if ( (event.window.event == SDL_WINDOWEVENT_RESIZED ||
                          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) &&
                         std::strcmp(vorn_properties_get(consumer, "vorn_service") ?: "", "sdl2") ==
                             0 )
                    {
                        vorn_properties_set_int(consumer, "window_width", event.window.data1);
                        vorn_properties_set_int(consumer, "window_height", event.window.data2);
                    }
                    break;
                case SDL_KEYDOWN:
                    // Keeps to the ASCII key codes; SDL gives arrows and function keys far larger
                    // values, which would not fit the char in send_key.
                    if ( event.key.keysym.sym > 0 && event.key.keysym.sym < 128 )
                    {
                        int key = event.key.keysym.sym;
                        // SDL reports the unshifted letter, so Shift is applied by hand: 'h' is
                        // 104, and 104 - 32 = 72 is 'H'. This turns "next to the previous frame"
                        // keys into the one-minute jumps.
                        if ( event.key.keysym.mod & (KMOD_LSHIFT | KMOD_RSHIFT) )
                            key -= 32;
                        send_key(producer, key);
                    }
                    break;
            }
        }

        if ( !silent )
        {
            if ( vorn_properties_get_int(producer, "stats_off") )
            {
                // Goes round without the pause at the end of the loop. In this mode the waiting is
                // done while reading the key: term_read sleeps 40 ms when there is none, and getc
                // blocks.
                if ( progress == 0 )
                    continue;
            }
            else if ( progress == 0 )
            {
                std::fprintf(stderr, "Current Position: %10d\r", vorn_consumer_position(consumer));
                std::fflush(stderr);
                continue;
            }
            else
            {
                int position = vorn_producer_position(producer);
                // Prints only when the position has passed the highest one shown, so a repeated
                // frame or a move backwards adds no line.
                if ( position > last_position )
                {
                    // Whole-number percentage: frame 50 of 200 gives 25, and the last frame, 199,
                    // gives 99. A length of 0 prints 0 instead of dividing by it. Mode 2 puts each
                    // report on its own line; mode 1 rewrites the same one.
                    std::fprintf(stderr, "Current Frame: %10d, percentage: %10d%c", position,
                                 total_length > 0 ? position * 100 / total_length : 0,
                                 progress == 2 ? '\n' : '\r');
                    last_position = position;
                }
                std::fflush(stderr);
            }
        }
        // Reached only when silent or in a progress mode; the interactive status line has gone
        // round already.
        sleep_40ms();
    }
    // Moves off the status line, which may have ended in a carriage return, so that later output
    // does not overwrite it.
    if ( !silent )
        std::fprintf(stderr, "\n");
    vorn_consumer_stop(consumer);
}
