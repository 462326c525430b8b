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
// The volume one 0.75 dB step up (sign 1) or down (sign -1) from `volume` (0 ... 128).
int next_volume_step(int volume, int sign);
void step_volume(PlayerState* s, int sign);

} // namespace reeler
