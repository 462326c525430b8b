#include "voxscribe/transcript_file.hpp"

#include <cstdarg>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Permissions a newly created file would get: everyone may read and write, less the umask.
mode_t default_file_mode()
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

transcript_file::transcript_file(std::string path) : path_(std::move(path))
{
    std::vector<char> name(path_.begin(), path_.end());
    const char suffix[] = ".tmp-XXXXXX";
    name.insert(name.end(), suffix, suffix + sizeof suffix); // includes the terminating NUL
    int fd = ::mkstemp(name.data());
    if ( fd < 0 )
        return;
    temp_path_ = name.data();
    ::fchmod(fd, default_file_mode());
    file_ = ::fdopen(fd, "wb");
    if ( !file_ )
    {
        ::close(fd);
        ::unlink(temp_path_.c_str());
    }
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
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if ( ok && std::rename(temp_path_.c_str(), path_.c_str()) == 0 )
    {
        temp_path_.clear();
        return true;
    }
    ::unlink(temp_path_.c_str());
    temp_path_.clear();
    return false;
}

void transcript_file::discard()
{
    if ( file_ )
    {
        std::fclose(file_);
        file_ = nullptr;
    }
    if ( !temp_path_.empty() )
    {
        ::unlink(temp_path_.c_str());
        temp_path_.clear();
    }
}
