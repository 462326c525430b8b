/*
 * Provides the outputs that show frames in a window, drop them, or pass them on to several other
 * outputs, and the factory that picks an output by its service id. A consumer is opened first,
 * then gets frames through deliver between thread_open and thread_close, and lets go of its output
 * in finish. The multi consumer builds its children with the same factory and hands these calls on
 * to them, so a child goes through the same stages as a consumer running alone.
 */
#include "consumers.hpp"

#include "compat/output_guard/output_guard.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace vorn {

vorn_consumer make_avformat_consumer(const Format& format, const std::string& arg);

namespace {

class NullConsumer : public Consumer
{
public:
    using Consumer::Consumer;
    bool open() override { return true; }
    void deliver(const FramePtr&, bool) override {}
    // An unset property reads as 0, so this consumer is not real time unless asked.
    bool real_time() override { return get_int("real_time") > 0; }
    std::string settings_refusal() const override { return kinds_refusal({}, {"real_time"}); }
};

// The window and its renderer are made and destroyed on the thread that starts and stops
// the consumer (the host's main thread, which also pumps the window's events); the
// consumer's own thread only draws into it, with the software renderer, which needs no
// drawing context bound to a thread.
class Sdl2Consumer : public Consumer
{
public:
    using Consumer::Consumer;
    // Stopping has to happen here, while the overrides and SDL members of this class still exist.
    ~Sdl2Consumer() override { stop(); }

    bool open() override
    {
        if ( SDL_InitSubSystem(SDL_INIT_VIDEO) < 0 )
        {
            fatal(std::string("sdl2: no display: ") + SDL_GetError());
            return false;
        }
        // Without a display SDL falls back to drawing nowhere; only play like that on request.
        const char* driver = SDL_GetCurrentVideoDriver();
        // A driver named in SDL_VIDEODRIVER counts as the request, so a run without a screen can
        // still be had by setting it.
        if ( driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) &&
             !std::getenv("SDL_VIDEODRIVER") )
        {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            fatal("sdl2: no display to open a window on (DISPLAY is not set?)");
            return false;
        }
        // Missing sound is only logged and the picture plays on; thread_open checks whether the
        // audio subsystem came up.
        if ( SDL_InitSubSystem(SDL_INIT_AUDIO) < 0 )
            vorn_log(VORN_LOG_VERBOSE, "sdl2: no sound output: %s\n", SDL_GetError());
        int w = get_int("window_width", 0), h = get_int("window_height", 0);
        if ( w <= 0 || h <= 0 )
        {
            // Widens by the pixel aspect so the picture keeps its shape on square screen pixels:
            // 720x576 with pixels of 16:15 opens a window of 768x576. The 0.5 rounds to the
            // nearest pixel.
            w = int(format.width * double(format.sar_num) / format.sar_den + 0.5);
            h = format.height;
        }
        window =
            SDL_CreateWindow(get("window_title").empty() ? "kiln" : get("window_title").c_str(),
                             SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
        if ( window )
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if ( renderer )
        {
            // Drawing is scaled to this logical size, so resizing the window keeps the aspect and
            // adds bars where needed.
            SDL_RenderSetLogicalSize(renderer, w, h);
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_IYUV, SDL_TEXTUREACCESS_STREAMING,
                                        format.width, format.height);
        }
        // Each step above runs only when the one before it worked, so a missing texture stands for
        // a failure of any of the three. The error text is read before close_window makes further
        // SDL calls.
        if ( !texture )
        {
            fatal(std::string("sdl2: cannot open a window: ") + SDL_GetError());
            close_window();
            return false;
        }
        return true;
    }

    bool real_time() override { return true; }

    void thread_open() override
    {
        if ( SDL_WasInit(SDL_INIT_AUDIO) && !get_int("audio_off") )
        {
            SDL_AudioSpec want{}, have{};
            want.freq = kSampleRate;
            want.format = AUDIO_F32SYS;
            want.channels = kChannels;
            want.samples = 1024;
            // With no changes allowed in the last argument, SDL converts to the wanted format
            // itself, so what it reports in have needs no look.
            device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            if ( device )
                SDL_PauseAudioDevice(device, 0);
        }
    }

