// Holds back packets or frames of several output streams of one file so that they leave in
// step: an item leaves only when it ends no later than the point every limiting stream has
// reached. Gives -shortest and per-stream frame limits, and invents head timestamps for
// stalled streams once the buffered span passes the overflow window.
#pragma once

#include "compat/libav/libav_compat.h"

namespace dezadi {

enum SyncQueueType { SYNC_QUEUE_PACKETS = 0, SYNC_QUEUE_FRAMES = 1 };

struct SyncQueue;

SyncQueue *sync_queue_alloc(SyncQueueType type, int64_t overflow_window_us, void *log_context);
void sync_queue_free(SyncQueue **sq);
int sync_queue_add_stream(SyncQueue *sq, int limiting);
void sync_queue_set_frame_limit(SyncQueue *sq, unsigned stream_idx, uint64_t max_frames);
// Frames queues only: audio leaves this stream in frames of exactly that many samples (the
// last one may be shorter).
void sync_queue_set_frame_samples(SyncQueue *sq, unsigned stream_idx, int frame_samples);
// item: AVPacket* or AVFrame* (by kind), or nullptr for end of stream.
// 0, AVERROR_EOF (stream finished; the caller keeps its item) or an error.
int sync_queue_send(SyncQueue *sq, unsigned stream_idx, void *item);
// stream_idx -1 for any stream. The index of the released item's stream, AVERROR(EAGAIN) or
// AVERROR_EOF.
int sync_queue_receive(SyncQueue *sq, int stream_idx, void *item);

} // namespace dezadi
