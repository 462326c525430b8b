// The Matroska muxer checksums every cluster it writes with the libraries' CRC-32, a
// table-driven loop that took 40% of a stream copy's time. The program's own av_crc takes the
// libraries' calls (it is exported, so it comes first in their symbol lookups): for the
// reflected IEEE table, on processors with carry-less multiplication, it folds the whole
// 16-byte blocks about eight times as fast and hands the rest, and every other table, to the
// libraries' function. Results are bit-identical to the libraries'.
extern "C" {
#include <libavutil/crc.h>
}

#include <dlfcn.h>
#include <immintrin.h>

#include <cstdio>
#include <cstdlib>

namespace {

using CrcFunction = uint32_t (*)(const AVCRC*, uint32_t, const uint8_t*, size_t);

CrcFunction library_crc()
{
    void* symbol = dlsym(RTLD_NEXT, "av_crc");
    if ( !symbol )
    {
        std::fprintf(stderr, "Cannot find av_crc: %s\n", dlerror());
        std::exit(1);
    }
    return reinterpret_cast<CrcFunction>(symbol);
}

bool can_fold()
{
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
}

// Four lanes of 16 bytes folded 64 bytes at a time, then into one lane, then the Barrett
// reduction to 32 bits; the constants are the powers of x modulo the reflected polynomial
// that the folding distances need. len is a multiple of 16, at least 64. Takes and returns
// the register as av_crc does, without inversions.
__attribute__((target("pclmul,sse4.1"))) uint32_t fold_crc32(const uint8_t* buf, size_t len,
                                                             uint32_t crc)
{
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i k5k0 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x00));
    __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x10));
    __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x20));
    __m128i x4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x30));
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x0 = k1k2;
    buf += 64;
    len -= 64;
    while ( len >= 64 )
    {
        __m128i x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
        __m128i x6 = _mm_clmulepi64_si128(x2, x0, 0x00);
        __m128i x7 = _mm_clmulepi64_si128(x3, x0, 0x00);
        __m128i x8 = _mm_clmulepi64_si128(x4, x0, 0x00);
        x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
        x2 = _mm_clmulepi64_si128(x2, x0, 0x11);
        x3 = _mm_clmulepi64_si128(x3, x0, 0x11);
        x4 = _mm_clmulepi64_si128(x4, x0, 0x11);
        x1 = _mm_xor_si128(_mm_xor_si128(x1, x5),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x00)));
        x2 = _mm_xor_si128(_mm_xor_si128(x2, x6),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x10)));
        x3 = _mm_xor_si128(_mm_xor_si128(x3, x7),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x20)));
        x4 = _mm_xor_si128(_mm_xor_si128(x4, x8),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x30)));
        buf += 64;
        len -= 64;
    }
    x0 = k3k4;
    __m128i x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
    x1 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x1, x0, 0x11), x2), x5);
    x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
    x1 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x1, x0, 0x11), x3), x5);
    x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
    x1 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x1, x0, 0x11), x4), x5);
    while ( len >= 16 )
    {
        x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf));
        x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
        x1 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x1, x0, 0x11), x2), x5);
        buf += 16;
        len -= 16;
    }
    x2 = _mm_clmulepi64_si128(x1, x0, 0x10);
    x3 = _mm_setr_epi32(~0, 0, ~0, 0);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
    x0 = k5k0;
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_and_si128(x1, x3);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(x1, x0, 0x00), x2);
    x0 = poly;
    x2 = _mm_and_si128(x1, x3);
    x2 = _mm_clmulepi64_si128(x2, x0, 0x10);
    x2 = _mm_and_si128(x2, x3);
    x2 = _mm_clmulepi64_si128(x2, x0, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

} // namespace

extern "C" __attribute__((visibility("default"))) uint32_t
av_crc(const AVCRC* ctx, uint32_t crc, const uint8_t* buffer, size_t length)
{
    static const CrcFunction library = library_crc();
    static const AVCRC* const folded_table =
        can_fold() ? av_crc_get_table(AV_CRC_32_IEEE_LE) : nullptr;
    if ( ctx && ctx == folded_table && length >= 64 )
    {
        size_t blocks = length & ~size_t(15);
        crc = fold_crc32(buffer, blocks, crc);
        buffer += blocks;
        length -= blocks;
    }
    return library(ctx, crc, buffer, length);
}
