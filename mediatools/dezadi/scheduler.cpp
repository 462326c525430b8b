// The transcoding graph's scheduler: a pipeline of worker threads, one per node (demuxer,
// decoder, filtergraph, encoder, muxer), joined by bounded thread-safe queues, which gives
// back-pressure for free: a full queue blocks its producer. On top of that, flow control
// ("chokes"): a demuxer whose streams run more than kChokeTolerance (100 ms) ahead of the
// slowest output stream waits, so one fast input cannot fill memory while another lags.
// A muxer's streams are held in a pre-mux queue until every stream of the file is ready and
// its header written. Task threads report their end through task_finished, which closes the
// queues downstream so that each consumer sees end of stream in turn.
#include "mediatools/dezadi/scheduler.h"

#include "mediatools/cli_common/platform.h"
#include "mediatools/dezadi/thread_queue.h"

#include <pthread.h>

#include <atomic>
#include <cstring>

namespace dezadi {

// Declared ahead because task_thread_entry calls it, while its body needs the helpers that are
// defined after that function.
int task_finished(Scheduler* sch, SchedulerNode node);

namespace {

// In microseconds, the unit packet_end_us gives to the last_dts values it is compared with.
constexpr int64_t kChokeTolerance = 100000;

// One node's thread and what it runs. thread_running tells join_task whether there is a thread to
// join; a task that was not started still has to go through task_finished there.
struct SchedulerTask
{
    Scheduler* parent;
    SchedulerNode node;
    SchedulerTaskFunction func;
    void* func_arg;
    pthread_t thread;
    int thread_running;
};

// Holds a source back. choked is read without the lock on the fast path, but changed under it.
// choked_old and choked_new are scratch values of update_chokes and belong to choke_lock, not to
// the lock in here.
struct ChokeWaiter
{
    pthread_mutex_t lock;
    pthread_cond_t cond;
    std::atomic<int> choked;
    int choked_old;
    int choked_new;
};

// dst and dst_done run in parallel and have nb_dst entries. dst_done is allocated only in
// scheduler_start, when no more destinations can be added; a set entry means that destination has
// had its end and gets nothing more.
struct SchDemuxStream
{
    SchedulerNode* dst;
    uint8_t* dst_done;
    int nb_dst;
};

struct SchDemux
{
    // av_log finds the AVClass through the first field of the object it is given, so klass has to
    // stay first here and in the other node types.
    const AVClass* klass;
    SchDemuxStream* streams;
    int nb_streams;
    SchedulerTask task;
    ChokeWaiter waiter;
    // Carries the extra references when a stream has several destinations. It is reused for every
    // packet and belongs to the demuxer's thread.
    AVPacket* fanout_packet;
    int task_done;
};

// The pre-mux fields are guarded by mux_init_lock until the muxer has started; last_dts and
// source_finished are guarded by choke_lock, because update_chokes reads them for all streams from
// whichever thread calls it.
struct SchMuxStream
{
    SchedulerNode src;
    // The node the chokes act on: the source itself for a copied stream, or the source of the
    // stage for a converted one. It is filled in by scheduler_start.
    SchedulerNode src_sched;
    AVFifo* premux_fifo; // AVPacket* entries; nullptr marks end of stream
    int premux_max_packets;
    size_t premux_bytes;
    size_t premux_byte_threshold;
    int closed_before_start;
    // End time (dts plus duration) of the last packet sent on, in microseconds; AV_NOPTS_VALUE
    // until a packet with a dts has passed.
    int64_t last_dts;
    int source_finished;
};

struct SchMux
{
    const AVClass* klass;
    SchMuxStream* streams;
    int nb_streams;
    int nb_streams_ready;
    int (*init)(void*);
    SchedulerTask task;
    // Set only after the pre-mux queues have been emptied into the muxer's queue. A sender that
    // sees it set may skip mux_init_lock and write to the queue directly.
    std::atomic<int> started;
    ThreadQueue* queue;
    int queue_size;
};

// A conversion stage: its packets come from one demuxed stream (none when its decoders are
// nodes of their own), its packets go to one muxer stream. A decoder of stages (input_only)
// takes packets from its demuxed stream and sends nothing on through the scheduler.
struct SchDec
{
    const AVClass* klass;
    SchedulerNode src;
    SchedulerNode dst;
    int input_only;
    // A stage that is fed by nothing (its graph makes its own frames) is held back like a
    // demuxer.
    int choked_like_a_source;
    // Initialised only when choked_like_a_source is set, so it must not be waited on or destroyed
    // otherwise.
    ChokeWaiter waiter;
    SchedulerTask task;
    ThreadQueue* queue;
    // Atomic because the end of the output can be asked for more than once; the first to set it
    // sends the end.
    std::atomic<int> dst_finished;
};

const AVClass dec_class = make_log_class(
    "SchDec", av_default_item_name, offsetof(SchDec, task) + offsetof(SchedulerTask, func_arg));
const AVClass demux_class = make_log_class(
    "SchDemux", av_default_item_name, offsetof(SchDemux, task) + offsetof(SchedulerTask, func_arg));
const AVClass mux_class = make_log_class(
    "SchMux", av_default_item_name, offsetof(SchMux, task) + offsetof(SchedulerTask, func_arg));
const AVClass scheduler_class = make_log_class("Scheduler", av_default_item_name);

} // namespace

// While UNINIT the graph may still be built, and a muxer whose streams are all ready is left for
// scheduler_start to initialise. STOPPED keeps scheduler_stop_if_started from joining the threads
// a second time.
enum SchedulerState
{
    SCH_STATE_UNINIT,
    SCH_STATE_STARTED,
    SCH_STATE_STOPPED
};

struct Scheduler
{
    const AVClass* klass;
    SchDemux* demux;
    unsigned nb_demux;
    SchMux* mux;
    unsigned nb_mux;
    SchDec* dec;
    unsigned nb_dec;
    // Which decoder node feeds which stage node, for the chokes.
    struct StageLink
    {
        unsigned input, stage;
    } * stage_links;
    int nb_stage_links;
    // Points into the demux and dec arrays. Growing either array can move its elements, so no node
    // may be added after the list has been made.
    ChokeWaiter** source_waiters;
    int nb_source_waiters;
    unsigned nb_mux_initialised;
    // Guards the ready and initialised counts and the change from pre-mux queue to muxer queue.
    pthread_mutex_t mux_init_lock;
    unsigned nb_mux_done;
    pthread_mutex_t done_lock;
    pthread_cond_t done_cond;
    char* sdp_path;
    int sdp_all_rtp;
    int (*write_sdp)(const char*);
    SchedulerState state;
    std::atomic<int> terminating;
    std::atomic<int> task_failed;
    // Guards what update_chokes works from: last_dts, source_finished, task_done and the scratch
    // fields of the waiters.
    pthread_mutex_t choke_lock;
    // Atomic so that scheduler_wait can read the position without taking choke_lock.
    std::atomic<int64_t> trailing_dts;
};

namespace {

void task_init(Scheduler* sch, SchedulerTask* task, SchedulerNodeKind type, unsigned idx,
               SchedulerTaskFunction func, void* arg)
{
    task->parent = sch;
    task->node = {type, idx, 0};
    task->func = func;
    task->func_arg = arg;
}

int waiter_init(ChokeWaiter* w)
{
    w->choked.store(0);
    if ( pthread_mutex_init(&w->lock, nullptr) )
        return AVERROR(ENOMEM);
    if ( pthread_cond_init(&w->cond, nullptr) )
    {
        pthread_mutex_destroy(&w->lock);
        return AVERROR(ENOMEM);
    }
    return 0;
}

void waiter_uninit(ChokeWaiter* w)
{
    pthread_mutex_destroy(&w->lock);
    pthread_cond_destroy(&w->cond);
}

// The flag is changed and signalled under the lock, so a thread that has just tested it and is
// about to sleep cannot miss the wake-up.
void waiter_set(ChokeWaiter* w, int choked)
{
    pthread_mutex_lock(&w->lock);
    w->choked.store(choked);
    pthread_cond_signal(&w->cond);
    pthread_mutex_unlock(&w->lock);
}

// 1 when the waiter gave up because the scheduler is terminating.
int waiter_wait(Scheduler* sch, ChokeWaiter* w)
{
    // Once the scheduler terminates, a source stops even when it is not held back.
    if ( !w->choked.load() )
        return sch->terminating.load();
    pthread_mutex_lock(&w->lock);
    // Both conditions are tested again after each wake-up. At shutdown the flag is still 1, and it
    // is the terminating test that ends the loop.
    while ( w->choked.load() && !sch->terminating.load() )
        pthread_cond_wait(&w->cond, &w->lock);
    int terminating = sch->terminating.load();
    pthread_mutex_unlock(&w->lock);
    return terminating;
}

// The waiters of everything the chokes hold back: demuxers and stages fed by nothing (the
// list is made when the scheduler starts).
struct SourceWaiters
{
    Scheduler* sch;
    ChokeWaiter** begin() const { return sch->source_waiters; }
    ChokeWaiter** end() const { return sch->source_waiters + sch->nb_source_waiters; }
};
SourceWaiters source_waiters(Scheduler* sch)
{
    return {sch};
}

int list_source_waiters(Scheduler* sch)
{
    // One index runs over both arrays, demuxers first: with two demuxers, i = 3 is dec[1]. Stages
    // that are fed by a demuxer or a linked decoder have no waiter to list.
    for ( unsigned i = 0; i < sch->nb_demux + sch->nb_dec; i++ )
    {
        ChokeWaiter* w = i < sch->nb_demux ? &sch->demux[i].waiter
                         : sch->dec[i - sch->nb_demux].choked_like_a_source
                             ? &sch->dec[i - sch->nb_demux].waiter
                             : nullptr;
        if ( !w )
            continue;
        // array_grow gets a copy of the count, so the real one rises only once the new slot
        // exists. The other growing arrays here follow the same pattern.
        int count = sch->nb_source_waiters;
        int r = cli_common::array_grow(&sch->source_waiters, &count, count + 1);
        if ( r < 0 )
            return r;
        sch->source_waiters[sch->nb_source_waiters++] = w;
    }
    return 0;
}

// With choke_lock held.
void unchoke_demuxer(Scheduler* sch, SchedulerNode src)
{
    if ( src.type == SCH_NODE_TYPE_DEMUX )
        sch->demux[src.idx].waiter.choked_new = 0;
}

// A lagging muxer stream lets every demuxer that feeds it read on: its own, or those of
// all the inputs of the stage that feeds it.
void unchoke_sources(Scheduler* sch, const SchMuxStream* ms)
{
    if ( ms->src.type != SCH_NODE_TYPE_DEC )
    {
        unchoke_demuxer(sch, ms->src_sched);
        return;
    }
    unchoke_demuxer(sch, sch->dec[ms->src.idx].src);
    if ( sch->dec[ms->src.idx].choked_like_a_source )
        sch->dec[ms->src.idx].waiter.choked_new = 0;
    for ( int i = 0; i < sch->nb_stage_links; i++ )
        if ( sch->stage_links[i].stage == ms->src.idx )
            unchoke_demuxer(sch, sch->dec[sch->stage_links[i].input].src);
}

// Needs choke_lock. It finds the end time of the slowest unfinished stream, marks all sources as
// held, clears the mark for those feeding streams near that time, and then wakes or holds only
// what changed. With streams at 5.00, 5.08 and 5.30 s, the first two let their sources run; the
// source of the third waits unless it feeds one of the others too.
void update_chokes(Scheduler* sch)
{
    int64_t trailing = INT64_MAX;
    bool have_unfinished = false;
    for ( unsigned i = 0; i < sch->nb_mux; i++ )
        for ( int j = 0; j < sch->mux[i].nb_streams; j++ )
        {
            SchMuxStream* ms = &sch->mux[i].streams[j];
            if ( ms->source_finished )
                continue;
            have_unfinished = true;
            // One stream without a time makes the whole position unknown, so the goto leaves both
            // loops at once. Below, only streams without a time then count as lagging, and their
            // sources are the ones let through.
            if ( ms->last_dts == AV_NOPTS_VALUE )
            {
                trailing = AV_NOPTS_VALUE;
                goto trailing_known;
            }
            trailing = FFMIN(trailing, ms->last_dts);
        }
trailing_known:
    // With all streams finished, trailing would still be INT64_MAX, which must not be published as
    // a position.
    if ( !have_unfinished )
        trailing = AV_NOPTS_VALUE;
    sch->trailing_dts.store(trailing);

    for ( ChokeWaiter* w : source_waiters(sch) )
    {
        w->choked_old = w->choked.load();
        w->choked_new = 1;
    }
    bool unchoked_any = false;
    for ( unsigned i = 0; i < sch->nb_mux; i++ )
        for ( int j = 0; j < sch->mux[i].nb_streams; j++ )
        {
            SchMuxStream* ms = &sch->mux[i].streams[j];
            if ( ms->source_finished )
                continue;
            // The slowest stream itself always passes, its difference being 0, so a source is held
            // only while some other stream has ground to make up.
            bool lags = trailing == AV_NOPTS_VALUE ? ms->last_dts == AV_NOPTS_VALUE
                                                   : ms->last_dts - trailing < kChokeTolerance;
            if ( !lags )
                continue;
            unchoke_sources(sch, ms);
            unchoked_any = true;
        }
    // An unfinished stream always marks something above, so this is reached only when all muxer
    // streams are finished. The first demuxer still running is let go so that it can end; its
    // task_finished runs this again for the next one.
    if ( !unchoked_any )
        for ( unsigned i = 0; i < sch->nb_demux; i++ )
            if ( !sch->demux[i].task_done )
            {
                sch->demux[i].waiter.choked_new = 0;
                break;
            }
    // Only a changed state takes the waiter's lock, since this runs for nearly every packet sent.
    for ( ChokeWaiter* w : source_waiters(sch) )
        if ( w->choked_new != w->choked_old )
            waiter_set(w, w->choked_new);
}

void update_chokes_locked(Scheduler* sch)
{
    pthread_mutex_lock(&sch->choke_lock);
    if ( !sch->terminating.load() )
        update_chokes(sch);
    pthread_mutex_unlock(&sch->choke_lock);
}

int64_t packet_end_us(const AVPacket* pkt)
{
    if ( pkt->dts == AV_NOPTS_VALUE )
        return AV_NOPTS_VALUE;
    // With a time base of 1/25, dts 100 and duration 4 give 104/25 s, or 4160000.
    return av_rescale_q(pkt->dts + pkt->duration, pkt->time_base, AVRational{1, 1000000});
}

// Holds a packet (or, with pkt null, the end marker) until the muxer has started.
int premux_hold(SchMux* mux, SchMuxStream* ms, AVPacket* pkt)
{
    // The queue doubles when full, and the packet limit counts only once the held bytes pass the
    // threshold. With a limit of 20 and the bytes above it, 16 entries grow to 20 rather than 32,
    // and the next packet after those 20 fails with ENOSPC.
    if ( !av_fifo_can_write(ms->premux_fifo) )
    {
        size_t n = av_fifo_can_read(ms->premux_fifo);
        size_t size = pkt ? pkt->size : 0;
        size_t limit = ms->premux_bytes + size > ms->premux_byte_threshold
                           ? static_cast<size_t>(static_cast<int64_t>(ms->premux_max_packets))
                           : SIZE_MAX;
        size_t capacity = FFMIN(2 * n, limit);
        if ( n >= capacity )
        {
            av_log(mux, AV_LOG_ERROR, "Too many packets buffered for output stream.\n");
            return AVERROR(ENOSPC);
        }
        int r = av_fifo_grow2(ms->premux_fifo, capacity - n);
        if ( r < 0 )
            return r;
    }
    AVPacket* held = nullptr;
    if ( pkt )
    {
        held = av_packet_alloc();
        if ( !held )
            return AVERROR(ENOMEM);
        // The reference moves into the held packet and the caller's pkt is left blank. A null
        // entry in the queue stands for the end of the stream, so it needs no packet and adds no
        // bytes.
        av_packet_move_ref(held, pkt);
        ms->premux_bytes += held->size;
    }
    av_fifo_write(ms->premux_fifo, &held, 1);
    return 0;
}

// The way into a muxer for demuxers and stages alike; a null pkt ends the stream. Until the muxer
// has started, packets go to the pre-mux queue, after that to its thread queue, which may block.
// Both ways lead to the choke update at the end.
int send_to_mux(Scheduler* sch, unsigned mux_idx, unsigned stream_idx, AVPacket* pkt)
{
    SchMux* mux = &sch->mux[mux_idx];
    SchMuxStream* ms = &mux->streams[stream_idx];
    // Taken before the packet is handed over, because holding it leaves pkt blank.
    int64_t end_ts = pkt ? packet_end_us(pkt) : AV_NOPTS_VALUE;
    bool queued = false;
    if ( !mux->started.load() )
    {
        pthread_mutex_lock(&sch->mux_init_lock);
        // Tested again under the lock, as the muxer may have started since the first test. Without
        // this a packet could land in a pre-mux queue that has already been emptied and stay
        // there.
        if ( !mux->started.load() )
        {
            int r = premux_hold(mux, ms, pkt);
            pthread_mutex_unlock(&sch->mux_init_lock);
            if ( r < 0 )
                return r;
            queued = true;
        }
        else
        {
            pthread_mutex_unlock(&sch->mux_init_lock);
        }
    }
    if ( !queued )
    {
        // The muxer closed this stream while its held packets were being passed on, so the sender
        // is told to stop.
        if ( ms->closed_before_start )
            return AVERROR_EOF;
        if ( pkt )
        {
            int r = thread_queue_send(mux->queue, stream_idx, pkt);
            if ( r < 0 )
                return r;
        }
        else
        {
            thread_queue_send_finish(mux->queue, stream_idx);
        }
    }
    // A packet without a dts says nothing about the position, so the chokes stay as they are. An
    // end marker goes on, since it takes the stream out of the reckoning.
    if ( pkt && end_ts == AV_NOPTS_VALUE )
        return 0;
    pthread_mutex_lock(&sch->choke_lock);
    if ( pkt )
        ms->last_dts = end_ts;
    else
        ms->source_finished = 1;
    if ( !sch->terminating.load() )
        update_chokes(sch);
    pthread_mutex_unlock(&sch->choke_lock);
    return 0;
}

// Passes the end of a demuxed stream to one destination. Callers test dst_done first, so the
// destination gets a single end marker.
void demux_stream_finish(Scheduler* sch, SchDemuxStream* ds, int dst_idx)
{
    SchedulerNode dst = ds->dst[dst_idx];
    ds->dst_done[dst_idx] = 1;
    if ( dst.type == SCH_NODE_TYPE_MUX )
        send_to_mux(sch, dst.idx, dst.idx_stream, nullptr);
    else if ( dst.type == SCH_NODE_TYPE_DEC )
        thread_queue_send_finish(sch->dec[dst.idx].queue, 0);
}

// Ends the stage's output once; the muxer stream then sees its end.
void dec_finish_output(Scheduler* sch, SchDec* dec)
{
    // exchange returns the old value, so of several callers only the first goes on. It can be
    // reached from scheduler_dec_send as well as from task_finished.
    if ( dec->dst_finished.exchange(1) || dec->dst.type != SCH_NODE_TYPE_MUX )
        return;
    send_to_mux(sch, dec->dst.idx, dec->dst.idx_stream, nullptr);
}

int mux_task_start(Scheduler* sch, SchMux* mux);

void* task_thread_entry(void* arg)
{
    auto* task = static_cast<SchedulerTask*>(arg);
    int r = task->func(task->func_arg);
    if ( r < 0 )
    {
        // End of file is how a stage that has all it needs (-frames) stops: no error.
        char err[AV_ERROR_MAX_STRING_SIZE];
        av_log(task->func_arg, r == AVERROR_EOF ? AV_LOG_VERBOSE : AV_LOG_ERROR,
               "Task finished with error code: %d (%s)\n", r,
               av_make_error_string(err, sizeof(err), r));
    }
    // Runs whatever the result was: the nodes on both sides have to see this one end, or they
    // would stay blocked on their queues. Its result counts only if the task itself had no real
    // error.
    int err = task_finished(task->parent, task->node);
    if ( r >= 0 || r == AVERROR_EOF )
        r = err;
    if ( r >= 0 || r == AVERROR_EOF )
    {
        av_log(task->func_arg, AV_LOG_VERBOSE, "Terminating thread with return code %d (%s)\n", 0,
               "success");
        return nullptr;
    }
    // Makes scheduler_wait return non-zero, so the main thread learns of the failure before the
    // muxers are done.
    task->parent->task_failed.store(1);
    char e[AV_ERROR_MAX_STRING_SIZE];
    av_log(task->func_arg, AV_LOG_ERROR, "Terminating thread with return code %d (%s)\n", r,
           av_make_error_string(e, sizeof(e), r));
    // The error code travels in the thread's result pointer, and join_task turns it back into an
    // int.
    return reinterpret_cast<void*>(static_cast<intptr_t>(r));
}

int task_start(SchedulerTask* task)
{
    av_log(task->func_arg, AV_LOG_VERBOSE, "Starting thread...\n");
    DZ_ASSERT(!task->thread_running);
    int r = pthread_create(&task->thread, nullptr, task_thread_entry, task);
    if ( r )
    {
        av_log(task->func_arg, AV_LOG_ERROR, "pthread_create() failed: %s\n", strerror(r));
        // pthread_create returns a positive errno value and does not set errno, so the result
        // itself is converted.
        return AVERROR(r);
    }
    task->thread_running = 1;
    return 0;
}

// Starts the muxer's thread and hands it the packets held so far, stream by stream. The thread has
// to run first: its queue is bounded, and a longer backlog would block here with nobody reading.
int mux_task_start(Scheduler* sch, SchMux* mux)
{
    int r = task_start(&mux->task);
    if ( r < 0 )
        return r;
    for ( int i = 0; i < mux->nb_streams; i++ )
    {
        SchMuxStream* ms = &mux->streams[i];
        AVPacket* pkt;
        while ( av_fifo_read(ms->premux_fifo, &pkt, 1) >= 0 )
        {
            if ( !pkt )
            {
                if ( !ms->closed_before_start )
                    thread_queue_send_finish(mux->queue, i);
                continue;
            }
            if ( !ms->closed_before_start )
            {
                r = thread_queue_send(mux->queue, i, pkt);
                // The muxer wants no more of this stream. The loop still reads the rest of the
                // entries, but only to free them.
                if ( r == AVERROR_EOF )
                    ms->closed_before_start = 1;
                else if ( r < 0 )
                {
                    av_packet_free(&pkt);
                    return r;
                }
            }
            av_packet_free(&pkt);
        }
        ms->premux_bytes = 0;
    }
    // Comes last on purpose. A sender waiting for mux_init_lock then finds the muxer started with
    // the older packets already queued ahead of its own, which keeps the stream in order.
    mux->started.store(1);
    (void)sch;
    return 0;
}

// With mux_init_lock held, or before any thread runs.
int mux_init(Scheduler* sch, SchMux* mux)
{
    int r = mux->init(mux->task.func_arg);
    if ( r < 0 )
        return r;
    sch->nb_mux_initialised++;
    // Without an SDP to write, a muxer starts as soon as it is initialised. Otherwise all of them
    // wait for the last one, because the SDP is written once for all outputs, and then they start
    // together.
    if ( !sch->sdp_path && !sch->sdp_all_rtp )
        return mux_task_start(sch, mux);
    if ( sch->nb_mux_initialised < sch->nb_mux )
        return 0;
    if ( sch->write_sdp )
    {
        r = sch->write_sdp(sch->sdp_path);
        if ( r < 0 )
        {
            av_log(sch, AV_LOG_ERROR, "Error writing the SDP.\n");
            return r;
        }
    }
    for ( unsigned i = 0; i < sch->nb_mux; i++ )
    {
        r = mux_task_start(sch, &sch->mux[i]);
        if ( r < 0 )
            return r;
    }
    return 0;
}

} // namespace

// Closes a node's links to its neighbours. It runs on the task's own thread when the task returns,
// or in join_task for a task that has no thread.
int task_finished(Scheduler* sch, SchedulerNode node)
{
    if ( node.type == SCH_NODE_TYPE_DEMUX )
    {
        SchDemux* d = &sch->demux[node.idx];
        for ( int i = 0; i < d->nb_streams; i++ )
        {
            SchDemuxStream* ds = &d->streams[i];
            for ( int j = 0; j < ds->nb_dst; j++ )
                if ( !ds->dst_done[j] )
                    demux_stream_finish(sch, ds, j);
        }
        pthread_mutex_lock(&sch->choke_lock);
        d->task_done = 1;
        if ( !sch->terminating.load() )
            update_chokes(sch);
        pthread_mutex_unlock(&sch->choke_lock);
        return 0;
    }
    if ( node.type == SCH_NODE_TYPE_DEC )
    {
        SchDec* dec = &sch->dec[node.idx];
        // Closing the receiving side makes the demuxer's next send return end of file instead of
        // blocking on a full queue. After that the end is passed downstream.
        if ( dec->queue )
            thread_queue_receive_finish(dec->queue, 0);
        dec_finish_output(sch, dec);
        return 0;
    }
    if ( node.type == SCH_NODE_TYPE_MUX )
    {
        SchMux* mux = &sch->mux[node.idx];
        pthread_mutex_lock(&sch->choke_lock);
        for ( int i = 0; i < mux->nb_streams; i++ )
        {
            if ( mux->queue )
                thread_queue_receive_finish(mux->queue, i);
            // The streams of a finished muxer must not count as lagging any more, or they would
            // hold back the sources of other files.
            mux->streams[i].source_finished = 1;
        }
        if ( !sch->terminating.load() )
            update_chokes(sch);
        pthread_mutex_unlock(&sch->choke_lock);
        pthread_mutex_lock(&sch->done_lock);
        DZ_ASSERT(sch->nb_mux_done < sch->nb_mux);
        // Counted under done_lock, which scheduler_wait holds while it tests the number, so the
        // signal cannot fall between its test and its sleep.
        sch->nb_mux_done++;
        pthread_cond_signal(&sch->done_cond);
        pthread_mutex_unlock(&sch->done_lock);
        return 0;
    }
    return 0;
}

Scheduler* scheduler_alloc()
{
    auto* sch = static_cast<Scheduler*>(av_mallocz(sizeof(Scheduler)));
    if ( !sch )
        return nullptr;
    // The memory comes zeroed but without constructors having run, so the atomics are constructed
    // in place.
    new (&sch->terminating) std::atomic<int>(0);
    new (&sch->task_failed) std::atomic<int>(0);
    new (&sch->trailing_dts) std::atomic<int64_t>(AV_NOPTS_VALUE);
    sch->klass = &scheduler_class;
    // Starts at 1 and is ANDed with is_rtp for each muxer added, so it stays 1 only while all of
    // them are RTP.
    sch->sdp_all_rtp = 1;
    sch->state = SCH_STATE_UNINIT;
    if ( pthread_mutex_init(&sch->choke_lock, nullptr) ||
         pthread_mutex_init(&sch->mux_init_lock, nullptr) ||
         pthread_mutex_init(&sch->done_lock, nullptr) ||
         pthread_cond_init(&sch->done_cond, nullptr) )
    {
        av_free(sch);
        return nullptr;
    }
    return sch;
}

void scheduler_free(Scheduler** psch)
{
    Scheduler* sch = *psch;
    if ( !sch )
        return;
    // The threads have to be joined before anything below is freed, since they use these arrays,
    // queues and waiters.
    scheduler_stop_if_started(sch, nullptr);
    for ( unsigned i = 0; i < sch->nb_demux; i++ )
    {
        SchDemux* d = &sch->demux[i];
        for ( int j = 0; j < d->nb_streams; j++ )
        {
            av_freep(&d->streams[j].dst);
            av_freep(&d->streams[j].dst_done);
        }
        av_freep(&d->streams);
        av_packet_free(&d->fanout_packet);
        waiter_uninit(&d->waiter);
    }
    av_freep(&sch->demux);
    for ( unsigned i = 0; i < sch->nb_mux; i++ )
    {
        SchMux* mux = &sch->mux[i];
        for ( int j = 0; j < mux->nb_streams; j++ )
        {
            SchMuxStream* ms = &mux->streams[j];
            AVPacket* pkt;
            // Packets are still held here when the muxer did not get as far as starting. End
            // markers come out as null, which av_packet_free accepts.
            while ( ms->premux_fifo && av_fifo_read(ms->premux_fifo, &pkt, 1) >= 0 )
                av_packet_free(&pkt);
            av_fifo_freep2(&ms->premux_fifo);
        }
        av_freep(&mux->streams);
        thread_queue_free(&mux->queue);
    }
    av_freep(&sch->mux);
    av_freep(&sch->stage_links);
    for ( unsigned i = 0; i < sch->nb_dec; i++ )
    {
        thread_queue_free(&sch->dec[i].queue);
        if ( sch->dec[i].choked_like_a_source )
            waiter_uninit(&sch->dec[i].waiter);
    }
    av_freep(&sch->dec);
    av_freep(&sch->source_waiters);
    av_freep(&sch->sdp_path);
    pthread_mutex_destroy(&sch->choke_lock);
    pthread_mutex_destroy(&sch->mux_init_lock);
    pthread_mutex_destroy(&sch->done_lock);
    pthread_cond_destroy(&sch->done_cond);
    av_freep(psch);
}

int scheduler_set_sdp_filename(Scheduler* sch, const char* path)
{
    // Copied before the old path is freed, so a failed allocation leaves the earlier setting in
    // place.
    char* copy = av_strdup(path);
    if ( !copy )
        return AVERROR(ENOMEM);
    av_freep(&sch->sdp_path);
    sch->sdp_path = copy;
    return 0;
}

void scheduler_set_sdp_writer(Scheduler* sch, int (*write_sdp)(const char*))
{
    sch->write_sdp = write_sdp;
}

// Returns the node's index rather than a pointer, because adding another demuxer can move the
// array. The same holds for the other add functions.
int scheduler_add_demuxer(Scheduler* sch, SchedulerTaskFunction task, void* input_file)
{
    int count = static_cast<int>(sch->nb_demux);
    int r = cli_common::array_grow(&sch->demux, &count, count + 1);
    if ( r < 0 )
        return r;
    unsigned idx = sch->nb_demux++;
    SchDemux* d = &sch->demux[idx];
    d->klass = &demux_class;
    task_init(sch, &d->task, SCH_NODE_TYPE_DEMUX, idx, task, input_file);
    d->fanout_packet = av_packet_alloc();
    if ( !d->fanout_packet )
        return AVERROR(ENOMEM);
    r = waiter_init(&d->waiter);
    return r < 0 ? r : static_cast<int>(idx);
}

int scheduler_add_decoder(Scheduler* sch, SchedulerTaskFunction task, void* arg)
{
    int count = static_cast<int>(sch->nb_dec);
    int r = cli_common::array_grow(&sch->dec, &count, count + 1);
    if ( r < 0 )
        return r;
    unsigned idx = sch->nb_dec++;
    SchDec* dec = &sch->dec[idx];
    new (&dec->dst_finished) std::atomic<int>(0);
    dec->klass = &dec_class;
    task_init(sch, &dec->task, SCH_NODE_TYPE_DEC, idx, task, arg);
    return static_cast<int>(idx);
}

int scheduler_add_stage_input(Scheduler* sch, SchedulerTaskFunction task, void* arg)
{
    int r = scheduler_add_decoder(sch, task, arg);
    if ( r >= 0 )
        sch->dec[r].input_only = 1;
    return r;
}

// Records that a decoder node feeds a stage. A stage may have several such links; when its output
// lags, unchoke_sources follows them all back to their demuxers.
int scheduler_link_stage_input(Scheduler* sch, unsigned input_idx, unsigned stage_idx)
{
    DZ_ASSERT(input_idx < sch->nb_dec && stage_idx < sch->nb_dec);
    int count = sch->nb_stage_links;
    int r = cli_common::array_grow(&sch->stage_links, &count, count + 1);
    if ( r < 0 )
        return r;
    sch->stage_links[sch->nb_stage_links++] = {input_idx, stage_idx};
    return 0;
}

// Blocks a stage that makes its own frames while it runs ahead of the other outputs. Returns
// non-zero when the scheduler is terminating and the stage should stop.
int scheduler_stage_wait(Scheduler* sch, unsigned stage_idx)
{
    DZ_ASSERT(stage_idx < sch->nb_dec && sch->dec[stage_idx].choked_like_a_source);
    return waiter_wait(sch, &sch->dec[stage_idx].waiter);
}

int scheduler_add_demux_stream(Scheduler* sch, unsigned demux_idx)
{
    DZ_ASSERT(demux_idx < sch->nb_demux);
    SchDemux* d = &sch->demux[demux_idx];
    int count = d->nb_streams;
    int r = cli_common::array_grow(&d->streams, &count, count + 1);
    if ( r < 0 )
        return r;
    return d->nb_streams++;
}

int scheduler_add_muxer(Scheduler* sch, SchedulerTaskFunction task, int (*init)(void*),
                        void* output_file, int is_rtp, int queue_size)
{
    int count = static_cast<int>(sch->nb_mux);
    int r = cli_common::array_grow(&sch->mux, &count, count + 1);
    if ( r < 0 )
        return r;
    unsigned idx = sch->nb_mux++;
    SchMux* mux = &sch->mux[idx];
    new (&mux->started) std::atomic<int>(0);
    mux->klass = &mux_class;
    mux->init = init;
    mux->queue_size = queue_size;
    task_init(sch, &mux->task, SCH_NODE_TYPE_MUX, idx, task, output_file);
    sch->sdp_all_rtp &= is_rtp ? 1 : 0;
    return static_cast<int>(idx);
}

int scheduler_add_mux_stream(Scheduler* sch, unsigned mux_idx)
{
    DZ_ASSERT(mux_idx < sch->nb_mux);
    SchMux* mux = &sch->mux[mux_idx];
    int count = mux->nb_streams;
    int r = cli_common::array_grow(&mux->streams, &count, count + 1);
    if ( r < 0 )
        return r;
    SchMuxStream* ms = &mux->streams[mux->nb_streams];
    // The stream is counted only after its queue exists, so a failure here leaves no half-made
    // stream behind. The queue starts with 8 entries and is grown by premux_hold.
    ms->premux_fifo = av_fifo_alloc2(8, sizeof(AVPacket*), 0);
    if ( !ms->premux_fifo )
        return AVERROR(ENOMEM);
    ms->last_dts = AV_NOPTS_VALUE;
    return mux->nb_streams++;
}

void scheduler_set_mux_buffering(Scheduler* sch, unsigned mux_idx, unsigned stream_idx,
                                 size_t byte_threshold, int packet_limit)
{
    DZ_ASSERT(mux_idx < sch->nb_mux && static_cast<int>(stream_idx) < sch->mux[mux_idx].nb_streams);
    SchMuxStream* ms = &sch->mux[mux_idx].streams[stream_idx];
    ms->premux_byte_threshold = byte_threshold;
    ms->premux_max_packets = packet_limit;
}

int scheduler_mux_stream_ready(Scheduler* sch, unsigned mux_idx, unsigned stream_idx)
{
    DZ_ASSERT(mux_idx < sch->nb_mux && static_cast<int>(stream_idx) < sch->mux[mux_idx].nb_streams);
    SchMux* mux = &sch->mux[mux_idx];
    int r = 0;
    pthread_mutex_lock(&sch->mux_init_lock);
    DZ_ASSERT(mux->nb_streams_ready < mux->nb_streams);
    // Before the start this only counts, and scheduler_start initialises the muxers that are
    // already complete. Afterwards the call that makes the last stream ready runs the
    // initialisation, and possibly the start, on its own thread and gets its error.
    if ( ++mux->nb_streams_ready == mux->nb_streams && sch->state != SCH_STATE_UNINIT )
        r = mux_init(sch, mux);
    pthread_mutex_unlock(&sch->mux_init_lock);
    return r;
}

// Joins two nodes before the start. A demuxed stream may feed several destinations, while a muxer
// stream or a decoder takes one source; the asserts rely on an unconnected node having type 0.
int scheduler_connect(Scheduler* sch, SchedulerNode src, SchedulerNode dst)
{
    if ( src.type == SCH_NODE_TYPE_DEMUX && dst.type == SCH_NODE_TYPE_MUX )
    {
        DZ_ASSERT(src.idx < sch->nb_demux &&
                  static_cast<int>(src.idx_stream) < sch->demux[src.idx].nb_streams);
        DZ_ASSERT(dst.idx < sch->nb_mux &&
                  static_cast<int>(dst.idx_stream) < sch->mux[dst.idx].nb_streams);
        SchDemuxStream* ds = &sch->demux[src.idx].streams[src.idx_stream];
        SchMuxStream* ms = &sch->mux[dst.idx].streams[dst.idx_stream];
        DZ_ASSERT(!ms->src.type);
        int count = ds->nb_dst;
        int r = cli_common::array_grow(&ds->dst, &count, count + 1);
        if ( r < 0 )
            return r;
        ds->dst[ds->nb_dst++] = dst;
        ms->src = src;
        return 0;
    }
    if ( src.type == SCH_NODE_TYPE_DEMUX && dst.type == SCH_NODE_TYPE_DEC )
    {
        DZ_ASSERT(src.idx < sch->nb_demux && dst.idx < sch->nb_dec);
        SchDemuxStream* ds = &sch->demux[src.idx].streams[src.idx_stream];
        SchDec* dec = &sch->dec[dst.idx];
        DZ_ASSERT(!dec->src.type);
        int count = ds->nb_dst;
        int r = cli_common::array_grow(&ds->dst, &count, count + 1);
        if ( r < 0 )
            return r;
        ds->dst[ds->nb_dst++] = dst;
        dec->src = src;
        return 0;
    }
    if ( src.type == SCH_NODE_TYPE_DEC && dst.type == SCH_NODE_TYPE_MUX )
    {
        DZ_ASSERT(src.idx < sch->nb_dec && dst.idx < sch->nb_mux);
        SchMuxStream* ms = &sch->mux[dst.idx].streams[dst.idx_stream];
        DZ_ASSERT(!ms->src.type);
        sch->dec[src.idx].dst = dst;
        ms->src = src;
        return 0;
    }
    DZ_ASSERT(!"supported connection");
    return AVERROR(EINVAL);
}

// Checks the links, makes the queues and waiters, and then starts the threads from the end of the
// pipeline to its beginning, so that the consumers are there before the demuxers send. A broken
// link or failed allocation returns before any thread runs.
int scheduler_start(Scheduler* sch)
{
    for ( unsigned i = 0; i < sch->nb_demux; i++ )
    {
        SchDemux* d = &sch->demux[i];
        for ( int j = 0; j < d->nb_streams; j++ )
        {
            SchDemuxStream* ds = &d->streams[j];
            if ( !ds->nb_dst )
            {
                av_log(d, AV_LOG_ERROR, "Demuxer stream %u not connected to any sink\n", j);
                return AVERROR(EINVAL);
            }
            ds->dst_done = static_cast<uint8_t*>(av_mallocz(ds->nb_dst));
            if ( !ds->dst_done )
                return AVERROR(ENOMEM);
        }
    }
    for ( unsigned i = 0; i < sch->nb_mux; i++ )
    {
        SchMux* mux = &sch->mux[i];
        for ( int j = 0; j < mux->nb_streams; j++ )
        {
            SchMuxStream* ms = &mux->streams[j];
            if ( ms->src.type == SCH_NODE_TYPE_DEC )
            {
                ms->src_sched = sch->dec[ms->src.idx].src;
                continue;
            }
            if ( ms->src.type != SCH_NODE_TYPE_DEMUX )
            {
                av_log(mux, AV_LOG_ERROR, "Muxer stream #%u not connected to a source\n", j);
                return AVERROR(EINVAL);
            }
            ms->src_sched = ms->src;
        }
        ObjectPool* pool = object_pool_alloc_packets();
        if ( !pool )
            return AVERROR(ENOMEM);
        // A queue size that is not positive falls back to 8. The pool is freed here only when the
        // queue could not be made; otherwise it stays with the queue.
        mux->queue = thread_queue_alloc(mux->nb_streams, mux->queue_size > 0 ? mux->queue_size : 8,
                                        pool, packet_move);
        if ( !mux->queue )
        {
            object_pool_free(&pool);
            return AVERROR(ENOMEM);
        }
    }
    for ( unsigned i = 0; i < sch->nb_dec; i++ )
    {
        SchDec* dec = &sch->dec[i];
        // A decoder of stages reads a demuxer, or (loopback) an encoder of its own.
        bool connected = dec->input_only || dec->dst.type == SCH_NODE_TYPE_MUX;
        if ( !connected )
        {
            av_log(dec, AV_LOG_ERROR, "Decoder %u not connected to a source and a sink\n", i);
            return AVERROR(EINVAL);
        }
        // A stage counts as fed when it reads a demuxer directly or a linked decoder feeds it. One
        // with neither has no input whose back-pressure could slow it, so it gets a waiter.
        bool fed = dec->src.type == SCH_NODE_TYPE_DEMUX;
        for ( int j = 0; j < sch->nb_stage_links && !fed; j++ )
            fed = sch->stage_links[j].stage == i;
        if ( !fed && !dec->input_only )
        {
            if ( waiter_init(&dec->waiter) < 0 )
                return AVERROR(ENOMEM);
            dec->choked_like_a_source = 1;
        }
        // Only a node that reads a demuxer needs a queue. For the others it stays null, and
        // scheduler_dec_receive answers end of file.
        if ( dec->src.type != SCH_NODE_TYPE_DEMUX )
            continue;
        ObjectPool* pool = object_pool_alloc_packets();
        if ( !pool )
            return AVERROR(ENOMEM);
        dec->queue = thread_queue_alloc(1, 8, pool, packet_move);
        if ( !dec->queue )
        {
            object_pool_free(&pool);
            return AVERROR(ENOMEM);
        }
    }
    // Must come after the loop above, which decides which stages are held back like sources.
    if ( list_source_waiters(sch) < 0 )
        return AVERROR(ENOMEM);
    DZ_ASSERT(sch->state == SCH_STATE_UNINIT);
    sch->state = SCH_STATE_STARTED;
    int r = 0;
    for ( unsigned i = 0; i < sch->nb_mux && r >= 0; i++ )
    {
        SchMux* mux = &sch->mux[i];
        if ( mux->nb_streams_ready == mux->nb_streams )
        {
            pthread_mutex_lock(&sch->mux_init_lock);
            r = mux_init(sch, mux);
            pthread_mutex_unlock(&sch->mux_init_lock);
        }
    }
    for ( unsigned i = 0; i < sch->nb_dec && r >= 0; i++ )
        r = task_start(&sch->dec[i].task);
    // A demuxer without streams gets no thread; join_task completes it at the stop.
    for ( unsigned i = 0; i < sch->nb_demux && r >= 0; i++ )
        if ( sch->demux[i].nb_streams )
            r = task_start(&sch->demux[i].task);
    if ( r < 0 )
    {
        // Some threads may be running already, so the normal stop is used to end and join them. It
        // also completes the tasks that were not reached.
        scheduler_stop(sch, nullptr);
        return r;
    }
    update_chokes_locked(sch);
    return 0;
}

int scheduler_wait(Scheduler* sch, int64_t timeout_us, int64_t* trailing_dts)
{
    // pthread_cond_timedwait takes an absolute wall-clock time, which is what av_gettime counts
    // in. A remainder of 500000 us becomes 500000000 ns.
    int64_t deadline = av_gettime() + timeout_us;
    struct timespec ts = {static_cast<time_t>(deadline / 1000000),
                          static_cast<long>((deadline % 1000000) * 1000)};
    pthread_mutex_lock(&sch->done_lock);
    // Tested before sleeping, as the last muxer may have finished already. There is no loop: an
    // early wake-up just makes the call return sooner. The result is non-zero when all muxers are
    // done or a task has failed.
    if ( sch->nb_mux_done < sch->nb_mux )
        pthread_cond_timedwait(&sch->done_cond, &sch->done_lock, &ts);
    int all_done = sch->nb_mux_done == sch->nb_mux;
    pthread_mutex_unlock(&sch->done_lock);
    *trailing_dts = sch->trailing_dts.load();
    return all_done || sch->task_failed.load();
}

namespace {
int join_task(Scheduler* sch, SchedulerTask* task)
{
    if ( !task->thread_running )
        return task_finished(sch, task->node);
    void* result = nullptr;
    DZ_ASSERT(!pthread_join(task->thread, &result));
    task->thread_running = 0;
    return static_cast<int>(reinterpret_cast<intptr_t>(result));
}

void take_result(int* ret, int r)
{
    // Keeps the first real error. End of file counts as no error yet, so a later failure replaces
    // it.
    if ( (*ret == 0 || *ret == AVERROR_EOF) && r < 0 )
        *ret = r;
}
} // namespace

int scheduler_stop(Scheduler* sch, int64_t* finish_ts)
{
    // Under the choke lock, so that no choke update running now can release a source
    // after it has been held back below.
    pthread_mutex_lock(&sch->choke_lock);
    sch->terminating.store(1);
    pthread_mutex_unlock(&sch->choke_lock);
    // The value is already right or does not matter; it is the signal that counts, waking waiting
    // sources so that they see terminating.
    for ( ChokeWaiter* w : source_waiters(sch) )
        waiter_set(w, 1);
    int ret = 0;
    // Joined in the direction of the data: the end of a demuxer closes the queues its decoders
    // read, and the end of those closes the streams of the muxers, so each group can run out
    // before it is joined.
    for ( unsigned i = 0; i < sch->nb_demux; i++ )
        take_result(&ret, join_task(sch, &sch->demux[i].task));
    for ( unsigned i = 0; i < sch->nb_dec; i++ )
        take_result(&ret, join_task(sch, &sch->dec[i].task));
    for ( unsigned i = 0; i < sch->nb_mux; i++ )
        take_result(&ret, join_task(sch, &sch->mux[i].task));
    if ( finish_ts )
    {
        int64_t min = INT64_MAX;
        for ( unsigned i = 0; i < sch->nb_mux; i++ )
            for ( int j = 0; j < sch->mux[i].nb_streams; j++ )
            {
                const SchMuxStream* ms = &sch->mux[i].streams[j];
                int64_t d = ms->last_dts;
                // A stream that ended without ever carrying a timestamp (an attachment)
                // says nothing about the position.
                if ( d == AV_NOPTS_VALUE && ms->source_finished )
                    continue;
                if ( d == AV_NOPTS_VALUE )
                {
                    min = AV_NOPTS_VALUE;
                    goto done;
                }
                // The position reported is that of the stream that got least far, so all streams
                // with a time reach at least this point.
                min = FFMIN(min, d);
            }
    done:
        *finish_ts = min == INT64_MAX ? AV_NOPTS_VALUE : min;
    }
    sch->state = SCH_STATE_STOPPED;
    return ret;
}

int scheduler_stopping(Scheduler* sch)
{
    return sch->terminating.load();
}

int scheduler_stop_if_started(Scheduler* sch, int64_t* finish_ts)
{
    if ( sch->state != SCH_STATE_STARTED )
        return 0;
    return scheduler_stop(sch, finish_ts);
}

// Sends a packet to all destinations of its stream, first waiting while the demuxer is held back.
// Returns AVERROR_EXIT on termination and AVERROR_EOF once no destination takes packets any more,
// so the demuxer can drop the stream.
int scheduler_demux_send(Scheduler* sch, unsigned demux_idx, AVPacket* pkt, unsigned flags)
{
    DZ_ASSERT(demux_idx < sch->nb_demux);
    SchDemux* d = &sch->demux[demux_idx];
    if ( waiter_wait(sch, &d->waiter) )
        return AVERROR_EXIT;
    if ( pkt->stream_index == -1 )
    {
        // A flush request: only decoders answer it; without decoders there is no end time.
        DZ_ASSERT(!pkt->data && !pkt->side_data_elems);
        pkt->pts = AV_NOPTS_VALUE;
        pkt->time_base = AVRational{0, 0};
        return 0;
    }
    DZ_ASSERT(pkt->stream_index >= 0 && pkt->stream_index < d->nb_streams);
    SchDemuxStream* ds = &d->streams[pkt->stream_index];
    if ( !ds->nb_dst )
        return AVERROR_EOF;
    // An empty packet marked this way carries no data, only a sign of progress for decoders;
    // muxers must not get it.
    const bool heartbeat =
        !pkt->size && reinterpret_cast<intptr_t>(pkt->opaque) == PACKET_OPAQUE_SUBTITLE_HEARTBEAT;
    int nb_done = 0;
    for ( int i = 0; i < ds->nb_dst; i++ )
    {
        AVPacket* to_send = pkt;
        bool last = i == ds->nb_dst - 1;
        if ( ds->dst_done[i] )
        {
            nb_done++;
            continue;
        }
        if ( heartbeat && ds->dst[i].type != SCH_NODE_TYPE_DEC )
            continue;
        // All destinations but the last get a new reference; the last one gets the packet itself,
        // which saves a reference in the common case of a single destination.
        if ( !last )
        {
            int r = av_packet_ref(d->fanout_packet, pkt);
            if ( r < 0 )
                return r;
            to_send = d->fanout_packet;
        }
        SchedulerNode dst = ds->dst[i];
        // This flag ends the stream for the destinations still open instead of sending them the
        // packet.
        if ( flags & DEMUX_FLAG_COPY_EOF )
        {
            av_packet_unref(to_send);
            demux_stream_finish(sch, ds, i);
            nb_done++;
            continue;
        }
        int r = dst.type == SCH_NODE_TYPE_DEC
                    ? thread_queue_send(sch->dec[dst.idx].queue, 0, to_send)
                    : send_to_mux(sch, dst.idx, dst.idx_stream, to_send);
        av_packet_unref(to_send);
        // The destination has closed its side. Marking it done keeps later packets away from it
        // while the other destinations carry on.
        if ( r == AVERROR_EOF )
        {
            demux_stream_finish(sch, ds, i);
            nb_done++;
        }
        else if ( r < 0 )
        {
            return r;
        }
    }
    // The last destination may have been skipped, in which case pkt still holds its data here.
    av_packet_unref(pkt);
    return nb_done == ds->nb_dst ? AVERROR_EOF : 0;
}

int scheduler_mux_receive(Scheduler* sch, unsigned mux_idx, AVPacket* pkt)
{
    DZ_ASSERT(mux_idx < sch->nb_mux);
    int stream_idx = -1;
    int r = thread_queue_receive(sch->mux[mux_idx].queue, &stream_idx, pkt);
    // Set even when nothing was received, and is then -1 unless the queue named a stream. The
    // muxer can so tell the end of one stream from the end of all.
    pkt->stream_index = stream_idx;
    return r;
}

// For a muxer that needs no more of one stream while the others go on. Senders then get end of
// file, and the stream stops counting for the chokes.
void scheduler_mux_receive_finish(Scheduler* sch, unsigned mux_idx, unsigned stream_idx)
{
    DZ_ASSERT(mux_idx < sch->nb_mux && static_cast<int>(stream_idx) < sch->mux[mux_idx].nb_streams);
    SchMux* mux = &sch->mux[mux_idx];
    thread_queue_receive_finish(mux->queue, stream_idx);
    pthread_mutex_lock(&sch->choke_lock);
    mux->streams[stream_idx].source_finished = 1;
    if ( !sch->terminating.load() )
        update_chokes(sch);
    pthread_mutex_unlock(&sch->choke_lock);
}

} // namespace dezadi

