// The blocking, bounded, multi-stream FIFO that carries packets and frames from one pipeline
// thread to the next (`ThreadQueue`), and the recycler of the packet or frame objects that
// hold queued content (`ObjectPool`). Several logical streams share one capacity; each
// stream is closed separately by its sender and by its receiver.
#pragma once

#include "compat/libav/libav_compat.h"

extern "C" {
#include <libavutil/fifo.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/time.h>
}

namespace dezadi {

struct ObjectPool;
struct ThreadQueue;

ObjectPool* object_pool_alloc(void* (*alloc)(), void (*reset)(void*), void (*free)(void**));
ObjectPool* object_pool_alloc_packets();
ObjectPool* object_pool_alloc_frames();
// Hands out the most recently stored object, or a new one. 0 or AVERROR(ENOMEM).
int object_pool_get(ObjectPool* pool, void** out);
// Resets the object and keeps it (up to 32) or frees it; clears *obj.
void object_pool_release(ObjectPool* pool, void** obj);
void object_pool_free(ObjectPool** pool);

// Takes over the pool on success; on failure the caller still owns it.
// move: moves the content of the second object into the first (packet or frame move).
ThreadQueue* thread_queue_alloc(unsigned nb_streams, unsigned capacity, ObjectPool* pool,
                                void (*move)(void* dst, void* src));
void thread_queue_free(ThreadQueue** tq);
// 0, AVERROR_EOF (the receiver closed the stream; the content stays with the caller),
// AVERROR(EINVAL) (the sender closed it before) or AVERROR(ENOMEM).
int thread_queue_send(ThreadQueue* tq, unsigned stream_idx, void* data);
// 0 with the content moved into data and *stream_idx set, or AVERROR_EOF with *stream_idx
// the stream that ended (once, after everything queued before it) or -1 when all ended.
int thread_queue_receive(ThreadQueue* tq, int* stream_idx, void* data);
void thread_queue_send_finish(ThreadQueue* tq, unsigned stream_idx);
void thread_queue_receive_finish(ThreadQueue* tq, unsigned stream_idx);

void packet_move(void* dst, void* src);
void frame_move(void* dst, void* src);

// A logging class record: name, item-name function, offset of the parent context pointer
// within the object (0 for none) and category.
AVClass make_log_class(const char* name, const char* (*item_name)(void*), int parent_offset = 0,
                       AVClassCategory category = AV_CLASS_CATEGORY_NA);

// Names the calling thread "<prefix><index>:<name>", cut to the 15 characters a thread
// name may hold.
void name_current_thread(const char* prefix, int index, const char* name);
void name_current_thread(const char* name);

// Aborts with the failed condition; for internal-consistency failures.
[[noreturn]] void internal_failure(const char* condition, const char* file, int line);
#define DZ_ASSERT(cond)                                                                            \
    do                                                                                             \
    {                                                                                              \
        if ( !(cond) )                                                                             \
            ::dezadi::internal_failure(#cond, __FILE__, __LINE__);                                 \
    } while ( 0 )

} // namespace dezadi
