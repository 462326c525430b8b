// Timings of palette selection and tracing on a generated full-HD image.
#include "editor/core/utils/quantize.hpp"
#include "editor/core/utils/trace.hpp"

#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace kelvane::utils;

/// 1920×1080: smooth gradients under flat anti-aliased shapes, some tens of thousands of colours.
const QImage& test_image()
{
    // Built on the first call and shared by the benchmarks, each of which fetches it before its
    // timed loop, so drawing is not measured.
    static const QImage image = [] {
        QImage img(1920, 1080, QImage::Format_ARGB32);
        for ( int y = 0; y < img.height(); y++ )
        {
            QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            // Red and green run from 0 to 255 across the width and height: x = 1919 gives 1919 *
            // 255 / 1919 = 255. Blue changes every 8 pixels in steps of 4, up to 252, then starts
            // again at 0.
            for ( int x = 0; x < img.width(); x++ )
                row[x] = qRgb(x * 255 / 1919, y * 255 / 1079, (x / 8 + y / 8) % 64 * 4);
        }
        QPainter painter(&img);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The fixed seed makes the generator give the same sequence in each run, so timings can be
        // compared.
        QRandomGenerator rng(1);
        for ( int i = 0; i < 60; i++ )
        {
            painter.setBrush(QColor::fromRgb(rng.bounded(0x1000000u) | 0xff000000u));
            // Sides are 40 to 339 pixels long, so a shape that starts near the right or bottom
            // edge is clipped there.
            QRectF rect(rng.bounded(1800), rng.bounded(960), 40 + rng.bounded(300),
                        40 + rng.bounded(300));
            if ( i % 2 )
                painter.drawEllipse(rect);
            else
                painter.drawRect(rect);
        }
        return img;
    }();
    return image;
}

void BM_KMeans(benchmark::State& state)
{
    const QImage& image = test_image();
    for ( auto _ : state )
        benchmark::DoNotOptimize(
            quantize::k_means(image, int(state.range(0)), 100, quantize::MostFrequent));
}
// The argument is the number of colours asked for. One iteration is fixed, so each reported time
// is that of a single run.
BENCHMARK(BM_KMeans)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Octree(benchmark::State& state)
{
    const QImage& image = test_image();
    // Kept outside the loop so that the palette size of the last iteration can be reported next to
    // the 16 or 256 asked for.
    std::size_t colors = 0;
    for ( auto _ : state )
    {
        auto palette = quantize::octree(image, int(state.range(0)));
        colors = palette.size();
        benchmark::DoNotOptimize(palette);
    }
    state.counters["colors"] = double(colors);
}
BENCHMARK(BM_Octree)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_EdgeExclusion(benchmark::State& state)
{
    const QImage& image = test_image();
    for ( auto _ : state )
        benchmark::DoNotOptimize(
            quantize::edge_exclusion_modes(image, int(state.range(0)), 0.0005));
}
BENCHMARK(BM_EdgeExclusion)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_QuantizeAndTracePixels(benchmark::State& state)
{
    const QImage& image = test_image();
    // The palette is made before the loop: the time covers mapping the image to it and tracing the
    // result, not choosing colours.
    auto palette = quantize::octree(image, int(state.range(0)));
    for ( auto _ : state )
    {
        QImage indexed = quantize::quantize(image, palette);
        benchmark::DoNotOptimize(trace::trace_pixels(indexed));
    }
}
BENCHMARK(BM_QuantizeAndTracePixels)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);

/// Quantises to the palette and traces every palette index with potrace, as the tracing
/// dialog does.
void BM_TracePotrace(benchmark::State& state)
{
    const QImage& image = test_image();
    auto palette = quantize::octree(image, int(state.range(0)));
    // Here quantising is outside the loop as well, which leaves the tracing alone to be timed.
    QImage indexed = quantize::quantize(image, palette);
    trace::TraceOptions options;
    for ( auto _ : state )
    {
        // Reset for each pass, so the counter gives the paths of one pass over the palette, not a
        // running sum.
        std::size_t beziers = 0;
        for ( int index = 0; index < int(palette.size()); index++ )
        {
            // Each palette index gets its own tracer and output, and the path counts are added up.
            trace::Tracer tracer(indexed, options);
            tracer.set_target_index(index);
            kelvane::math::bezier::MultiBezier out;
            tracer.trace(out);
            beziers += out.beziers().size();
        }
        state.counters["paths"] = double(beziers);
        state.counters["colors"] = double(palette.size());
    }
}
BENCHMARK(BM_TracePotrace)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
