/*
 * Moves frames from a producer to a consumer's output and keeps the filter lists and settings they
 * share. start() launches a worker in run(), which launches a reader in read_ahead(); the reader
 * pulls frames with next_frame() and queues them, and the worker scales, filters, delivers and
 * paces them. The mutexes split the state: transport for play position and speed, queue_mutex for
 * the queue, producer_mutex for the connected producer. When playback ends by itself, stop() is
 * still needed to join the worker and call finish(), and must come before another start().
 */
#include "service.hpp"

#include "files_read.hpp"
#include "numbers.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace vorn {

// Sizes are rounded down to even numbers of at least 2, so 321 becomes 320 and 1 becomes 2,
// because 4:2:0 planes halve both sides. A null profile recurses once at most, as the fallback is
// not null.
Format format_of(vorn_profile profile)
{
    Format f;
    if ( !profile )
    {
        // A refused VORN_PROFILE leaves the default numbers.
        if ( vorn_profile fallback = vorn_profile_init(nullptr) )
            f = format_of(fallback), vorn_profile_close(fallback);
    }
    else
    {
        f.width = std::max(2, profile->width) & ~1;
        f.height = std::max(2, profile->height) & ~1;
        f.fps_num = profile->frame_rate_num > 0 ? profile->frame_rate_num : 25;
        f.fps_den = profile->frame_rate_den > 0 ? profile->frame_rate_den : 1;
        f.sar_num = profile->sample_aspect_num > 0 ? profile->sample_aspect_num : 1;
        f.sar_den = profile->sample_aspect_den > 0 ? profile->sample_aspect_den : 1;
        f.colorspace = profile->colorspace;
    }
    return f;
}

// The kind is checked first because static_cast checks nothing itself. Null gives null, which
// read_ahead() relies on while no producer is connected.
Producer* as_producer(vorn_object* object)
{
    return object && object->kind() == vorn_service_producer_type ? static_cast<Producer*>(object)
                                                                  : nullptr;
}

Consumer* as_consumer(vorn_object* object)
{
    return object && object->kind() == vorn_service_consumer_type ? static_cast<Consumer*>(object)
                                                                  : nullptr;
}

// Links pass as filters too, so an object of link kind must derive from Filter.
Filter* as_filter(vorn_object* object)
{
    return object && (object->kind() == vorn_service_filter_type ||
                      object->kind() == vorn_service_link_type)
               ? static_cast<Filter*>(object)
               : nullptr;
}

Filter* enabled_filter(vorn_filter filter)
{
    Filter* f = as_filter(filter);
    return f && !switched_on(f->get("disable")) ? f : nullptr;
}

Service::~Service()
{
    for ( auto* filter : filters )
        vorn_properties_close(filter);
}

void Service::attach(vorn_filter filter)
{
    std::lock_guard lock(mutex);
    vorn_properties_inc_ref(filter);
    filters.push_back(filter);
}

FramePtr Service::apply_filters(FramePtr frame, int position)
{
    std::vector<vorn_filter> list;
    {
        std::lock_guard lock(mutex);
        // Filters run on a copy, outside the lock, so a slow one does not hold up attach(). The
        // handles stay valid because the service gives up its references only in its destructor.
        list = filters;
    }
    for ( auto* f : list )
        if ( Filter* filter = enabled_filter(f) )
            frame = filter->process(std::move(frame), position);
    return frame;
}

Producer::~Producer()
{
    vorn_consumer_close(own_consumer);
}

void Producer::property_changed(const std::string& name)
{
    // Other names return before the lock: set_speed() sets _speed while holding transport, and
    // locking it again here would deadlock. The updating flag does the same for set_in_and_out().
    if ( updating || (name != "in" && name != "out") )
        return;
    std::lock_guard lock(transport);
    if ( name == "in" )
        in = std::max(0, get_int("in"));
    else
        out = get_int("out", -1);
}

int Producer::out_point()
{
    int length = native_length();
    // Out of range means the last frame: with 100 frames, -1 and 150 both give 99. No frames gives
    // -1, which makes playtime() 0.
    if ( out < 0 || out >= length )
        return length - 1;
    return out;
}

void Producer::set_in_and_out(int new_in, int new_out)
{
    std::lock_guard lock(transport);
    in = std::max(0, new_in);
    out = new_out;
    updating = true;
    set_int("in", in);
    // The property gets the resolved point while out keeps the raw value, so -1 goes on following
    // native_length().
    set_int("out", out_point());
    updating = false;
}

