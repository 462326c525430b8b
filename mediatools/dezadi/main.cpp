#include "mediatools/dezadi/transcoder.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv)
{
#if defined(__GLIBC__)
    // Packets are allocated by one pipeline thread and freed by another. With the allocator's
    // self-adjusting limits, packets of a few hundred kilobytes are mapped and unmapped one by
    // one and the demuxer thread's heap is given back to the kernel after nearly every
    // packet, so each packet's pages are faulted in and zeroed anew: a stream copy of a
    // high-bitrate file spends about a tenth of its time there. Fixed limits keep such
    // packets on the heap and freed memory for reuse.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
#endif
    return dezadi::transcoder_main(argc, argv);
}
