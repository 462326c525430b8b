// What the canvas alone spends when a user selects, deselects and deletes many shapes at
// once: the scene's selection with one editor per shape, the paint that shows them, and the
// removal of the shapes from the document. Reported per step, for the window benchmark's sizes.
#include <chrono>

#include <QApplication>
#include <benchmark/benchmark.h>

#include "editor/app/update_batch.hpp"
#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/graphics/document_scene.hpp"
#include "editor/gui/graphics/tests/support/canvas_setup.hpp"
#include "editor/gui/graphics/tests/support/recording_tool.hpp"
#include "editor/gui/graphics/tests/support/test_selection_manager.hpp"

using namespace kelvane;
using namespace kelvane::gui;
using namespace kelvane::gui::graphics::test;
using Clock = std::chrono::steady_clock;

namespace {

double seconds_of(const std::function<void()>& step)
{
    auto start = Clock::now();
    step();
    QCoreApplication::processEvents();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_CanvasSelectionSteps(benchmark::State& state)
{
    const int count = int(state.range(0));
    TestSelectionManager manager;
    model::Document* doc = manager.document();
    model::Composition* comp = manager.composition;
    comp->width.set(800);
    comp->height.set(800);
    auto owned = std::make_unique<model::Layer>(doc);
    model::Layer* layer = owned.get();
    const std::vector<model::Rect*> rects = add_rectangle_grid(doc, layer->shapes, count);
    const std::vector<model::VisualNode*> all(rects.begin(), rects.end());
    comp->shapes.insert(std::move(owned));

    graphics::DocumentScene scene;
    RecordingTool tool;
    tool.record_moves = false;
    Canvas canvas;
    show_canvas_over(canvas, scene, manager, tool, QSize(820, 820));
    QCoreApplication::processEvents();
    canvas.viewport()->repaint();

    double select = 0, paint = 0, deselect = 0, removed = 0, restored = 0;
    for ( auto _ : state )
    {
        select += seconds_of([&] { scene.user_select(all, graphics::DocumentScene::Replace); });
        paint += seconds_of([&] { canvas.viewport()->repaint(); });
        deselect += seconds_of([&] { scene.user_select({}, graphics::DocumentScene::Replace); });
        scene.user_select(all, graphics::DocumentScene::Replace);
        canvas.viewport()->repaint();
        QCoreApplication::processEvents();
        removed += seconds_of([&] {
            // As the window deletes: the selection goes first, then each shape from the end.
            scene.user_select(all, graphics::DocumentScene::Remove);
            doc->undo_stack().beginMacro("Delete");
            for ( int i = count - 1; i >= 0; i-- )
                doc->push_command(new command::RemoveObject<model::ShapeElement>(
                    static_cast<model::ShapeElement*>(all[i]), &layer->shapes));
            doc->undo_stack().endMacro();
        });
        restored += seconds_of([&] { doc->undo_stack().undo(); });
        state.SetIterationTime(select + paint + deselect + removed + restored);
    }
    const double runs = double(state.iterations());
    state.counters["select_s"] = select / runs;
    state.counters["paint_s"] = paint / runs;
    state.counters["deselect_s"] = deselect / runs;
    state.counters["delete_s"] = removed / runs;
    state.counters["undo_s"] = restored / runs;
}
BENCHMARK(BM_CanvasSelectionSteps)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

/// Groups of one rectangle with its fill and stroke in one layer, eight pixels apart, as an
/// imported file of small rectangles holds them; the groups and their rectangles selected, as
/// a rubber band over everything selects them, and the whole canvas repainted with them.
void BM_CanvasRepaintSelectedGroups(benchmark::State& state)
{
    const int count = int(state.range(0));
    TestSelectionManager manager;
    model::Document* doc = manager.document();
    model::Composition* comp = manager.composition;
    comp->width.set(800);
    comp->height.set(800);
    auto owned = std::make_unique<model::Layer>(doc);
    std::vector<model::VisualNode*> selected;
    for ( int i = 0; i < count; i++ )
    {
        auto group = std::make_unique<model::Group>(doc);
        auto rect = std::make_unique<model::Rect>(doc);
        rect->position.set(QPointF(8 + i % 100 * 8, 8 + i / 100 * 8));
        rect->size.set(QSizeF(6, 6));
        selected.push_back(group.get());
        selected.push_back(rect.get());
        // The styles come first: each paints the shapes after it.
        group->shapes.insert(std::make_unique<model::Fill>(doc));
        group->shapes.insert(std::make_unique<model::Stroke>(doc));
        group->shapes.insert(std::move(rect));
        owned->shapes.insert(std::move(group));
    }
    comp->shapes.insert(std::move(owned));

    graphics::DocumentScene scene;
    RecordingTool tool;
    tool.record_moves = false;
    Canvas canvas;
    show_canvas_over(canvas, scene, manager, tool, QSize(820, 820));
    QCoreApplication::processEvents();
    scene.user_select(selected, graphics::DocumentScene::Replace);
    canvas.viewport()->repaint();
    QCoreApplication::processEvents();
    for ( auto _ : state )
        canvas.viewport()->repaint();
}
BENCHMARK(BM_CanvasRepaintSelectedGroups)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

/// Groups of one rectangle and its fill in one layer, as an imported file holds them, with
/// the scene following the document: the selection's Delete of all but the last tenth of
/// them (range(1) is the share kept, in percent) leaves a tail that every removal and every
/// reinsertion of the step would shift, then Ctrl+Z and Ctrl+Shift+Z, each batched as the
/// window batches them.
void BM_DeleteAllButTail(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int kept = int(count * state.range(1) / 100);
    TestSelectionManager manager;
    model::Document* doc = manager.document();
    model::Composition* comp = manager.composition;
    auto owned = std::make_unique<model::Layer>(doc);
    model::Layer* layer = owned.get();
    std::vector<model::VisualNode*> doomed;
    for ( int i = 0; i < count; i++ )
    {
        auto group = std::make_unique<model::Group>(doc);
        auto rect = std::make_unique<model::Rect>(doc);
        rect->position.set(QPointF(10 + i % 100 * 8, 10 + i / 100 * 8));
        rect->size.set(QSizeF(6, 6));
        group->shapes.insert(std::move(rect));
        group->shapes.insert(std::make_unique<model::Fill>(doc));
        layer->shapes.insert(std::move(group));
    }
    for ( int i = 0; i < count - kept; i++ )
        doomed.push_back(layer->shapes[i]);
    comp->shapes.insert(std::move(owned));
    graphics::DocumentScene scene;
    scene.set_document(doc);
    scene.set_composition(comp);
    // The scene polishes its new items once the loop runs, as it has before a user deletes.
    QCoreApplication::processEvents();

    double removed = 0, restored = 0, again = 0;
    for ( auto _ : state )
    {
        removed += seconds_of([&] { manager.delete_shapes_impl("Delete", doomed); });
        restored += seconds_of([&] {
            app::UpdateBatch batch;
            doc->undo_stack().undo();
        });
        again += seconds_of([&] {
            app::UpdateBatch batch;
            doc->undo_stack().redo();
        });
        state.SetIterationTime(removed + restored + again);
        app::UpdateBatch batch;
        doc->undo_stack().undo();
    }
    const double runs = double(state.iterations());
    state.counters["delete_s"] = removed / runs;
    state.counters["undo_s"] = restored / runs;
    state.counters["redo_s"] = again / runs;
}
BENCHMARK(BM_DeleteAllButTail)
    ->Args({10000, 10})
    ->Args({30000, 10})
    ->Args({100000, 10})
    ->Args({100000, 0})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