FramePtr Producer::native_frame(int native_position)
{
    int length = native_length();
    if ( length > 0 )
        native_position = std::clamp(native_position, 0, length - 1);
    FramePtr frame = render(native_position);
    if ( !frame )
        frame = make_frame(format, native_position);
    return apply_filters(std::move(frame), native_position);
}

FramePtr Producer::frame_at(int index)
{
    FramePtr frame = native_frame(in + index);
    // Filters have seen the native position, but consumers count from the in point: with in at 5,
    // index 9 is native frame 14.
    frame->position = index;
    return frame;
}

int Producer::position()
{
    std::lock_guard lock(transport);
    return int(std::floor(play_position));
}

double Producer::speed()
{
    std::lock_guard lock(transport);
    return play_speed;
}

void Producer::seek(int position)
{
    std::lock_guard lock(transport);
    play_position = std::clamp(position, 0, std::max(0, playtime() - 1));
    // Makes the next frame count as new even if its index is unchanged.
    last_index = -1;
}

void Producer::set_speed(double speed)
{
    std::lock_guard lock(transport);
    play_speed = speed;
    set_double("_speed", speed);
}

bool Producer::next_frame(FramePtr& frame, bool& repeated)
{
    int index;
    double speed_now;
    {
        std::lock_guard lock(transport);
        index = int(std::floor(play_position));
        speed_now = play_speed;
        int total = playtime();
        if ( (speed_now > 0 && index >= total) || total <= 0 )
            return false;
        // Playing backwards stops at the first frame and waits there.
        if ( speed_now < 0 && index <= 0 )
        {
            index = 0;
            play_position = 0;
            play_speed = speed_now = 0;
        }
        index = std::clamp(index, 0, total - 1);
        // Fractions add up: at speed 0.5 the positions 0, 0.5 and 1 give indexes 0, 0 and 1, the
        // second marked repeated.
        play_position += speed_now;
        repeated = index == last_index;
        last_index = index;
    }
    // Rendering happens outside the lock so seek() need not wait for it. A new reader starts with
    // no frame while last_index may be left from an earlier run, hence the second test.
    if ( !repeated || !frame )
        frame = frame_at(index);
    return true;
}

Consumer::~Consumer()
{
    // The threads use source, so they are joined before it is closed. Virtual calls from here
    // reach Consumer's own versions, so a derived class needs stop() to have run before its own
    // part is destroyed.
    stop();
    vorn_producer_close(source);
}

void Consumer::connect(vorn_producer producer)
{
    std::lock_guard lock(producer_mutex);
    // Referenced before the old one is closed, so connecting the same producer again cannot drop
    // its last reference.
    if ( producer )
        vorn_properties_inc_ref(producer);
    vorn_producer_close(source);
    source = producer;
}

std::vector<std::string> Consumer::files_to_spare()
{
    std::vector<std::string> files = files_kept;
    std::lock_guard lock(producer_mutex);
    for ( std::string& file : files_read_by(source) )
        files.push_back(std::move(file));
    return files;
}

void Consumer::fatal(const std::string& message)
{
    vorn_log(VORN_LOG_ERROR, "%s\n", message.c_str());
    vorn_events_fire(this, "consumer-fatal-error", vorn_event_data_none());
}

// Absent settings pass. A scale of -1 on a consumer named sdl2 is refused with a text that starts
// "scale=-1 of sdl2: it must be".
std::string Consumer::kinds_refusal(std::initializer_list<const char*> switches,
                                    std::initializer_list<const char*> whole_numbers) const
{
    auto refusal = [&](const char* name, const char* what) {
        return std::string(name) + "=" + get(name) + " of " + get("vorn_service") +
               ": it must be " + what;
    };
    bool on = false;
    for ( const char* name : switches )
        if ( has(name) && !switch_value(get(name), on) )
            return refusal(name, "1 or 0 (yes or no, true or false, on or off)");
    int64_t number = 0;
    for ( const char* name : whole_numbers )
        if ( has(name) && !whole_number_within(get(name), std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max(), number) )
            return refusal(name, "a whole number");
    // Every consumer's output size is scaled by it; the host reads it before the start.
    if ( double scale = 0;
         has("scale") &&
         !number_within(get("scale"), 0, std::numeric_limits<double>::max(), scale) )
        return refusal("scale", "a number of 0 or more (0 keeps the profile's size)");
    return {};
}

std::string Consumer::settings_refusal() const
{
    return kinds_refusal({}, {});
}