namespace dezadi {

int scheduler_dec_receive(Scheduler* sch, unsigned dec_idx, AVPacket* pkt)
{
    DZ_ASSERT(dec_idx < sch->nb_dec);
    if ( !sch->dec[dec_idx].queue )
        return AVERROR_EOF;
    int stream_idx = -1;
    int r = thread_queue_receive(sch->dec[dec_idx].queue, &stream_idx, pkt);
    // No stream index means the queue has nothing further to give, which is reported as end of
    // file whatever r holds.
    return stream_idx < 0 ? AVERROR_EOF : r;
}

// Sends a stage's packet to its muxer stream; a null pkt ends the output. After the end, further
// packets are refused with end of file.
int scheduler_dec_send(Scheduler* sch, unsigned dec_idx, AVPacket* pkt)
{
    DZ_ASSERT(dec_idx < sch->nb_dec);
    SchDec* dec = &sch->dec[dec_idx];
    if ( !pkt )
    {
        dec_finish_output(sch, dec);
        return 0;
    }
    if ( dec->dst_finished.load() )
        return AVERROR_EOF;
    int r = send_to_mux(sch, dec->dst.idx, dec->dst.idx_stream, pkt);
    if ( r == AVERROR_EOF )
    {
        // The muxer wants no more, so the stage's own input is closed too. The demuxer gets end of
        // file on its next send, and the stop travels up the pipeline.
        if ( dec->queue )
            thread_queue_receive_finish(dec->queue, 0);
        dec_finish_output(sch, dec);
    }
    return r;
}

} // namespace dezadi
