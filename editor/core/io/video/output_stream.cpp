#include "editor/core/io/video/output_stream.hpp"

#include "editor/core/io/video/av_error.hpp"

namespace kelvane::av {

OutputStream::~OutputStream()
{
    codec_context.reset();
    frame.reset();
    tmp_frame.reset();
    sws_context.reset();
    packet.reset();
}

void OutputStream::write_frame(AVFrame* input)
{
    int result = avcodec_send_frame(codec_context.get(), input);
    if ( result < 0 )
        throw Error(tr("Error sending a frame to the encoder: %1").arg(err2str(result)));

    if ( !packet )
    {
        packet.reset(av_packet_alloc());
        if ( !packet )
            throw Error(tr("Error encoding a frame: %1").arg(err2str(AVERROR(ENOMEM))));
    }

    while ( true )
    {
        result = avcodec_receive_packet(codec_context.get(), packet.get());
        if ( result == AVERROR(EAGAIN) || result == AVERROR_EOF )
            return;
        if ( result < 0 )
            throw Error(tr("Error encoding a frame: %1").arg(err2str(result)));

        // Every frame lasts one tick of the encoder's time base. Encoders of this release
        // leave the duration unset, and containers would then end the video at the start
        // of its last frame.
        if ( packet->duration <= 0 )
            packet->duration = 1;
        av_packet_rescale_ts(packet.get(), codec_context->time_base, stream->time_base);
        packet->stream_index = stream->index;
        result = av_interleaved_write_frame(format_context, packet.get());
        av_packet_unref(packet.get());
        if ( result < 0 )
            throw Error(tr("Error while writing output packet: %1").arg(err2str(result)));
    }
}

} // namespace kelvane::av
