// The prober's run settings. Each is the target of an option row, lives for the whole run
// and is read by the writer framework and the printers.
#pragma once

#include <cstdint>

struct AVHashContext;
struct AVInputFormat;

namespace sondar {

struct ReadInterval
{
    int id;
    int64_t start;
    int64_t end; // microseconds, or a packet count when duration_frames is set
    int has_start;
    int has_end;
    int start_is_offset;
    int end_is_offset;
    int duration_frames;
};

struct ProberSettings
{
    char* output_format = nullptr;
    char* stream_specifier = nullptr;
    char* data_hash_name = nullptr;
    int show_data = 0;
    int show_log = 0;
    int count_frames = 0;
    int count_packets = 0;
    int show_private_data = 1;
    int bitexact = 0;
    int find_stream_info = 1;
    int show_value_unit = 0;
    int use_value_prefix = 0;
    int use_byte_value_binary_prefix = 0;
    int use_value_sexagesimal_format = 0;
    int show_optional_fields = -1; // -1 auto, 0 never, 1 always
    const AVInputFormat* input_format = nullptr;
    char* input_filename = nullptr;
    char* output_filename = nullptr;
    char* print_input_filename = nullptr;
    ReadInterval* read_intervals = nullptr;
    int read_intervals_count = 0;

    AVHashContext* hash = nullptr; // made from data_hash_name before printing starts
};

// Show flags computed from the section selection once the options are parsed.
struct ShowFlags
{
    int chapters = 0, error = 0, format = 0, frames = 0, library_versions = 0, packets = 0;
    int pixel_formats = 0, pixel_format_flags = 0, pixel_format_components = 0;
    int program_version = 0, programs = 0, stream_groups = 0, stream_group_components = 0;
    int stream_group_disposition = 0, streams = 0, stream_disposition = 0;
    int chapter_tags = 0, format_tags = 0, frame_tags = 0, packet_tags = 0, program_tags = 0;
    int stream_group_tags = 0, stream_tags = 0;
};

enum ShowOptionalFields
{
    SHOW_OPTIONAL_FIELDS_AUTO = -1,
    SHOW_OPTIONAL_FIELDS_NEVER = 0,
    SHOW_OPTIONAL_FIELDS_ALWAYS = 1
};

inline ProberSettings g_settings;
inline ShowFlags g_show;

void compute_show_flags();

} // namespace sondar
