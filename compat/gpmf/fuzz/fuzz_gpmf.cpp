// libFuzzer target: any payload through the calls trailcast makes, in its order.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "compat/gpmf/gpmf_parser.hpp"

namespace {

void read_item(GPMF_stream* ms, GPMF_SampleType type)
{
    const uint32_t samples = GPMF_Repeat(ms);
    const uint32_t elements = GPMF_ElementsInStruct(ms);
    // The extra element keeps the vector from being empty when there are no samples or elements,
    // so that data() is not null and the call gets past its null check.
    std::vector<double> out(size_t(samples) * elements + 1);
    GPMF_ScaledData(ms, out.data(), uint32_t(out.size() * sizeof(double)), 0, samples, type);
    if ( samples > 1 )
        GPMF_ScaledData(ms, out.data(), uint32_t(out.size() * sizeof(double)), 1, samples - 1,
                        type);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GPMF_stream ms;
    if ( GPMF_Init(&ms, data, uint32_t(size)) != GPMF_OK )
        return 0;
    const char* keys[] = {"GPSF", "GPSP", "GPS5", "GPRI", "GPS9", "SCAL", "TYPE", "STRM"};
    for ( const char* key : keys )
    {
        // Each search starts from the last hit, so the keys are looked for further and further
        // into the payload; a miss leaves the cursor where it was.
        if ( GPMF_FindNext(&ms, GPMF_Key(key), GPMF_RECURSE_LEVELS) == GPMF_OK )
        {
            read_item(&ms, GPMF_TYPE_DOUBLE);
            read_item(&ms, GPMF_TYPE_SIGNED_LONG);
        }
    }
    // Starts over to walk the top level alone.
    GPMF_ResetState(&ms);
    while ( GPMF_FindNext(&ms, GPMF_Key("GPS9"), GPMF_CURRENT_LEVEL) == GPMF_OK )
        read_item(&ms, GPMF_TYPE_FLOAT);
    return 0;
}
