// Timings and sizes of PNG frames written by our writer and by the platform's image writer
// (libpng at its default compression, and at zlib's fastest level), on frames drawn the way
// renders draw them: many tiny shapes, a few flat ones, a gradient over the whole frame and a
// picture-like frame (a gradient under fine noise).
#include "editor/core/utils/png_writer.hpp"

#include <algorithm>

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

using namespace kelvane::utils;

/// A 512×512 premultiplied frame, transparent where nothing is drawn.
QImage blank_frame()
{
    QImage image(512, 512, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

/// A grid of 10,000 antialiased 4×4 squares of one colour, off the pixel grid: frames that
/// deflate to little, made of many short matches.
QImage tiny_shapes_frame()
{
    QImage image = blank_frame();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 140, 220));
    for ( int i = 0; i < 10000; i++ )
        painter.drawRect(QRectF(1.3 + i % 100 * 5.08, 0.6 + i / 100 * 5.08, 4, 4));
    return image;
}

/// A few large antialiased shapes, one with a gradient, on a transparent ground: frames of
/// long flat runs, as most animations render.
QImage flat_shapes_frame()
{
    QImage image = blank_frame();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(20, 20, 20), 6));
    QLinearGradient gradient(0, 0, 512, 512);
    gradient.setColorAt(0, QColor(250, 200, 40));
    gradient.setColorAt(1, QColor(200, 40, 90, 160));
    painter.setBrush(gradient);
    painter.drawEllipse(QRectF(40.5, 60.25, 300, 260));
    painter.setBrush(QColor(60, 180, 90));
    painter.drawRoundedRect(QRectF(220.5, 250.5, 250, 200), 30, 30);
    painter.setBrush(QColor(90, 90, 240, 200));
    painter.drawPie(QRectF(20, 300, 200, 200), 30 * 16, 250 * 16);
    return image;
}

/// A radial gradient over the whole frame, opaque: every row differs a little from its
/// neighbours.
QImage gradient_frame()
{
    QImage image = blank_frame();
    QPainter painter(&image);
    QRadialGradient gradient(256, 256, 300);
    gradient.setColorAt(0, QColor(255, 255, 255));
    gradient.setColorAt(1, QColor(0, 40, 120));
    painter.fillRect(image.rect(), gradient);
    return image;
}

/// A gradient under fine noise, as a photograph placed in a frame gives.
QImage picture_frame()
{
    QImage image = blank_frame();
    QRandomGenerator noise(1);
    for ( int y = 0; y < image.height(); y++ )
    {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for ( int x = 0; x < image.width(); x++ )
        {
            const int grain = int(noise.bounded(17u)) - 8;
            auto channel = [grain](int value) { return std::clamp(value + grain, 0, 255); };
            row[x] = qRgb(channel(x / 2), channel(y / 2), channel((x + y) / 4));
        }
    }
    return image;
}

template <class Write>
void time_frame(benchmark::State& state, const QImage& frame, Write write)
{
    QByteArray bytes;
    qint64 size = 0;
    for ( auto _ : state )
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if ( !write(frame, buffer) )
            state.SkipWithError("not written");
        size = buffer.pos();
    }
    state.counters["bytes"] = double(size);
}

/// Who writes the frame: our writer, or the platform's at its default level or its fastest.
enum class Writer
{
    ours,
    platform,
    platform_fastest,
};

void BM_PngFrame(benchmark::State& state, QImage (*make)(), Writer writer)
{
    const QImage frame = make();
    if ( writer == Writer::ours )
        time_frame(state, frame, [](const QImage& image, QIODevice& device) {
            return png::write(image, device);
        });
    else
        // The platform's writer converts premultiplied frames itself; its quality 80 is zlib's
        // level 1.
        time_frame(state, frame, [writer](const QImage& image, QIODevice& device) {
            QImageWriter platform(&device, "png");
            if ( writer == Writer::platform_fastest )
                platform.setQuality(80);
            return platform.write(image);
        });
}

#define KV_PNG_FRAME(name, make)                                                                   \
    BENCHMARK_CAPTURE(BM_PngFrame, ours_##name, make, Writer::ours)                                \
        ->Unit(benchmark::kMillisecond);                                                           \
    BENCHMARK_CAPTURE(BM_PngFrame, platform_##name, make, Writer::platform)                        \
        ->Unit(benchmark::kMillisecond);                                                           \
    BENCHMARK_CAPTURE(BM_PngFrame, platform_fastest_##name, make, Writer::platform_fastest)        \
        ->Unit(benchmark::kMillisecond)

KV_PNG_FRAME(tiny_shapes, tiny_shapes_frame);
KV_PNG_FRAME(flat_shapes, flat_shapes_frame);
KV_PNG_FRAME(gradient, gradient_frame);
KV_PNG_FRAME(picture, picture_frame);

} // namespace
