// Owners of the media libraries' handles, and picture copies between our frames and theirs.
#pragma once

#include "frame.hpp"

#include "compat/input_guard/input_guard.h"
#include "compat/libav/libav_compat.h"

#include <cstring>
#include <memory>

namespace vorn {

// Inputs opened through the input guard or without it alike.
struct InputCloser
{
    void operator()(AVFormatContext* c) const { input_guard::close_input(&c); }
};
struct CodecCloser
{
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer
{
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer
{
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFreer
{
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct SwrFreer
{
    void operator()(SwrContext* s) const { swr_free(&s); }
};
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using AvFramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using SwsPtr = std::unique_ptr<SwsContext, SwsFreer>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFreer>;

// Copies the 4:2:0 planes of a frame into a picture of the same size, or back.
inline void copy_planes(const Frame& from, AVFrame* to)
{
    for ( int p = 0; p < 3; ++p )
        for ( int y = 0; y < from.plane_height(p); ++y )
            std::memcpy(to->data[p] + y * to->linesize[p],
                        from.plane[p].data() + y * from.linesize(p), size_t(from.linesize(p)));
}

inline void copy_planes(const AVFrame* from, Frame& to)
{
    for ( int p = 0; p < 3; ++p )
        for ( int y = 0; y < to.plane_height(p); ++y )
            std::memcpy(to.plane[p].data() + y * to.linesize(p),
                        from->data[p] + y * from->linesize[p], size_t(to.linesize(p)));
}

} // namespace vorn
