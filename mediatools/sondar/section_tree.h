// The static tree of sections that the prober prints, and the per-section selection of
// entries made by -show_entries and the -show_* options.
#pragma once

extern "C" {
#include <libavutil/dict.h>
}

namespace sondar {

enum SectionFlag : int
{
    SECTION_FLAG_IS_WRAPPER = 1,          // holds only other sections, no entries of its own
    SECTION_FLAG_IS_ARRAY = 2,            // a sequence of elements of one kind
    SECTION_FLAG_HAS_VARIABLE_FIELDS = 4, // a variable number of entries with variable keys
    SECTION_FLAG_HAS_TYPE = 8,            // each element carries a type text
};

enum ProbeSectionId : int
{
    PROBE_SECTION_CHAPTER,
    PROBE_SECTION_CHAPTER_TAGS,
    PROBE_SECTION_CHAPTERS,
    PROBE_SECTION_ERROR,
    PROBE_SECTION_FORMAT,
    PROBE_SECTION_FORMAT_TAGS,
    PROBE_SECTION_FRAME,
    PROBE_SECTION_FRAMES,
    PROBE_SECTION_FRAME_TAGS,
    PROBE_SECTION_FRAME_SIDE_DATA_LIST,
    PROBE_SECTION_FRAME_SIDE_DATA,
    PROBE_SECTION_TIMECODES,
    PROBE_SECTION_TIMECODE,
    PROBE_SECTION_FRAME_SIDE_DATA_COMPONENTS,
    PROBE_SECTION_FRAME_SIDE_DATA_COMPONENT,
    PROBE_SECTION_FRAME_SIDE_DATA_PIECES,
    PROBE_SECTION_FRAME_SIDE_DATA_PIECE,
    PROBE_SECTION_LOG,
    PROBE_SECTION_LOGS,
    PROBE_SECTION_LIBRARY_VERSION,
    PROBE_SECTION_LIBRARY_VERSIONS,
    PROBE_SECTION_PACKET,
    PROBE_SECTION_PACKET_TAGS,
    PROBE_SECTION_PACKETS,
    PROBE_SECTION_PACKETS_AND_FRAMES,
    PROBE_SECTION_PACKET_SIDE_DATA_LIST,
    PROBE_SECTION_PACKET_SIDE_DATA,
    PROBE_SECTION_PIXEL_FORMAT,
    PROBE_SECTION_PIXEL_FORMAT_FLAGS,
    PROBE_SECTION_PIXEL_FORMAT_COMPONENT,
    PROBE_SECTION_PIXEL_FORMAT_COMPONENTS,
    PROBE_SECTION_PIXEL_FORMATS,
    PROBE_SECTION_PROGRAM_STREAM_DISPOSITION,
    PROBE_SECTION_PROGRAM_STREAM_TAGS,
    PROBE_SECTION_PROGRAM,
    PROBE_SECTION_PROGRAM_STREAMS,
    PROBE_SECTION_PROGRAM_STREAM,
    PROBE_SECTION_PROGRAM_TAGS,
    PROBE_SECTION_PROGRAM_VERSION,
    PROBE_SECTION_PROGRAMS,
    PROBE_SECTION_STREAM_GROUP_STREAM_DISPOSITION,
    PROBE_SECTION_STREAM_GROUP_STREAM_TAGS,
    PROBE_SECTION_STREAM_GROUP,
    PROBE_SECTION_STREAM_GROUP_COMPONENTS,
    PROBE_SECTION_STREAM_GROUP_COMPONENT,
    PROBE_SECTION_STREAM_GROUP_SUBCOMPONENTS,
    PROBE_SECTION_STREAM_GROUP_SUBCOMPONENT,
    PROBE_SECTION_STREAM_GROUP_PIECES,
    PROBE_SECTION_STREAM_GROUP_PIECE,
    PROBE_SECTION_STREAM_GROUP_SUBPIECES,
    PROBE_SECTION_STREAM_GROUP_SUBPIECE,
    PROBE_SECTION_STREAM_GROUP_BLOCKS,
    PROBE_SECTION_STREAM_GROUP_BLOCK,
    PROBE_SECTION_STREAM_GROUP_STREAMS,
    PROBE_SECTION_STREAM_GROUP_STREAM,
    PROBE_SECTION_STREAM_GROUP_DISPOSITION,
    PROBE_SECTION_STREAM_GROUP_TAGS,
    PROBE_SECTION_STREAM_GROUPS,
    PROBE_SECTION_ROOT,
    PROBE_SECTION_STREAM,
    PROBE_SECTION_STREAM_DISPOSITION,
    PROBE_SECTION_STREAMS,
    PROBE_SECTION_STREAM_TAGS,
    PROBE_SECTION_STREAM_SIDE_DATA_LIST,
    PROBE_SECTION_STREAM_SIDE_DATA,
    PROBE_SECTION_SUBTITLE,
    PROBE_SECTION_COUNT
};

constexpr int kSectionMaxChildren = 11;

// Gives the type text of one element of a section with SECTION_FLAG_HAS_TYPE.
using SectionTypeFunction = const char* (*)(const void* header_data);

struct ProbeSection
{
    int id;
    const char* name;
    int flags;
    int children[kSectionMaxChildren + 1]; // ended by -1
    const char* element_name;              // may be null
    const char* unique_name;               // null when name is unique
    AVDictionary* entries_to_show;         // run time: keys selected with -show_entries
    SectionTypeFunction get_type;          // may be null
    int show_all_entries;                  // run time
};

// The section table, indexed by ProbeSectionId.
ProbeSection* probe_sections();
const ProbeSection& section(int id);

inline const char* section_unique_name(const ProbeSection& s)
{
    return s.unique_name ? s.unique_name : s.name;
}

// Selection: every entry of the section and of all sections below it.
void show_section_subtree(int id);
// Selection: only the listed keys of this section (keys already selected stay).
void select_section_entries(int id, const char* const* keys, int count);
// 1 when the section or any section below it shows entries.
int section_has_entries_to_show(int id);
// Undoes every selection (the table is process-wide).
void reset_section_selection();

// -sections: the tree with the flags of each row, on standard output.
void print_section_tree();

} // namespace sondar
