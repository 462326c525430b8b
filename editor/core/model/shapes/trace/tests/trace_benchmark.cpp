/*
 * Times the Flat preset on a drawn 1024 × 1024 image and reports the number of outlines as a
 * counter, so that a change in speed can be read beside a change in output.
 */
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/trace/trace_wrapper.hpp"

using namespace kelvane;
using utils::trace::TraceWrapper;

namespace {

/// A 1024 × 1024 flat-colour picture of 8 colours: a background and overlapping shapes.
QImage eight_colours()
{
    QImage image(1024, 1024, QImage::Format_RGB32);
    const QColor colours[] = {
        QColor(250, 250, 250), QColor(200, 30, 30), QColor(30, 160, 40), QColor(20, 40, 200),
        QColor(240, 200, 20), QColor(120, 20, 140), QColor(20, 180, 180), QColor(40, 40, 40),
    };
    image.fill(colours[0]);
    QPainter painter(&image);
    for ( int i = 1; i < 8; i++ )
    {
        painter.setBrush(colours[i]);
        painter.setPen(Qt::NoPen);
        painter.drawRect(QRect(60 * i, 50 * i, 300, 200));
        painter.drawEllipse(QPoint(900 - 90 * i, 120 * i), 80, 60);
    }
    return image;
}

void BM_TraceFlat1024(benchmark::State& state)
{
    model::Document document;
    model::Composition comp(&document);
    const QImage image = eight_colours();
    std::size_t outlines = 0;
    for ( auto _ : state )
    {
        // Made anew in each iteration because a job caches its edge-exclusion palette; a reused
        // one would leave that work out of later timings.
        TraceWrapper job(&comp, image, "bench");
        std::vector<QRgb> colors;
        std::vector<TraceWrapper::TraceResult> results;
        job.trace_preset(TraceWrapper::Flat, 0, colors, results);
        // Reset so that the counter holds the outlines of one run, not the sum over the
        // iterations.
        outlines = 0;
        for ( const auto& result : results )
            outlines += result.bezier.size();
    }
    state.counters["outlines"] = double(outlines);
}

} // namespace

BENCHMARK(BM_TraceFlat1024)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Must come before the application object, which chooses its platform plugin when constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
