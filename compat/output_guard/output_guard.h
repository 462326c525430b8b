// The one check a program makes before it opens a file for writing (a main output, a report,
// a statistics or log file, a serialisation): the file must not be one of the run's inputs,
// however either is spelled (relative or absolute, through symbolic or hard links, with
// "file:" in front), and its name must be whole (not cut to fit a buffer, not past the
// system's limit on a path).
#pragma once

#include <string>
#include <vector>

namespace output_guard {

// Whether two names reach the same existing file: the same device and inode. A name that
// does not exist yet, or that is not a local file, matches nothing; a "file:" name is taken
// both as its path and as the name it is.
bool same_file(const std::string& a, const std::string& b);

// Empty when output may be written; otherwise one line (no newline) saying why not, naming
// the output as the user gave it. what names the kind of file ("Output", "Statistics file",
// "Progress file", ...). Inputs that are not local files ("-", URLs of other protocols) are
// passed over.
std::string refusal(const std::string& what, const std::string& output,
                    const std::vector<std::string>& inputs);

// The longest name the checks accept, in bytes.
std::size_t longest_name();

} // namespace output_guard
