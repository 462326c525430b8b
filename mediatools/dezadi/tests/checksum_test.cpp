// The program's CRC-32 gives the libraries' results for every table, start value, length and
// alignment, so the checksums the muxers write do not change.
extern "C" {
#include <libavutil/crc.h>
}

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using CrcFunction = uint32_t (*)(const AVCRC*, uint32_t, const uint8_t*, size_t);

TEST(DezadiChecksum, MatchesTheLibrariesForEveryTableLengthAndAlignment)
{
    // RTLD_NEXT skips the object this code was loaded from and finds the next av_crc in the search
    // order, which is the libraries' own one.
    auto library = reinterpret_cast<CrcFunction>(dlsym(RTLD_NEXT, "av_crc"));
    ASSERT_NE(library, nullptr);
    // Were both pointers equal, the test would compare a function with itself and pass whatever it
    // returned.
    ASSERT_NE(library, &av_crc);

    std::mt19937 random(50);
    std::vector<uint8_t> data(1 << 20);
    for ( auto& byte : data )
        byte = static_cast<uint8_t>(random());

    std::vector<size_t> lengths;
    for ( size_t length = 0; length <= 200; length++ )
        lengths.push_back(length);
    // The longest length ends 64 bytes before the end of the buffer, so even the largest offset,
    // 13, still fits.
    for ( size_t length : {255, 256, 257, 1023, 4096, 65536 + 15, (1 << 20) - 64} )
        lengths.push_back(length);

    for ( int id = 0; id <= AV_CRC_8_EBU; id++ )
    {
        const AVCRC* table = av_crc_get_table(static_cast<AVCRCId>(id));
        ASSERT_NE(table, nullptr);
        for ( size_t length : lengths )
            for ( size_t offset : {0, 1, 7, 13} )
            {
                if ( offset + length > data.size() )
                    continue;
                // Odd table ids start from all ones, even ones from a random value, so both kinds
                // of start are tried over the tables.
                uint32_t start = id % 2 ? UINT32_MAX : static_cast<uint32_t>(random());
                ASSERT_EQ(av_crc(table, start, data.data() + offset, length),
                          library(table, start, data.data() + offset, length))
                    << "table " << id << ", length " << length << ", offset " << offset;
            }
    }
}

} // namespace
