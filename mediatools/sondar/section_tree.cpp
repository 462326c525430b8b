#include "mediatools/sondar/section_tree.h"

#include <cstdio>

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/frame.h>
}

namespace sondar {
namespace {

const char* frame_side_data_type(const void* data)
{
    const char* name = av_frame_side_data_name(static_cast<const AVFrameSideData*>(data)->type);
    return name ? name : "unknown";
}

const char* packet_side_data_type(const void* data)
{
    const char* name = av_packet_side_data_name(static_cast<const AVPacketSideData*>(data)->type);
    return name ? name : "unknown";
}

// The libraries of this build have no stream groups, so no group ever reaches this.
const char* stream_group_type(const void*)
{
    return "unknown";
}

const char* header_data_text(const void* data)
{
    return data ? static_cast<const char*>(data) : "unknown";
}

constexpr int W = SECTION_FLAG_IS_WRAPPER;
constexpr int A = SECTION_FLAG_IS_ARRAY;
constexpr int V = SECTION_FLAG_HAS_VARIABLE_FIELDS;
constexpr int T = SECTION_FLAG_HAS_TYPE;

#define C(...)                                                                                     \
    {                                                                                              \
        __VA_ARGS__, -1                                                                            \
    }

ProbeSection g_sections[PROBE_SECTION_COUNT] = {
    {PROBE_SECTION_CHAPTER, "chapter", 0, C(PROBE_SECTION_CHAPTER_TAGS), nullptr, nullptr, nullptr,
     nullptr, 0},
    {PROBE_SECTION_CHAPTER_TAGS, "tags", V, {-1}, "tag", "chapter_tags", nullptr, nullptr, 0},
    {PROBE_SECTION_CHAPTERS, "chapters", A, C(PROBE_SECTION_CHAPTER), nullptr, nullptr, nullptr,
     nullptr, 0},
    {PROBE_SECTION_ERROR, "error", 0, {-1}, nullptr, nullptr, nullptr, nullptr, 0},
    {PROBE_SECTION_FORMAT, "format", 0, C(PROBE_SECTION_FORMAT_TAGS), nullptr, nullptr, nullptr,
     nullptr, 0},
    {PROBE_SECTION_FORMAT_TAGS, "tags", V, {-1}, "tag", "format_tags", nullptr, nullptr, 0},
    {PROBE_SECTION_FRAME, "frame", 0,
     C(PROBE_SECTION_FRAME_TAGS, PROBE_SECTION_FRAME_SIDE_DATA_LIST, PROBE_SECTION_LOGS), nullptr,
     nullptr, nullptr, nullptr, 0},
    {PROBE_SECTION_FRAMES, "frames", A, C(PROBE_SECTION_FRAME, PROBE_SECTION_SUBTITLE), nullptr,
     nullptr, nullptr, nullptr, 0},
    {PROBE_SECTION_FRAME_TAGS, "tags", V, {-1}, "tag", "frame_tags", nullptr, nullptr, 0},
    {PROBE_SECTION_FRAME_SIDE_DATA_LIST, "side_data_list", A, C(PROBE_SECTION_FRAME_SIDE_DATA),
     "side_data", "frame_side_data_list", nullptr, nullptr, 0},
    {PROBE_SECTION_FRAME_SIDE_DATA, "side_data", V | T,
     C(PROBE_SECTION_TIMECODES, PROBE_SECTION_FRAME_SIDE_DATA_COMPONENTS), "side_datum",
     "frame_side_data", nullptr, frame_side_data_type, 0},
    {PROBE_SECTION_TIMECODES, "timecodes", A, C(PROBE_SECTION_TIMECODE), nullptr, nullptr, nullptr,
     nullptr, 0},
    {PROBE_SECTION_TIMECODE, "timecode", 0, {-1}, nullptr, nullptr, nullptr, nullptr, 0},
    {PROBE_SECTION_FRAME_SIDE_DATA_COMPONENTS, "components", A,
     C(PROBE_SECTION_FRAME_SIDE_DATA_COMPONENT), "component", "frame_side_data_components", nullptr,
     nullptr, 0},
    {PROBE_SECTION_FRAME_SIDE_DATA_COMPONENT, "component", V | T,
     C(PROBE_SECTION_FRAME_SIDE_DATA_PIECES), "component_entry", "frame_side_data_component",
     nullptr, header_data_text, 0},
    {PROBE_SECTION_FRAME_SIDE_DATA_PIECES, "pieces", A, C(PROBE_SECTION_FRAME_SIDE_DATA_PIECE),
     "piece", "frame_side_data_pieces", nullptr, nullptr, 0},
    {PROBE_SECTION_FRAME_SIDE_DATA_PIECE,
     "piece",
     V | T,
     {-1},
     "piece_entry",
     "frame_side_data_piece",
     nullptr,
     header_data_text,
     0},
    {PROBE_SECTION_LOG, "log", 0, {-1}, nullptr, nullptr, nullptr, nullptr, 0},
    {PROBE_SECTION_LOGS, "logs", A, C(PROBE_SECTION_LOG), nullptr, nullptr, nullptr, nullptr, 0},
    {PROBE_SECTION_LIBRARY_VERSION,
     "library_version",
     0,
     {-1},
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     0},
    {PROBE_SECTION_LIBRARY_VERSIONS, "library_versions", A, C(PROBE_SECTION_LIBRARY_VERSION),
     nullptr, nullptr, nullptr, nullptr, 0},
    {PROBE_SECTION_PACKET, "packet", 0,
     C(PROBE_SECTION_PACKET_TAGS, PROBE_SECTION_PACKET_SIDE_DATA_LIST), nullptr, nullptr, nullptr,
     nullptr, 0},
    {PROBE_SECTION_PACKET_TAGS, "tags", V, {-1}, "tag", "packet_tags", nullptr, nullptr, 0},
    {PROBE_SECTION_PACKETS, "packets", A, C(PROBE_SECTION_PACKET), nullptr, nullptr, nullptr,
     nullptr, 0},
    {PROBE_SECTION_PACKETS_AND_FRAMES, "packets_and_frames", A, C(PROBE_SECTION_PACKET), nullptr,
     nullptr, nullptr, nullptr, 0},
    {PROBE_SECTION_PACKET_SIDE_DATA_LIST, "side_data_list", A, C(PROBE_SECTION_PACKET_SIDE_DATA),
     "side_data", "packet_side_data_list", nullptr, nullptr, 0},
    {PROBE_SECTION_PACKET_SIDE_DATA,
     "side_data",
     V | T,
     {-1},
     "side_datum",
     "packet_side_data",
     nullptr,
     packet_side_data_type,
     0},
    {PROBE_SECTION_PIXEL_FORMAT, "pixel_format", 0,
     C(PROBE_SECTION_PIXEL_FORMAT_FLAGS, PROBE_SECTION_PIXEL_FORMAT_COMPONENTS), nullptr, nullptr,
     nullptr, nullptr, 0},
    {PROBE_SECTION_PIXEL_FORMAT_FLAGS,
     "flags",
     0,
     {-1},
     nullptr,
     "pixel_format_flags",
     nullptr,
     nullptr,
     0},
    {PROBE_SECTION_PIXEL_FORMAT_COMPONENT,
     "component",
     0,
     {-1},
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     0},
    {PROBE_SECTION_PIXEL_FORMAT_COMPONENTS, "components", A,
     C(PROBE_SECTION_PIXEL_FORMAT_COMPONENT), nullptr, "pixel_format_components", nullptr, nullptr,
     0},
    {PROBE_SECTION_PIXEL_FORMATS, "pixel_formats", A, C(PROBE_SECTION_PIXEL_FORMAT), nullptr,
     nullptr, nullptr, nullptr, 0},
    {PROBE_SECTION_PROGRAM_STREAM_DISPOSITION,
     "disposition",
     0,
     {-1},
     nullptr,
     "program_stream_disposition",
     nullptr,
     nullptr,
     0},
    {PROBE_SECTION_PROGRAM_STREAM_TAGS,
     "tags",
     V,
     {-1},
     "tag",
     "program_stream_tags",
     nullptr,
     nullptr,
     0},
    {PROBE_SECTION_PROGRAM, "program", 0,
     C(PROBE_SECTION_PROGRAM_TAGS, PROBE_SECTION_PROGRAM_STREAMS), nullptr, nullptr, nullptr,
     nullptr, 0},
    {PROBE_SECTION_PROGRAM_STREAMS, "streams", A, C(PROBE_SECTION_PROGRAM_STREAM), nullptr,
     "program_streams", nullptr, nullptr, 0},
    {PROBE_SECTION_PROGRAM_STREAM, "stream", 0,
     C(PROBE_SECTION_PROGRAM_STREAM_DISPOSITION, PROBE_SECTION_PROGRAM_STREAM_TAGS), nullptr,
     "program_stream", nullptr, nullptr, 0},
    {PROBE_SECTION_PROGRAM_TAGS, "tags", V, {-1}, "tag", "program_tags", nullptr, nullptr, 0},
    {PROBE_SECTION_PROGRAM_VERSION,
     "program_version",
     0,
     {-1},
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     0},
    {PROBE_SECTION_PROGRAMS, "programs", A, C(PROBE_SECTION_PROGRAM), nullptr, nullptr, nullptr,
     nullptr, 0},
    {PROBE_SECTION_STREAM_GROUP_STREAM_DISPOSITION,
     "disposition",
     0,
     {-1},
     nullptr,
     "stream_group_stream_disposition",
     nullptr,
     nullptr,
     0},
    {PROBE_SECTION_STREAM_GROUP_STREAM_TAGS,
     "tags",
     V,
     {-1},
     "tag",
     "stream_group_stream_tags",
     nullptr,
     nullptr,
     0},
    {PROBE_SECTION_STREAM_GROUP, "stream_group", 0,
     C(PROBE_SECTION_STREAM_GROUP_TAGS, PROBE_SECTION_STREAM_GROUP_DISPOSITION,
       PROBE_SECTION_STREAM_GROUP_COMPONENTS, PROBE_SECTION_STREAM_GROUP_STREAMS),
     nullptr, nullptr, nullptr, nullptr, 0},
    {PROBE_SECTION_STREAM_GROUP_COMPONENTS, "components", A,
     C(PROBE_SECTION_STREAM_GROUP_COMPONENT), "component", "stream_group_components", nullptr,
     nullptr, 0},
    {PROBE_SECTION_STREAM_GROUP_COMPONENT, "component", V | T,
     C(PROBE_SECTION_STREAM_GROUP_SUBCOMPONENTS), "component_entry", "stream_group_component",
     nullptr, stream_group_type, 0},
    {PROBE_SECTION_STREAM_GROUP_SUBCOMPONENTS, "subcomponents", A,
     C(PROBE_SECTION_STREAM_GROUP_SUBCOMPONENT), "component", nullptr, nullptr, nullptr, 0},
    {PROBE_SECTION_STREAM_GROUP_SUBCOMPONENT, "subcomponent", V | T,
     C(PROBE_SECTION_STREAM_GROUP_PIECES), "subcomponent_entry", nullptr, nullptr, header_data_text,
     0},
    {PROBE_SECTION_STREAM_GROUP_PIECES, "pieces", A, C(PROBE_SECTION_STREAM_GROUP_PIECE), "piece",
     "stream_group_pieces", nullptr, nullptr, 0},
    {PROBE_SECTION_STREAM_GROUP_PIECE, "piece", V | T, C(PROBE_SECTION_STREAM_GROUP_SUBPIECES),
     "piece_entry", "stream_group_piece", nullptr, header_data_text, 0},
    {PROBE_SECTION_STREAM_GROUP_SUBPIECES, "subpieces", A, C(PROBE_SECTION_STREAM_GROUP_SUBPIECE),
     "subpiece", nullptr, nullptr, nullptr, 0},
    {PROBE_SECTION_STREAM_GROUP_SUBPIECE, "subpiece", V | T, C(PROBE_SECTION_STREAM_GROUP_BLOCKS),
     "subpiece_entry", nullptr, nullptr, header_data_text, 0},
    {PROBE_SECTION_STREAM_GROUP_BLOCKS, "blocks", A, C(PROBE_SECTION_STREAM_GROUP_BLOCK), "block",
     nullptr, nullptr, nullptr, 0},
    {PROBE_SECTION_STREAM_GROUP_BLOCK,
     "block",
     V | T,
     {-1},
     "block_entry",
     nullptr,
     nullptr,
     header_data_text,
     0},
    {PROBE_SECTION_STREAM_GROUP_STREAMS, "streams", A, C(PROBE_SECTION_STREAM_GROUP_STREAM),
     nullptr, "stream_group_streams", nullptr, nullptr, 0},
    {PROBE_SECTION_STREAM_GROUP_STREAM, "stream", 0,
     C(PROBE_SECTION_STREAM_GROUP_STREAM_DISPOSITION, PROBE_SECTION_STREAM_GROUP_STREAM_TAGS),
     nullptr, "stream_group_stream", nullptr, nullptr, 0},
    {PROBE_SECTION_STREAM_GROUP_DISPOSITION,
     "disposition",
     0,
     {-1},
     nullptr,
     "stream_group_disposition",
     nullptr,
     nullptr,
     0},
    {PROBE_SECTION_STREAM_GROUP_TAGS,
     "tags",
     V,
     {-1},
     "tag",
     "stream_group_tags",
     nullptr,
     nullptr,
     0},
    {PROBE_SECTION_STREAM_GROUPS, "stream_groups", A, C(PROBE_SECTION_STREAM_GROUP), nullptr,
     nullptr, nullptr, nullptr, 0},
    {PROBE_SECTION_ROOT, "root", W,
     C(PROBE_SECTION_CHAPTERS, PROBE_SECTION_FORMAT, PROBE_SECTION_FRAMES, PROBE_SECTION_PROGRAMS,
       PROBE_SECTION_STREAM_GROUPS, PROBE_SECTION_STREAMS, PROBE_SECTION_PACKETS,
       PROBE_SECTION_ERROR, PROBE_SECTION_PROGRAM_VERSION, PROBE_SECTION_LIBRARY_VERSIONS,
       PROBE_SECTION_PIXEL_FORMATS),
     nullptr, nullptr, nullptr, nullptr, 0},
    {PROBE_SECTION_STREAM, "stream", 0,
     C(PROBE_SECTION_STREAM_DISPOSITION, PROBE_SECTION_STREAM_TAGS,
       PROBE_SECTION_STREAM_SIDE_DATA_LIST),
     nullptr, nullptr, nullptr, nullptr, 0},
    {PROBE_SECTION_STREAM_DISPOSITION,
     "disposition",
     0,
     {-1},
     nullptr,
     "stream_disposition",
     nullptr,
     nullptr,
     0},
    {PROBE_SECTION_STREAMS, "streams", A, C(PROBE_SECTION_STREAM), nullptr, nullptr, nullptr,
     nullptr, 0},
    {PROBE_SECTION_STREAM_TAGS, "tags", V, {-1}, "tag", "stream_tags", nullptr, nullptr, 0},
    {PROBE_SECTION_STREAM_SIDE_DATA_LIST, "side_data_list", A, C(PROBE_SECTION_STREAM_SIDE_DATA),
     "side_data", "stream_side_data_list", nullptr, nullptr, 0},
    {PROBE_SECTION_STREAM_SIDE_DATA,
     "side_data",
     V | T,
     {-1},
     "side_datum",
     "stream_side_data",
     nullptr,
     packet_side_data_type,
     0},
    {PROBE_SECTION_SUBTITLE, "subtitle", 0, {-1}, nullptr, nullptr, nullptr, nullptr, 0},
};

#undef C

void print_tree_row(int id, int depth)
{
    const ProbeSection& s = g_sections[id];
    std::printf("%c%c%c%c", s.flags & W ? 'W' : '.', s.flags & A ? 'A' : '.',
                s.flags & V ? 'V' : '.', s.flags & T ? 'T' : '.');
    std::printf("%*c  %s", depth * 4, ' ', s.name);
    if ( s.unique_name )
        std::printf("/%s", s.unique_name);
    std::printf("\n");
    for ( const int* child = s.children; *child != -1; ++child )
        print_tree_row(*child, depth + 1);
}

} // namespace

ProbeSection* probe_sections()
{
    return g_sections;
}
const ProbeSection& section(int id)
{
    return g_sections[id];
}

void show_section_subtree(int id)
{
    ProbeSection& s = g_sections[id];
    s.show_all_entries = 1;
    for ( const int* child = s.children; *child != -1; ++child )
        show_section_subtree(*child);
}

void select_section_entries(int id, const char* const* keys, int count)
{
    ProbeSection& s = g_sections[id];
    s.show_all_entries = 0;
    for ( int i = 0; i < count; ++i )
        av_dict_set(&s.entries_to_show, keys[i], "", 0);
}

int section_has_entries_to_show(int id)
{
    const ProbeSection& s = g_sections[id];
    if ( s.show_all_entries || s.entries_to_show )
        return 1;
    for ( const int* child = s.children; *child != -1; ++child )
        if ( section_has_entries_to_show(*child) )
            return 1;
    return 0;
}

void reset_section_selection()
{
    for ( ProbeSection& s : g_sections )
    {
        av_dict_free(&s.entries_to_show);
        s.show_all_entries = 0;
    }
}

void print_section_tree()
{
    std::printf("Sections:\n"
                "W... = Section is a wrapper (contains other sections, no local entries)\n"
                ".A.. = Section contains an array of elements of the same type\n"
                "..V. = Section may contain a variable number of fields with variable keys\n"
                "...T = Section contain a unique type\n"
                "FLAGS NAME/UNIQUE_NAME\n"
                "----\n");
    print_tree_row(PROBE_SECTION_ROOT, 0);
}

} // namespace sondar
