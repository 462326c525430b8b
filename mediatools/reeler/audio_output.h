// Sound out: opening the SDL audio device with its fallbacks, the audio callback that feeds it
// from the sample ring (resampling, drift compensation, volume, mute) and sets the audio clock,
// and the volume steps.
#pragma once

#include "mediatools/reeler/player_state.h"

namespace reeler {

// Returns the device buffer size in bytes, or -1.
int open_audio_device(PlayerState* s, const AVChannelLayout* wanted_layout, int wanted_rate,
                      AudioFormatParams* out);
void audio_output_callback(void* opaque, Uint8* stream, int len);
// Unpauses a freshly opened audio device, or keeps it paused while the first picture is
// awaited (see `audio_start_hold`).
void start_audio_device(PlayerState* s);
// Lets a held device play (main or read thread): at once, or with `only_after` > 0 once it has
// been held that many seconds.
void release_held_audio(PlayerState* s, double only_after = 0);
// The volume one 0.75 dB step up (sign 1) or down (sign -1) from `volume` (0 ... 128).
int next_volume_step(int volume, int sign);
void step_volume(PlayerState* s, int sign);

} // namespace reeler
