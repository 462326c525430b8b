// libFuzzer target: any file through the MP4 reader and the GPS track writer.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "trailcast/errors.hpp"
#include "trailcast/gps_samples.hpp"
#include "trailcast/mp4_source.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reader opens a path: an anonymous in-memory file, named through /proc, leaves
    // nothing behind however the process ends.
    static const int file = memfd_create("trailcast-fuzz", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(file);
    static std::FILE* sink = std::fopen("/dev/null", "w");
    if ( file < 0 || ftruncate(file, 0) != 0 ||
         pwrite(file, data, size, 0) != static_cast<ssize_t>(size) )
        return 0;
    std::unique_ptr<trailcast::Mp4Source> source = trailcast::OpenMP4Source(path, "meta", "gpmd");
    if ( source )
    {
        trailcast::GetDuration(source.get());
        std::unique_ptr<trailcast::Payload> buffer;
        try
        {
            trailcast::process_chapter(source.get(), sink, buffer);
        }
        catch ( const trailcast::FatalError& )
        {}
        double start, end;
        const uint32_t n = trailcast::GetNumberPayloads(source.get());
        for ( uint32_t i = 0; i < n + 2 && i < 100000; ++i )
            trailcast::GetPayloadTime(source.get(), i, &start, &end);
    }
    return 0;
}
