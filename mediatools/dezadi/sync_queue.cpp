/*
 * Holds back frames or packets of several streams so that none gets ahead of the slowest limiting
 * stream. Sending queues an item and moves its stream's head, the latest end time seen; receiving
 * releases an item once its end is no later than the earliest head among the limiting streams.
 * When a limiting stream finishes, the others are finished as their heads reach its end, which
 * cuts them at about the same time. If a receive finds nothing ready and one stream has queued too
 * long a span, lagging heads are pushed forward to let it continue. Audio can also be recut into
 * frames of a fixed sample count. No lock is taken here, so calls on one queue have to be
 * serialised by the caller.
 */
#include "mediatools/dezadi/sync_queue.h"

#include "mediatools/dezadi/thread_queue.h"

#include <cstdlib>

namespace dezadi {

namespace {

// The state of one input. Streams are referred to by index, because the array holding them can
// move when another is added.
struct SyncQueueStream {
    // Holds pointers to pool objects, which go back to the pool when their content is handed out.
    AVFifo *fifo;
    // The time base of the queued items and of head_ts; sync_queue_send changes it only while the
    // fifo is empty.
    AVRational tb;
    // The latest end time sent or forced by a heartbeat, AV_NOPTS_VALUE until there is one. It
    // never moves backwards in time.
    int64_t head_ts;
    int limiting;
    // Refuses further items, but what is already queued can still be received if its time allows.
    int finished;
    uint64_t frames_sent;
    uint64_t frames_max;
    // Samples now in the fifo. It decides whether a full output frame can be cut, so each path
    // that removes audio has to lower it.
    uint64_t samples_queued;
    uint64_t samples_sent;
    // 0 hands items out as they came; another value recuts audio into frames of that many samples.
    int frame_samples;
};

} // namespace

struct SyncQueue {
    SyncQueueType type;
    void *logctx;
    int finished;
    // The limiting stream with the earliest head, or -1 until every limiting stream has a
    // timestamp.
    int head_stream;
    // The finished limiting stream with the earliest head, or -1. Its head is the time at which
    // the other streams end.
    int finished_head_stream;
    int64_t overflow_window_us;
    SyncQueueStream *streams;
    unsigned nb_streams;
    ObjectPool *pool;
    int have_limiting;
    // Alignment minus one; 0, the value before a frame size is set, accepts any address.
    uintptr_t align_mask;
};

namespace {

// Streams are compared by where an item ends, not where it starts. An item without pts has no end
// time and does not move the head.
int64_t item_end_ts(const SyncQueue *sq, void *obj)
{
    if (sq->type == SYNC_QUEUE_PACKETS) {
        auto *p = static_cast<AVPacket *>(obj);
        return p->pts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : p->pts + p->duration;
    }
    auto *f = static_cast<AVFrame *>(obj);
    return f->pts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : f->pts + f->pkt_duration;
}

AVRational item_tb(const SyncQueue *sq, void *obj)
{
    return sq->type == SYNC_QUEUE_PACKETS ? static_cast<AVPacket *>(obj)->time_base
                                          : static_cast<AVFrame *>(obj)->time_base;
}

void item_move(const SyncQueue *sq, void *dst, void *src)
{
    if (sq->type == SYNC_QUEUE_PACKETS)
        packet_move(dst, src);
    else
        frame_move(dst, src);
}

char *ts_text(char *buf, int64_t ts, AVRational tb)
{
    return libav_compat::time_string(buf, ts, tb);
}

// Ends a stream and, if it is limiting, also ends the streams that have already got as far. If a
// limiting stream ends at 10 s, one with its head at 12 s finishes now, while one at 8 s goes on
// until update_stream_ts sees it reach 10 s. May be called again for a finished stream.
void finish_stream(SyncQueue *sq, unsigned idx)
{
    SyncQueueStream *st = &sq->streams[idx];
    char buf[AV_TS_MAX_STRING_SIZE];
    if (!st->finished)
        av_log(sq->logctx, AV_LOG_DEBUG, "sq: finish %u; head ts %s\n", idx,
               ts_text(buf, st->head_ts, st->tb));
    st->finished = 1;
    // Without a timestamp there is no end time to impose on the others.
    if (st->limiting && st->head_ts != AV_NOPTS_VALUE) {
        if (sq->finished_head_stream < 0 ||
            av_compare_ts(st->head_ts, st->tb,
                          sq->streams[sq->finished_head_stream].head_ts,
                          sq->streams[sq->finished_head_stream].tb) < 0)
            sq->finished_head_stream = static_cast<int>(idx);
        const SyncQueueStream *fh = &sq->streams[sq->finished_head_stream];
        for (unsigned i = 0; i < sq->nb_streams; i++) {
            SyncQueueStream *o = &sq->streams[i];
            if (i != idx && o->head_ts != AV_NOPTS_VALUE &&
                av_compare_ts(o->head_ts, o->tb, fh->head_ts, fh->tb) >= 0) {
                if (!o->finished)
                    av_log(sq->logctx, AV_LOG_DEBUG, "sq: finish secondary %u; head ts %s\n", i,
                           ts_text(buf, o->head_ts, o->tb));
                o->finished = 1;
            }
        }
    }
    // The queue as a whole is finished only when no stream can take more items.
    for (unsigned i = 0; i < sq->nb_streams; i++)
        if (!sq->streams[i].finished)
            return;
    sq->finished = 1;
    av_log(sq->logctx, AV_LOG_DEBUG, "sq: finish queue\n");
}

// Picks the limiting stream with the earliest head. The caller has just updated a limiting stream,
// so at least one exists and the first loop's early return is the only way to leave head_stream at
// -1.
void update_queue_head(SyncQueue *sq)
{
    if (sq->head_stream < 0) {
        for (unsigned i = 0; i < sq->nb_streams; i++)
            if (sq->streams[i].limiting && sq->streams[i].head_ts == AV_NOPTS_VALUE)
                return;
        for (unsigned i = 0; i < sq->nb_streams; i++)
            if (sq->streams[i].limiting) {
                sq->head_stream = static_cast<int>(i);
                break;
            }
    }
    for (unsigned i = 0; i < sq->nb_streams; i++) {
        SyncQueueStream *st = &sq->streams[i];
        // Read again on each pass, since the previous pass may have chosen an earlier head.
        const SyncQueueStream *head = &sq->streams[sq->head_stream];
        if (st->limiting && av_compare_ts(st->head_ts, st->tb, head->head_ts, head->tb) < 0)
            sq->head_stream = static_cast<int>(i);
    }
}

// Moves a head forward; a missing timestamp or one not later than the head is ignored.
void update_stream_ts(SyncQueue *sq, unsigned idx, int64_t ts)
{
    SyncQueueStream *st = &sq->streams[idx];
    if (ts == AV_NOPTS_VALUE || (st->head_ts != AV_NOPTS_VALUE && st->head_ts >= ts))
        return;
    st->head_ts = ts;
    // A stream that catches up with the earliest finished one ends here, after the item that took
    // it there was queued.
    if (sq->finished_head_stream >= 0) {
        const SyncQueueStream *fh = &sq->streams[sq->finished_head_stream];
        if (av_compare_ts(fh->head_ts, fh->tb, ts, st->tb) <= 0)
            finish_stream(sq, idx);
    }
    // Heads only grow, so progress on a stream that is not the earliest cannot change which one
    // is.
    if (st->limiting && (sq->head_stream < 0 || sq->head_stream == static_cast<int>(idx)))
        update_queue_head(sq);
}

int frame_samples_of(const SyncQueue *sq, void *obj)
{
    return sq->type == SYNC_QUEUE_FRAMES ? static_cast<AVFrame *>(obj)->nb_samples : 0;
}

// Tells whether a frame can be handed out without copying its samples. Cutting may break this:
// with a mask of 63, skipping 1000 planar float samples moves the pointer by 4000 bytes, which is
// not a multiple of 64.
bool frame_is_aligned(const SyncQueue *sq, const AVFrame *f)
{
    return !(reinterpret_cast<uintptr_t>(f->data[0]) & sq->align_mask) &&
           !(static_cast<uintptr_t>(f->linesize[0]) & sq->align_mask) &&
           static_cast<uintptr_t>(f->linesize[0]) > sq->align_mask;
}

// Drops the first k samples of a queued audio frame by moving its plane pointers.
void offset_audio(AVFrame *f, int k)
{
    int bps = av_get_bytes_per_sample(static_cast<AVSampleFormat>(f->format));
    DZ_ASSERT(bps > 0 && k < f->nb_samples);
    bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(f->format));
    int channels = f->ch_layout.nb_channels;
    int planes = planar ? channels : 1;
    // Interleaved samples share one plane, so the step covers all channels: 100 stereo 16-bit
    // samples are 100 * 2 * 2 = 400 bytes. In planar audio each plane moves by one channel's
    // bytes.
    int shift = k * bps * (planar ? 1 : channels);
    for (int i = 0; i < planes; i++) {
        // With few channels extended_data is the data array itself, and moving both would skip the
        // samples twice.
        if (f->extended_data != f->data)
            f->extended_data[i] += shift;
        if (i < AV_NUM_DATA_POINTERS)
            f->data[i] += shift;
    }
    f->linesize[0] -= shift;
    f->nb_samples -= k;
    AVRational sample_tb = {1, f->sample_rate};
    f->pkt_duration = av_rescale_q(f->nb_samples, sample_tb, f->time_base);
    // The remainder starts k samples later, so its pts has to follow.
    if (f->pts != AV_NOPTS_VALUE)
        f->pts += av_rescale_q(k, sample_tb, f->time_base);
}

// Gathers n samples from the front of the queue into a new frame.
int gather_samples(SyncQueue *sq, SyncQueueStream *st, int n, AVFrame *out)
{
    AVFrame *first = nullptr;
    av_fifo_peek(st->fifo, &first, 1, 0);
    int r = av_channel_layout_copy(&out->ch_layout, &first->ch_layout);
    if (r < 0)
        return r;
    out->format = first->format;
    out->nb_samples = n;
    r = av_frame_get_buffer(out, 0);
    // The properties, pts among them, come from the frame that holds the first sample.
    if (r >= 0)
        r = av_frame_copy_props(out, first);
    if (r < 0) {
        av_frame_unref(out);
        return r;
    }
    int filled = 0;
    while (filled < n) {
        AVFrame *f = nullptr;
        av_fifo_peek(st->fifo, &f, 1, 0);
        int take = FFMIN(n - filled, f->nb_samples);
        av_samples_copy(out->extended_data, f->extended_data, filled, 0, take, f->ch_layout.nb_channels,
                        static_cast<AVSampleFormat>(f->format));
        filled += take;
        if (take == f->nb_samples) {
            av_fifo_drain2(st->fifo, 1);
            void *obj = f;
            object_pool_release(sq->pool, &obj);
        } else {
            offset_audio(f, take);
        }
    }
    return 0;
}

// Hands out the front item of one stream, or a cut of it, if the limiting streams have got far
// enough. EAGAIN means more input may release it; AVERROR_EOF means nothing more will come from
// this stream.
int receive_stream(SyncQueue *sq, unsigned idx, void *out)
{
    SyncQueueStream *st = &sq->streams[idx];
    void *obj = nullptr;
    if (av_fifo_peek(st->fifo, &obj, 1, 0) < 0)
        return (sq->finished || st->finished) ? AVERROR_EOF : AVERROR(EAGAIN);
    int n = 0;
    if (st->frame_samples) {
        n = st->frame_samples;
        // A short remainder waits for more samples while the stream is open. Once it has finished,
        // the rest goes out as a smaller last frame, such as 300 samples where 1024 are asked for.
        if (st->samples_queued < static_cast<uint64_t>(n)) {
            if (!st->finished)
                return sq->finished ? AVERROR_EOF : AVERROR(EAGAIN);
            n = static_cast<int>(st->samples_queued);
        }
    }
    // The end of the piece about to leave, which for recut audio can lie inside the front frame or
    // beyond it.
    int64_t ts;
    if (n) {
        auto *f = static_cast<AVFrame *>(obj);
        ts = f->pts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE
                                      : f->pts + av_rescale_q(n, AVRational{1, f->sample_rate}, f->time_base);
    } else {
        ts = item_end_ts(sq, obj);
    }
    const SyncQueueStream *head = sq->head_stream >= 0 ? &sq->streams[sq->head_stream] : nullptr;
    // With the head at 2.00 s, an item ending at 1.96 s leaves and one ending at 2.04 s waits.
    // Items without a timestamp and queues without limiting streams skip the comparison. In a
    // finished queue the heads will not move again, so a held item means the end.
    if (!(ts == AV_NOPTS_VALUE || !sq->have_limiting ||
          (head && av_compare_ts(ts, st->tb, head->head_ts, head->tb) <= 0)))
        return sq->finished ? AVERROR_EOF : AVERROR(EAGAIN);
    auto *first = sq->type == SYNC_QUEUE_FRAMES ? static_cast<AVFrame *>(obj) : nullptr;
    // A frame that already has the right size and alignment is moved out whole, with no copy.
    if (!n || (first->nb_samples == n && frame_is_aligned(sq, first))) {
        av_fifo_drain2(st->fifo, 1);
        if (first) {
            DZ_ASSERT(st->samples_queued >= static_cast<uint64_t>(first->nb_samples));
            st->samples_queued -= first->nb_samples;
        }
        item_move(sq, out, obj);
        object_pool_release(sq->pool, &obj);
    } else {
        auto *dst = static_cast<AVFrame *>(out);
        int r;
        // The output shares the front frame's buffer, and the queued frame then moves past the
        // samples given away. This needs an aligned start; otherwise the samples are copied into a
        // new buffer.
        if (first->nb_samples > n && frame_is_aligned(sq, first)) {
            r = av_frame_ref(dst, first);
            if (r < 0)
                return r;
            dst->nb_samples = n;
            offset_audio(first, n);
        } else {
            r = gather_samples(sq, st, n, dst);
            if (r < 0)
                return r;
        }
        st->samples_queued -= n;
        // Reference and copy alike bring over the duration of the source frame, which may differ
        // from that of n samples.
        dst->pkt_duration = av_rescale_q(n, AVRational{1, dst->sample_rate}, dst->time_base);
    }
    char b1[AV_TS_MAX_STRING_SIZE], b2[AV_TS_MAX_STRING_SIZE];
    av_log(sq->logctx, AV_LOG_DEBUG, "sq: receive %u ts %s queue head %d ts %s\n", idx, ts_text(b1, ts, st->tb),
           sq->head_stream, head ? ts_text(b2, head->head_ts, head->tb) : "N/A");
    return 0;
}

// Breaks a stall in which one stream piles up items while a limiting one sends nothing. Returns
// true when the queued span has reached the window, after moving the lagging heads just past the
// oldest item's end, so that the caller can try again.
bool overflow_heartbeat(SyncQueue *sq, int stream_idx)
{
    int idx = stream_idx;
    // With no particular stream asked for, the one whose head is furthest ahead is taken as the
    // one piling up.
    if (idx < 0) {
        for (unsigned i = 0; i < sq->nb_streams; i++) {
            const SyncQueueStream *st = &sq->streams[i];
            if (st->head_ts == AV_NOPTS_VALUE)
                continue;
            if (idx < 0 || av_compare_ts(sq->streams[idx].head_ts, sq->streams[idx].tb,
                                         st->head_ts, st->tb) < 0)
                idx = static_cast<int>(i);
        }
    }
    if (idx < 0)
        return false;
    SyncQueueStream *st = &sq->streams[idx];
    if (st->head_ts == AV_NOPTS_VALUE)
        return false;
    // The end of the oldest queued item that has a timestamp; the distance from it to the head is
    // the span held back.
    int64_t tail = AV_NOPTS_VALUE;
    size_t n = av_fifo_can_read(st->fifo);
    for (size_t i = 0; i < n && tail == AV_NOPTS_VALUE; i++) {
        void *obj = nullptr;
        av_fifo_peek(st->fifo, &obj, 1, i);
        tail = item_end_ts(sq, obj);
    }
    if (tail == AV_NOPTS_VALUE || tail >= st->head_ts ||
        av_rescale_q(st->head_ts - tail, st->tb, AVRational{1, 1000000}) < sq->overflow_window_us)
        return false;
    // Only enough to let the oldest item go, so the streams stay as close together as they can.
    int64_t t = tail + 1;
    for (unsigned i = 0; i < sq->nb_streams; i++) {
        SyncQueueStream *o = &sq->streams[i];
        if (static_cast<int>(i) == idx || o->finished)
            continue;
        if (o->head_ts != AV_NOPTS_VALUE && av_compare_ts(o->head_ts, o->tb, t, st->tb) >= 0)
            continue;
        int64_t nts = av_rescale_q(t, st->tb, o->tb);
        // Rounding to a coarser time base can land on the current head, which update_stream_ts
        // would ignore. With a head of 10 in tenths, 1.04 s rounds to 10 and becomes 11.
        if (o->head_ts != AV_NOPTS_VALUE && nts <= o->head_ts)
            nts = o->head_ts + 1;
        char b1[AV_TS_MAX_STRING_SIZE], b2[AV_TS_MAX_STRING_SIZE];
        av_log(sq->logctx, AV_LOG_DEBUG, "sq: %u overflow heardbeat %s -> %s\n", i,
               ts_text(b1, o->head_ts, o->tb), ts_text(b2, nts, o->tb));
        update_stream_ts(sq, i, nts);
    }
    return true;
}

// Returns the index of the stream served or a negative error. Without a given stream the lowest
// index with a ready item wins, not the earliest timestamp.
int receive_any(SyncQueue *sq, int stream_idx, void *out)
{
    if (stream_idx >= 0) {
        int r = receive_stream(sq, static_cast<unsigned>(stream_idx), out);
        return r < 0 ? r : stream_idx;
    }
    // One stream that is merely waiting is enough to make the answer EAGAIN instead of the end.
    bool all_eof = true;
    for (unsigned i = 0; i < sq->nb_streams; i++) {
        int r = receive_stream(sq, i, out);
        if (r == AVERROR_EOF)
            continue;
        if (r == AVERROR(EAGAIN)) {
            all_eof = false;
            continue;
        }
        return r < 0 ? r : static_cast<int>(i);
    }
    return all_eof ? AVERROR_EOF : AVERROR(EAGAIN);
}

} // namespace