    void deliver(const FramePtr& frame, bool repeated) override
    {
        if ( !texture )
            return;
        // The texture still holds the last picture, so a repeated frame is drawn again without an
        // upload, and its sound is not queued a second time.
        if ( !repeated )
            SDL_UpdateYUVTexture(texture, nullptr, frame->plane[0].data(), frame->linesize(0),
                                 frame->plane[1].data(), frame->linesize(1), frame->plane[2].data(),
                                 frame->linesize(2));
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        if ( device && !repeated && !get_int("audio_off") )
        {
            // More than half a second waiting means we fell behind: start afresh.
            if ( SDL_GetQueuedAudioSize(device) > kSampleRate * kChannels * sizeof(float) / 2 )
                SDL_ClearQueuedAudio(device);
            SDL_QueueAudio(device, frame->audio.data(),
                           Uint32(frame->audio.size() * sizeof(float)));
        }
    }

    void thread_close() override
    {
        // An id of 0 means no device was opened, and resetting it lets a later thread_open start
        // afresh.
        if ( device )
            SDL_CloseAudioDevice(device);
        device = 0;
    }

    void finish() override { close_window(); }

private:
    // Copes with a half-made window, and clears the pointers so a second call does nothing. The
    // texture goes before its renderer and the renderer before its window, as each belongs to the
    // next.
    void close_window()
    {
        if ( texture )
            SDL_DestroyTexture(texture);
        if ( renderer )
            SDL_DestroyRenderer(renderer);
        if ( window )
            SDL_DestroyWindow(window);
        texture = nullptr;
        renderer = nullptr;
        window = nullptr;
    }

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_AudioDeviceID device = 0;
};

// Sends each frame to a list of child consumers, which it makes in open from the property sets
// named "0", "1" and so on. It owns the children until the next open or its destructor closes
// them. A fatal error in one child marks the whole run as failed.
class MultiConsumer : public Consumer
{
public:
    using Consumer::Consumer;
    ~MultiConsumer() override
    {
        // The run has to end before the children go, since it delivers to them.
        stop();
        for ( auto* child : children )
            vorn_consumer_close(child);
    }

