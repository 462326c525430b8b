// Import and render of a large SVG (thousands of paths) next to librsvg's command-line
// renderer on the same file. The rsvg benchmark also reports ours_over_rsvg, the ratio of
// our mean import-and-render time (from the first benchmark) to its mean time.
// BM_PixelatedReferencesSideBySide opens and draws forty references to one picture of 260
// pixels (45 KB as PNG) drawn 20 units square with image-rendering="pixelated", beside
// rsvg-convert drawing the same file, with decoded_MiB, what the document's bitmaps hold.
#include <benchmark/benchmark.h>

#include <cmath>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "editor/core/io/svg/bench/svg_bench_file.hpp"
#include "editor/core/io/svg/path_parser.hpp"
#include "editor/core/io/svg/svg_format.hpp"
#include "editor/core/io/svg/tests/embedded_pictures.hpp"
#include "editor/core/io/svg/tests/hostile_bodies.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"

namespace {

// Has to stay a multiple of 100: large_svg opens a group at every index divisible by 100 and
// closes it at the last index of that hundred. With 4050 the last group would stay open and the
// XML would be malformed.
constexpr int path_count = 4000;
constexpr int side = 512;

QByteArray large_svg()
{
    QByteArray out =
        "<svg xmlns='http://www.w3.org/2000/svg' width='512' height='512' viewBox='0 0 1024 1024'>"
        "<defs><linearGradient id='g' x1='0' y1='0' x2='1024' y2='1024' "
        "gradientUnits='userSpaceOnUse'>"
        "<stop offset='0' stop-color='#3465a4'/><stop offset='1' "
        "stop-color='#f57900'/></linearGradient></defs>"
        "<style>.s { stroke: #2e3436; stroke-width: 1.5 } .t { fill-opacity: 0.7 }</style>";
    for ( int i = 0; i < path_count; i++ )
    {
        // The two steps differ and both wrap at 1000, which scatters the paths: path 27 starts at
        // 1007.1 - 1000 = 7.1 across and 2475.9 - 2000 = 475.9 down.
        const double x = std::fmod(i * 37.3, 1000);
        const double y = std::fmod(i * 91.7, 1000);
        if ( i % 100 == 0 )
            out += "<g transform='rotate(" + QByteArray::number(i % 360) + " 512 512)'>";
        // The moduli mix the styling cases: two paths in three take the second class with its
        // opacity, and one in five is filled with the gradient. Path 15 has class s alone and the
        // gradient, path 16 both classes and a colour.
        out += "<path class='s" + QByteArray(i % 3 ? " t" : "") + "' fill='" +
               (i % 5 ? "#" + QByteArray::number(0x100000 + i * 2654435 % 0xefffff, 16)
                      : QByteArray("url(#g)")) +
               "' d='M" + QByteArray::number(x) + " " + QByteArray::number(y) +
               "c10-20 30 5 20 25s-15 10-25 0a8 8 0 01-5-12l4-3z'/>";
        if ( i % 100 == 99 )
            out += "</g>";
    }
    return out + "</svg>";
}

// Built on the first call and shared by both benchmarks that draw it, so generating and writing it
// is not repeated. The folder and the file in it go when the static is destroyed at exit.
kelvane::io::svg::bench::SvgBenchFile& fixture()
{
    static kelvane::io::svg::bench::SvgBenchFile instance(large_svg(), QStringLiteral("large.svg"));
    return instance;
}

void import_and_render()
{
    kelvane::io::svg::bench::import_and_render(fixture(), side);
}

void rsvg_convert(const QString& program, const QString& output)
{
    kelvane::io::svg::bench::rsvg_convert(
        program, fixture().file, output,
        {QStringLiteral("-w"), QString::number(side), QStringLiteral("-h"), QString::number(side)});
}

using kelvane::io::svg::bench::mean_seconds;
using kelvane::io::svg::bench::rsvg_convert_program;
using kelvane::io::svg::bench::seconds_of;
using kelvane::io::svg::bench::time_rsvg_beside_ours;

/// Mean seconds of one import and render, from the benchmark above when it ran.
double ours_seconds = 0;

// Leaves its mean for BM_RsvgConvert, which is registered later and so runs after it by default.
// When a filter leaves this one out, ours_seconds stays 0 and time_rsvg_beside_ours times a single
// run instead.
void BM_ImportAndRender(benchmark::State& state)
{
    ours_seconds = mean_seconds(state, import_and_render);
    state.counters["paths"] = path_count;
}
BENCHMARK(BM_ImportAndRender)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RsvgConvert(benchmark::State& state)
{
    const QString program = rsvg_convert_program(state);
    if ( program.isEmpty() )
        return;
    const QString output = fixture().dir.filePath(QStringLiteral("out.png"));
    time_rsvg_beside_ours(
        state, [&] { rsvg_convert(program, output); }, ours_seconds, import_and_render);
}
// Real time matters here: the drawing happens in a child process, whose CPU time does not show in
// this one's.
BENCHMARK(BM_RsvgConvert)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PixelatedReferencesSideBySide(benchmark::State& state)
{
    using namespace kelvane::io::svg::test;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("references.svg"));
    const QByteArray data = references_svg(png_bytes(noise_picture(260)), 40, 20, "pixelated");
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(data);
    // QFile buffers writes, so the file has to be closed before rsvg-convert opens it; otherwise
    // the end of the data could be missing there.
    out.close();
    double ours = 0;
    qint64 decoded = 0;
    for ( auto _ : state )
    {
        kelvane::model::Document document;
        ours += seconds_of([&] {
            kelvane::io::svg::SvgFormat format;
            format.load(&document, data, {}, file);
            kelvane::model::Composition* comp = kelvane::io::first_composition(&document);
            QImage image = comp->render_image(0, comp->size());
            benchmark::DoNotOptimize(image.constBits());
        });
        // Reset on each pass, so the figure is that of one document and not a sum over iterations.
        // At 4 bytes a pixel one 260 by 260 bitmap adds 270400 bytes, about 0.26 MiB; forty
        // separate copies would come to about 10.3 MiB.
        decoded = 0;
        for ( const kelvane::model::Bitmap* bitmap : document.assets()->images()->values )
            decoded += qint64(bitmap->width.get()) * bitmap->height.get() * 4;
    }
    const double runs = double(state.iterations());
    state.counters["ours_ms"] = ours / runs * 1000;
    state.counters["decoded_MiB"] = double(decoded) / (1024 * 1024);
    // Looks the program up directly, since rsvg_convert_program would mark the whole benchmark as
    // failed, and the counters set above are valid without it.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if ( program.isEmpty() )
        return;
    double theirs = 0;
    // Runs after the benchmark's own loop, so the reported time is ours alone. It repeats as often
    // as that loop did, so the same divisor serves both means and the ratio of the totals is the
    // ratio of the means.
    for ( int i = 0; i < state.iterations(); i++ )
    {
        theirs += seconds_of([&] {
            kelvane::io::svg::bench::rsvg_convert(program, file,
                                                  dir.filePath(QStringLiteral("rsvg.png")));
        });
    }
    state.counters["rsvg_ms"] = theirs / runs * 1000;
    state.counters["ours_over_rsvg"] = ours / theirs;
}
BENCHMARK(BM_PixelatedReferencesSideBySide)->Unit(benchmark::kMillisecond)->UseRealTime();

