// A transcript being written: the text goes to a temporary file in the destination's folder,
// which replaces the destination only when everything was written. A failed or abandoned
// transcript therefore never leaves a half-written file in place of a good one. A file already
// there keeps its permissions, and a link to it stays a link.
#pragma once

#include "compat/output_guard/replacement.h"

#include <cstdio>
#include <string>

class transcript_file
{
public:
    // Creates the temporary file; check is_open().
    explicit transcript_file(std::string path);
    ~transcript_file();
    transcript_file(const transcript_file&) = delete;
    transcript_file& operator=(const transcript_file&) = delete;

    bool is_open() const { return file_ != nullptr; }
    std::FILE* get() const { return file_; }
    const std::string& path() const { return path_; }

    void write(const std::string& text);
    // printf-style output.
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Flushes and moves the temporary file onto the destination. False (and the destination
    // untouched) when anything failed.
    bool commit();

private:
    void discard();

    std::string path_;
    output_guard::Replacement replacement_;
    std::FILE* file_ = nullptr;
};
