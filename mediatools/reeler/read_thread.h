// The read thread: opening the input, choosing and opening the streams, then reading packets
// into the queues, executing seeks, looping and ending playback. Also the seek requests of the
// main thread and the interrupt check of blocking demuxer calls.
#pragma once

#include "mediatools/reeler/player_state.h"

namespace reeler {

int read_thread_main(void* arg);
void request_seek(PlayerState* s, int64_t target, int64_t delta, bool by_bytes);
void seek_to_chapter(PlayerState* s, int step);
int decode_interrupt_check(void* arg);

} // namespace reeler