SyncQueue *sync_queue_alloc(SyncQueueType type, int64_t overflow_window_us, void *log_context)
{
    auto *sq = static_cast<SyncQueue *>(av_mallocz(sizeof(SyncQueue)));
    if (!sq)
        return nullptr;
    sq->type = type;
    sq->logctx = log_context;
    // The memory is zeroed, but 0 is a valid stream index, so both heads need -1 to mean none.
    sq->head_stream = -1;
    sq->finished_head_stream = -1;
    sq->overflow_window_us = overflow_window_us;
    sq->pool = type == SYNC_QUEUE_PACKETS ? object_pool_alloc_packets() : object_pool_alloc_frames();
    if (!sq->pool) {
        av_free(sq);
        return nullptr;
    }
    return sq;
}

// Queued objects go back to the pool before it is freed. A null queue is accepted, and the
// caller's pointer is null afterwards.
void sync_queue_free(SyncQueue **psq)
{
    SyncQueue *sq = *psq;
    if (!sq)
        return;
    for (unsigned i = 0; i < sq->nb_streams; i++) {
        void *obj;
        while (sq->streams[i].fifo && av_fifo_read(sq->streams[i].fifo, &obj, 1) >= 0)
            object_pool_release(sq->pool, &obj);
        av_fifo_freep2(&sq->streams[i].fifo);
    }
    av_freep(&sq->streams);
    object_pool_free(&sq->pool);
    av_freep(psq);
}

