// The thread queue, the sync queue and the scheduler under real concurrency, built with
// ThreadSanitizer: several senders and a receiver on one queue, demuxer and muxer tasks
// exchanging packets through the scheduler, and a stop while sources are still running.
#include "mediatools/dezadi/scheduler.h"
#include "mediatools/dezadi/sync_queue.h"
#include "mediatools/dezadi/thread_queue.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace dezadi;

// Ends the process if a test hangs: a deadlock must fail, not stall the suite.
struct Watchdog
{
    // SIGALRM is not handled here, so after 90 seconds it ends the whole process. The destructor
    // cancels it, also when an ASSERT leaves the test early.
    Watchdog() { alarm(90); }
    ~Watchdog() { alarm(0); }
};

// The caller owns the packet and must free it. Times are in milliseconds with a duration of 1;
// tests that need real spans overwrite the duration.
AVPacket* packet_with(int64_t dts, int size)
{
    AVPacket* p = av_packet_alloc();
    av_new_packet(p, size);
    p->dts = p->pts = dts;
    p->duration = 1;
    p->time_base = AVRational{1, 1000};
    return p;
}

// Four threads push 2000 packets each through a queue far smaller than that, so senders and
// receiver keep waiting for each other. Only the order within a stream is checked, as the streams
// may mix in any way.
TEST(DezadiThreadQueue, SendersOnSeveralStreamsKeepTheirOrder)
{
    Watchdog w;
    constexpr int kStreams = 4, kPerStream = 2000;
    ThreadQueue* tq = thread_queue_alloc(kStreams, 8, object_pool_alloc_packets(), packet_move);
    ASSERT_TRUE(tq);
    std::vector<std::thread> senders;
    for ( int s = 0; s < kStreams; s++ )
        senders.emplace_back([tq, s] {
            for ( int i = 0; i < kPerStream; i++ )
            {
                AVPacket* p = packet_with(i, 16);
                EXPECT_EQ(thread_queue_send(tq, s, p), 0);
                // The sender still owns the packet struct after the send and frees it, whatever
                // became of its contents.
                av_packet_free(&p);
            }
            thread_queue_send_finish(tq, s);
        });
    std::vector<int64_t> next(kStreams, 0);
    int ended = 0;
    AVPacket* p = av_packet_alloc();
    for ( ;; )
    {
        int idx;
        int r = thread_queue_receive(tq, &idx, p);
        if ( r == AVERROR_EOF )
        {
            // EOF comes in two forms: with a stream index, that one stream has ended; with a
            // negative index, the whole queue has, and the loop may stop.
            if ( idx < 0 )
                break;
            // The end of a stream must come after all of its packets, so the next expected dts is
            // already 2000.
            EXPECT_EQ(next[idx], kPerStream);
            ended++;
            continue;
        }
        ASSERT_EQ(r, 0);
        EXPECT_EQ(p->dts, next[idx]++);
        av_packet_unref(p);
    }
    EXPECT_EQ(ended, kStreams);
    for ( auto& t : senders )
        t.join();
    av_packet_free(&p);
    thread_queue_free(&tq);
}

TEST(DezadiThreadQueue, ReceiverCloseReleasesABlockedSender)
{
    Watchdog w;
    ThreadQueue* tq = thread_queue_alloc(1, 8, object_pool_alloc_packets(), packet_move);
    std::array<std::atomic<int>, 9> results;
    // 1 is neither success nor an error code, so it marks a send that has not returned yet.
    for ( auto& result : results )
        result.store(1);
    std::atomic<int> entered{0};
    std::thread sender([&] {
        for ( int i = 0; i < 9; i++ )
        {
            AVPacket* p = packet_with(i, 4);
            // Stored before the send. Once it reads 9, the first eight sends have returned and
            // their results are in place, while the ninth is blocked or about to be.
            entered.store(i + 1);
            results[i].store(thread_queue_send(tq, 0, p));
            av_packet_free(&p);
        }
    });
    // Eight fit; the ninth, once sent, can only end when the receiver gives up on the stream.
    while ( entered.load() < 9 )
        std::this_thread::yield();
    for ( int i = 0; i < 8; i++ )
        EXPECT_EQ(results[i].load(), 0) << i;
    EXPECT_EQ(results[8].load(), 1) << "the ninth send returned while the queue was full";
    // The sender can only be joined after this call: with the queue full and nobody receiving, the
    // ninth send would wait for good.
    thread_queue_receive_finish(tq, 0);
    sender.join();
    EXPECT_EQ(results[8].load(), AVERROR_EOF);
    AVPacket* p = packet_with(0, 4);
    // The stream has already answered EOF once, so sending on it again counts as misuse and gives
    // EINVAL rather than a second EOF.
    EXPECT_EQ(thread_queue_send(tq, 0, p), AVERROR(EINVAL));
    av_packet_free(&p);
    thread_queue_free(&tq);
}

