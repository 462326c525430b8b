/*
 * Carries packets from the read thread to the decoders and decoded frames on to whoever shows or
 * plays them. A packet queue starts out aborted, accepts packets after player_packet_queue_start,
 * and stamps each with the serial that flush and start raise, so a reader can tell old packets by
 * comparing numbers. A frame ring is filled by peek_writable then push and emptied by peek then
 * next; its waits end when the packet queue it is tied to is aborted. Signalling that abort takes
 * two steps: the packet queue's own abort, then frame_queue_signal for the ring.
 */
#include "mediatools/reeler/queues.h"

namespace reeler {
namespace {

// Each queued packet is counted with the size of its list entry on top of its payload.
constexpr int kEntryOverhead = 16;

// After a failure the first object may already exist; destroy_lock_pair tests each pointer on its
// own and so clears up a half-made pair.
int create_lock_pair(SDL_mutex** mutex, SDL_cond** cond)
{
    if ( !(*mutex = SDL_CreateMutex()) )
    {
        av_log(nullptr, AV_LOG_FATAL, "SDL_CreateMutex(): %s\n", SDL_GetError());
        return AVERROR(ENOMEM);
    }
    if ( !(*cond = SDL_CreateCond()) )
    {
        av_log(nullptr, AV_LOG_FATAL, "SDL_CreateCond(): %s\n", SDL_GetError());
        return AVERROR(ENOMEM);
    }
    return 0;
}

void destroy_lock_pair(SDL_mutex** mutex, SDL_cond** cond)
{
    if ( *mutex )
        SDL_DestroyMutex(*mutex);
    if ( *cond )
        SDL_DestroyCond(*cond);
    *mutex = nullptr;
    *cond = nullptr;
}

// Drops the data a slot refers to but keeps its AVFrame, which the ring uses again for later
// frames.
void release_slot(QueuedFrame* slot)
{
    av_frame_unref(slot->frame);
    avsubtitle_free(&slot->subtitle);
}

} // namespace

int player_packet_queue_create(PlayerPacketQueue* q)
{
    // Room for one entry at first, growing on demand, so a put never waits for space; the reader
    // limits the size in queues_full.
    q->entries = av_fifo_alloc2(1, sizeof(PacketListEntry), AV_FIFO_FLAG_AUTO_GROW);
    if ( !q->entries )
        return AVERROR(ENOMEM);
    q->count = 0;
    q->bytes = 0;
    q->duration = 0;
    q->serial = 0;
    int ret = create_lock_pair(&q->mutex, &q->cond);
    if ( ret < 0 )
        return ret;
    q->aborted = 1;
    return 0;
}

int player_packet_queue_put(PlayerPacketQueue* q, AVPacket* pkt)
{
    AVPacket* own = av_packet_alloc();
    if ( !own )
    {
        av_packet_unref(pkt);
        return -1;
    }
    // From here the caller's packet is blank whatever the outcome, so it can be used again at
    // once.
    av_packet_move_ref(own, pkt);
    int ret = -1;
    SDL_LockMutex(q->mutex);
    if ( !q->aborted )
    {
        // The serial is read under the lock that flush takes, so a packet cannot enter after a
        // flush with the number from before it.
        PacketListEntry entry{own, q->serial.load()};
        if ( av_fifo_write(q->entries, &entry, 1) >= 0 )
        {
            q->count.fetch_add(1);
            // A packet of 1000 bytes counts as 1016, an empty one as 16.
            q->bytes.fetch_add(own->size + kEntryOverhead);
            q->duration.fetch_add(own->duration);
            SDL_CondSignal(q->cond);
            ret = 0;
        }
    }
    SDL_UnlockMutex(q->mutex);
    if ( ret < 0 )
        av_packet_free(&own);
    return ret;
}

// Expects a blank packet: with no data in it, it tells the decoder to drain what it still holds.
int player_packet_queue_put_empty(PlayerPacketQueue* q, AVPacket* pkt, int stream_index)
{
    pkt->stream_index = stream_index;
    return player_packet_queue_put(q, pkt);
}

int player_packet_queue_get(PlayerPacketQueue* q, AVPacket* pkt, int* serial)
{
    SDL_LockMutex(q->mutex);
    int ret;
    for ( ;; )
    {
        // Tested before the FIFO, so packets left in an aborted queue are no longer handed out.
        if ( q->aborted )
        {
            ret = -1;
            break;
        }
        PacketListEntry entry;
        if ( av_fifo_read(q->entries, &entry, 1) >= 0 )
        {
            q->count.fetch_sub(1);
            // The totals must be lowered before the move below, which resets size and duration in
            // the entry's packet.
            q->bytes.fetch_sub(entry.packet->size + kEntryOverhead);
            q->duration.fetch_sub(entry.packet->duration);
            av_packet_move_ref(pkt, entry.packet);
            if ( serial )
                *serial = entry.serial;
            av_packet_free(&entry.packet);
            ret = 1;
            break;
        }
        SDL_CondWait(q->cond, q->mutex);
    }
    SDL_UnlockMutex(q->mutex);
    return ret;
}

void player_packet_queue_flush(PlayerPacketQueue* q)
{
    SDL_LockMutex(q->mutex);
    PacketListEntry entry;
    while ( av_fifo_read(q->entries, &entry, 1) >= 0 )
        av_packet_free(&entry.packet);
    q->count = 0;
    q->bytes = 0;
    q->duration = 0;
    // Frames and end marks that carry the former serial no longer match the queue from here on.
    q->serial.fetch_add(1);
    SDL_UnlockMutex(q->mutex);
}

void player_packet_queue_abort(PlayerPacketQueue* q)
{
    SDL_LockMutex(q->mutex);
    q->aborted = 1;
    SDL_CondSignal(q->cond);
    SDL_UnlockMutex(q->mutex);
}

// The first start raises the serial from 0 to 1, while a decoder's ended_serial begins at 0, so a
// fresh decoder does not look finished.
void player_packet_queue_start(PlayerPacketQueue* q)
{
    SDL_LockMutex(q->mutex);
    q->aborted = 0;
    q->serial.fetch_add(1);
    SDL_UnlockMutex(q->mutex);
}

void player_packet_queue_destroy(PlayerPacketQueue* q)
{
    // Without a mutex creation stopped early and nothing was queued; with one, the FIFO exists
    // too.
    if ( q->mutex )
        player_packet_queue_flush(q);
    av_fifo_freep2(&q->entries);
    destroy_lock_pair(&q->mutex, &q->cond);
}

int player_frame_queue_create(PlayerFrameQueue* f, PlayerPacketQueue* q, int capacity,
                              int hold_last)
{
    int ret = create_lock_pair(&f->mutex, &f->cond);
    if ( ret < 0 )
        return ret;
    f->packets = q;
    f->capacity = FFMIN(capacity, kFrameQueueSlots);
    f->hold_last = hold_last ? 1 : 0;
    for ( int i = 0; i < f->capacity; i++ )
        if ( !(f->slots[i].frame = av_frame_alloc()) )
            return AVERROR(ENOMEM);
    return 0;
}

void player_frame_queue_destroy(PlayerFrameQueue* f)
{
    for ( int i = 0; i < f->capacity; i++ )
    {
        QueuedFrame* slot = &f->slots[i];
        if ( slot->frame )
            release_slot(slot);
        av_frame_free(&slot->frame);
    }
    destroy_lock_pair(&f->mutex, &f->cond);
}

// Wakes a waiter on the ring so that it looks at the packet queue's abort flag again; aborting
// that queue signals only its own condition.
void frame_queue_signal(PlayerFrameQueue* f)
{
    SDL_LockMutex(f->mutex);
    SDL_CondSignal(f->cond);
    SDL_UnlockMutex(f->mutex);
}

// Waits for a free slot and returns it uncounted: the caller fills it, then calls
// frame_queue_push. Null means aborted.
QueuedFrame* frame_queue_peek_writable(PlayerFrameQueue* f)
{
    SDL_LockMutex(f->mutex);
    while ( f->count >= f->capacity && !f->packets->aborted )
        SDL_CondWait(f->cond, f->mutex);
    SDL_UnlockMutex(f->mutex);
    if ( f->packets->aborted )
        return nullptr;
    return &f->slots[f->write_index];
}

void frame_queue_push(PlayerFrameQueue* f)
{
    int next = f->write_index + 1;
    f->write_index = next == f->capacity ? 0 : next;
    SDL_LockMutex(f->mutex);
    // Counted only once the slot is filled; the release pairs with the acquire in
    // frame_queue_remaining.
    f->count.fetch_add(1, std::memory_order_release);
    SDL_CondSignal(f->cond);
    SDL_UnlockMutex(f->mutex);
}

QueuedFrame* frame_queue_peek_readable(PlayerFrameQueue* f)
{
    SDL_LockMutex(f->mutex);
    while ( f->count - f->read_shown <= 0 && !f->packets->aborted )
        SDL_CondWait(f->cond, f->mutex);
    SDL_UnlockMutex(f->mutex);
    if ( f->packets->aborted )
        return nullptr;
    return frame_queue_peek(f);
}

// The first frame not yet shown. With read_index 15, read_shown 1 and capacity 16 it is slot 0.
QueuedFrame* frame_queue_peek(PlayerFrameQueue* f)
{
    return &f->slots[(f->read_index + f->read_shown) % f->capacity];
}

// Meaningful only while frame_queue_remaining is above 1.
QueuedFrame* frame_queue_peek_next(PlayerFrameQueue* f)
{
    return &f->slots[(f->read_index + f->read_shown + 1) % f->capacity];
}

QueuedFrame* frame_queue_peek_last(PlayerFrameQueue* f)
{
    return &f->slots[f->read_index];
}

// With hold_last the first call just marks the frame as shown and keeps it. From 3 frames,
// remaining goes to 2; the next call frees the held frame, the count falls to 2 and remaining to
// 1, as read_shown stays 1 for the new head.
void frame_queue_next(PlayerFrameQueue* f)
{
    if ( f->hold_last && !f->read_shown )
    {
        f->read_shown = 1;
        return;
    }
    // Emptied before the count falls, because after that the writer may fill this slot.
    release_slot(&f->slots[f->read_index]);
    int next = f->read_index + 1;
    f->read_index = next == f->capacity ? 0 : next;
    SDL_LockMutex(f->mutex);
    f->count.fetch_sub(1, std::memory_order_release);
    SDL_CondSignal(f->cond);
    SDL_UnlockMutex(f->mutex);
}

int frame_queue_remaining(const PlayerFrameQueue* f)
{
    return f->count.load(std::memory_order_acquire) - f->read_shown;
}

// Byte position of the held frame, or -1 when none was shown yet or a flush has made it stale.
int64_t frame_queue_last_position(const PlayerFrameQueue* f)
{
    const QueuedFrame& slot = f->slots[f->read_index];
    if ( f->read_shown && slot.serial == f->packets->serial )
        return slot.pos;
    return -1;
}

} // namespace reeler