// Returns the new stream's index or a negative error. The count grows only at the end, so a failed
// fifo allocation leaves the existing streams usable and the new slot uncounted.
int sync_queue_add_stream(SyncQueue *sq, int limiting)
{
    auto *grown = static_cast<SyncQueueStream *>(
        av_realloc_array(sq->streams, sq->nb_streams + 1, sizeof(*sq->streams)));
    if (!grown)
        return AVERROR(ENOMEM);
    // Stored at once, because the old array may already have been freed by the reallocation.
    sq->streams = grown;
    SyncQueueStream *st = &sq->streams[sq->nb_streams];
    *st = SyncQueueStream{};
    st->fifo = av_fifo_alloc2(1, sizeof(void *), AV_FIFO_FLAG_AUTO_GROW);
    if (!st->fifo)
        return AVERROR(ENOMEM);
    st->tb = AVRational{1, 1};
    st->head_ts = AV_NOPTS_VALUE;
    st->frames_max = UINT64_MAX;
    st->limiting = limiting;
    sq->have_limiting |= limiting;
    return static_cast<int>(sq->nb_streams++);
}

// A limit that is already met, including 0 on a new stream, finishes the stream straight away.
void sync_queue_set_frame_limit(SyncQueue *sq, unsigned idx, uint64_t max_frames)
{
    DZ_ASSERT(idx < sq->nb_streams);
    sq->streams[idx].frames_max = max_frames;
    if (sq->streams[idx].frames_sent >= max_frames)
        finish_stream(sq, idx);
}

