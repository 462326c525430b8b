// Writes seed inputs for the trailcast fuzz targets from the test fixture writer.
#include <cstdio>
#include <string>

#include "fixture/camera_fixture.hpp"

namespace {

void write_bytes(const std::string& path, const fixture::Bytes& b)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if ( !f )
        return;
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

} // namespace

int main(int argc, char** argv)
{
    if ( argc != 3 )
    {
        std::fprintf(stderr, "usage: %s MP4_DIR GPMF_DIR\n", argv[0]);
        return 2;
    }
    const std::string mp4_dir = argv[1], gpmf_dir = argv[2];
    int n = 0;
    // n numbers the record types, and each gives one payload file and two MP4 files: for the
    // first, seed0.gpmf, seed0a.mp4 and seed0b.mp4.
    for ( fixture::GpsRecord record :
          {fixture::GpsRecord::GPS5, fixture::GpsRecord::GPS9, fixture::GpsRecord::GPRI} )
    {
        fixture::PayloadSpec payload;
        payload.record = record;
        payload.points = fixture::line_points(0, 3);
        // Only the GPS5 payload is given GPS9 points as well, which brings both kinds into one
        // seed.
        if ( record == fixture::GpsRecord::GPS5 )
            payload.gps9_points = fixture::line_points(5, 2);
        const fixture::Bytes bytes = fixture::make_payload(payload);
        write_bytes(gpmf_dir + "/seed" + std::to_string(n) + ".gpmf", bytes);
        // The same payload bytes go into both variants: a has co64 and other_track off, b has both
        // on, so the two settings change together.
        for ( bool co64 : {false, true} )
        {
            fixture::Mp4Spec spec;
            spec.payloads = {bytes, bytes, bytes};
            spec.co64 = co64;
            spec.chunk_samples = {2};
            spec.chunk_gap = 4;
            spec.other_track = co64;
            const std::string path =
                mp4_dir + "/seed" + std::to_string(n) + (co64 ? "b" : "a") + ".mp4";
            fixture::write_mp4(path, spec);
        }
        ++n;
    }
    return 0;
}