int Consumer::start()
{
    if ( running )
        return 0;
    if ( std::string refused = settings_refusal(); !refused.empty() )
    {
        fatal(refused);
        return 1;
    }
    if ( !open() )
        return 1;
    opened = true;
    if ( !needs_thread() )
    {
        finish();
        // Cleared so that a later stop() does not call finish() a second time.
        opened = false;
        return 0;
    }
    running = true;
    worker = std::thread([this] { run(); });
    return 0;
}

void Consumer::stop()
{
    {
        std::lock_guard lock(queue_mutex);
        // Changed under the mutex so that a reader between testing its condition and going to
        // sleep cannot miss the wake-up.
        running = false;
        queue_changed.notify_all();
    }
    if ( worker.joinable() )
        worker.join();
    if ( opened.exchange(false) )
        finish();
}

void Consumer::purge()
{
    std::lock_guard lock(queue_mutex);
    // Clearing the queue misses a frame still being rendered or already popped; the new number
    // lets both threads recognise and drop it.
    ++generation;
    queue.clear();
    queue_changed.notify_all();
}

void Consumer::read_ahead()
{
    FramePtr frame;
    while ( running )
    {
        vorn_producer producer_handle;
        {
            std::lock_guard lock(producer_mutex);
            producer_handle = source;
            // A reference of its own keeps the producer alive through the render, even if
            // connect() replaces it meanwhile.
            if ( producer_handle )
                vorn_properties_inc_ref(producer_handle);
        }
        Producer* producer = as_producer(producer_handle);
        if ( !producer )
        {
            vorn_properties_close(producer_handle);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        // Read before rendering, so a purge() at any point during the render shows up as a
        // difference.
        unsigned rendered_for = generation;
        bool repeated = false;
        bool more = producer->next_frame(frame, repeated);
        vorn_properties_close(producer_handle);
        std::unique_lock lock(queue_mutex);
        queue_changed.wait(
            lock, [&] { return !running || queue.size() < 3 || generation != rendered_for; });
        // A purge while this frame was made: it belongs to the old position.
        if ( !running || generation != rendered_for )
            continue;
        // The end marker queues behind the last real frames, so they are still shown. Its frame
        // may be empty, which is why run() tests end before touching it.
        queue.push_back({frame, repeated, !more, rendered_for});
        queue_changed.notify_all();
        if ( !more )
            break;
    }
}

void Consumer::run()
{
    using clock = std::chrono::steady_clock;
    auto next = clock::now();
    const auto frame_time = std::chrono::duration<double>(1.0 / format.fps());
    thread_open();
    reader = std::thread([this] { read_ahead(); });
    while ( running )
    {
        Queued item;
        {
            std::unique_lock lock(queue_mutex);
            // The condition ignores running, so after stop() on an empty queue it is the 20 ms
            // timeout that lets the loop see the change.
            if ( !queue_changed.wait_for(lock, std::chrono::milliseconds(20),
                                         [&] { return !queue.empty(); }) )
                continue;
            item = queue.front();
            queue.pop_front();
            queue_changed.notify_all();
        }
        if ( item.end )
            break;
        if ( item.generation != generation )
            continue;
        if ( get_int("refresh") )
        {
            set_int("refresh", 0);
            // A refresh has a still picture delivered as if it were new.
            item.repeated = false;
        }
        FramePtr out = item.frame;
        if ( out->width != format.width || out->height != format.height )
            out = scale_frame(*out, format.width, format.height);
        // The reader keeps this frame and queues it again when an index repeats, so filtering it
        // in place would apply the filters twice.
        if ( !filters.empty() )
            out = apply_filters(copy_frame(*out), out->position);
        deliver(out, item.repeated);
        shown = item.frame->position;
        if ( real_time() )
        {
            // Deadlines build on each other, so small delays are caught up: at 25 fps each adds 40
            // ms. Beyond 200 ms behind, five such frames, the schedule restarts from now instead
            // of rushing.
            next += std::chrono::duration_cast<clock::duration>(frame_time);
            auto now = clock::now();
            if ( next > now )
                std::this_thread::sleep_until(next);
            else if ( now - next > std::chrono::milliseconds(200) )
                next = now;
        }
    }
    running = false;
    // Wakes a reader waiting on a full queue, or the join below would not return.
    queue_changed.notify_all();
    if ( reader.joinable() )
        reader.join();
    {
        std::lock_guard lock(queue_mutex);
        queue.clear();
    }
    thread_close();
}

} // namespace vorn
