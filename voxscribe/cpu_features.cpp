#include "voxscribe/cpu_features.hpp"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

#if defined(__x86_64__)

struct cpuid_leaf
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    bool present = false;
};

cpuid_leaf read_leaf(unsigned leaf, unsigned subleaf = 0)
{
    cpuid_leaf r;
    r.present = __get_cpuid_count(leaf, subleaf, &r.eax, &r.ebx, &r.ecx, &r.edx) != 0;
    return r;
}

bool has_bits(unsigned value, unsigned bits)
{
    return (value & bits) == bits;
}

constexpr unsigned bit(unsigned n)
{
    return 1u << n;
}

// The registers the operating system saves on a task switch (XCR0): without the SSE and
// AVX state an AVX instruction faults even on a processor that has it.
bool system_saves_vector_state()
{
    unsigned eax = 0, edx = 0;
    __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    return has_bits(eax, bit(1) | bit(2));
}

#endif

} // namespace

bool processor_has_x86_64_v3()
{
#if defined(__x86_64__)
    const cpuid_leaf basic = read_leaf(1);
    const cpuid_leaf extended = read_leaf(7, 0);
    const cpuid_leaf amd = read_leaf(0x80000001u);
    if ( !basic.present || !extended.present || !amd.present )
        return false;
    // Leaf 1, ECX: SSE3, SSSE3, FMA, CMPXCHG16B, SSE4.1, SSE4.2, MOVBE, POPCNT, XSAVE,
    // OSXSAVE, AVX, F16C.
    const unsigned basic_ecx = bit(0) | bit(9) | bit(12) | bit(13) | bit(19) | bit(20) | bit(22) |
                               bit(23) | bit(26) | bit(27) | bit(28) | bit(29);
    // Leaf 7, EBX: BMI1, AVX2, BMI2.
    const unsigned extended_ebx = bit(3) | bit(5) | bit(8);
    // Leaf 0x80000001, ECX: LAHF/SAHF in 64-bit mode, LZCNT.
    const unsigned amd_ecx = bit(0) | bit(5);
    return has_bits(basic.ecx, basic_ecx) && has_bits(extended.ebx, extended_ebx) &&
           has_bits(amd.ecx, amd_ecx) && system_saves_vector_state();
#else
    return false;
#endif
}
