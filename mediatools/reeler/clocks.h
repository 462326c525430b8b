// The three clocks, the choice of master, pause and frame stepping, the picture scheduler
// that the event loop calls (`refresh_video_display`) with its status line, and the audio
// drift compensation the audio output asks for.
#pragma once

#include "mediatools/reeler/player_state.h"

namespace reeler {

void clock_init(PlayerClock* c, const std::atomic<int>* followed_serial);
double clock_time(const PlayerClock* c);
void clock_set_at(PlayerClock* c, double pts, int serial, double time);
void clock_set(PlayerClock* c, double pts, int serial);
void clock_set_speed(PlayerClock* c, double speed);
void resync_clock_to(PlayerClock* c, const PlayerClock* source);

int master_sync_type(const PlayerState* s);
double master_clock_time(const PlayerState* s);

void flip_pause(PlayerState* s);
void refresh_video_display(PlayerState* s, double* remaining);

// Sample count the audio output should produce for a frame of `samples` samples.
int wanted_sample_count(PlayerState* s, int samples);

} // namespace reeler
