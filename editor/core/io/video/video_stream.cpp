/*
 * Opens a video encoder on an output context and turns images into frames it accepts. The
 * constructor settles size, rate and pixel format, opens the codec and then copies its parameters
 * to the stream; a step that fails throws Error. get_video_frame() fills one reused frame, by
 * plain copy when format and size match and otherwise through a scaler made on first need. The
 * returned pointer belongs to the object, and its picture holds only until the next call.
 */
#include "editor/core/io/video/video_stream.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "editor/core/io/video/av_error.hpp"

namespace kelvane::av {

namespace {

const AVPixelFormat* supported_pixel_formats(const AVCodec* codec)
{
    const void* values = nullptr;
    int count = 0;
    libav_compat::codec_supported_config(codec, libav_compat::CodecConfig::pixel_format, &values,
                                         &count);
    // The count is dropped because the list ends with AV_PIX_FMT_NONE, where best_pixel_format()
    // stops. An encoder that declares no formats gives null.
    return static_cast<const AVPixelFormat*>(values);
}

/// Of the frame rates the encoder declares, the nearest to wanted; wanted when it declares none.
AVRational supported_frame_rate(const AVCodec* codec, AVRational wanted)
{
    const void* values = nullptr;
    int count = 0;
    libav_compat::codec_supported_config(codec, libav_compat::CodecConfig::frame_rate, &values,
                                         &count);
    const auto* rates = static_cast<const AVRational*>(values);
    if ( !rates || count <= 0 )
        return wanted;
    // The search takes no count: it relies on the zero entry that ends libav's lists of rates.
    return rates[av_find_nearest_q_idx(wanted, rates)];
}

} // namespace

AVRational Video::fraction_of(double fps)
{
    AVRational rate{1, 1};
    // Rounding to thousandths removes float noise: 29.97 becomes 29970/1000 and is reduced to
    // 2997/100. The clamp turns 0 into 1/1000, and both terms stay within 65535, with an
    // approximation where the exact fraction does not fit.
    const double thousandths = std::round(std::clamp(fps, 0.001, 65535.) * 1000);
    av_reduce(&rate.num, &rate.den, int64_t(thousandths), 1000, 65535);
    return rate;
}

Video::Video(AVFormatContext* context, Dict options, AVCodecID codec_id, int64_t bit_rate,
             int width, int height, AVRational wanted_rate)
{
    format_context = context;

    codec = avcodec_find_encoder(codec_id);
    if ( !codec )
        throw Error(tr("Could not find encoder for '%1'")
                        .arg(QString::fromUtf8(avcodec_get_name(codec_id))));

    stream = avformat_new_stream(format_context, nullptr);
    if ( !stream )
        throw Error(tr("Could not allocate stream"));
    // nb_streams already counts the new stream, so the first one gets id 0.
    stream->id = int(format_context->nb_streams) - 1;

    codec_context.reset(avcodec_alloc_context3(codec));
    if ( !codec_context )
        throw Error(tr("Could not alloc an encoding context"));
    AVCodecContext* c = codec_context.get();

    // Containers such as MP4 keep the codec's headers once in the file header instead of in the
    // packets. The encoder has to know this before it is opened.
    if ( format_context->oformat->flags & AVFMT_GLOBALHEADER )
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    if ( codec->type != AVMEDIA_TYPE_VIDEO )
        throw Error(tr("No video codec"));

    c->codec_id = codec_id;
    c->bit_rate = bit_rate;
    // Clearing the lowest bit rounds down to an even size, 65 to 64, because formats with halved
    // chroma need even sides. get_video_frame() scales the picture when this changes its size.
    c->width = width & ~1;
    c->height = height & ~1;
    frame_rate = supported_frame_rate(codec, wanted_rate);
    // The time base is the inverse of the rate, 1/30 for 30 fps, so one tick is one frame and
    // timestamps can simply count frames.
    stream->time_base = av_inv_q(frame_rate);
    c->time_base = stream->time_base;
    c->framerate = frame_rate;
    // Containers that record a frame rate (Matroska's default duration) take it from here.
    stream->avg_frame_rate = c->framerate;
    c->gop_size = 12;

    c->pix_fmt = best_pixel_format(supported_pixel_formats(codec));
    if ( c->pix_fmt == AV_PIX_FMT_NONE )
        throw Error(tr("Could not determine pixel format"));

    // The fields above have to be set by now, since opening the codec fixes them. libav removes
    // the options it recognises from this dictionary.
    int result = avcodec_open2(c, codec, options.dict());
    if ( result < 0 )
        throw Error(tr("Could not open video codec: %1").arg(err2str(result)));

    frame.reset(av_frame_alloc());
    if ( !frame )
        throw Error(tr("Could not allocate video frame"));
    frame->format = c->pix_fmt;
    frame->width = c->width;
    frame->height = c->height;
    if ( av_frame_get_buffer(frame.get(), 0) < 0 )
        throw Error(tr("Could not allocate frame data."));

    // Copied after the codec is opened, because opening may produce the global headers that the
    // muxer needs from the stream.
    if ( avcodec_parameters_from_context(stream->codecpar, c) < 0 )
        throw Error(tr("Could not copy the stream parameters"));
}

AVPixelFormat Video::best_pixel_format(const AVPixelFormat* supported)
{
    if ( !supported )
        return AV_PIX_FMT_NONE;

    static constexpr AVPixelFormat preferred[] = {
        AV_PIX_FMT_ARGB,     AV_PIX_FMT_RGBA,     AV_PIX_FMT_ABGR,  AV_PIX_FMT_BGRA,
        AV_PIX_FMT_YUVA444P, AV_PIX_FMT_YUVA420P, AV_PIX_FMT_RGB24, AV_PIX_FMT_BGR24,
    };
    // The outer loop runs over the preferences, so their order wins over the encoder's. Formats
    // with alpha come first: an encoder offering YUV420P and then YUVA420P gets YUVA420P. With no
    // match, the encoder's first format is used.
    for ( AVPixelFormat wanted : preferred )
        for ( const AVPixelFormat* format = supported; *format != AV_PIX_FMT_NONE; ++format )
            if ( *format == wanted )
                return wanted;
    return supported[0];
}

void Video::copy_image(const QImage& image, AVFrame* target)
{
    // Rows may be padded differently on the two sides, so they are copied one by one at the
    // shorter length: a 40-byte image row going into a 64-byte frame row copies 40 bytes. The
    // target needs at least as many rows as the image.
    const int row_bytes = std::min<int>(image.bytesPerLine(), target->linesize[0]);
    for ( int y = 0; y < image.height(); ++y )
        std::memcpy(target->data[0] + std::ptrdiff_t(y) * target->linesize[0],
                    image.constScanLine(y), row_bytes);
}

AVFrame* Video::get_video_frame(QImage image)
{
    // The encoder may still hold a reference to the previous picture. This gives the frame a
    // buffer of its own in that case, so that filling it does not alter a picture waiting to be
    // encoded.
    if ( av_frame_make_writable(frame.get()) < 0 )
        throw Error(tr("Error while creating video frame"));

    if ( image.format() != QImage::Format_RGBA8888 )
        image = image.convertToFormat(QImage::Format_RGBA8888);
    constexpr AVPixelFormat source_format = AV_PIX_FMT_RGBA;
    AVCodecContext* c = codec_context.get();

    if ( c->pix_fmt == source_format && image.width() == c->width && image.height() == c->height )
    {
        copy_image(image, frame.get());
    }
    else
    {
        // The scaler and the temporary frame are made from the first image's size and reused
        // afterwards.
        if ( !sws_context )
        {
            sws_context.reset(sws_getContext(image.width(), image.height(), source_format, c->width,
                                             c->height, c->pix_fmt, SWS_BICUBIC, nullptr, nullptr,
                                             nullptr));
            if ( !sws_context )
                throw Error(tr("Could not initialize the conversion context"));
        }
        if ( !tmp_frame )
        {
            tmp_frame.reset(av_frame_alloc());
            if ( !tmp_frame )
                throw Error(tr("Could not allocate temporary picture"));
            tmp_frame->format = source_format;
            tmp_frame->width = image.width();
            tmp_frame->height = image.height();
            if ( av_frame_get_buffer(tmp_frame.get(), 0) < 0 )
                throw Error(tr("Could not allocate frame data."));
        }
        // An image of another size would not fit the scaler and buffer already made, so it is
        // refused before anything is copied.
        if ( image.width() != tmp_frame->width || image.height() != tmp_frame->height )
            throw Error(tr("Error while creating video frame"));
        copy_image(image, tmp_frame.get());
        sws_scale(sws_context.get(), tmp_frame->data, tmp_frame->linesize, 0, image.height(),
                  frame->data, frame->linesize);
    }

    // Timestamps start at 0 and grow by one per call, in ticks of the codec's time base: at 30
    // fps, timestamp 30 lies at one second.
    frame->pts = next_pts++;
    return frame.get();
}

} // namespace kelvane::av
