#pragma once

#include <cstdint>

namespace kelvane::av {

/**
 * Custom I/O callbacks over a QIODevice, given as the opaque pointer. Failures reach the
 * library as negative error codes: a short write, a refused seek and a size query on a
 * sequential device all fail instead of looking like success.
 */
struct DeviceIo
{
    static int read_packet(void* opaque, uint8_t* buffer, int size);
    static int write_packet(void* opaque, const uint8_t* buffer, int size);
    static int64_t seek(void* opaque, int64_t offset, int whence);
};

} // namespace kelvane::av
