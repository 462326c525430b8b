// libFuzzer target: hostile bytes through the image import, embedded as a bitmap layer and,
// for small pictures, traced into shapes. Every input must open or fail with messages,
// never crash, hang or allocate without bound.
#include <cstdint>

#include "editor/core/io/raster/raster_format.hpp"
#include "editor/fuzz/fuzz_app.hpp"

KV_FUZZ_APPLICATION

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using kelvane::io::raster::RasterFormat;
    kelvane::fuzz::open_as<RasterFormat>(data, size, QStringLiteral("fuzz.png"));
    // Tracing costs time with the picture's area; small inputs keep the run quick.
    if ( size < 4096 )
        kelvane::fuzz::open_as<RasterFormat>(data, size, QStringLiteral("fuzz.png"),
                                             {{QStringLiteral("trace"), true}});
    return 0;
}
