#include <benchmark/benchmark.h>

#include "editor/core/model/shapes/trace/trace_wrapper.hpp"
#include "flat_images.hpp"

using namespace kelvane;
using namespace kelvane::utils::trace;

namespace {

/// A 1024 × 1024 picture of eight flat colours, traced with a preset.
void trace_flat_image(benchmark::State& state, TraceWrapper::Preset preset)
{
    QImage image = test::flat_blocks(1024, test::eight_colors());
    for ( auto _ : state )
    {
        // Tracing needs no document; the job only traces here.
        TraceWrapper wrapper(nullptr, image, "bench");
        std::vector<QRgb> colors;
        std::vector<TraceWrapper::TraceResult> results;
        wrapper.trace_preset(preset, 8, colors, results);
        benchmark::DoNotOptimize(results.data());
    }
}

void BM_TraceFlat1024(benchmark::State& state)
{
    trace_flat_image(state, TraceWrapper::Flat);
}

void BM_TraceComplex1024(benchmark::State& state)
{
    trace_flat_image(state, TraceWrapper::Complex);
}

void BM_TracePixel1024(benchmark::State& state)
{
    trace_flat_image(state, TraceWrapper::Pixel);
}

} // namespace

BENCHMARK(BM_TraceFlat1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraceComplex1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TracePixel1024)->Unit(benchmark::kMillisecond);
