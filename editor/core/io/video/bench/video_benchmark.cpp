// Video export speed: the whole export (render, convert, encode, mux into a buffer) next to
// the bare encoder fed the same frames rendered beforehand, with the same encoder options.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>

#include "editor/core/io/video/av_handles.hpp"
#include "editor/core/io/video/video_format.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"

using namespace kelvane;

namespace {

constexpr int frame_count = 120;
// Both sides encode with the same few threads, so the figures compare and the machine stays shared.
constexpr int encoder_threads = 4;

/// 120 frames of moving, resizing and recolouring shapes filling the canvas.
struct Animation
{
    // comp points into document, so document must be declared first: members are initialised in
    // order of declaration.
    explicit Animation(int width, int height) : comp(document.assets()->add_comp_no_undo())
    {
        comp->width.set(width);
        comp->height.set(height);
        comp->fps.set(60);
        comp->animation->last_frame.set(frame_count);
        // Each round adds one fill and one shape, eight of each in total.
        for ( int i = 0; i < 8; ++i )
        {
            auto fill = static_cast<model::Fill*>(
                comp->shapes.insert(std::make_unique<model::Fill>(&document), -1));
            fill->color.set_keyframe(0, QColor::fromHsv(i * 45, 200, 230));
            // The hue moves half way round the colour circle. For i = 5 it starts at 225 and ends
            // at 405 % 360 = 45.
            fill->color.set_keyframe(frame_count, QColor::fromHsv((i * 45 + 180) % 360, 200, 230));
            model::ShapeElement* shape =
                i % 2 ? static_cast<model::ShapeElement*>(
                            comp->shapes.insert(std::make_unique<model::Ellipse>(&document), -1))
                      : comp->shapes.insert(std::make_unique<model::Rect>(&document), -1);
            const QSizeF size(width / 4.0, height / 4.0);
            // The start points run from left to right along the top and the end points from right
            // to left along the bottom. At width 900, shape 0 goes from x = 100 to x = 800.
            const QPointF from(width * (i + 1) / 9.0, height * 0.2),
                to(width * (8 - i) / 9.0, height * 0.8);
            shape->get_property(QStringLiteral("size"))->set_value(size);
            if ( auto rect = qobject_cast<model::Rect*>(shape) )
            {
                rect->position.set_keyframe(0, from);
                rect->position.set_keyframe(frame_count, to);
                rect->size.set_keyframe(frame_count, size * 1.5);
            }
            else if ( auto ellipse = qobject_cast<model::Ellipse*>(shape) )
            {
                // Ellipses travel the opposite way to rectangles, from the lower point to the
                // upper one.
                ellipse->position.set_keyframe(0, to);
                ellipse->position.set_keyframe(frame_count, from);
            }
        }
    }

