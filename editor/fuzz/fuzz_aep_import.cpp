// libFuzzer target: hostile bytes through the whole After Effects import, the binary and
// the XML project forms: container, project parser and the loader that builds the
// document. Every input must open or fail with messages, never crash or hang.
#include <cstdint>

#include "editor/core/io/aep/aep_format.hpp"
#include "editor/fuzz/fuzz_app.hpp"

KV_FUZZ_APPLICATION

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kelvane::fuzz::open_as<kelvane::io::aep::AepFormat>(data, size, QStringLiteral("fuzz.aep"));
    if ( size > 0 && data[0] == '<' )
        kelvane::fuzz::open_as<kelvane::io::aep::AepxFormat>(data, size,
                                                             QStringLiteral("fuzz.aepx"));
    return 0;
}
