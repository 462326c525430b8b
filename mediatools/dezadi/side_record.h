// The record that travels with every packet (and later every frame) through the pipeline as
// its opaque reference, shared between copies until one of them writes.
#pragma once

#include "compat/libav/libav_compat.h"

namespace dezadi {

struct TranscodeSideRecord
{
    int64_t demux_ts_estimate;
    int64_t dec_frame_number;
    int64_t dec_pts;
    AVRational dec_time_base;
    AVRational filter_frame_rate;
    int bits_per_raw_sample;
    int64_t wallclock_us[7];
    AVCodecParameters* encoder_params;
};

// The packet's own record, created or unshared as needed; nullptr on allocation failure.
TranscodeSideRecord* packet_side_record_writable(AVPacket* pkt);
// The attached record for reading, or nullptr when the packet has none.
const TranscodeSideRecord* packet_side_record(const AVPacket* pkt);
TranscodeSideRecord* frame_side_record_writable(AVFrame* frame);
const TranscodeSideRecord* frame_side_record(const AVFrame* frame);

struct BenchmarkStamps
{
    int64_t real_us;
    int64_t user_us;
    int64_t sys_us;
};
BenchmarkStamps get_benchmark_stamps();

} // namespace dezadi

namespace dezadi {

// Reports codec options given for a file that no stream used: an error (and
// AVERROR(EINVAL)) for an option of the wrong direction, else a warning. decoding: 1 for
// inputs, 0 for outputs. Returns 0, AVERROR(EINVAL) or AVERROR(ENOMEM).
int report_unused_codec_options(const AVDictionary* given, const AVDictionary* used, void* logctx,
                                int decoding);

} // namespace dezadi
