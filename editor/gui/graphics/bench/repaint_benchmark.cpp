// What one repaint of the whole canvas costs, as the window paints it: the canvas shown at
// zoom 1 over its scene and its viewport repainted at once, into the window's own buffer.
// BM_CanvasRepaint/N paints N plain rectangles under one fill; BM_CanvasRepaintLottie paints
// one frame of a Lottie file made by a designer (from the files setup fetches). Each one's
// PainterAlone twin has the painter fill every shape itself, as the canvas did before its
// shapes were filled directly. The Region benchmarks repaint only three rectangles apart, as
// a shape moved and its handles are repainted while editing, over a grid shown through a
// layer's mask and over Lottie files with pre-compositions and a matte.
#include <QApplication>
#include <QFile>
#include <QRegion>
#include <benchmark/benchmark.h>

#include "editor/core/io/lottie/lottie_format.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/rasterizer/path_rasterizer.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/graphics/document_scene.hpp"
#include "editor/gui/graphics/tests/support/canvas_setup.hpp"
#include "editor/gui/graphics/tests/support/recording_tool.hpp"
#include "editor/gui/graphics/tests/support/test_selection_manager.hpp"

using namespace kelvane;
using namespace kelvane::gui;
using namespace kelvane::gui::graphics::test;

namespace {

/// Three rectangles apart within a view of the given size, as a repaint while editing exposes.
QRegion three_apart(const QSize& size)
{
    const auto part = [&](double x, double y, double w, double h) {
        return QRect(int(size.width() * x), int(size.height() * y), int(size.width() * w),
                     int(size.height() * h));
    };
    return QRegion(part(0.08, 0.1, 0.3, 0.2)) + part(0.5, 0.35, 0.35, 0.25) +
           part(0.15, 0.7, 0.3, 0.2);
}

/// Shows the manager's composition on a canvas of the given size and times its repaints,
/// with the direct fill or with the painter alone, of the whole view or only of three
/// rectangles apart.
void time_repaints(benchmark::State& state, TestSelectionManager& manager, const QSize& size,
                   bool direct, bool region = false)
{
    model::DirectFillSwitch::allowed = direct;
    graphics::DocumentScene scene;
    RecordingTool tool;
    tool.record_moves = false;
    Canvas canvas;
    show_canvas_over(canvas, scene, manager, tool, size);
    QCoreApplication::processEvents();
    canvas.viewport()->repaint();
    const QRegion exposed = region ? three_apart(canvas.viewport()->size()) : QRegion();
    const std::size_t before = model::DirectFillSwitch::painted;
    for ( auto _ : state )
        if ( region )
            canvas.viewport()->repaint(exposed);
        else
            canvas.viewport()->repaint();
    state.counters["direct_per_repaint"] =
        double(model::DirectFillSwitch::painted - before) / double(state.iterations());
    model::DirectFillSwitch::allowed = true;
}

/// The grid of rectangles under one fill, in a plain group or in a layer shown through a mask
/// (an ellipse over most of it), repainted whole or in three rectangles apart.
void repaint_rectangles(benchmark::State& state, bool direct, bool masked = false,
                        bool region = false)
{
    const int count = int(state.range(0));
    TestSelectionManager manager;
    model::Document* doc = manager.document();
    model::Composition* comp = manager.composition;
    comp->width.set(800);
    comp->height.set(800);
    std::unique_ptr<model::Group> owned;
    if ( masked )
    {
        auto layer = std::make_unique<model::Layer>(doc);
        layer->animation->last_frame.set(100);
        layer->mask->mask.set(model::MaskSettings::Alpha);
        auto ellipse = std::make_unique<model::Ellipse>(doc);
        ellipse->position.set(QPointF(400, 400));
        ellipse->size.set(QSizeF(760, 700));
        layer->shapes.insert(std::move(ellipse));
        owned = std::move(layer);
    }
    else
    {
        owned = std::make_unique<model::Group>(doc);
    }
    auto fill = std::make_unique<model::Fill>(doc);
    fill->color.set(QColor(40, 110, 200));
    owned->shapes.insert(std::move(fill));
    add_rectangle_grid(doc, owned->shapes, count);
    comp->shapes.insert(std::move(owned));
    time_repaints(state, manager, QSize(820, 820), direct, region);
}

void BM_CanvasRepaint(benchmark::State& state)
{
    repaint_rectangles(state, true);
}
BENCHMARK(BM_CanvasRepaint)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CanvasRepaintPainterAlone(benchmark::State& state)
{
    repaint_rectangles(state, false);
}
BENCHMARK(BM_CanvasRepaintPainterAlone)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void repaint_lottie(benchmark::State& state, const char* name, bool direct, bool region = false)
{
    QFile file(QStringLiteral(KV_BINARY_DIR "/_deps/lottie-real/%1.json").arg(QLatin1String(name)));
    TestSelectionManager manager;
    model::Document* doc = manager.document();
    io::lottie::LottieFormat format;
    if ( !file.open(QIODevice::ReadOnly) || !format.load(doc, file.readAll(), {}, file.fileName()) )
    {
        state.SkipWithError("the Lottie file did not load (run tools/setup)");
        return;
    }
    // The file's composition is the one it added after the manager's own.
    const auto& compositions = doc->assets()->compositions()->values;
    model::Composition* comp = compositions[compositions.size() - 1];
    manager.composition = comp;
    manager.set_current_composition(comp);
    const float first = comp->animation->first_frame.get(),
                last = comp->animation->last_frame.get();
    doc->set_current_time((first + last) / 2);
    time_repaints(state, manager, QSize(comp->width.get() + 20, comp->height.get() + 20), direct,
                  region);
}

void BM_CanvasRepaintLottie(benchmark::State& state, const char* name)
{
    repaint_lottie(state, name, true);
}
BENCHMARK_CAPTURE(BM_CanvasRepaintLottie, dappWallet, "dappWallet")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_CanvasRepaintLottiePainterAlone(benchmark::State& state, const char* name)
{
    repaint_lottie(state, name, false);
}
BENCHMARK_CAPTURE(BM_CanvasRepaintLottiePainterAlone, dappWallet, "dappWallet")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_CanvasRepaintRegionMasked(benchmark::State& state)
{
    repaint_rectangles(state, true, true, true);
}
BENCHMARK(BM_CanvasRepaintRegionMasked)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CanvasRepaintRegionMaskedPainterAlone(benchmark::State& state)
{
    repaint_rectangles(state, false, true, true);
}
BENCHMARK(BM_CanvasRepaintRegionMaskedPainterAlone)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_CanvasRepaintRegionLottie(benchmark::State& state, const char* name)
{
    repaint_lottie(state, name, true, true);
}
// Pre-compositions, each clipped to its size; a track matte.
BENCHMARK_CAPTURE(BM_CanvasRepaintRegionLottie, dappWallet, "dappWallet")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_CanvasRepaintRegionLottie, earnComplete, "earnComplete")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_CanvasRepaintRegionLottiePainterAlone(benchmark::State& state, const char* name)
{
    repaint_lottie(state, name, false, true);
}
BENCHMARK_CAPTURE(BM_CanvasRepaintRegionLottiePainterAlone, dappWallet, "dappWallet")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_CanvasRepaintRegionLottiePainterAlone, earnComplete, "earnComplete")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
