// libFuzzer target: hostile bytes through the Android vector drawable reader (vectors,
// animated vectors and their animators). Every input must open or fail with messages,
// never crash or hang.
#include <cstdint>

#include "editor/core/io/avd/avd_format.hpp"
#include "editor/fuzz/fuzz_app.hpp"

KV_FUZZ_APPLICATION

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kelvane::fuzz::open_as<kelvane::io::avd::AvdFormat>(data, size, QStringLiteral("fuzz.xml"));
    return 0;
}
