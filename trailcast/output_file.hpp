#pragma once
// An output file written under a temporary name beside its final path and renamed into
// place once complete, so a failed run leaves no partial file. A file already there keeps
// its permissions, and a link to it stays a link.

#include "compat/output_guard/replacement.h"

#include <cstdio>
#include <string>

namespace trailcast {

class OutputFile
{
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Removes the temporary file unless commit succeeded.
    ~OutputFile();

    bool create(const std::string& final_path);
    std::FILE* file() const { return file_; }
    // Closes the file and moves it to the final path; false when writing failed.
    bool commit();

private:
    void discard();

    output_guard::Replacement replacement_;
    std::FILE* file_ = nullptr;
};

} // namespace trailcast
