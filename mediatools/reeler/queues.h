// The packet queues (read thread to decoder) and the frame rings (decoder to display or audio
// output). Serial numbers make everything queued before a flush stale in one step.
#pragma once

#include "mediatools/reeler/player_state.h"

namespace reeler {

int player_packet_queue_create(PlayerPacketQueue* q);
// Moves the packet into the queue; an aborted queue frees it. Returns 0 or -1.
int player_packet_queue_put(PlayerPacketQueue* q, AVPacket* pkt);
int player_packet_queue_put_empty(PlayerPacketQueue* q, AVPacket* pkt, int stream_index);
// Blocks until a packet arrives; -1 once the queue is aborted, else 1.
int player_packet_queue_get(PlayerPacketQueue* q, AVPacket* pkt, int* serial);
void player_packet_queue_flush(PlayerPacketQueue* q);
void player_packet_queue_abort(PlayerPacketQueue* q);
void player_packet_queue_start(PlayerPacketQueue* q);
void player_packet_queue_destroy(PlayerPacketQueue* q);

int player_frame_queue_create(PlayerFrameQueue* f, PlayerPacketQueue* q, int capacity,
                              int hold_last);
void player_frame_queue_destroy(PlayerFrameQueue* f);
void frame_queue_signal(PlayerFrameQueue* f);
QueuedFrame* frame_queue_peek_writable(PlayerFrameQueue* f);
void frame_queue_push(PlayerFrameQueue* f);
QueuedFrame* frame_queue_peek_readable(PlayerFrameQueue* f);
QueuedFrame* frame_queue_peek(PlayerFrameQueue* f);
QueuedFrame* frame_queue_peek_next(PlayerFrameQueue* f);
QueuedFrame* frame_queue_peek_last(PlayerFrameQueue* f);
void frame_queue_next(PlayerFrameQueue* f);
int frame_queue_remaining(const PlayerFrameQueue* f);
int64_t frame_queue_last_position(const PlayerFrameQueue* f);

} // namespace reeler