    bool open() override
    {
        // Children of an earlier run are closed here, not in finish, so opening again builds new
        // ones from the current sets.
        for ( auto* child : children )
            vorn_consumer_close(child);
        children.clear();
        child_failed = false;
        if ( open_children() )
            return true;
        // What the children opened before one failed would stay half-made.
        for ( auto* child : children )
            as_consumer(child)->abandon();
        return false;
    }

private:
    bool open_children()
    {
        // Two encoders writing one file would leave only one of them, or neither whole.
        if ( std::string twice = file_written_twice(); !twice.empty() )
        {
            fatal("multi: " + twice);
            return false;
        }
        for ( int i = 0;; ++i )
        {
            auto* set = static_cast<vorn_properties>(get_data(std::to_string(i)));
            // The first gap ends the list: with sets "0", "1" and "3", only two children are made.
            if ( !set )
                break;
            std::string id = set->get("vorn_service");
            vorn_consumer child = make_consumer(format, id, set->get("target"));
            if ( !child )
            {
                fatal("multi: no consumer service \"" + id + "\"");
                return false;
            }
            // A sub-consumer that fails (a write that did not go through) fails the run.
            vorn_events_listen(child, this, "consumer-fatal-error", forward_fatal_error);
            as_consumer(child)->confine_output(output_project);
            as_consumer(child)->keep_clear_of(files_to_spare());
            // Entries that hold only data are not copied. The service and target are left out
            // because make_consumer has already been given them.
            for ( auto& entry : set->snapshot() )
                if ( entry.has_value && entry.name != "vorn_service" && entry.name != "target" )
                    child->set(entry.name, entry.value);
            // These come after the child's own settings, so a value set on the multi consumer wins
            // over one in the sub-consumer's set.
            for ( auto& name : {"audio_off", "window_width", "window_height"} )
                if ( has(name) )
                    child->set(name, get(name));
            // The child joins the list before it is checked and opened, so that if either fails,
            // open abandons it with the others and it is closed later.
            children.push_back(child);
            if ( std::string refused = as_consumer(child)->settings_refusal(); !refused.empty() )
            {
                fatal("multi: " + refused);
                return false;
            }
            if ( !as_consumer(child)->open() )
            {
                fatal("multi: consumer \"" + id + "\" cannot start");
                return false;
            }
        }
        // Playing to nobody would end as a success with nothing written.
        if ( children.empty() )
        {
            fatal(
                "multi: no consumers to send the frames to (sub-consumer sets \"0\", \"1\", ...)");
            return false;
        }
        return true;
    }

public:
    bool real_time() override
    {
        // One real-time child makes the whole group real time.
        for ( auto* child : children )
            if ( as_consumer(child)->real_time() )
                return true;
        return false;
    }
    void thread_open() override
    {
        for ( auto* child : children )
            as_consumer(child)->thread_open();
    }
    void thread_close() override
    {
        for ( auto* child : children )
            as_consumer(child)->thread_close();
    }
    void deliver(const FramePtr& frame, bool repeated) override
    {
        for ( auto* child : children )
            as_consumer(child)->deliver(frame, repeated);
    }
    // Once one output failed the run has failed: the others, cut short with it, go too. Each
    // is written out before any takes its place, so a later one's failure reaches them all.
    void finish() override
    {
        for ( auto* child : children )
            as_consumer(child)->write_out();
        // If the second of two children fails in write_out, child_failed is already set when the
        // first is settled, so both are told the run failed.
        for ( auto* child : children )
            as_consumer(child)->settle(!child_failed);
    }

private:
    static void forward_fatal_error(vorn_properties, void* owner, vorn_event_data data)
    {
        // The flag is set before the event goes on, so a listener that reacts to it finds the
        // failure recorded. It is atomic because a child may report from a thread other than the
        // one that reads it.
        static_cast<MultiConsumer*>(owner)->child_failed = true;
        vorn_events_fire(static_cast<MultiConsumer*>(owner), "consumer-fatal-error", data);
    }

    // Why two of the sub-consumers may not run together: they write one file. Empty when
    // they may.
    std::string file_written_twice()
    {
        // Each avformat target is held against all the earlier ones, so with three of them the
        // third is compared with the first and the second. Other services are passed over, and the
        // first missing set ends the search with an empty answer.
        std::vector<std::string> targets;
        for ( int i = 0;; ++i )
        {
            auto* set = static_cast<vorn_properties>(get_data(std::to_string(i)));
            if ( !set )
                return {};
            if ( set->get("vorn_service") != "avformat" )
                continue;
            const std::string target = set->get("target");
            for ( const std::string& earlier : targets )
                if ( std::string twice =
                         output_guard::written_twice("Output", target, "output", earlier);
                     !twice.empty() )
                    return twice;
            targets.push_back(target);
        }
    }

    std::vector<vorn_consumer> children;
    std::atomic<bool> child_failed = false;
};

} // namespace

// Returns null for an unknown id, which callers have to check. The avformat consumer takes its
// target as an argument; the others get it as the "target" property, and only when it is not
// empty.
vorn_consumer make_consumer(const Format& format, const std::string& id, const std::string& arg)
{
    Consumer* consumer = nullptr;
    if ( id == "avformat" )
        consumer = static_cast<Consumer*>(make_avformat_consumer(format, arg));
    else if ( id == "sdl2" )
        consumer = new Sdl2Consumer(format);
    else if ( id == "null" )
        consumer = new NullConsumer(format);
    else if ( id == "multi" )
        consumer = new MultiConsumer(format);
    else
        return nullptr;
    consumer->set("vorn_service", id);
    if ( !arg.empty() && id != "avformat" )
        consumer->set("target", arg);
    return consumer;
}

} // namespace vorn
