// WAV input (16 kHz, 16-bit PCM, mono or stereo) and the two-channel speaker estimate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int k_sample_rate = 16000;

// Loads fname ("-" for standard input, a path, or a complete WAV image held in the string
// itself) as float samples; with stereo set, also one list per channel. Returns false after
// printing a message.
bool read_wav(const std::string& fname, std::vector<float>& pcmf32,
              std::vector<std::vector<float>>& pcmf32s, bool stereo);

// True when buf holds a complete WAV image: "RIFF", a size that matches, "WAVE".
bool is_wav_buffer(const std::string& buf);

// The sample index of a time in 10-millisecond units, limited to 0 .. n_samples - 1.
std::int64_t timestamp_to_sample(std::int64_t t, int n_samples, int whisper_sample_rate);

// "0" or "1" for the channel with clearly more energy between t0 and t1, else "?"; unless
// id_only, wrapped as "(speaker N)". The lists are read, not copied.
std::string estimate_diarization_speaker(const std::vector<std::vector<float>>& pcmf32s,
                                         std::int64_t t0, std::int64_t t1, bool id_only = false);
