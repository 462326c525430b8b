// The probed input and the printers that turn it into sections: versions and pixel formats,
// programs, stream groups, streams, chapters and the container; packets, frames and
// subtitles read interval by interval; side data; the captured library log.
#pragma once

#include <cstdint>

#include "compat/libav/libav_compat.h"
#include "mediatools/sondar/settings.h"
#include "mediatools/sondar/writer.h"

namespace sondar {

struct InputStream
{
    AVStream* st;
    AVCodecContext* dec_ctx; // null when no decoder was opened
};

struct InputFile
{
    AVFormatContext* fmt_ctx = nullptr;
    InputStream* streams = nullptr; // one per stream present when the input was opened
    int nb_streams = 0;
    // Per-stream counters and selection, grown with zeroed entries when the demuxer reports
    // more streams while reading.
    uint64_t* nb_streams_frames = nullptr;
    uint64_t* nb_streams_packets = nullptr;
    int* selected_streams = nullptr;
    int nb_stream_slots = 0;
};

// Grows the per-stream arrays to the input's current stream count. 0 or AVERROR(ENOMEM).
int grow_stream_arrays(InputFile* ifile);
void free_stream_arrays(InputFile* ifile);

// Entries shared by the stream and frame printers. A missing name, or a property holding its
// unspecified value, prints the optional `unknown` text instead.
void print_string_or_unknown(Writer* w, const char* key, const char* value);
void print_name_or_unknown(Writer* w, const char* key, int value, int unspecified, const char* name,
                           const char* unknown = "unknown");
// "channel_layout": the layout described, or "unknown" while its order is unspecified.
void print_channel_layout(Writer* w, const AVChannelLayout* layout);

// The colour description of a stream or a frame.
struct ColorFields
{
    AVColorRange range;
    AVColorSpace space;
    AVColorPrimaries primaries;
    AVColorTransferCharacteristic transfer;
    AVChromaLocation chroma_location;
};
// Streams name the transfer before the primaries, frames the other way round.
enum class ColorFieldOrder
{
    TRANSFER_FIRST,
    PRIMARIES_FIRST
};
// "color_range", "color_space", "color_transfer" and "color_primaries" (in the order given),
// then "chroma_location".
void print_color_fields(Writer* w, const ColorFields& color, ColorFieldOrder order);

// Variants of the stream printer.
enum StreamVariant
{
    STREAM_TOP_LEVEL = 0,
    STREAM_IN_PROGRAM = 1,
    STREAM_IN_GROUP = 2
};

// Printed before any input.
void print_program_version(Writer* w);
void print_library_versions(Writer* w);
void print_pixel_formats(Writer* w);

// Printers of the probed input; each returns 0 or AVERROR_INVALIDDATA after a tag failed
// string validation.
int print_programs(Writer* w, InputFile* ifile);
int print_stream_groups(Writer* w, InputFile* ifile);
int print_streams(Writer* w, InputFile* ifile);
int print_chapters(Writer* w, InputFile* ifile);
int print_format(Writer* w, InputFile* ifile);
int print_stream(Writer* w, InputFile* ifile, int stream_index, int variant);

// Side data. The packet printer opens section_id and leaves it open for the caller.
void print_packet_side_data(Writer* w, const AVCodecParameters* par, const AVPacketSideData* sd,
                            int section_id);
// A list section holding one item section per entry.
void print_packet_side_data_list(Writer* w, const AVCodecParameters* par,
                                 const AVPacketSideData* side_data, int count, int list_id,
                                 int item_id);
void print_frame_side_data(Writer* w, const AVFrameSideData* sd, const AVStream* stream);

// Reading. The enclosing section ("packets", "frames" or "packets_and_frames") is open.
struct ReadMode
{
    bool read_packets;
    bool read_frames;
};
int read_interval_packets(Writer* w, InputFile* ifile, const ReadInterval* interval,
                          int64_t* cur_ts, ReadMode mode);

// Logs "id:%d start:... end:...\n" for an interval, at the given level.
void log_read_interval(const ReadInterval* interval, void* log_ctx, int level);

// The library log callback installed by -show_log: logs as usual and keeps the line for
// the frame being decoded.
void prober_log_capture(void* ctx, int level, const char* fmt, va_list args);
void clear_captured_log();
// Prints the captured lines up to the show-log level as a "logs" section, then drops them.
void print_captured_log(Writer* w);

} // namespace sondar
