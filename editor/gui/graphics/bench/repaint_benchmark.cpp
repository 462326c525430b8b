// What one repaint of the whole canvas costs, as the window paints it: the canvas shown at
// zoom 1 over its scene and its viewport repainted at once, into the window's own buffer.
// BM_CanvasRepaint/N paints N plain rectangles under one fill; BM_CanvasRepaintLottie paints
// one frame of a Lottie file made by a designer (from the files setup fetches). Each one's
// PainterAlone twin has the painter fill every shape itself, as the canvas did before its
// shapes were filled directly.
#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>

#include "editor/core/io/lottie/lottie_format.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/path_rasterizer.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/graphics/document_scene.hpp"
#include "editor/gui/graphics/tests/support/canvas_setup.hpp"
#include "editor/gui/graphics/tests/support/recording_tool.hpp"
#include "editor/gui/graphics/tests/support/test_selection_manager.hpp"

using namespace kelvane;
using namespace kelvane::gui;
using namespace kelvane::gui::graphics::test;

namespace {

/// Shows the manager's composition on a canvas of the given size and times its repaints,
/// with the direct fill or with the painter alone.
void time_repaints(benchmark::State& state, TestSelectionManager& manager, const QSize& size,
                   bool direct)
{
    model::DirectFillSwitch::allowed = direct;
    graphics::DocumentScene scene;
    RecordingTool tool;
    tool.record_moves = false;
    Canvas canvas;
    show_canvas_over(canvas, scene, manager, tool, size);
    QCoreApplication::processEvents();
    canvas.viewport()->repaint();
    const std::size_t before = model::DirectFillSwitch::painted;
    for ( auto _ : state )
        canvas.viewport()->repaint();
    state.counters["direct_per_repaint"] =
        double(model::DirectFillSwitch::painted - before) / double(state.iterations());
    model::DirectFillSwitch::allowed = true;
}

void repaint_rectangles(benchmark::State& state, bool direct)
{
    const int count = int(state.range(0));
    TestSelectionManager manager;
    model::Document* doc = manager.document();
    model::Composition* comp = manager.composition;
    comp->width.set(800);
    comp->height.set(800);
    auto owned = std::make_unique<model::Group>(doc);
    auto fill = std::make_unique<model::Fill>(doc);
    fill->color.set(QColor(40, 110, 200));
    owned->shapes.insert(std::move(fill));
    add_rectangle_grid(doc, owned->shapes, count);
    comp->shapes.insert(std::move(owned));
    time_repaints(state, manager, QSize(820, 820), direct);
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

void repaint_lottie(benchmark::State& state, const char* name, bool direct)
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
    time_repaints(state, manager, QSize(comp->width.get() + 20, comp->height.get() + 20), direct);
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

} // namespace
