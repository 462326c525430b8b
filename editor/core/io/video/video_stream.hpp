#pragma once

#include <QImage>

#include "editor/core/io/video/av_dict.hpp"
#include "editor/core/io/video/output_stream.hpp"

namespace kelvane::av {

/**
 * A video stream added to an output: the container's encoder opened at an even size, a
 * time base of one frame, and the conversion of RGBA images into encoder frames.
 */
class Video : public OutputStream
{
public:
    /// Throws Error when the stream or its encoder cannot be set up. An encoder that takes
    /// only some frame rates gets the one of them nearest to frame_rate.
    Video(AVFormatContext* format_context, Dict options, AVCodecID codec_id, int64_t bit_rate,
          int width, int height, AVRational frame_rate);

    /// A frame rate in frames a second as a fraction, to a thousandth of a frame (29.97 is
    /// 2997/100), with terms an MPEG-4 encoder takes.
    static AVRational fraction_of(double fps);

    /// The first format of a fixed preference list (alpha first) the encoder supports,
    /// else the encoder's first format; AV_PIX_FMT_NONE without a list.
    static AVPixelFormat best_pixel_format(const AVPixelFormat* supported);

    /// The encoder frame holding image (RGBA8888) at the encoder's size and format, stamped
    /// with the next presentation time. Every image of a stream must have the first one's size.
    AVFrame* get_video_frame(QImage image);

    const AVCodec* codec = nullptr;
    /// The frames a second the stream is written at.
    AVRational frame_rate{1, 1};

private:
    static void copy_image(const QImage& image, AVFrame* frame);
};

} // namespace kelvane::av