// Files built to make a reader's work run away: each must stay about linear in its size. The
// tests check what the reader does with them; these time it.
QByteArray in_svg(const QByteArray& body, const QByteArray& doctype = {})
{
    return doctype +
           "<svg xmlns='http://www.w3.org/2000/svg' "
           "xmlns:xlink='http://www.w3.org/1999/xlink' width='100' height='100'>" +
           body + "</svg>";
}

void load(const QByteArray& data)
{
    kelvane::model::Document document;
    kelvane::io::svg::SvgFormat format;
    benchmark::DoNotOptimize(format.load(&document, data, {}, QStringLiteral("hostile.svg")));
}

void BM_HostileDeepNesting(benchmark::State& state)
{
    const int depth = int(state.range(0));
    const QByteArray data = in_svg(kelvane::io::svg::test::deeply_nested_body(depth));
    for ( auto _ : state )
        load(data);
    // Complexity() fits a growth curve through the two depths: with linear work, 100000 levels
    // take about ten times as long as 10000.
    state.SetComplexityN(depth);
}
BENCHMARK(BM_HostileDeepNesting)
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

void BM_HostileReferenceFan(benchmark::State& state)
{
    const QByteArray data = in_svg(kelvane::io::svg::test::reference_fan_body(30));
    for ( auto _ : state )
        load(data);
}
BENCHMARK(BM_HostileReferenceFan)->Unit(benchmark::kMillisecond);

void BM_HostileEntityExpansion(benchmark::State& state)
{
    // Each reference expands to 30 bytes of rect and 1024 blanks, so 600 KB of body stand for
    // about 105 MB of text if every one is expanded.
    const QByteArray doctype = "<!DOCTYPE svg [<!ENTITY Rect \"<rect width='10' height='10'/>" +
                               QByteArray(1024, ' ') + "\">]>";
    const QByteArray data = in_svg(QByteArray("&Rect;").repeated(100000), doctype);
    for ( auto _ : state )
        load(data);
}
BENCHMARK(BM_HostileEntityExpansion)->Unit(benchmark::kMillisecond);

void BM_PathLongImplicitRun(benchmark::State& state)
{
    const int segments = int(state.range(0));
    QString d = QStringLiteral("M 0 0");
    // Number pairs after the first M pair are implicit line-tos, so one command letter carries the
    // entire run. The seventh pair, for example, is 0 2.
    for ( int i = 1; i <= segments; i++ )
        d += QStringLiteral(" %1 %2").arg(i % 7).arg(i % 5);
    for ( auto _ : state )
        benchmark::DoNotOptimize(kelvane::io::svg::detail::PathDParser(d).parse());
    state.SetComplexityN(segments);
}
BENCHMARK(BM_PathLongImplicitRun)
    ->Arg(20000)
    ->Arg(200000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

} // namespace
