// Import and export time of a Lottie file of about 5 MB (85 layers, each an animated
// 40-point path with 30 keyframes, a fill and a stroke), and frames per second drawing it at
// its own size with our renderer and with rlottie. Import time of small files made by
// designers, with rlottie's load of the same text beside it. Import time of the file of
// 10,000 moving rectangles in one group, read whole and a layer and a shape at a time.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

#include <QFile>

#include <rlottie.h>

#include "editor/core/io/lottie/cbor_write_json.hpp"
#include "editor/core/io/lottie/lottie_format.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/tests/moving_rects_scene.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"

using namespace kelvane;

namespace {

// Covers the 30 keyframes of each path, which sit 2 frames apart at 0, 2, ... 58; the render loops
// wrap at this number.
constexpr int frames = 60;

// The scene shared by the export, import and render benchmarks. The constructor builds it through
// the model and then exports it once, so json is the text of this very composition and both
// renderers draw the same content.
struct BigAnimation
{
    BigAnimation()
    {
        comp = document.assets()->add_comp_no_undo();
        comp->width.set(512);
        comp->height.set(512);
        comp->fps.set(30);
        comp->animation->last_frame.set(frames);
        for ( int l = 0; l < 85; l++ )
        {
            auto layer = static_cast<model::Layer*>(
                comp->shapes.insert(std::make_unique<model::Layer>(&document)));
            layer->animation->last_frame.set(frames);
            layer->opacity.set(0.6f);
            auto stroke = static_cast<model::Stroke*>(
                layer->shapes.insert(std::make_unique<model::Stroke>(&document)));
            // The modulo keeps the hue within the 0 to 359 that fromHsv accepts: layer 84 gives
            // 588 % 360 = 228.
            stroke->color.set(QColor::fromHsv(l * 7 % 360, 200, 120));
            stroke->width.set(2);
            auto fill = static_cast<model::Fill*>(
                layer->shapes.insert(std::make_unique<model::Fill>(&document)));
            fill->color.set(QColor::fromHsv(l * 13 % 360, 160, 230));
            auto path = static_cast<model::Path*>(
                layer->shapes.insert(std::make_unique<model::Path>(&document)));
            // Different rates for x and y scatter the layers. Centres stay within 76 to 436, and
            // with a radius of at most 55 the path points lie between 21 and 491, inside the 512
            // canvas.
            const QPointF centre(256 + 180 * std::cos(l * 0.7), 256 + 180 * std::sin(l * 1.1));
            for ( int k = 0; k < 30; k++ )
            {
                math::bezier::Bezier bezier;
                for ( int i = 0; i < 40; i++ )
                {
                    const double angle = i * 2 * M_PI / 40;
                    // The radius swings between 25 and 55. k shifts the wave at every keyframe, so
                    // the shape really changes between keyframes, and l makes the layers differ.
                    const double radius = 40 + 15 * std::sin(i * 3 + k * 0.4 + l);
                    const QPointF tangent(-std::sin(angle) * 4, std::cos(angle) * 4);
                    // Opposite tangents of length 4, at right angles to the radius, make the curve
                    // pass smoothly through each point.
                    bezier.add_point(centre + radius * QPointF(std::cos(angle), std::sin(angle)),
                                     -tangent, tangent);
                }
                bezier.set_closed(true);
                path->shape.set_keyframe(k * 2, bezier)
                    ->set_transition(model::KeyframeTransition(QPointF(0.4, 0), QPointF(0.6, 1)));
            }
        }
        // Needs the finished composition, so it comes last. The arguments match those in
        // BM_LottieExport, whose byte counts are taken from the size of this text.
        json = io::lottie::cbor_write_json(format.to_json(comp), true);
    }

