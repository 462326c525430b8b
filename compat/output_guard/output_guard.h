// The one check a program makes before it opens a file for writing (a main output, a report,
// a statistics or log file, a serialisation): the file must not be one of the run's inputs,
// however either is spelled (relative or absolute, through symbolic or hard links, with
// "file:", "cache:" or "async:" in front), and its name must be whole (not cut to fit a buffer, not past the
// system's limit on a path).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace output_guard {

// The longest name the checks accept by default (the system's limit), in bytes.
std::size_t longest_name();

// name with every link, "." and ".." on its way resolved; empty, with errno set, when name or
// a folder on its way is not there.
std::string real_path(const std::string& name);

// Whether two names reach the same existing file: the same device and inode. A name that
// does not exist yet, or that is not a local file, matches nothing; a name with a prefix is
// taken both as the path after it and as the name it is.
bool same_file(const std::string& a, const std::string& b);

// Whether two names of files a run writes lead to the same place, so that one would take the
// other's: the same existing file, or the same name in the same folder for a file not there
// yet, through whatever links and spellings. Names that are no local file ("-", "pipe:",
// other protocols), and what is there but no regular file (/dev/null, a FIFO, a device),
// lead nowhere that two writers could take from each other.
bool same_destination(const std::string& a, const std::string& b);

// Empty when output goes to none of the places earlier outputs of the same run take;
// otherwise one line (no newline) naming output, as the user gave it, and the earlier one.
// what and earlier_what name the kinds of file, as for refusal.
std::string written_twice(const std::string& what, const std::string& output,
                          const std::string& earlier_what, const std::string& earlier);

// The position in inputs of the first one that output would write over, or -1 for none.
int matched_input(const std::string& output, const std::vector<std::string>& inputs);

// Empty when output may be written; otherwise one line (no newline) saying why not, naming
// the output as the user gave it. what names the kind of file ("Output", "Statistics file",
// "Progress file", ...). Inputs that are not local files ("-", "pipe:", "fd:", URLs of other
// protocols) are passed over.
// longest: the longest name taken whole, in bytes, where the writer keeps the name in a
// smaller buffer than the system's.
std::string refusal(const std::string& what, const std::string& output,
                    const std::vector<std::string>& inputs, std::size_t longest = longest_name());

} // namespace output_guard
