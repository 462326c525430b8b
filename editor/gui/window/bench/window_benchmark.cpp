// How quickly the main window answers: the time from show() to the canvas's first paint, and
// the time each step a user takes on every shape of a large document (select them with a drag
// or with Ctrl+A, delete them, undo) takes to reach the canvas, the layers view and the
// timeline, on bare rectangles and on rectangles imported from SVG, each in its own group. The window is the real one, on the offscreen platform, with the
// program's own application object and settings in a private folder.
// BM_WindowPeakMemory/N is the peak memory of the real program opening N plain rectangles in
// its window (`kelvane FILE.svg`, offscreen) until it is idle.
#include <algorithm>
#include <chrono>

#include <QAction>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "tests/support/private_environment.hpp"

#include "cli_fixture.hpp"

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
#include "editor/gui/window/tests/shapes_window.hpp"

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

using test::process_until;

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
BENCHMARK(BM_WindowTimeToFirstPaint)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

using test::ShapesWindow;

/// The four steps a user takes on every shape, each through the window's own events and
/// timed until the canvas, the layers view and the timeline show its result:
/// Ctrl+A in the layers view, the select tool over the canvas, Delete, and Ctrl+Z.
void run_user_steps(benchmark::State& state, ShapesWindow& shapes)
{
    if ( !shapes.ready() )
    {
        state.SkipWithError("the window has no composition, scene, layers view or timeline");
        return;
    }
    const int count = int(shapes.all.size());
    double drag = 0, keys = 0, deleted = 0, undone = 0;
    for ( auto _ : state )
    {
        // Ctrl+A takes the layer too, whose deletion would be one row: the shapes are deleted
        // from the drag's selection, which holds only them.
        shapes.click_nothing();
        double steps[] = {
            shapes.timed([&] { shapes.select_all_in_layers(); },
                         [&] { return shapes.all_selected(); }),
            (shapes.click_nothing(), shapes.timed([&] { shapes.drag_select_all(); },
                                                  [&] { return shapes.all_selected(); })),
            shapes.timed([&] { shapes.press_delete(); }, [&] { return shapes.views_hold(0); }),
            shapes.timed([&] { shapes.press_undo(); }, [&] { return shapes.views_hold(count); }),
        };
        for ( double seconds : steps )
        {
            if ( seconds < 0 )
            {
                state.SkipWithError("a step never reached the canvas, layers view and timeline");
                return;
            }
        }
        keys += steps[0];
        drag += steps[1];
        deleted += steps[2];
        undone += steps[3];
        state.SetIterationTime(steps[0] + steps[1] + steps[2] + steps[3]);
    }
    const double runs = double(state.iterations());
    state.counters["shapes"] = double(count);
    state.counters["drag_s"] = drag / runs;
    state.counters["ctrl_a_s"] = keys / runs;
    state.counters["delete_s"] = deleted / runs;
    state.counters["undo_s"] = undone / runs;
}

/// One layer of bare rectangles built in the document.
void BM_WindowUserSteps(benchmark::State& state)
{
    ShapesWindow shapes(int(state.range(0)));
    run_user_steps(state, shapes);
}

/// The same steps on rectangles opened from an SVG file, each in a group with its fill, as
/// users' files come in; open_s is the time the window took to open the file.
void BM_WindowImportedUserSteps(benchmark::State& state)
{
    QTemporaryDir folder;
    auto start = Clock::now();
    ShapesWindow shapes(folder.filePath(QStringLiteral("grid.svg")), int(state.range(0)));
    const double opened = std::chrono::duration<double>(Clock::now() - start).count();
    run_user_steps(state, shapes);
    state.counters["open_s"] = opened;
}

// A thousand shapes shows how the time grows; ten thousand and a hundred thousand are the
// figures to watch.
BENCHMARK(BM_WindowUserSteps)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_WindowUserSteps)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_WindowUserSteps)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK(BM_WindowImportedUserSteps)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_WindowImportedUserSteps)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

/// Closing the window on the opened file (close_s), and on it again once every shape is
/// deleted, the undo step holding them all (close_deleted_s), until the canvas holds no item.
void BM_WindowImportedClose(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("grid.svg"));
    const int count = int(state.range(0));
    double opened = 0, deleted = 0;
    for ( auto _ : state )
    {
        double closed[2] = {};
        for ( bool after_delete : {false, true} )
        {
            ShapesWindow shapes(path, count);
            if ( !shapes.ready() )
            {
                state.SkipWithError("the window has no composition, scene, layers view or timeline");
                return;
            }
            if ( after_delete )
            {
                shapes.drag_select_all();
                process_until([&] { return shapes.all_selected(); }, 600000);
                shapes.press_delete();
                process_until([&] { return shapes.views_hold(0); }, 600000);
                // Closed without the prompt for unsaved work.
                shapes.window.document()->undo_stack().setClean();
            }
            closed[after_delete] = shapes.timed([&] { shapes.window.close(); },
                                                [&] { return shapes.scene->items().isEmpty(); });
        }
        opened += closed[0];
        deleted += closed[1];
        state.SetIterationTime(closed[0] + closed[1]);
    }
    state.counters["close_s"] = opened / double(state.iterations());
    state.counters["close_deleted_s"] = deleted / double(state.iterations());
}

BENCHMARK(BM_WindowImportedClose)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

/// The program's whole peak, model, window and all, as users meet it: a fresh process each run.
void BM_WindowPeakMemory(benchmark::State& state)
{
    gui::test::Sandbox box;
    gui::test::write_plain_rectangles_svg(box.path("rects.svg"), int(state.range(0)));
    long peak_kib = 0;
    for ( auto _ : state )
    {
        const long peak = gui::test::run_measured(box, {"rects.svg"}, {}, true);
        if ( peak < 0 )
        {
            state.SkipWithError("the window did not open the file and settle");
            return;
        }
        peak_kib = std::max(peak_kib, peak);
    }
    state.counters["peak_MiB"] = double(peak_kib) / 1024;
}
BENCHMARK(BM_WindowPeakMemory)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

/// From the program's start to its window id on standard output (`kelvane --window-id`,
/// offscreen): the splash screen hands over to a window already shown, so it waits for nothing.
void BM_WindowIdPrinted(benchmark::State& state)
{
    gui::test::Sandbox box;
    for ( auto _ : state )
    {
        QProcess program;
        program.setProcessEnvironment(box.environment());
        QElapsedTimer clock;
        clock.start();
        program.start(gui::test::program_path(), {QStringLiteral("--window-id")});
        while ( !program.canReadLine() && program.waitForReadyRead(60000) )
            ;
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        const bool printed = program.canReadLine();
        program.kill();
        program.waitForFinished(10000);
        if ( !printed )
        {
            state.SkipWithError("the program printed no window id");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_WindowIdPrinted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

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
