// Writing over a file that is already there without losing it: the new content goes to a file
// beside the old one, which takes the old one's place only once it is complete. Until then, and
// for good when the writing fails, the old file stays as it was.
#pragma once

#include <string>

namespace output_guard {

// Where a file that is not there yet (or is no regular file) is written: as it stands, or
// like a replacement, beside, taking the name only once complete.
enum class NewFile
{
    in_place,
    beside,
};

// Makes an empty file under a new name beside path (in its folder, named after it where the
// name leaves room) and opens it for writing: its descriptor, or a negative errno.
int open_name_beside(const std::string& path, std::string& made);

class Replacement
{
public:
    Replacement() = default;
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // Prepares writing the local file path. When it names an existing regular file (through
    // symbolic links, which stay links), an empty file is made beside the file the links lead
    // to, with its permissions, and the writer writes that one (written_path()). A name under
    // /dev or /proc is left for the writer to write as it stands; so is anything else (a
    // missing file, a fifo, a device) unless new_file says beside: then an empty file with a
    // new file's permissions is made beside path, and takes its name on commit. 0, or a
    // negative errno when the new file cannot be made.
    int prepare(const std::string& path, NewFile new_file = NewFile::in_place);

    // Whether a new file is being written beside an old one.
    bool active() const { return !temporary_.empty(); }
    // The file to write: the new one beside the old, or the path itself.
    const std::string& written_path() const { return active() ? temporary_ : path_; }

    // Puts the finished new file in the old one's place, on disk first so that no crash can
    // leave it empty there. 0 (also when nothing was prepared), or a negative errno with the
    // new file removed and the old one left as it was: -ECANCELED once the process keeps its
    // old files (keep_old_files, stop_signals.h).
    int commit();
    // Removes the new file; the old one stays as it was.
    void discard();

private:
    std::string path_;
    std::string target_;
    std::string temporary_;
    // The new file's name, kept for removal on a signal.
    int signal_ticket_ = -1;
};

} // namespace output_guard
