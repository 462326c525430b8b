// Project files: the words of a command line saved one a line, spliced back into the words
// where their name stands. A project file may have come from anyone, so what its words name
// stays within its own folder: it reads local files inside that folder, and a consumer it
// names writes nothing but a new file there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

struct Word
{
    std::string text;
    // The project file the word was read from; empty for the command line's own words.
    std::string project;
};

// The largest project file read: a project holds command words, a line each, and one far
// larger is not a project (a file of gigabytes would be read whole before any word is used).
constexpr std::uintmax_t kMaxProjectBytes = 16 * 1024 * 1024;

// The words with every project file named among them replaced by the words it holds. A project
// file larger than kMaxProjectBytes is not read: `refusal` then says so (one line), and the
// words are of no use.
std::vector<Word> expand_project_files(const char* const* argv, std::string& refusal);

// Why a project file may not read the resource (one line), or empty when it may; then `path`
// is the file it names, a relative name taken from the project file's folder.
std::string project_input_refusal(const std::string& project, const std::string& resource,
                                  std::string& path);

// Why a consumer named in a project file may not write the target, or empty when it may; then
// `path` is where it writes, a relative name taken from the project file's folder.
std::string project_output_refusal(const std::string& project, const std::string& target,
                                   std::string& path);
// The same without the rule that the file must be new: whether the place is one the project
// may write to at all.
std::string project_output_place_refusal(const std::string& project, const std::string& target,
                                         std::string& path);
// The refusal of an output format that writes files of its own beside the target.
std::string project_format_refusal(const std::string& project, const std::string& target,
                                   const std::string& format);

} // namespace vorn
