/*
 * Passes packets or frames between threads through a fixed-size FIFO guarded by one mutex and one
 * condition variable. A send takes an empty object from the pool, moves the content into it and
 * queues it; a receive moves the content out and returns the empty object to the pool for reuse.
 * Each stream has two flag bits, one for the end of its sending side and one for the end of its
 * receiving side, which both sides consult under the lock. Senders and receivers sleep on the same
 * condition variable, so wake-ups are broadcasts. Helpers for logging, thread names and fatal
 * checks stand beside the queue.
 */
#include "mediatools/dezadi/thread_queue.h"

#include <pthread.h>

#include <cstdlib>

namespace dezadi {

void internal_failure(const char* condition, const char* file, int line)
{
    av_log(nullptr, AV_LOG_PANIC, "Assertion %s failed at %s:%d\n", condition, file, line);
    std::abort();
}

AVClass make_log_class(const char* name, const char* (*item_name)(void*), int parent_offset,
                       AVClassCategory category)
{
    AVClass c = {};
    c.class_name = name;
    c.item_name = item_name;
    c.version = LIBAVUTIL_VERSION_INT;
    c.parent_log_context_offset = parent_offset;
    c.category = category;
    return c;
}

void name_current_thread(const char* prefix, int index, const char* name)
{
    char buf[64];
    snprintf(buf, sizeof(buf), "%s%d:%s", prefix, index, name);
    name_current_thread(buf);
}

void name_current_thread(const char* name)
{
    // pthread_setname_np refuses a name that is too long instead of shortening it, so snprintf
    // cuts it first. Prefix "enc", index 0 and name "1:libx264rgb" end up as "enc0:1:libx264r".
    char buf[16];
    snprintf(buf, sizeof(buf), "%s", name);
    pthread_setname_np(pthread_self(), buf);
}

// The idle objects form a stack: entries below pool_count are reset and owned by the pool, while
// objects handed out are not tracked. It has no lock of its own; the queue calls it while holding
// its mutex.
struct ObjectPool
{
    void* pool[32];
    int pool_count;
    void* (*alloc)();
    void (*reset)(void*);
    void (*free)(void**);
};

ObjectPool* object_pool_alloc(void* (*alloc)(), void (*reset)(void*), void (*free)(void**))
{
    auto* op = static_cast<ObjectPool*>(av_mallocz(sizeof(ObjectPool)));
    if ( !op )
        return nullptr;
    op->alloc = alloc;
    op->reset = reset;
    op->free = free;
    return op;
}

namespace {
void* packet_alloc()
{
    return av_packet_alloc();
}
void packet_reset(void* p)
{
    av_packet_unref(static_cast<AVPacket*>(p));
}
void packet_free(void** p)
{
    av_packet_free(reinterpret_cast<AVPacket**>(p));
}
void* frame_alloc()
{
    return av_frame_alloc();
}
void frame_reset(void* f)
{
    av_frame_unref(static_cast<AVFrame*>(f));
}
void frame_free(void** f)
{
    av_frame_free(reinterpret_cast<AVFrame**>(f));
}
} // namespace

ObjectPool* object_pool_alloc_packets()
{
    return object_pool_alloc(packet_alloc, packet_reset, packet_free);
}
ObjectPool* object_pool_alloc_frames()
{
    return object_pool_alloc(frame_alloc, frame_reset, frame_free);
}

// The destination is overwritten without being unreferenced, so it must be empty or its content
// leaks. The source is left blank. The same holds for frame_move.
void packet_move(void* dst, void* src)
{
    av_packet_move_ref(static_cast<AVPacket*>(dst), static_cast<AVPacket*>(src));
}

void frame_move(void* dst, void* src)
{
    av_frame_move_ref(static_cast<AVFrame*>(dst), static_cast<AVFrame*>(src));
}

int object_pool_get(ObjectPool* op, void** out)
{
    if ( op->pool_count > 0 )
    {
        *out = op->pool[--op->pool_count];
        op->pool[op->pool_count] = nullptr;
    }
    else
    {
        *out = op->alloc();
    }
    return *out ? 0 : AVERROR(ENOMEM);
}

void object_pool_release(ObjectPool* op, void** obj)
{
    if ( !*obj )
        return;
    // Resetting before storing frees the content's buffers now, so idle objects hold no media
    // data.
    op->reset(*obj);
    if ( op->pool_count < 32 )
        op->pool[op->pool_count++] = *obj;
    else
        op->free(obj);
    *obj = nullptr;
}

void object_pool_free(ObjectPool** pop)
{
    ObjectPool* op = *pop;
    if ( !op )
        return;
    for ( int i = 0; i < op->pool_count; i++ )
        op->free(&op->pool[i]);
    av_freep(pop);
}

namespace {
enum : int
{
    FINISHED_SEND = 1,
    FINISHED_RECV = 2
};
struct FifoItem
{
    void* obj;
    uintptr_t stream_idx;
};
} // namespace

// lock guards finished, fifo and the use of obj_pool; nb_streams and obj_move stay as
// thread_queue_alloc set them.
struct ThreadQueue
{
    int* finished;
    unsigned nb_streams;
    AVFifo* fifo;
    ObjectPool* obj_pool;
    void (*obj_move)(void* dst, void* src);
    pthread_mutex_t lock;
    pthread_cond_t cond;
};

ThreadQueue* thread_queue_alloc(unsigned nb_streams, unsigned capacity, ObjectPool* pool,
                                void (*move)(void*, void*))
{
    auto* tq = static_cast<ThreadQueue*>(av_mallocz(sizeof(ThreadQueue)));
    if ( !tq )
        return nullptr;
    if ( pthread_cond_init(&tq->cond, nullptr) )
    {
        av_free(tq);
        return nullptr;
    }
    if ( pthread_mutex_init(&tq->lock, nullptr) )
    {
        pthread_cond_destroy(&tq->cond);
        av_free(tq);
        return nullptr;
    }
    tq->finished = static_cast<int*>(av_calloc(nb_streams ? nb_streams : 1, sizeof(int)));
    // Without the auto-grow flag the FIFO keeps its size, which is what makes senders wait.
    tq->fifo = av_fifo_alloc2(capacity ? capacity : 1, sizeof(FifoItem), 0);
    if ( !tq->finished || !tq->fifo )
    {
        av_free(tq->finished);
        av_fifo_freep2(&tq->fifo);
        pthread_mutex_destroy(&tq->lock);
        pthread_cond_destroy(&tq->cond);
        av_free(tq);
        return nullptr;
    }
    tq->nb_streams = nb_streams;
    tq->obj_pool = pool;
    tq->obj_move = move;
    return tq;
}

void thread_queue_free(ThreadQueue** ptq)
{
    ThreadQueue* tq = *ptq;
    if ( !tq )
        return;
    // Both sides must have stopped using the queue. Leftover items go back through the pool, so
    // the pool is freed after them.
    FifoItem item;
    while ( tq->fifo && av_fifo_read(tq->fifo, &item, 1) >= 0 )
        object_pool_release(tq->obj_pool, &item.obj);
    av_fifo_freep2(&tq->fifo);
    object_pool_free(&tq->obj_pool);
    av_freep(&tq->finished);
    pthread_cond_destroy(&tq->cond);
    pthread_mutex_destroy(&tq->lock);
    av_freep(ptq);
}

int thread_queue_send(ThreadQueue* tq, unsigned stream_idx, void* data)
{
    DZ_ASSERT(stream_idx < tq->nb_streams);
    int ret = 0;
    pthread_mutex_lock(&tq->lock);
    int* finished = &tq->finished[stream_idx];
    if ( *finished & FINISHED_SEND )
    {
        ret = AVERROR(EINVAL);
        goto finish;
    }
    // The wait also ends when the receiver closes the stream; otherwise a sender could sleep for
    // good on a full FIFO that nobody reads.
    while ( !(*finished & FINISHED_RECV) && !av_fifo_can_write(tq->fifo) )
        pthread_cond_wait(&tq->cond, &tq->lock);
    // This closes the sending side too: a later send on the stream gives AVERROR(EINVAL), so the
    // caller must remember the first AVERROR_EOF.
    if ( *finished & FINISHED_RECV )
    {
        *finished |= FINISHED_SEND;
        ret = AVERROR_EOF;
    }
    else
    {
        FifoItem item = {nullptr, stream_idx};
        ret = object_pool_get(tq->obj_pool, &item.obj);
        if ( ret < 0 )
            goto finish;
        tq->obj_move(item.obj, data);
        ret = av_fifo_write(tq->fifo, &item, 1);
        // Room was seen above and the lock has been held since, so the write has a free slot.
        DZ_ASSERT(ret >= 0);
        pthread_cond_broadcast(&tq->cond);
    }
finish:
    pthread_mutex_unlock(&tq->lock);
    return ret;
}

namespace {
int receive_locked(ThreadQueue* tq, int* stream_idx, void* data)
{
    FifoItem item;
    while ( av_fifo_read(tq->fifo, &item, 1) >= 0 )
    {
        // Content queued before the receiver closed the stream is thrown away here, which also
        // makes room for other streams.
        if ( tq->finished[item.stream_idx] & FINISHED_RECV )
        {
            object_pool_release(tq->obj_pool, &item.obj);
            continue;
        }
        tq->obj_move(data, item.obj);
        object_pool_release(tq->obj_pool, &item.obj);
        *stream_idx = static_cast<int>(item.stream_idx);
        return 0;
    }
    // Reached only with an empty FIFO, so an end comes after the stream's content. Flags {1, 0}
    // become {3, 0} and stream 0 is reported; the next pass counts one finished stream of two and
    // gives EAGAIN. With {3, 3} the result is AVERROR_EOF and the index stays -1.
    unsigned nb_finished = 0;
    for ( unsigned i = 0; i < tq->nb_streams; i++ )
    {
        if ( !tq->finished[i] )
            continue;
        if ( !(tq->finished[i] & FINISHED_RECV) )
        {
            tq->finished[i] |= FINISHED_RECV;
            *stream_idx = static_cast<int>(i);
            return AVERROR_EOF;
        }
        nb_finished++;
    }
    return nb_finished == tq->nb_streams ? AVERROR_EOF : AVERROR(EAGAIN);
}
} // namespace

int thread_queue_receive(ThreadQueue* tq, int* stream_idx, void* data)
{
    *stream_idx = -1;
    pthread_mutex_lock(&tq->lock);
    int ret;
    for ( ;; )
    {
        size_t can_read = av_fifo_can_read(tq->fifo);
        ret = receive_locked(tq, stream_idx, data);
        // Items were removed: senders waiting for room may go on.
        if ( av_fifo_can_read(tq->fifo) != can_read )
            pthread_cond_broadcast(&tq->cond);
        if ( ret != AVERROR(EAGAIN) )
            break;
        // The wait gives up the lock, and a wake-up may concern something else, so the loop looks
        // at the whole state again.
        pthread_cond_wait(&tq->cond, &tq->lock);
    }
    pthread_mutex_unlock(&tq->lock);
    return ret;
}

void thread_queue_send_finish(ThreadQueue* tq, unsigned stream_idx)
{
    DZ_ASSERT(stream_idx < tq->nb_streams);
    pthread_mutex_lock(&tq->lock);
    // Items already queued stay and are still received before the end is reported.
    tq->finished[stream_idx] |= FINISHED_SEND;
    pthread_cond_broadcast(&tq->cond);
    pthread_mutex_unlock(&tq->lock);
}

void thread_queue_receive_finish(ThreadQueue* tq, unsigned stream_idx)
{
    DZ_ASSERT(stream_idx < tq->nb_streams);
    pthread_mutex_lock(&tq->lock);
    tq->finished[stream_idx] |= FINISHED_RECV;
    pthread_cond_broadcast(&tq->cond);
    pthread_mutex_unlock(&tq->lock);
}

} // namespace dezadi
