/*
 * Times pointer moves, with no button held, over a canvas that has the edit tool active. One
 * benchmark hovers over a selected layer holding a single path of many nodes, the other over many
 * filled squares, placed directly or shown through a pre-composition layer. Each builds its
 * document, scene, tool and canvas once, before the timed loop, and hands the tool to both scene
 * and canvas, so that an iteration costs one mouse move. The QApplication has to exist before the
 * benchmarks run, because they create widgets.
 */
#include <cmath>

#include <QApplication>
#include <benchmark/benchmark.h>

#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/graphics/document_scene.hpp"
#include "editor/gui/graphics/tests/support/model_builders.hpp"
#include "editor/gui/graphics/tests/support/test_selection_manager.hpp"
#include "editor/gui/graphics/tests/support/view_input.hpp"
#include "editor/gui/tools/edit_tool.hpp"

using namespace kelvane;
using namespace kelvane::gui;
using namespace kelvane::gui::graphics;
using namespace kelvane::gui::graphics::test;

namespace {

/// A traced layer: one closed path of many short curved segments, like a bitmap outline.
math::bezier::Bezier traced_outline(int nodes)
{
    math::bezier::Bezier bezier;
    for ( int i = 0; i < nodes; i++ )
    {
        // Dividing by nodes, not nodes - 1, leaves the last point one step short of the first, so
        // the segment that closes the path is as short as the others.
        const double angle = 2 * M_PI * i / nodes;
        // The radius swings between 140 and 160 forty times per turn, which keeps the outline
        // between 40 and 360 on both axes, inside the 600 x 600 canvas.
        const double radius = 150 + 10 * std::sin(angle * 40);
        const QPointF pos(200 + radius * std::cos(angle), 200 + radius * std::sin(angle));
        const QPointF tangent(-std::sin(angle) * 0.1, std::cos(angle) * 0.1);
        bezier.points().push_back(
            math::bezier::Point(pos, pos - tangent, pos + tangent, math::bezier::Smooth));
    }
    bezier.set_closed(true);
    return bezier;
}

void BM_EditToolHoverOverTracedLayer(benchmark::State& state)
{
    TestSelectionManager manager;
    DocumentScene scene;
    tools::EditTool tool;
    Canvas canvas;
    scene.set_document(manager.document());
    scene.set_composition(manager.composition);
    auto layer = add_named<model::Layer>(manager.document(), manager.composition->shapes, "Traced");
    add_named<model::Path>(manager.document(), layer->shapes, "Outline")
        ->shape.set(traced_outline(int(state.range(0))));
    scene.set_active_tool(&tool);
    canvas.setScene(&scene);
    canvas.set_tool_target(&manager);
    canvas.set_active_tool(&tool);
    canvas.resize(600, 600);
    scene.user_select({layer}, DocumentScene::Replace);

    int step = 0;
    for ( auto _ : state )
    {
        // The pointer repeats a run of 200 positions, x from 100 to 299 and y from 100 to 199. The
        // integer division moves y on every second step only, so offsets 4 and 5 both give y =
        // 102.
        const int offset = step++ % 200;
        mouse_move(&canvas, QPoint(100 + offset, 100 + offset / 2), Qt::NoButton);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_EditToolHoverOverTracedLayer)->Arg(5000)->Unit(benchmark::kMillisecond);

/// Filled squares of 8 x 8 in rows over a 400 x 400 area, each in a group of its own.
void add_filled_squares(model::Document* document, model::ShapeListProperty& list, int count)
{
    for ( int i = 0; i < count; i++ )
    {
        auto group = add_named<model::Group>(document, list, "Square");
        add_named<model::Fill>(document, group->shapes, "Fill");
        auto rect = add_named<model::Rect>(document, group->shapes, "Box");
        // Forty columns and forty rows, 10 apart: square 41 lands in column 1, row 1, at (14, 14).
        // A size of 8 leaves gaps of 2. Beyond 1600 squares the rows wrap and new squares cover
        // the first ones.
        rect->position.set(QPointF(4 + 10 * (i % 40), 4 + 10 * (i / 40 % 40)));
        rect->size.set(QSizeF(8, 8));
    }
}

/// Pointer moves with the edit tool over many filled squares, in the composition itself
/// (range 1 = 0) or shown through a pre-composition layer (range 1 = 1).
void BM_EditToolHoverOverSquares(benchmark::State& state)
{
    TestSelectionManager manager;
    DocumentScene scene;
    tools::EditTool tool;
    Canvas canvas;
    model::Document* document = manager.document();
    scene.set_document(document);
    scene.set_composition(manager.composition);
    if ( state.range(1) )
    {
        model::Composition* inner = document->assets()->add_comp_no_undo();
        inner->width.set(400);
        inner->height.set(400);
        add_filled_squares(document, inner->shapes, int(state.range(0)));
        auto layer = add_named<model::PreCompLayer>(document, manager.composition->shapes, "Pre");
        layer->composition.set(inner);
        layer->size.set(QSizeF(400, 400));
    }
    else
    {
        add_filled_squares(document, manager.composition->shapes, int(state.range(0)));
    }
    scene.set_active_tool(&tool);
    canvas.setScene(&scene);
    canvas.set_tool_target(&manager);
    canvas.set_active_tool(&tool);
    canvas.resize(600, 600);

    int step = 0;
    for ( auto _ : state )
    {
        const int offset = step++ % 200;
        mouse_move(&canvas, QPoint(100 + offset, 100 + offset / 2), Qt::NoButton);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_EditToolHoverOverSquares)
    ->Args({1600, 0})
    ->Args({1600, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the QApplication is constructed, so this has to come
    // first. The offscreen plugin needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
