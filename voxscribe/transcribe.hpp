// The transcription run: the speech context, the optional grammar, every input file in turn
// with live segment output, and the transcript writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "voxscribe/params.hpp"

struct whisper_context;
struct whisper_state;

// The record the new-segment and progress callbacks receive.
struct segment_callback_data
{
    const whisper_params* params;
    const std::vector<std::vector<float>>* pcmf32s;
    // The end of the audio in 10-millisecond units: no segment is shown ending later.
    std::int64_t audio_end = 0;
    int progress_prev = 0;
    // Segments already printed live. The library's count of new segments cannot be trusted:
    // with DTW timestamps it passes a segment index instead.
    int printed = 0;
};

// The terminal colour sequence "\033[38;5;Nm" nearest to the colour r, g, b.
std::string set_xterm256_foreground(int r, int g, int b);

// The colour index (0 .. 6, red to green) of a token probability.
int token_color_index(float p);

// The alignment-heads preset of a DTW model name, or -1 when the name is unknown.
int dtw_preset(const std::string& name);

// The smallest text decoder (layers, heads per layer) whose attention heads a preset names.
struct dtw_preset_size
{
    int n_text_layer;
    int n_text_head;
};
dtw_preset_size dtw_preset_needs(int preset);

void whisper_print_segment_callback(whisper_context* ctx, whisper_state* state, int n_new,
                                    void* user_data);
void whisper_print_progress_callback(whisper_context* ctx, whisper_state* state, int progress,
                                     void* user_data);

// Runs everything after the command-line checks; returns the process status.
int run_transcription(whisper_params& params, const char* program_name);
