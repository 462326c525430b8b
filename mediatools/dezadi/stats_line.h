// The statistics lines of -stats_enc_pre, -stats_enc_post and -stats_mux_pre: a format of
// literal text and {directives}, parsed once per stream, written one whole line at a time to
// a file that streams naming the same path share.
#pragma once

#include "compat/libav/libav_compat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dezadi {

struct StatsFile;

struct StatsLineFormat
{
    struct Component
    {
        int kind; // 0: literal text; else a directive
        std::string text;
    };
    std::vector<Component> components;
    StatsFile* file = nullptr;
    int file_index = 0;
    int stream_index = 0;
};

// What a line describes: a frame before encoding, or a packet after encoding or before muxing.
struct StatsSubject
{
    const AVFrame* frame = nullptr;
    const AVPacket* pkt = nullptr;
    uint64_t n = 0;
    uint64_t samples_encoded = 0;
    uint64_t bytes_encoded = 0;
};

// Parses fmt (null: the default "{fidx} {sidx} {n} {t}") for the pre-encoding (frames) or
// the packet side, and opens or shares path. 0 or a negative error.
int stats_line_format_open(StatsLineFormat* f, const char* path, const char* fmt, int pre,
                           int file_index, int stream_index, void* logctx);
void stats_line_write(StatsLineFormat* f, const StatsSubject& subject);
// Closes every statistics file; at program end.
void stats_files_close();

} // namespace dezadi
