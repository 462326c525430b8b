/*
 * Times mouse moves that drag a handle while a scene holds many other shapes. The document, scene,
 * canvas and selection are built once, before the timed loop, and each iteration repeats the same
 * press, moves and release on them. The main function picks the platform before it creates the
 * application, which has to exist before the canvas widget.
 */
#include <cstdlib>

#include <QApplication>
#include <benchmark/benchmark.h>

#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/graphics/document_scene.hpp"
#include "editor/gui/graphics/tests/support/canvas_setup.hpp"
#include "editor/gui/graphics/move_handle.hpp"
#include "editor/gui/graphics/position_item.hpp"
#include "editor/gui/graphics/tests/support/recording_tool.hpp"
#include "editor/gui/graphics/tests/support/test_selection_manager.hpp"
#include "editor/gui/graphics/tests/support/view_input.hpp"

using namespace kelvane;
using namespace kelvane::gui;
using namespace kelvane::gui::graphics::test;

namespace {

/// A press, 100 moves and a release on the position handle of one of 5,000 rectangles,
/// through a real canvas and scene; reported per move.
void BM_HandleDragAmong5000Shapes(benchmark::State& state)
{
    TestSelectionManager manager;
    model::Document* doc = manager.document();
    model::Composition* comp = manager.composition;
    comp->width.set(1000);
    comp->height.set(1000);
    model::Rect* dragged = nullptr;
    for ( int i = 0; i < 5000; i++ )
    {
        auto rect = std::make_unique<model::Rect>(doc);
        // A hundred columns, ten units apart: i = 4999 gives column 99 and row 49, so (1000, 500).
        rect->position.set(QPointF(10 + (i % 100) * 10, 10 + (i / 100) * 10));
        rect->size.set(QSizeF(8, 8));
        // Taken before ownership moves to the list; after the loop it points to the last rectangle
        // made.
        dragged = rect.get();
        comp->shapes.insert(std::move(rect), -1);
    }

    graphics::DocumentScene scene;
    RecordingTool tool;
    tool.record_moves = false;
    Canvas canvas;
    show_canvas_over(canvas, scene, manager, tool, QSize(800, 800));
    scene.user_select({dragged}, graphics::DocumentScene::Replace);
    auto root = scene.get_editor(dragged);
    graphics::PositionItem* item = nullptr;
    for ( QGraphicsItem* child : root->childItems() )
        if ( (item = dynamic_cast<graphics::PositionItem*>(child)) )
            break;

    for ( auto _ : state )
    {
        const QPoint start = view_point(&canvas, item->handle()->scenePos());
        mouse_press(&canvas, start);
        // i % 20 changes at every step, so no move repeats the point before it.
        for ( int i = 1; i <= 100; i++ )
            mouse_move(&canvas, start + QPoint(i % 20, i % 7));
        mouse_release(&canvas, start + QPoint(0, 0));
        state.PauseTiming();
        // Cleared with the timer paused, so commands don't pile up from one iteration to the next.
        doc->undo_stack().clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100);
    // An inverted rate is seconds per move: 1,000 moves in 0.5 s give 0.0005.
    state.counters["per_move"] =
        benchmark::Counter(double(state.iterations() * 100),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_HandleDragAmong5000Shapes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // A platform already chosen in the environment is kept.
    if ( !std::getenv("QT_QPA_PLATFORM") )
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
