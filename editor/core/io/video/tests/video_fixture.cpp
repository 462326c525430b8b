/*
 * Builds the small animated document that the video tests export, collects the messages a format
 * emits, and decodes a finished file through libav to report what it holds. Bytes in memory go
 * through a temporary file and then the same decoding path as a file on disk. That path reads the
 * container's and stream's fields first and then decodes the packets of one video stream, counting
 * frames. A result whose opened flag is false means that opening, probing or finding a video
 * stream failed.
 */
#include "video_fixture.hpp"

#include <QFile>
#include <QTemporaryFile>

#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"

namespace kelvane::io::video::test {

Messages::Messages(ImportExport* format)
{
    connection = QObject::connect(format, &ImportExport::message,
                                  [this](const QString& text, app::log::Severity severity) {
                                      // Indexed by the numeric value of the severity, so the marks
                                      // have to keep the order of that enumeration.
                                      static const char* marks[] = {"I", "W", "E"};
                                      lines.push_back(QString(marks[severity]) + ": " + text);
                                  });
}

Messages::~Messages()
{
    // The connected lambda holds this object's address and appends to lines, so the connection has
    // to end before the object does.
    QObject::disconnect(connection);
}

int Messages::count(char mark) const
{
    int n = 0;
    for ( const QString& line : lines )
        n += line.startsWith(QLatin1Char(mark));
    return n;
}

// The composition is created inside document, which the class declares before comp and which is
// therefore constructed first.
VideoFixture::VideoFixture() : comp(document.assets()->add_comp_no_undo())
{
    comp->width.set(64);
    comp->height.set(48);
    comp->fps.set(30);
    comp->animation->last_frame.set(30);
    comp->name.set(QStringLiteral("Moving square"));

    // A styler paints the shapes that follow it in the list.
    auto fill = static_cast<model::Fill*>(
        comp->shapes.insert(std::make_unique<model::Fill>(&document), -1));
    // Colour and position both have their keyframes at 0 and 30, the range set above, so the
    // picture changes over the whole animation.
    fill->color.set_keyframe(0, QColor(255, 0, 0));
    fill->color.set_keyframe(30, QColor(0, 0, 255));
    auto rect = static_cast<model::Rect*>(
        comp->shapes.insert(std::make_unique<model::Rect>(&document), -1));
    rect->size.set(QSizeF(16, 16));
    rect->position.set_keyframe(0, QPointF(8, 24));
    rect->position.set_keyframe(30, QPointF(56, 24));
}

namespace {

struct InputCloser
{
    // avformat_close_input() takes the address of a pointer to null it; here that is the local
    // parameter.
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};

QImage to_rgba(const AVFrame* frame)
{
    // Source and target have the same size, so the conversion changes the pixel format and does
    // not resize the picture.
    SwsContext* sws =
        sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                       frame->height, AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr);
    QImage image(frame->width, frame->height, QImage::Format_RGBA8888);
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
    sws_freeContext(sws);
    return image;
}

} // namespace

Decoded decode_file(const QString& path, bool keep_images)
{
    Decoded out;
    AVFormatContext* raw = nullptr;
    // On failure libav frees the context itself, so raw is handed to its owner only after a
    // successful open.
    if ( avformat_open_input(&raw, path.toUtf8().constData(), nullptr, nullptr) < 0 )
        return out;
    std::unique_ptr<AVFormatContext, InputCloser> input(raw);
    if ( avformat_find_stream_info(input.get(), nullptr) < 0 )
        return out;
    int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if ( index < 0 )
        return out;
    out.opened = true;
    out.container = input->iformat->name;
    // Keys are lowered because containers differ in case: a tag stored as "TITLE" is still found
    // as "title".
    for ( const AVDictionaryEntry* e = libav_compat::dict_iterate(input->metadata, nullptr); e;
          e = libav_compat::dict_iterate(input->metadata, e) )
        out.metadata[QString::fromUtf8(e->key).toLower().toStdString()] = e->value;

    AVStream* stream = input->streams[index];
    out.codec = stream->codecpar->codec_id;
    out.profile = stream->codecpar->profile;
    out.width = stream->codecpar->width;
    out.height = stream->codecpar->height;
    out.frame_rate = stream->r_frame_rate;
    out.time_base = stream->time_base;
    // The container's duration counts microseconds, so 2000000 becomes 2.0; an unknown duration
    // leaves the default of 0.
    if ( input->duration != AV_NOPTS_VALUE )
        out.duration = input->duration / double(AV_TIME_BASE);

    const AVCodec* decoder = avcodec_find_decoder(out.codec);
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, stream->codecpar);
    avcodec_open2(codec, decoder, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // One packet may give no frame or several, since decoders hold frames back for reordering, so
    // this takes whatever is ready after each send.
    auto receive = [&] {
        while ( avcodec_receive_frame(codec, frame) >= 0 )
        {
            ++out.frames;
            if ( keep_images )
                out.images.push_back(to_rgba(frame));
            av_frame_unref(frame);
        }
    };
    while ( av_read_frame(input.get(), packet) >= 0 )
    {
        if ( packet->stream_index == index )
            avcodec_send_packet(codec, packet);
        av_packet_unref(packet);
        receive();
    }
    // A null packet tells the decoder that the input has ended. Without it, the frames still held
    // back would be missing from the count.
    avcodec_send_packet(codec, nullptr);
    receive();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    return out;
}

Decoded decode_bytes(const QByteArray& data, const QString& dir, bool keep_images)
{
    QTemporaryFile file(dir + QStringLiteral("/decode-XXXXXX"));
    if ( !file.open() )
        return {};
    file.write(data);
    // Closing flushes the data to disk. The temporary file stays until the object is destroyed, so
    // it still exists while decode_file() reads it.
    file.close();
    return decode_file(file.fileName(), keep_images);
}

} // namespace kelvane::io::video::test
