// How quickly the main window answers: the time from show() to the canvas's first paint, and
// the time a selection of every shape of a 10,000-shape document takes to reach the canvas
// scene and the layer view. The window is the real one, on the offscreen platform, with the
// program's own application object and settings in a private folder.
#include <chrono>

#include <QAction>
#include <QDeadlineTimer>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "tests/support/private_environment.hpp"

#include "editor/app/info/app_info.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/gui/entry/kelvane_app.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/graphics/document_scene.hpp"
#include "editor/gui/item_models/layer_view.hpp"
#include "editor/gui/window/kelvane_window.hpp"

using namespace kelvane;
using Clock = std::chrono::steady_clock;

namespace {

/// Notes the first paint event a widget receives.
class PaintWatch : public QObject
{
public:
    bool painted = false;
    Clock::time_point at;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ( event->type() == QEvent::Paint && !painted )
        {
            painted = true;
            at = Clock::now();
        }
        return QObject::eventFilter(watched, event);
    }
};

/// Runs the event loop until done() holds, for at most timeout_ms; returns done().
template<class Done>
bool process_until(Done done, int timeout_ms = 10000)
{
    QDeadlineTimer deadline(timeout_ms);
    while ( !done() && !deadline.hasExpired() )
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

void BM_WindowTimeToFirstPaint(benchmark::State& state)
{
    for ( auto _ : state )
    {
        gui::KelvaneWindow window(false, false);
        auto canvas = window.findChild<gui::Canvas*>();
        if ( !canvas )
        {
            state.SkipWithError("the window has no canvas");
            return;
        }
        PaintWatch watch;
        canvas->viewport()->installEventFilter(&watch);
        auto start = Clock::now();
        window.show();
        if ( !process_until([&] { return watch.painted; }) )
        {
            state.SkipWithError("the canvas was never painted");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(watch.at - start).count());
        window.hide();
    }
}
BENCHMARK(BM_WindowTimeToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

/// A window holding one layer of `count` small rectangles on a grid, with its views.
struct ShapesWindow
{
    gui::KelvaneWindow window{false, false};
    model::Composition* composition = nullptr;
    gui::graphics::DocumentScene* scene = nullptr;
    gui::LayerView* layers = nullptr;
    model::Layer* layer = nullptr;
    std::vector<model::VisualNode*> all;

    explicit ShapesWindow(int count)
    {
        window.show();
        composition = window.current_composition();
        auto canvas = window.findChild<gui::Canvas*>();
        scene = canvas ? qobject_cast<gui::graphics::DocumentScene*>(canvas->scene()) : nullptr;
        layers = window.findChild<gui::LayerView*>();
        if ( !composition || !scene || !layers || !layers->selectionModel() )
            return;
        // Gathered in one layer before it joins the composition: the views take the whole
        // layer in at once, and building the document is not what is measured.
        auto owned = std::make_unique<model::Layer>(window.document());
        layer = owned.get();
        for ( int i = 0; i < count; i++ )
        {
            auto rect = std::make_unique<model::Rect>(window.document());
            rect->position.set(QPointF(5 + (i % 100) * 5, 5 + (i / 100) * 5));
            rect->size.set(QSizeF(4, 4));
            all.push_back(rect.get());
            layer->shapes.insert(std::move(rect));
        }
        composition->shapes.insert(std::move(owned));
        process_until([] { return false; }, 500); // lets the views take in the new shapes
    }

    bool ready() const { return layer != nullptr; }

    /// Rows counted from the selection's ranges: QItemSelectionModel::selectedRows takes far
    /// longer than the selection itself on this many rows.
    qsizetype selected_rows() const
    {
        qsizetype rows = 0;
        for ( const QItemSelectionRange& range : layers->selectionModel()->selection() )
            if ( range.left() == 0 )
                rows += range.height();
        return rows;
    }

    bool selection_reached_views() const
    {
        return scene->selection().size() == all.size() && selected_rows() == qsizetype(all.size());
    }

    void trigger(const char* action_name)
    {
        if ( auto action = window.findChild<QAction*>(action_name) )
            action->trigger();
    }
};

void BM_WindowSelectAll(benchmark::State& state)
{
    ShapesWindow shapes(int(state.range(0)));
    if ( !shapes.ready() )
    {
        state.SkipWithError("the window has no composition, scene or layer view");
        return;
    }
    for ( auto _ : state )
    {
        shapes.window.set_selection({});
        QCoreApplication::processEvents();
        auto start = Clock::now();
        shapes.window.set_selection(shapes.all);
        if ( !process_until([&] { return shapes.selection_reached_views(); }) )
        {
            state.SkipWithError("the selection never reached the canvas and the layer view");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["shapes"] = double(shapes.all.size());
}
// A thousand shapes shows how the time grows; ten thousand is the figure to watch.
BENCHMARK(BM_WindowSelectAll)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WindowSelectAll)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

/// Every shape selected, then the Delete action as the key triggers it, then Undo; each timed
/// until the layer view and the canvas show the result.
void BM_WindowDeleteAndUndo(benchmark::State& state)
{
    ShapesWindow shapes(int(state.range(0)));
    if ( !shapes.ready() )
    {
        state.SkipWithError("the window has no composition, scene or layer view");
        return;
    }
    double delete_seconds = 0, undo_seconds = 0;
    const int count = int(shapes.all.size());
    for ( auto _ : state )
    {
        shapes.window.set_selection(shapes.all);
        process_until([&] { return shapes.selection_reached_views(); });
        auto start = Clock::now();
        shapes.trigger("action_delete");
        bool deleted = process_until([&] { return shapes.layer->shapes.size() == 0; }, 600000);
        QCoreApplication::processEvents();
        auto deleted_at = Clock::now();
        shapes.window.document()->undo_stack().undo();
        bool restored = process_until([&] { return shapes.layer->shapes.size() == count; }, 600000);
        QCoreApplication::processEvents();
        auto undone_at = Clock::now();
        if ( !deleted || !restored )
        {
            state.SkipWithError("the delete or its undo never finished");
            return;
        }
        delete_seconds += std::chrono::duration<double>(deleted_at - start).count();
        undo_seconds += std::chrono::duration<double>(undone_at - deleted_at).count();
        state.SetIterationTime(std::chrono::duration<double>(undone_at - start).count());
    }
    state.counters["delete_s"] = delete_seconds / double(state.iterations());
    state.counters["undo_s"] = undo_seconds / double(state.iterations());
}
BENCHMARK(BM_WindowDeleteAndUndo)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WindowDeleteAndUndo)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    setenv("HOME", home.path().toUtf8().constData(), 1);
    kelvane::test::use_private_environment(home.path());
    unsetenv("DBUS_SESSION_BUS_ADDRESS");

    gui::KelvaneApp app(argc, argv);
    AppInfo::instance().init_qapplication();
    app.initialize();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
