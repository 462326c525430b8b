// Presentation times for copied H.264 streams that arrive without any (raw Annex B files): the
// packets keep their decoding order and get the times of the order their pictures are shown
// in, read from each picture's order count. Without them a container either shows the
// pictures in decoding order (MP4, with lost frames) or refuses them (Matroska).
#pragma once

#include "compat/libav/libav_compat.h"

#include <cstdint>

namespace dezadi {

struct PresentationStamps;

// A stamper for a stream whose first packet has neither a presentation nor a decoding time
// and whose pictures are reordered (video_delay above 0), or null (nothing to do, or no
// memory). frame_us is the stream's frame period in microseconds.
PresentationStamps* presentation_stamps_create(const AVCodecParameters* par, const AVPacket* first,
                                               int64_t frame_us);
// Takes the packet's reference (its dts already set, in its time base) with its send flags.
int presentation_stamps_push(PresentationStamps* s, AVPacket* pkt, unsigned flags);
// At the end of the stream (or of a pass): every held packet gets its time.
void presentation_stamps_flush(PresentationStamps* s);
// The next packet in decoding order whose time is known, moved into pkt; false when none.
bool presentation_stamps_pop(PresentationStamps* s, AVPacket* pkt, unsigned* flags);
void presentation_stamps_free(PresentationStamps** s);

} // namespace dezadi