    model::Document document;
    model::Composition* comp;
    io::lottie::LottieFormat format;
    QByteArray json;
};

// Built on the first call and kept for the rest of the run. Callers fetch it before their timed
// loop, so building it is not measured.
BigAnimation& animation()
{
    static BigAnimation big;
    return big;
}

void BM_LottieExport(benchmark::State& state)
{
    BigAnimation& big = animation();
    for ( auto _ : state )
        benchmark::DoNotOptimize(io::lottie::cbor_write_json(big.format.to_json(big.comp), true));
    state.counters["MB"] = big.json.size() / 1e6;
    state.SetBytesProcessed(state.iterations() * big.json.size());
}

// Each pass loads into a new document, so nothing piles up from one pass to the next; creating and
// destroying that document is part of the measured time.
void BM_LottieImport(benchmark::State& state)
{
    BigAnimation& big = animation();
    for ( auto _ : state )
    {
        model::Document document;
        big.format.load_json(big.json, &document);
        benchmark::DoNotOptimize(document.assets());
    }
    state.SetBytesProcessed(state.iterations() * big.json.size());
}

void BM_RenderOurs(benchmark::State& state)
{
    BigAnimation& big = animation();
    int frame = 0;
    for ( auto _ : state )
    {
        benchmark::DoNotOptimize(big.comp->render_image(frame, big.comp->size()));
        frame = (frame + 1) % frames;
    }
    // kIsRate divides the number of frames drawn by the elapsed time, which gives frames per
    // second.
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_RenderRlottie(benchmark::State& state)
{
    BigAnimation& big = animation();
    // Loading happens once, outside the timed loop, so only drawing is measured. The last argument
    // turns off rlottie's model cache.
    auto player = rlottie::Animation::loadFromData(big.json.toStdString(), "bench", "", false);
    if ( !player )
    {
        state.SkipWithError("rlottie cannot load the file");
        return;
    }
    QImage image(big.comp->size(), QImage::Format_ARGB32_Premultiplied);
    int frame = 0;
    for ( auto _ : state )
    {
        // The image is reused for all frames, so the previous one is cleared first; this clearing
        // counts towards the measured time.
        image.fill(Qt::transparent);
        rlottie::Surface surface(reinterpret_cast<uint32_t*>(image.bits()), image.width(),
                                 image.height(), image.bytesPerLine());
        player->renderSync(std::size_t(frame), surface);
        benchmark::DoNotOptimize(image.constBits());
        frame = (frame + 1) % frames;
    }
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

/// The small real files, each of 12 to 110 KB: their import is a few milliseconds at most,
/// where fixed costs per object and per property show.
constexpr std::array<const char*, 6> real_files{
    "activityIndicator", "watchListStar", "globalTradeButton", "splash", "gift", "giftingZoom",
};

// Picks the file by the benchmark's argument, an index into real_files, and labels the run with
// its name. If the file can't be opened, the run is marked as skipped and the caller's timed loop
// makes no passes, so callers need no check of their own.
QByteArray real_file(benchmark::State& state)
{
    const char* name = real_files[std::size_t(state.range(0))];
    state.SetLabel(name);
    QFile file(QStringLiteral(KV_LOTTIE_REAL_DIR "/%1.json").arg(QLatin1String(name)));
    if ( !file.open(QIODevice::ReadOnly) )
        state.SkipWithError("the real Lottie files are fetched by tools/setup");
    return file.readAll();
}

void BM_LottieImportReal(benchmark::State& state)
{
    const QByteArray json = real_file(state);
    io::lottie::LottieFormat format;
    for ( auto _ : state )
    {
        model::Document document;
        format.load_json(json, &document);
        benchmark::DoNotOptimize(document.assets());
    }
}

void BM_LottieImportRealRlottie(benchmark::State& state)
{
    const std::string json = real_file(state).toStdString();
    // The cache must stay off here: with it on, passes after the first would find the model stored
    // under the key "bench" instead of parsing the text, and the key is the same for every file.
    for ( auto _ : state )
        benchmark::DoNotOptimize(rlottie::Animation::loadFromData(json, "bench", "", false));
}

void BM_LottieImportMovingRects(benchmark::State& state)
{
    static const QByteArray json = QByteArray::fromStdString(model::test::moving_rects_lottie());
    const bool in_pieces = state.range(0) != 0;
    state.SetLabel(in_pieces ? "pieces" : "whole");
    io::lottie::LottieFormat format;
    // The threshold is a size in bytes: 0 makes any text load in pieces, while one more than the
    // text's size keeps this one whole.
    format.set_pieces_from(in_pieces ? 0 : json.size() + 1);
    for ( auto _ : state )
    {
        model::Document document;
        format.load_json(json, &document);
        benchmark::DoNotOptimize(document.assets());
    }
    state.SetBytesProcessed(state.iterations() * json.size());
}

} // namespace

// Argument 0 reads the text whole, 1 in pieces.
BENCHMARK(BM_LottieImportMovingRects)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
// The range follows the array, now 0 to 5, so a name added to real_files gets its own run in both
// this benchmark and the rlottie one.
BENCHMARK(BM_LottieImportReal)
    ->DenseRange(0, int(real_files.size()) - 1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LottieImportRealRlottie)
    ->DenseRange(0, int(real_files.size()) - 1)
    ->Unit(benchmark::kMicrosecond);
// UseRealTime bases the rates on wall-clock time, so work done on other threads is not missed in
// the MB and frames per second.
BENCHMARK(BM_LottieExport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LottieImport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderRlottie)->Unit(benchmark::kMillisecond)->UseRealTime();
