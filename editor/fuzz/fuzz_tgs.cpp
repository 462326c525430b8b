// libFuzzer target: hostile bytes through the Telegram sticker reader, which inflates the
// gzip stream and reads the Lottie inside. Every input must open or fail with messages,
// never crash, hang or inflate without bound.
#include <cstdint>

#include "editor/core/io/lottie/tgs_format.hpp"
#include "editor/fuzz/fuzz_app.hpp"

KV_FUZZ_APPLICATION

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kelvane::fuzz::open_as<kelvane::io::lottie::TgsFormat>(data, size, QStringLiteral("fuzz.tgs"));
    return 0;
}
