// Decoding: the decoder core with its serial handling, opening, closing and cycling streams,
// the three decoder threads, and the video and audio filter chains.
#pragma once

#include "mediatools/reeler/player_state.h"

namespace reeler {

// 1 frame or subtitle produced, 0 end of stream, -1 aborted, or a negative error.
int decode_next_frame(PlayerDecoder* d, AVFrame* frame, AVSubtitle* sub);
int open_stream_decoder(PlayerState* s, int stream_index);
void close_stream_decoder(PlayerState* s, int stream_index);
void cycle_stream(PlayerState* s, AVMediaType type);

int link_filter_chain(AVFilterGraph* graph, const char* text, AVFilterContext* source,
                      AVFilterContext* sink);
int build_video_filter_chain(AVFilterGraph* graph, PlayerState* s, const char* text,
                             AVFrame* frame);
int build_audio_filter_chain(PlayerState* s, const char* text, int force_output);

} // namespace reeler