// Stream 0 brings ten packets of 100 ms and ends at 1000 ms. Stream 1 offers twenty, of which
// those at 0 to 900 ms pass and those from 1000 ms on are refused, ten of each.
TEST(DezadiSyncQueue, ShortestEndsTheLongerStreamAtTheShorterOnesEnd)
{
    SyncQueue* sq = sync_queue_alloc(SYNC_QUEUE_PACKETS, 10000000, nullptr);
    ASSERT_EQ(sync_queue_add_stream(sq, 1), 0);
    ASSERT_EQ(sync_queue_add_stream(sq, 1), 1);
    AVPacket* out = av_packet_alloc();
    int released[2] = {0, 0};
    // Asking for stream -1 takes whatever is ready on either one, and the result is the index of
    // the stream it came from. The negative result that ends the loop is handed back, so the last
    // call can tell EOF from a mere wait for input.
    auto drain = [&] {
        int r;
        while ( (r = sync_queue_receive(sq, -1, out)) >= 0 )
        {
            released[r]++;
            av_packet_unref(out);
        }
        return r;
    };
    for ( int i = 0; i < 10; i++ )
    {
        AVPacket* p = packet_with(i * 100, 8);
        p->duration = 100;
        ASSERT_EQ(sync_queue_send(sq, 0, p), 0);
        av_packet_free(&p);
        drain();
    }
    ASSERT_EQ(sync_queue_send(sq, 0, nullptr), 0); // stream 0 ends at 1000 ms
    int refused = 0;
    for ( int i = 0; i < 20; i++ )
    {
        AVPacket* p = packet_with(i * 100, 8);
        p->duration = 100;
        refused += sync_queue_send(sq, 1, p) == AVERROR_EOF;
        av_packet_free(&p);
        drain();
    }
    // Stream 1 was never ended with a null packet; the end of stream 0 alone must finish the
    // queue.
    EXPECT_EQ(drain(), AVERROR_EOF);
    EXPECT_EQ(released[0], 10);
    EXPECT_EQ(released[1], 10);
    EXPECT_EQ(refused, 10);
    av_packet_free(&out);
    sync_queue_free(&sq);
}

// Both channels of sample i hold first_value + i, so a sample's value tells its place in the whole
// run. The longest run is 12288 samples, which fits in 16 bits without wrapping.
AVFrame* audio_frame(int64_t pts, int samples, int first_value)
{
    AVFrame* f = av_frame_alloc();
    f->format = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&f->ch_layout, 2);
    f->sample_rate = 48000;
    f->nb_samples = samples;
    f->pts = pts;
    f->time_base = AVRational{1, 48000};
    // The buffer size is worked out from the format, channel layout and sample count, so these
    // must be set before this call.
    av_frame_get_buffer(f, 0);
    auto* data = reinterpret_cast<int16_t*>(f->data[0]);
    for ( int i = 0; i < samples; i++ )
        data[2 * i] = data[2 * i + 1] = static_cast<int16_t>(first_value + i);
    return f;
}

TEST(DezadiSyncQueue, AudioLeavesInFramesOfTheRequestedSize)
{
    // Short frames are gathered by copying; long aligned frames are cut by reference.
    struct Case
    {
        int in_samples, in_frames;
    };
    for ( Case c : {Case{960, 10}, Case{4096, 3}} )
    {
        SyncQueue* sq = sync_queue_alloc(SYNC_QUEUE_FRAMES, 10000000, nullptr);
        ASSERT_EQ(sync_queue_add_stream(sq, 0), 0);
        sync_queue_set_frame_samples(sq, 0, 1024);
        std::vector<AVFrame*> out;
        AVFrame* f = av_frame_alloc();
        auto drain = [&] {
            while ( sync_queue_receive(sq, 0, f) >= 0 )
            {
                // The clone holds its own reference to the samples, so it outlives the unref of f.
                out.push_back(av_frame_clone(f));
                av_frame_unref(f);
            }
        };
        for ( int i = 0; i < c.in_frames; i++ )
        {
            AVFrame* in = audio_frame(i * c.in_samples, c.in_samples, i * c.in_samples);
            ASSERT_EQ(sync_queue_send(sq, 0, in), 0);
            av_frame_free(&in);
            drain();
        }
        // The null frame ends the stream and lets the short remainder out: 10 x 960 = 9600 samples
        // make nine frames of 1024 and one of 384. 3 x 4096 divides evenly into twelve.
        ASSERT_EQ(sync_queue_send(sq, 0, nullptr), 0);
        drain();
        int total = c.in_samples * c.in_frames;
        ASSERT_EQ(out.size(), static_cast<size_t>((total + 1023) / 1024)) << c.in_samples;
        for ( size_t i = 0; i < out.size(); i++ )
        {
            int expected = FFMIN(1024, total - static_cast<int>(i) * 1024);
            EXPECT_EQ(out[i]->nb_samples, expected) << i;
            EXPECT_EQ(out[i]->pts, static_cast<int64_t>(i) * 1024) << i;
            EXPECT_EQ(out[i]->pkt_duration, expected) << i;
            // The samples run on without a gap or a repeat across the cuts.
            auto* data = reinterpret_cast<const int16_t*>(out[i]->data[0]);
            // Checks the left channel of the first sample and the right channel of the last. In
            // the 9600 case the last frame must run from 9216 to 9599.
            EXPECT_EQ(data[0], static_cast<int16_t>(i * 1024)) << i;
            EXPECT_EQ(data[2 * (expected - 1) + 1], static_cast<int16_t>(i * 1024 + expected - 1))
                << i;
            av_frame_free(&out[i]);
        }
        av_frame_free(&f);
        sync_queue_free(&sq);
    }
}

