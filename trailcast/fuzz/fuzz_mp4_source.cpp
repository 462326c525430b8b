// libFuzzer target: any file through the MP4 reader and the GPS track writer.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "trailcast/errors.hpp"
#include "trailcast/gps_samples.hpp"
#include "trailcast/mp4_source.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/dev/shm/trailcast-fuzz-" + std::to_string(getpid()) + ".mp4";
    static std::FILE* sink = std::fopen("/dev/null", "w");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if ( !f )
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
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
