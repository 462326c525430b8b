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

void BM_WindowSelectAll(benchmark::State& state)
{
    const int count = int(state.range(0));
    gui::KelvaneWindow window(false, false);
    window.show();
    auto composition = window.current_composition();
    auto canvas = window.findChild<gui::Canvas*>();
    auto scene = canvas ? qobject_cast<gui::graphics::DocumentScene*>(canvas->scene()) : nullptr;
    auto layers = window.findChild<gui::LayerView*>();
    if ( !composition || !scene || !layers || !layers->selectionModel() )
    {
        state.SkipWithError("the window has no composition, scene or layer view");
        return;
    }

    // Small rectangles on a grid, gathered in one layer before it joins the composition:
    // the views take the whole layer in at once, and building the document is not what is
    // measured.
    std::vector<model::VisualNode*> all;
    auto layer = std::make_unique<model::Layer>(window.document());
    for ( int i = 0; i < count; i++ )
    {
        auto rect = std::make_unique<model::Rect>(window.document());
        rect->position.set(QPointF(5 + (i % 100) * 5, 5 + (i / 100) * 5));
        rect->size.set(QSizeF(4, 4));
        all.push_back(rect.get());
        layer->shapes.insert(std::move(rect));
    }
    composition->shapes.insert(std::move(layer));
    process_until([] { return false; }, 500); // lets the views take in the new shapes

    // Rows counted from the selection's ranges: QItemSelectionModel::selectedRows takes far
    // longer than the selection itself on this many rows.
    auto selected_rows = [&] {
        qsizetype rows = 0;
        for ( const QItemSelectionRange& range : layers->selectionModel()->selection() )
            if ( range.left() == 0 )
                rows += range.height();
        return rows;
    };
    auto reached_views = [&] {
        return scene->selection().size() == all.size() && selected_rows() == qsizetype(all.size());
    };
    for ( auto _ : state )
    {
        window.set_selection({});
        QCoreApplication::processEvents();
        auto start = Clock::now();
        window.set_selection(all);
        if ( !process_until(reached_views) )
        {
            state.SkipWithError("the selection never reached the canvas and the layer view");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["shapes"] = double(count);
}
// A thousand shapes shows how the time grows; ten thousand is the figure to watch.
BENCHMARK(BM_WindowSelectAll)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WindowSelectAll)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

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
