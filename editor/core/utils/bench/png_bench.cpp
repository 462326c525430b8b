// Timings and sizes of PNG frames written by our writer and by the platform's image writer
// (libpng at its default compression), on frames drawn the way renders draw them.
#include "editor/core/utils/png_writer.hpp"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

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

void BM_PngFrame(benchmark::State& state, QImage (*make)(), bool ours)
{
    const QImage frame = make();
    if ( ours )
        time_frame(state, frame, [](const QImage& image, QIODevice& device) {
            return png::write(image, device);
        });
    else
        // The platform's writer converts premultiplied frames itself.
        time_frame(state, frame, [](const QImage& image, QIODevice& device) {
            return QImageWriter(&device, "png").write(image);
        });
}
BENCHMARK_CAPTURE(BM_PngFrame, ours_tiny_shapes, tiny_shapes_frame, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PngFrame, platform_tiny_shapes, tiny_shapes_frame, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PngFrame, ours_flat_shapes, flat_shapes_frame, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PngFrame, platform_flat_shapes, flat_shapes_frame, false)
    ->Unit(benchmark::kMillisecond);

} // namespace
