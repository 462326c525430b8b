#include "trailcast/output_file.hpp"

namespace trailcast {

OutputFile::~OutputFile()
{
    discard();
}

bool OutputFile::create(const std::string& final_path)
{
    discard();
    if ( replacement_.prepare(final_path, output_guard::NewFile::beside) < 0 )
        return false;
    file_ = std::fopen(replacement_.written_path().c_str(), "w");
    if ( !file_ )
        discard();
    return file_ != nullptr;
}

bool OutputFile::commit()
{
    if ( !file_ )
        return false;
    const bool written = std::fflush(file_) == 0 && !std::ferror(file_);
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    // The commit puts the track on disk before it takes the name, so a crash afterwards
    // cannot leave an empty track in place.
    if ( !written || !closed || replacement_.commit() < 0 )
    {
        discard();
        return false;
    }
    return true;
}

void OutputFile::discard()
{
    if ( file_ )
        std::fclose(file_);
    file_ = nullptr;
    replacement_.discard();
}

} // namespace trailcast
