/*
 * Sends text through a stdio stream to the path the replacement object hands out, and treats a
 * null file_ as the closed state, in which write() and print() do nothing and commit() returns
 * false.
 */
#include "voxscribe/transcript_file.hpp"

#include <cstdarg>

transcript_file::transcript_file(std::string path) : path_(std::move(path))
{
    if ( replacement_.prepare(path_, output_guard::NewFile::beside) < 0 )
        return;
    file_ = std::fopen(replacement_.written_path().c_str(), "wb");
    if ( !file_ )
        replacement_.discard();
}

transcript_file::~transcript_file()
{
    discard();
}

void transcript_file::write(const std::string& text)
{
    if ( file_ )
        std::fwrite(text.data(), 1, text.size(), file_);
}

void transcript_file::print(const char* format, ...)
{
    if ( !file_ )
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(file_, format, args);
    va_end(args);
}

bool transcript_file::commit()
{
    if ( !file_ )
        return false;
    bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
    // fclose() stands first so that it runs even after a failed flush, and its own result counts
    // because closing can still report a write error.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if ( ok && replacement_.commit() == 0 )
        return true;
    replacement_.discard();
    return false;
}

void transcript_file::discard()
{
    if ( file_ )
    {
        std::fclose(file_);
        file_ = nullptr;
    }
    replacement_.discard();
}
