#include <cmath>
#include <cstdlib>

#include <QApplication>
#include <benchmark/benchmark.h>

#include "editor/core/model/shapes/composition.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/graphics/document_scene.hpp"
#include "editor/gui/graphics/tests/support/canvas_setup.hpp"
#include "editor/gui/graphics/tests/support/test_selection_manager.hpp"
#include "editor/gui/graphics/tests/support/view_input.hpp"
#include "editor/gui/tools/freehand_tool.hpp"

using namespace kelvane;
using namespace kelvane::gui;
using namespace kelvane::gui::graphics::test;

namespace {

/// A 10,000-point freehand stroke through a real canvas: the press, every move and the
/// release that simplifies the stroke and inserts the path.
void BM_FreehandStroke10000Points(benchmark::State& state)
{
    TestSelectionManager manager;
    model::Document* doc = manager.document();
    model::Composition* comp = manager.composition;
    comp->width.set(1000);
    comp->height.set(1000);

    graphics::DocumentScene scene;
    tools::FreehandTool tool;
    Canvas canvas;
    show_canvas_over(canvas, scene, manager, tool, QSize(1000, 1000));

    // A wobbling spiral: every move lands on a new pixel and few points are collinear.
    std::vector<QPoint> stroke;
    for ( int i = 0; i < 10000; i++ )
    {
        double angle = i * 0.01;
        double radius = 50 + i * 0.04 + 3 * std::sin(i * 0.7);
        stroke.emplace_back(int(500 + radius * std::cos(angle)),
                            int(500 + radius * std::sin(angle)));
    }

    for ( auto _ : state )
    {
        mouse_drag(&canvas, stroke);
        state.PauseTiming();
        doc->undo_stack().undo();
        doc->undo_stack().clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(stroke.size()));
}

BENCHMARK(BM_FreehandStroke10000Points)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if ( !std::getenv("QT_QPA_PLATFORM") )
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
