#pragma once

#include <chrono>
#include <utility>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "editor/core/io/svg/svg_format.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"

namespace kelvane::io::svg::bench {

/// Seconds that one call of run takes.
template <class Run>
double seconds_of(Run&& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// Mean seconds of one call of run over the benchmark's iterations.
template <class Run>
double mean_seconds(benchmark::State& state, Run&& run)
{
    double total = 0;
    for ( auto _ : state )
        total += seconds_of(run);
    return total / double(state.iterations());
}

/// Times run_rsvg over the benchmark's iterations and counts ours (the mean seconds the
/// benchmark of our own run measured, or one run of run_ours when it did not run) over it.
template <class RunRsvg, class RunOurs>
void time_rsvg_beside_ours(benchmark::State& state, RunRsvg&& run_rsvg, double ours,
                           RunOurs&& run_ours)
{
    const double rsvg = mean_seconds(state, run_rsvg);
    if ( ours == 0 )
        ours = seconds_of(run_ours);
    state.counters["ours_over_rsvg"] = ours / rsvg;
}

/// The path of rsvg-convert, or empty with the benchmark skipped where it is not installed.
inline QString rsvg_convert_program(benchmark::State& state)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if ( program.isEmpty() )
        state.SkipWithError("rsvg-convert (librsvg2-bin) is not installed");
    return program;
}

/// An SVG written to a folder of its own, so that rsvg-convert can draw the file imported.
struct SvgBenchFile
{
    SvgBenchFile(QByteArray contents, const QString& name) : data(std::move(contents))
    {
        file = dir.filePath(name);
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(data);
    }

    QTemporaryDir dir;
    QString file;
    QByteArray data;
};

/// Imports svg and renders its first composition side pixels square.
inline void import_and_render(const SvgBenchFile& svg, int side)
{
    model::Document document;
    SvgFormat format;
    format.load(&document, svg.data, {}, svg.file);
    QImage image = first_composition(&document)->render_image(0, QSize(side, side));
    benchmark::DoNotOptimize(image.constBits());
}

/// rsvg-convert drawing file to output, with the arguments before them.
inline void rsvg_convert(const QString& program, const QString& file, const QString& output,
                         QStringList arguments = {})
{
    QProcess process;
    process.start(program, arguments << QStringLiteral("-o") << output << file);
    process.waitForFinished(-1);
}

} // namespace kelvane::io::svg::bench
