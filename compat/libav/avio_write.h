// The write callback of a custom I/O context. The newer libraries take the buffer as
// `const uint8_t *`; this release (libavformat 59) declares it `uint8_t *`, and a
// const-taking function does not convert to that pointer type. Callers write one
// const-taking function and hand `avio_write_adapter<function>` to avio_alloc_context.
#pragma once

#include "compat/libav/libav_compat.h"

namespace libav_compat {

using avio_write_const_fn = int (*)(void* opaque, const uint8_t* buffer, int size);

// This release's callback type, forwarding to a const-taking function.
template <avio_write_const_fn Write>
int avio_write_adapter(void* opaque, uint8_t* buffer, int size)
{
    return Write(opaque, buffer, size);
}

} // namespace libav_compat
