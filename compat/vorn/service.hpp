// Service kinds behind the handles: producers render frames at a position of their own
// timeline, filters change frames, consumers pull frames on a thread of their own.
#pragma once

#include "frame.hpp"
#include "object.hpp"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace vorn {

// Frames of a producer that has no length of its own (a colour, a still picture) until its in
// and out points say otherwise.
constexpr int kUnboundedLength = 15000;

Format format_of(vorn_profile profile);

struct Service : vorn_object_s
{
    explicit Service(const Format& f) : format(f) {}
    ~Service() override;
    // Runs the attached filters over a frame.
    FramePtr apply_filters(FramePtr frame, int position);
    void attach(vorn_filter filter);

    Format format;
    std::vector<vorn_filter> filters;
};

struct Filter : Service
{
    using Service::Service;
    vorn_service_type kind() const override { return vorn_service_filter_type; }
    virtual FramePtr process(FramePtr frame, int position) = 0;
};

struct Producer : Service
{
    using Service::Service;
    ~Producer() override;
    vorn_service_type kind() const override { return vorn_service_producer_type; }
    void property_changed(const std::string& name) override;

    // Frames of the whole media, ignoring in and out points.
    virtual int native_length() = 0;
    // The frame at a native position, at the format's size.
    virtual FramePtr render(int native_position) = 0;
    // Media properties for profile adaptation; false when the producer has no picture.
    virtual bool media_format(Format&) { return false; }

    FramePtr native_frame(int native_position);
    // Frame `index` counted from the in point, filters applied.
    FramePtr frame_at(int index);
    int in_point() const { return in; }
    int out_point();
    int playtime() { return std::max(0, out_point() - in + 1); }
    void set_in_and_out(int new_in, int new_out);

    // Transport, used by the consumer that plays this producer.
    int position();
    double speed();
    void seek(int position);
    void set_speed(double speed);
    // The frame at the current position; moves on by the speed. False at the end.
    bool next_frame(FramePtr& frame, bool& repeated);

    vorn_consumer own_consumer = nullptr;

protected:
    int in = 0;
    int out = -1;
    std::mutex transport;
    double play_position = 0;
    double play_speed = 1;
    int last_index = -1;
    bool updating = false;
};

struct Consumer : Service
{
    using Service::Service;
    ~Consumer() override;
    vorn_service_type kind() const override { return vorn_service_consumer_type; }

    int start();
    void stop();
    bool is_stopped() const { return !running; }
    void connect(vorn_producer producer);
    void purge();
    int position() const { return shown; }

    // Prepares the output; false on failure (after firing "consumer-fatal-error").
    virtual bool open() = 0;
    // Output that just prints or does nothing needs no thread: false from needs_thread.
    virtual bool needs_thread() { return true; }
    virtual void deliver(const FramePtr& frame, bool repeated) = 0;
    virtual void finish() {}
    // Drops what open() prepared when the run ends before it started, as a sibling consumer
    // could not open: nothing it made is left behind.
    virtual void abandon() {}
    // finish() in two steps, for a consumer fed with others: write_out() writes what is left,
    // then settle() keeps what was written, or drops it when keep is false (a sibling failed).
    virtual void write_out() { finish(); }
    virtual void settle(bool) {}
    virtual bool real_time() { return false; }
    // Set-up and tear-down on the consumer's own thread (window systems want that).
    virtual void thread_open() {}
    virtual void thread_close() {}
    void fatal(const std::string& message);
    // Why a setting of this consumer cannot be used, or empty. Text that is no value of its
    // kind would read as 0 and quietly do something else.
    virtual std::string settings_refusal() const;

    // A consumer named inside a project file writes nothing but a new file in the project's
    // folder: the name of that project file, or empty.
    void confine_output(const std::string& project) { output_project = project; }
    // Files written by nothing this consumer writes, beside those its producer reads: a
    // consumer fed by another keeps clear of what the other's producer reads.
    void keep_clear_of(std::vector<std::string> files) { files_kept = std::move(files); }
    std::vector<std::string> files_to_spare();

protected:
    // The refusal of the first of these settings that is no switch or no whole number.
    std::string kinds_refusal(std::initializer_list<const char*> switches,
                              std::initializer_list<const char*> whole_numbers) const;
    void run();
    // Renders frames ahead of the output on a thread of its own, a few at most.
    void read_ahead();
    struct Queued
    {
        FramePtr frame;
        bool repeated;
        bool end;
        unsigned generation;
    };
    std::deque<Queued> queue;
    std::mutex queue_mutex;
    std::condition_variable queue_changed;
    std::atomic<unsigned> generation{0};
    std::thread reader;
    std::thread worker;
    std::atomic<bool> running{false};
    std::atomic<bool> opened{false};
    std::atomic<int> shown{0};
    std::mutex producer_mutex;
    vorn_producer source = nullptr;
    std::string output_project;
    std::vector<std::string> files_kept;
};

// The filter, when it is one and its "disable" is not set.
Filter* enabled_filter(vorn_filter filter);

Producer* as_producer(vorn_object* object);
Consumer* as_consumer(vorn_object* object);
Filter* as_filter(vorn_object* object);

} // namespace vorn
