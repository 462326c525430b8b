#include "mediatools/dezadi/side_record.h"

#include "compat/winapi/console.h"
#include "mediatools/dezadi/thread_queue.h"

#include <cstring>

namespace dezadi {

namespace {

void side_record_free(void *, uint8_t *data)
{
    auto *rec = reinterpret_cast<TranscodeSideRecord *>(data);
    avcodec_parameters_free(&rec->encoder_params);
    av_free(data);
}

AVBufferRef *new_record_buffer()
{
    auto *rec = static_cast<TranscodeSideRecord *>(av_mallocz(sizeof(TranscodeSideRecord)));
    if (!rec)
        return nullptr;
    AVBufferRef *buf = av_buffer_create(reinterpret_cast<uint8_t *>(rec), sizeof(*rec), side_record_free, nullptr, 0);
    if (!buf)
        av_free(rec);
    return buf;
}

} // namespace

TranscodeSideRecord *packet_side_record_writable(AVPacket *pkt)
{
    if (pkt->opaque_ref && av_buffer_is_writable(pkt->opaque_ref) &&
        pkt->opaque_ref->size == sizeof(TranscodeSideRecord))
        return reinterpret_cast<TranscodeSideRecord *>(pkt->opaque_ref->data);
    AVBufferRef *buf = new_record_buffer();
    if (!buf)
        return nullptr;
    auto *rec = reinterpret_cast<TranscodeSideRecord *>(buf->data);
    if (pkt->opaque_ref && pkt->opaque_ref->size == sizeof(TranscodeSideRecord)) {
        const auto *old = reinterpret_cast<const TranscodeSideRecord *>(pkt->opaque_ref->data);
        std::memcpy(rec, old, sizeof(*rec));
        rec->encoder_params = nullptr;
        if (old->encoder_params) {
            rec->encoder_params = avcodec_parameters_alloc();
            if (!rec->encoder_params || avcodec_parameters_copy(rec->encoder_params, old->encoder_params) < 0) {
                av_buffer_unref(&buf);
                av_buffer_unref(&pkt->opaque_ref);
                return nullptr;
            }
        }
    } else {
        rec->dec_frame_number = -1;
        rec->dec_pts = AV_NOPTS_VALUE;
        for (int64_t &w : rec->wallclock_us)
            w = AV_NOPTS_VALUE;
    }
    av_buffer_unref(&pkt->opaque_ref);
    pkt->opaque_ref = buf;
    return rec;
}

const TranscodeSideRecord *packet_side_record(const AVPacket *pkt)
{
    if (!pkt->opaque_ref || pkt->opaque_ref->size != sizeof(TranscodeSideRecord))
        return nullptr;
    return reinterpret_cast<const TranscodeSideRecord *>(pkt->opaque_ref->data);
}

BenchmarkStamps get_benchmark_stamps()
{
    BenchmarkStamps s;
    s.real_us = av_gettime_relative();
    winapi::ProcessTimes t = winapi::process_times();
    s.user_us = t.user_us;
    s.sys_us = t.sys_us;
    return s;
}

} // namespace dezadi
