#pragma once

#include <cstdint>

#include "editor/core/io/video/av_handles.hpp"

namespace kelvane::av {

/**
 * One encoded stream of an output: its encoder, the frame handed to the encoder, the source
 * frame and scaler used when images need converting, and the packet loop that writes what
 * the encoder returns. The stream and the format context belong to the caller.
 */
class OutputStream
{
public:
    OutputStream() = default;
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;
    ~OutputStream();

    /// Encodes frame (null drains the encoder) and writes every packet it returns.
    void write_frame(AVFrame* frame);

    AVStream* stream = nullptr;
    CodecContextPtr codec_context;
    int64_t next_pts = 0;
    FramePtr frame;
    FramePtr tmp_frame;
    ScalerPtr sws_context;
    PacketPtr packet;
    AVFormatContext* format_context = nullptr;
};

} // namespace kelvane::av
