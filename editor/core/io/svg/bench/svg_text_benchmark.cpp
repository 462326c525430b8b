// Import and render of an SVG of thousands of small texts (a few families, mixed slants,
// weights and sizes, as labels of a map or a chart) next to librsvg's command-line renderer
// on the same file; BM_ManyTextsRsvg reports ours_over_rsvg, the ratio of the mean times.
#include <benchmark/benchmark.h>

#include <QStandardPaths>

#include "editor/core/io/svg/bench/svg_bench_file.hpp"

namespace {

constexpr int text_count = 3000;
constexpr int side = 1200;

QByteArray many_texts_svg()
{
    const char* families[] = {"Quicksand", "DejaVu Serif", "DejaVu Sans"};
    const char* slants[] = {"normal", "italic", "oblique"};
    QByteArray out = "<svg xmlns='http://www.w3.org/2000/svg' width='1200' height='1200'>"
                     "<rect width='100%' height='100%' fill='white'/>";
    // A fixed sequence, so that every run draws the same file.
    unsigned state = 12345;
    const auto next = [&state](unsigned below) {
        state = state * 1103515245 + 12345;
        return (state >> 8) % below;
    };
    for ( int i = 0; i < text_count; i++ )
    {
        out += "<text x='" + QByteArray::number(next(1100)) + "' y='" +
               QByteArray::number(10 + next(1180)) + "' font-family='" + families[next(3)] +
               "' font-style='" + slants[next(3)] + "' font-weight='" +
               QByteArray::number(next(2) ? 700 : 400) + "' font-size='" +
               QByteArray::number(8 + next(33)) + "'>Text " + QByteArray::number(i) + "</text>";
    }
    return out + "</svg>";
}

kelvane::io::svg::bench::SvgBenchFile& fixture()
{
    static kelvane::io::svg::bench::SvgBenchFile instance(many_texts_svg(),
                                                          QStringLiteral("texts.svg"));
    return instance;
}

void import_and_render()
{
    kelvane::io::svg::bench::import_and_render(fixture(), side);
}

using kelvane::io::svg::bench::mean_seconds;
using kelvane::io::svg::bench::rsvg_convert_program;
using kelvane::io::svg::bench::time_rsvg_beside_ours;

/// Mean seconds of one import and render, from the benchmark below when it ran.
double ours_seconds = 0;

void BM_ManyTexts(benchmark::State& state)
{
    ours_seconds = mean_seconds(state, import_and_render);
    state.counters["texts"] = text_count;
}
BENCHMARK(BM_ManyTexts)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ManyTextsRsvg(benchmark::State& state)
{
    const QString program = rsvg_convert_program(state);
    if ( program.isEmpty() )
        return;
    const QString output = fixture().dir.filePath(QStringLiteral("out.png"));
    time_rsvg_beside_ours(
        state, [&] { kelvane::io::svg::bench::rsvg_convert(program, fixture().file, output); },
        ours_seconds, import_and_render);
}
BENCHMARK(BM_ManyTextsRsvg)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