// Objects handed to the scheduler's tasks; they log with their own class.
const AVClass source_class = make_log_class("TestSource", av_default_item_name);

struct Source
{
    // Must stay the first member: av_log finds the class by reading the pointer at the start of
    // the object. The same holds for Sink.
    const AVClass* klass = &source_class;
    Scheduler* sch = nullptr;
    unsigned index = 0;
    int streams = 0;
    int packets = 0; // per stream; negative: until the scheduler stops it
};

struct Sink
{
    const AVClass* klass = &source_class;
    Scheduler* sch = nullptr;
    unsigned index = 0;
    // Atomic because a test polls these counts while the muxer task is running. The plain members
    // below are read by the tests only after scheduler_stop.
    std::atomic<int> received[4] = {};
    std::vector<int64_t> last_dts;
    int headers = 0;
    bool ordered = true;
};

// Sends one packet per stream in turn, each 40 ms after the last. Being told to stop, by EXIT or
// EOF, is a normal end and returns 0; any other error is returned as the task's own.
int source_task(void* arg)
{
    auto* s = static_cast<Source*>(arg);
    AVPacket* p = av_packet_alloc();
    for ( int i = 0; s->packets < 0 || i < s->packets; i++ )
        for ( int st = 0; st < s->streams; st++ )
        {
            av_new_packet(p, 32);
            p->stream_index = st;
            p->dts = p->pts = i * 40;
            p->duration = 40;
            p->time_base = AVRational{1, 1000};
            int r = scheduler_demux_send(s->sch, s->index, p, 0);
            av_packet_unref(p);
            if ( r == AVERROR_EXIT || r == AVERROR_EOF )
            {
                av_packet_free(&p);
                return 0;
            }
            if ( r < 0 )
            {
                av_packet_free(&p);
                return r;
            }
        }
    av_packet_free(&p);
    return 0;
}

int sink_task(void* arg)
{
    auto* s = static_cast<Sink*>(arg);
    AVPacket* p = av_packet_alloc();
    for ( ;; )
    {
        int r = scheduler_mux_receive(s->sch, s->index, p);
        // Checked before the result, because EOF alone is ambiguous: with a negative index
        // everything has ended, with a valid one only that stream has.
        if ( p->stream_index < 0 )
            break;
        if ( r == AVERROR_EOF )
        {
            scheduler_mux_receive_finish(s->sch, s->index, p->stream_index);
            continue;
        }
        int st = p->stream_index;
        s->received[st]++;
        // The dts must rise strictly within a stream. AV_NOPTS_VALUE stands for no packet yet, so
        // the first one is not compared.
        if ( s->last_dts[st] != AV_NOPTS_VALUE && p->dts <= s->last_dts[st] )
            s->ordered = false;
        s->last_dts[st] = p->dts;
        av_packet_unref(p);
    }
    av_packet_free(&p);
    return 0;
}

int sink_header(void* arg)
{
    static_cast<Sink*>(arg)->headers++;
    return 0;
}

// Two demuxers of two streams each feed one muxer of four streams.
struct Graph
{
    Scheduler* sch = scheduler_alloc();
    Source sources[2];
    Sink sink;

    explicit Graph(int packets, size_t held_bytes = 50 * 1024 * 1024)
    {
        sink.sch = sch;
        sink.index = scheduler_add_muxer(sch, sink_task, sink_header, &sink, 0, 0);
        for ( unsigned d = 0; d < 2; d++ )
        {
            // The scheduler's tasks keep the addresses of the sources and the sink, so a Graph
            // must stay where it was built.
            Source& s = sources[d];
            s.sch = sch;
            s.streams = 2;
            s.packets = packets;
            s.index = scheduler_add_demuxer(sch, source_task, &s);
            for ( int st = 0; st < 2; st++ )
            {
                int ds = scheduler_add_demux_stream(sch, s.index);
                int ms = scheduler_add_mux_stream(sch, sink.index);
                scheduler_set_mux_buffering(sch, sink.index, ms, held_bytes, 128);
                EXPECT_EQ(scheduler_connect(sch, sch_demux_node(s.index, ds),
                                            sch_mux_node(sink.index, ms)),
                          0);
            }
        }
        sink.last_dts.assign(4, AV_NOPTS_VALUE);
    }
    // The scheduler is freed in the destructor's body, before the members its tasks point to are
    // destroyed.
    ~Graph() { scheduler_free(&sch); }
};

