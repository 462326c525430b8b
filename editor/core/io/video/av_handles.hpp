#pragma once

// Owning handles for every library object the encoding layer allocates, so that each one
// is released exactly once on every path, exceptions included.

#include <memory>

#include "compat/libav/libav_compat.h"

namespace kelvane::av {

struct FormatContextDeleter
{
    void operator()(AVFormatContext* context) const { avformat_free_context(context); }
};
using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextDeleter>;

struct CodecContextDeleter
{
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;

struct FrameDeleter
{
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

struct PacketDeleter
{
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

struct ScalerDeleter
{
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
using ScalerPtr = std::unique_ptr<SwsContext, ScalerDeleter>;

struct BufferDeleter
{
    void operator()(uint8_t* buffer) const { av_free(buffer); }
};
using BufferPtr = std::unique_ptr<uint8_t, BufferDeleter>;

/// Frees the I/O context and then the buffer it holds at that moment (the library may have
/// replaced the one it was given); the buffer pointer is taken before the context goes.
struct IoContextDeleter
{
    void operator()(AVIOContext* io) const
    {
        uint8_t* buffer = io->buffer;
        avio_context_free(&io);
        av_free(buffer);
    }
};
using IoContextPtr = std::unique_ptr<AVIOContext, IoContextDeleter>;

} // namespace kelvane::av
