#pragma once
// Chapter files of a camera recording: a long recording is split into files whose names
// share a four-digit file number and differ in a two-digit chapter number.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "trailcast/mp4_source.hpp"

namespace trailcast {

// Name families: GH and GX count chapters from 1; GF, GB and GP have a first chapter with
// its own name (GPFR, GPBK, GOPR) as chapter 0.
enum class ChapterFamily
{
    GH,
    GX,
    GF,
    GB,
    GP
};

struct OpenedChapter
{
    std::string path;
    std::unique_ptr<Mp4Source> source;
};

bool file_exists(const std::string& path);
// The part after the last '/', or the whole path.
std::string file_name(const std::string& path);
// Name of the chapter with the 0-based index in its family.
std::string chapter_file_name(ChapterFamily family, int chapter_index, int file_number);
// The chapter's path when that file exists; without a directory, names are relative to
// the current directory.
std::optional<std::string> make_node_if_exists(int file_number,
                                               const std::optional<std::string>& directory,
                                               int chapter_index, ChapterFamily family);
// Every chapter path of the recording of path, in chapter order; *index is the position
// of path in it. With single, or for a name that is not a camera name, path alone.
std::vector<std::string> get_related_filenames(const std::string& path, bool single, size_t* index);
// Opens the run of consecutive chapters around paths[index] that hold telemetry; empty
// when the given file itself holds none, and then *failure (when given) tells why.
std::vector<OpenedChapter> filter_and_open_mp4s(const std::vector<std::string>& paths,
                                                const std::string& path, size_t index,
                                                OpenFailure* failure = nullptr);

} // namespace trailcast