TEST(DezadiScheduler, PacketsFlowFromTwoDemuxersIntoOneMuxerInOrder)
{
    Watchdog w;
    Graph g(500);
    // Two streams are ready before the start, two after: the muxer starts with the last.
    ASSERT_EQ(scheduler_mux_stream_ready(g.sch, g.sink.index, 0), 0);
    ASSERT_EQ(scheduler_mux_stream_ready(g.sch, g.sink.index, 1), 0);
    ASSERT_EQ(scheduler_start(g.sch), 0);
    // The delay lets the sources run while two streams are not ready, so packets have to be held
    // and then delivered complete and in order.
    std::thread late([&] {
        usleep(20000);
        EXPECT_EQ(scheduler_mux_stream_ready(g.sch, g.sink.index, 2), 0);
        EXPECT_EQ(scheduler_mux_stream_ready(g.sch, g.sink.index, 3), 0);
    });
    int64_t pos = AV_NOPTS_VALUE;
    // A result of 0 means that the run is still going on; anything else ends the loop.
    while ( !scheduler_wait(g.sch, 10000, &pos) )
    {}
    late.join();
    EXPECT_EQ(scheduler_stop(g.sch, &pos), 0);
    EXPECT_EQ(g.sink.headers, 1);
    for ( const auto& n : g.sink.received )
        EXPECT_EQ(n.load(), 500);
    EXPECT_TRUE(g.sink.ordered);
    // The last packet starts at 499 * 40 = 19960 ms and lasts 40 ms, so the position ends at 20
    // seconds, in microseconds.
    EXPECT_EQ(pos, 500 * 40 * 1000);
}

TEST(DezadiScheduler, StopEndsEndlessSourcesAndJoinsEveryThread)
{
    Watchdog w;
    Graph g(-1);
    for ( unsigned st = 0; st < 4; st++ )
        ASSERT_EQ(scheduler_mux_stream_ready(g.sch, g.sink.index, st), 0);
    ASSERT_EQ(scheduler_start(g.sch), 0);
    int64_t pos = AV_NOPTS_VALUE;
    // Runs until every stream has delivered something; the sources never end by themselves.
    auto all_flowing = [&] {
        for ( const auto& n : g.sink.received )
            if ( !n.load() )
                return false;
        return true;
    };
    // The wait must return 0 each time, since endless sources may not let the run finish before
    // the stop.
    while ( !all_flowing() )
        EXPECT_EQ(scheduler_wait(g.sch, 5000, &pos), 0);
    EXPECT_EQ(scheduler_stop(g.sch, &pos), 0);
    for ( const auto& n : g.sink.received )
        EXPECT_GT(n.load(), 0);
    EXPECT_TRUE(g.sink.ordered);
}

TEST(DezadiScheduler, HeldPacketsBeyondTheLimitFailTheSender)
{
    Watchdog w;
    // The limit of 0 held bytes makes the waiting packets exceed it early, long before the 1000
    // per stream are sent.
    Graph g(1000, 0);
    // Stream 3 never becomes ready, so the muxer never starts and packets pile up.
    for ( unsigned st = 0; st < 3; st++ )
        ASSERT_EQ(scheduler_mux_stream_ready(g.sch, g.sink.index, st), 0);
    ASSERT_EQ(scheduler_start(g.sch), 0);
    int64_t pos;
    while ( !scheduler_wait(g.sch, 10000, &pos) )
    {}
    // The sender's failure ends the run, which lets the loop above finish, and the stop then
    // reports that error. No header may have been written.
    EXPECT_EQ(scheduler_stop(g.sch, &pos), AVERROR(ENOSPC));
    EXPECT_EQ(g.sink.headers, 0);
}

TEST(DezadiScheduler, UnconnectedDemuxerStreamFailsTheStart)
{
    Scheduler* sch = scheduler_alloc();
    Source s;
    s.sch = sch;
    s.index = scheduler_add_demuxer(sch, source_task, &s);
    scheduler_add_demux_stream(sch, s.index);
    // The stream was added but never passed to scheduler_connect, so the start itself has to
    // refuse the graph.
    EXPECT_EQ(scheduler_start(sch), AVERROR(EINVAL));
    scheduler_free(&sch);
}

} // namespace