    model::Document document;
    model::Composition* comp;
};

// Times the full export into memory. The two arguments are width and height, and the animation is
// built before the loop, so its setup is not timed.
void BM_VideoExport(benchmark::State& state)
{
    Animation animation(int(state.range(0)), int(state.range(1)));
    auto format = io::video::VideoFormat::autoreg.registered;
    qint64 bytes = 0;
    for ( auto _ : state )
    {
        QByteArray data = format->save(animation.comp, {{"dezadi:threads", encoder_threads}},
                                       QStringLiteral("bench.mp4"));
        // An empty result is the sign of a failed export, since save() returns the bytes and no
        // separate status.
        if ( data.isEmpty() )
            state.SkipWithError("export failed");
        bytes = data.size();
    }
    // The rate counts 120 frames per iteration over the measured time: one iteration of 2 seconds
    // reports 60 fps.
    state.counters["fps"] =
        benchmark::Counter(double(frame_count), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes"] = double(bytes);
}

/// The encoder the mp4 container defaults to, with the export's options, fed frames that
/// are already rendered and converted; packets are dropped.
void BM_BareEncoder(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    Animation animation(width, height);
    const AVCodec* codec =
        avcodec_find_encoder(av_guess_format("mp4", nullptr, nullptr)->video_codec);

    std::vector<av::FramePtr> frames;
    // Source and target sizes are equal, so the scaler only converts the pixel format.
    av::ScalerPtr scaler(sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height,
                                        AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr,
                                        nullptr));
    for ( int t = 0; t < frame_count; ++t )
    {
        QImage image = animation.comp->render_image(t, animation.comp->size(), QColor());
        av::FramePtr frame(av_frame_alloc());
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = width;
        frame->height = height;
        // The buffer is sized from the format, width and height, so these must be set before this
        // call.
        av_frame_get_buffer(frame.get(), 0);
        const uint8_t* planes[1] = {image.constBits()};
        // The stride comes from the image, as its rows may be padded beyond the visible pixels.
        const int strides[1] = {int(image.bytesPerLine())};
        sws_scale(scaler.get(), planes, strides, 0, height, frame->data, frame->linesize);
        // Timestamps count in units of the 1/60 time base set below, so frame 60 is shown at 1
        // second.
        frame->pts = t;
        frames.push_back(std::move(frame));
    }

    for ( auto _ : state )
    {
        // Each iteration needs a new context, because the flush at the end leaves the encoder
        // unable to take more frames. Opening it is therefore part of the measured time.
        av::CodecContextPtr context(avcodec_alloc_context3(codec));
        context->width = width;
        context->height = height;
        // The time base and frame rate are inverse to each other and, like the size and pixel
        // format, must be set before the encoder is opened.
        context->time_base = AVRational{1, 60};
        context->framerate = AVRational{60, 1};
        context->gop_size = 12;
        context->bit_rate = 7000000;
        context->pix_fmt = AV_PIX_FMT_YUV420P;
        AVDictionary* options = nullptr;
        av_dict_set_int(&options, "crf", 23, 0);
        av_dict_set(&options, "profile", "high", 0);
        av_dict_set(&options, "preset", "veryslow", 0);
        av_dict_set(&options, "tune", "animation", 0);
        av_dict_set_int(&options, "threads", encoder_threads, 0);
        int opened = avcodec_open2(context.get(), codec, &options);
        // Opening removes the options it recognised and leaves the others in the dictionary, so it
        // is freed whether or not the call succeeded.
        av_dict_free(&options);
        if ( opened < 0 )
        {
            state.SkipWithError("encoder did not open");
            break;
        }
        av::PacketPtr packet(av_packet_alloc());
        // Takes packets until the encoder reports a negative code, which means it wants more input
        // or has finished. Each packet is released at once and can be reused.
        auto drain = [&] {
            while ( avcodec_receive_packet(context.get(), packet.get()) >= 0 )
                av_packet_unref(packet.get());
        };
        for ( auto& frame : frames )
        {
            avcodec_send_frame(context.get(), frame.get());
            // Emptying the output after each frame makes room for the next one; an encoder with a
            // full output queue refuses new input.
            drain();
        }
        // A null frame starts the flush. The encoder holds frames back for look-ahead and
        // reordering, and without this step their cost would be missing from the result.
        avcodec_send_frame(context.get(), nullptr);
        drain();
    }
    state.counters["fps"] =
        benchmark::Counter(double(frame_count), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

// One export per size is enough work for a measurement, so the iteration count is fixed. Real time
// is used because CPU time of the calling thread would miss the encoder's own threads.
BENCHMARK(BM_VideoExport)
    ->Args({512, 512})
    ->Args({1920, 1080})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_BareEncoder)
    ->Args({512, 512})
    ->Args({1920, 1080})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

int main(int argc, char** argv)
{
    // Qt reads the platform when the application object is created, so this comes first. A value
    // already set in the environment is kept; otherwise no display is needed.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    // Leaves only errors in the library's output, so its information lines do not mix with the
    // benchmark table.
    av_log_set_level(AV_LOG_ERROR);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