void sync_queue_set_frame_samples(SyncQueue *sq, unsigned idx, int frame_samples)
{
    DZ_ASSERT(sq->type == SYNC_QUEUE_FRAMES && idx < sq->nb_streams);
    sq->streams[idx].frame_samples = frame_samples;
    // The alignment is a power of two, so 32 gives the mask 31 and an address is aligned when
    // those bits are zero.
    sq->align_mask = av_cpu_max_align() - 1;
}

// Takes over the content of item on success; null ends the stream. When an error or AVERROR_EOF is
// returned, the content stays with the caller.
int sync_queue_send(SyncQueue *sq, unsigned idx, void *item)
{
    DZ_ASSERT(idx < sq->nb_streams);
    SyncQueueStream *st = &sq->streams[idx];
    if (!item) {
        av_log(sq->logctx, AV_LOG_DEBUG, "sq: %u EOF\n", idx);
        finish_stream(sq, idx);
        return 0;
    }
    if (st->finished)
        return AVERROR_EOF;
    AVRational tb = item_tb(sq, item);
    DZ_ASSERT(tb.num > 0 && tb.den > 0);
    // Queued items are timed in the old base, so a change is accepted only on an empty fifo, and
    // the head is converted to stay comparable.
    if (av_cmp_q(tb, st->tb)) {
        DZ_ASSERT(!av_fifo_can_read(st->fifo));
        if (st->head_ts != AV_NOPTS_VALUE)
            st->head_ts = av_rescale_q(st->head_ts, st->tb, tb);
        st->tb = tb;
    }
    void *obj = nullptr;
    int r = object_pool_get(sq->pool, &obj);
    if (r < 0)
        return r;
    item_move(sq, obj, item);
    int samples = frame_samples_of(sq, obj);
    if (samples > 0) {
        auto *f = static_cast<AVFrame *>(obj);
        DZ_ASSERT(f->sample_rate > 0);
        // For audio the sample count is the exact length, so it replaces whatever duration came
        // with the frame before the end time is computed.
        f->pkt_duration = av_rescale_q(samples, AVRational{1, f->sample_rate}, f->time_base);
    }
    int64_t ts = item_end_ts(sq, obj);
    char buf[AV_TS_MAX_STRING_SIZE];
    av_log(sq->logctx, AV_LOG_DEBUG, "sq: send %u ts %s\n", idx, ts_text(buf, ts, st->tb));
    r = av_fifo_write(st->fifo, &obj, 1);
    if (r < 0) {
        // Gives the content back, so that the caller still owns it after a failed write.
        item_move(sq, item, obj);
        object_pool_release(sq->pool, &obj);
        return r;
    }
    update_stream_ts(sq, idx, ts);
    st->samples_queued += samples;
    st->samples_sent += samples;
    // For recut audio the limit counts output frames: 3000 samples sent at 1024 per frame count as
    // 2.
    st->frames_sent = st->frame_samples ? st->samples_sent / st->frame_samples : st->frames_sent + 1;
    if (st->frames_sent >= st->frames_max) {
        av_log(sq->logctx, AV_LOG_DEBUG, "sq: %u frames_max %llu reached\n", idx,
               static_cast<unsigned long long>(st->frames_max));
        finish_stream(sq, idx);
    }
    return 0;
}

// Returns the stream index of the item received, EAGAIN when more input is needed, or AVERROR_EOF.
// A negative stream_idx accepts any stream.
int sync_queue_receive(SyncQueue *sq, int stream_idx, void *item)
{
    DZ_ASSERT(stream_idx < 0 || static_cast<unsigned>(stream_idx) < sq->nb_streams);
    int r = receive_any(sq, stream_idx, item);
    // One retry only: if the heartbeat released nothing, the caller gets EAGAIN and has to send
    // more.
    if (r == AVERROR(EAGAIN) && overflow_heartbeat(sq, stream_idx))
        r = receive_any(sq, stream_idx, item);
    return r;
}

} // namespace dezadi
