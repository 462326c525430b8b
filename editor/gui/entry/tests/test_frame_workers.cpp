// Frames painted on several workers at once come out as they do painted in turn on the calling
// thread, for every kind of node the program makes and for real files of each format it reads;
// the same sources run under ThreadSanitizer, where a race between the workers fails them.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "editor/core/io/base.hpp"
#include "editor/core/io/io_registry.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/shapes/frame_workers.hpp"
#include "editor/core/model/rasterizer/offscreen_budget.hpp"
#include "editor/gui/entry/tests/every_node_document.hpp"
#include "tests/support/fixtures.hpp"

namespace {

using namespace kelvane;
using model::FrameWorkers;

/// A document to paint, made in a folder of its own; null when it cannot be made.
using Maker = std::function<model::Composition*(model::Document& document, const QString& folder)>;

struct Case
{
    const char* name;
    Maker make;
    /// Whether its frames go to the workers, or stay on one thread.
    bool on_workers;
};

void PrintTo(const Case& row, std::ostream* out)
{
    *out << row.name;
}

model::Composition* every_node(model::Document& document, const QString& folder)
{
    const QString image = QDir(folder).filePath(QStringLiteral("picture.png"));
    if ( !gui::test::write_png(image) )
        return nullptr;
    model::Composition* comp = document.assets()->add_comp_no_undo();
    gui::test::EveryNodeBuilder(&document).build(comp, image);
    return comp;
}

/// Takes the text out from under node.
void remove_text(model::DocumentNode* node)
{
    for ( int i = node->docnode_child_count() - 1; i >= 0; i-- )
    {
        model::DocumentNode* child = node->docnode_child(i);
        auto element = qobject_cast<model::ShapeElement*>(child);
        if ( element && qobject_cast<model::TextShape*>(child) )
            element->owner()->remove(element->position());
        else
            remove_text(child);
    }
}

model::Composition* every_node_but_text(model::Document& document, const QString& folder)
{
    model::Composition* comp = every_node(document, folder);
    if ( !comp )
        return nullptr;
    remove_text(document.assets());
    return comp;
}

/// A text along followed, from an offset animated from `from` at frame 0 to `to` at frame 24;
/// null when followed is refused.
model::TextShape* text_along(gui::test::EveryNodeBuilder& build, model::Composition* comp,
                             const QString& text, model::ShapeElement* followed, float from,
                             float to)
{
    auto along = build.add<model::TextShape>(comp->shapes);
    along->text.set(text);
    along->font->size.set(14);
    along->path_offset.set_keyframe(0, from);
    along->path_offset.set_keyframe(24, to);
    return along->path.set(followed) ? along : nullptr;
}

/**
 * Text bent along followed shapes, laid out anew for every frame: one text along a path whose
 * shape and offset are animated, and one along that text itself.
 */
model::Composition* text_along_animated_path(model::Document& document, const QString&)
{
    model::Composition* comp = document.assets()->add_comp_no_undo();
    comp->width.set(200);
    comp->height.set(120);
    comp->animation->last_frame.set(24);
    gui::test::EveryNodeBuilder build(&document);
    // A fill paints the shapes listed after it.
    build.fill(comp->shapes, Qt::black);

    model::Path* followed = build.animated_wave(comp->shapes, 24);

    model::TextShape* along =
        text_along(build, comp, QStringLiteral("Along the\nwave"), followed, 0, 80);
    if ( !along || !text_along(build, comp, QStringLiteral("o"), along, 5, 40) )
        return nullptr;
    return comp;
}

/// Reads a file through the format its name picks, with that format's default options.
Maker file(const std::string& path)
{
    return [path](model::Document& document, const QString&) -> model::Composition* {
        const QString name = QString::fromStdString(path);
        io::ImportExport* format =
            io::IoRegistry::instance().from_filename(name, io::ImportExport::Import);
        QFile input(name);
        if ( !format || !input.open(QIODevice::ReadOnly) )
            return nullptr;
        QVariantMap options;
        if ( auto group = format->open_settings() )
            for ( const auto& setting : group->settings() )
                options[setting.slug] = setting.default_value;
        if ( !format->open(input, name, &document, options) ||
             document.assets()->compositions()->values.size() == 0 )
            return nullptr;
        return document.assets()->compositions()->values[0];
    };
}

Maker fixture(const char* part)
{
    return file(test::fixture_path(part));
}

Maker real_lottie(const char* name)
{
    return file(std::string(KV_LOTTIE_REAL_DIR "/") + name + ".json");
}

std::vector<Case> cases()
{
    return {
        {"EveryNodeKind", every_node, true},
        {"EveryNodeKindButText", every_node_but_text, true},
        {"TextAlongAnimatedPath", text_along_animated_path, true},
        {"SvgEmbeddedImage", fixture("svg-suite/structure_image_embedded-png.svg"), true},
        {"SvgImageTurned", fixture("svg-suite/structure_image_with-transform.svg"), true},
        {"SvgMask", fixture("svg-suite/masking_mask_nested-objectBoundingBox.svg"), true},
        {"SvgMaskOnSelf", fixture("svg-suite/masking_mask_mask-on-self-with-mixed-mask-type.svg"),
         true},
        {"SvgClipPath", fixture("svg-suite/masking_clipPath_nested-clip-path.svg"), true},
        {"LottieMatte", real_lottie("earnComplete"), true},
        {"LottiePrecomps", real_lottie("dappWallet"), true},
        {"LottieNestedPrecomps", real_lottie("tradeStatus"), true},
        {"Rive", fixture("rive/rocket.riv"), true},
        {"AfterEffects", fixture("aep/Layer-01.aep"), true},
    };
}

/// Frames of a composition painted as the video export paints them, a dozen spread over its
/// range, through FrameWorkers on threads threads.
struct Painting
{
    Painting(model::Composition* comp, int threads) : comp(comp), threads(threads) {}

    model::Composition* comp;
    int threads;
    std::vector<QImage> frames;
    int painted_on_workers = 0;

    static constexpr qint64 count = 12;

    float time_of(qint64 index) const
    {
        const float first = comp->animation->first_frame.get();
        const float span = std::max(comp->animation->last_frame.get() - first, 1.f);
        return first + std::floor(span * float(index) / float(count));
    }

    void run()
    {
        std::atomic<int> on_workers = 0;
        std::atomic<qint64> taken = 0;
        frames.clear();
        const qint64 ahead =
            FrameWorkers::frames_in_flight(FrameWorkers::workers_for(comp, count, threads));
        auto paint = [&](qint64 index) {
            // Never further ahead of the frame taken than the run allows. The frame the run
            // has just handed over may not have reached take yet: it counts as taken.
            EXPECT_LT(index, taken.load() + 1 + ahead);
            if ( FrameWorkers::on_worker() )
                on_workers++;
            return FrameWorkers::Frame{comp->render_image(time_of(index), comp->size(), QColor()),
                                       {}};
        };
        auto take = [&](qint64 index, FrameWorkers::Frame& frame) {
            EXPECT_EQ(index, qint64(frames.size()));
            frames.push_back(std::move(frame.image));
            taken = index + 1;
        };
        FrameWorkers::run(comp, 0, count, paint, take, threads);
        painted_on_workers = on_workers;
    }
};

class FrameWorkersTable : public ::testing::TestWithParam<Case>
{};

TEST_P(FrameWorkersTable, PaintTheFramesOneThreadPaints)
{
    const Case& row = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    model::Document document(QDir(folder.path()).filePath(QStringLiteral("doc")));
    model::Composition* comp = row.make(document, folder.path());
    if ( !comp && !test::have_fixtures() )
        GTEST_SKIP() << test::fixtures_missing();
    ASSERT_NE(comp, nullptr) << "could not make or read " << row.name;
    ASSERT_FALSE(comp->size().isEmpty());
    EXPECT_EQ(FrameWorkers::paints_on_workers(comp), row.on_workers);

    // On workers before the caches were ever filled, in turn (filling them), then on workers
    // again after.
    const int threads = std::max(4, FrameWorkers::machine_threads());
    Painting first{comp, threads};
    first.run();
    Painting alone{comp, 1};
    alone.run();
    Painting again{comp, threads};
    again.run();

    ASSERT_EQ(alone.frames.size(), std::size_t(Painting::count));
    EXPECT_EQ(alone.painted_on_workers, 0);
    EXPECT_EQ(first.painted_on_workers, row.on_workers ? int(Painting::count) : 0);
    for ( std::size_t i = 0; i < alone.frames.size(); i++ )
    {
        EXPECT_TRUE(first.frames[i] == alone.frames[i]) << "frame " << i << " before the caches";
        EXPECT_TRUE(again.frames[i] == alone.frames[i]) << "frame " << i << " after the caches";
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, FrameWorkersTable, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

/// A document that paints on workers, for the runs below.
class FrameWorkersRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        comp = every_node_but_text(document, folder.path());
        ASSERT_NE(comp, nullptr);
    }

    QTemporaryDir folder;
    model::Document document{QStringLiteral("doc")};
    model::Composition* comp = nullptr;
};

TEST_F(FrameWorkersRun, AFailingFrameStopsTheRunInItsPlace)
{
    for ( int threads : {1, 6} )
    {
        std::vector<qint64> taken;
        auto paint = [&](qint64 frame) {
            if ( frame == 7 )
                throw std::runtime_error("frame 7");
            return FrameWorkers::Frame{comp->render_image(float(frame), QSize(20, 16), QColor()),
                                       {}};
        };
        auto take = [&](qint64 frame, FrameWorkers::Frame&) { taken.push_back(frame); };
        EXPECT_THROW(FrameWorkers::run(comp, 3, 40, paint, take, threads), std::runtime_error);
        EXPECT_EQ(taken, (std::vector<qint64>{3, 4, 5, 6})) << threads << " threads";
    }
}

TEST_F(FrameWorkersRun, AFailingTakeStopsTheRun)
{
    std::atomic<int> painted = 0;
    auto paint = [&](qint64) {
        painted++;
        return FrameWorkers::Frame{};
    };
    auto take = [&](qint64 frame, FrameWorkers::Frame&) {
        if ( frame == 2 )
            throw std::runtime_error("full disk");
    };
    EXPECT_THROW(FrameWorkers::run(comp, 0, 1000, paint, take, 4), std::runtime_error);
    // The workers stop within their lead over the frame taken.
    EXPECT_LE(painted.load(), 3 + FrameWorkers::frames_in_flight(4));
}

// A worker is added when the caller waits long for a frame, and only while the workers and
// the threads the taker keeps at work leave a core free. Frame 0 is painted once the other
// first worker has painted the frames after it (a worker started late, on a busy machine,
// could otherwise find every frame painted) and the caller has waited long: once the run
// has asked the taker, or once a third thread paints. Where a third may come, every frame
// waits for it: the second worker, free, could take the frame the third was started for.
TEST_F(FrameWorkersRun, WorkersAreAddedOnlyWhileTheTakerLeavesACore)
{
    if ( FrameWorkers::machine_threads() < 3 )
        GTEST_SKIP() << "a third worker needs a third core";
    for ( bool taker_keeps_every_core : {true, false} )
    {
        SCOPED_TRACE(taker_keeps_every_core ? "taker keeps every core" : "taker keeps none");
        std::mutex mutex;
        std::condition_variable changed;
        bool asked = false;
        std::set<std::thread::id> painters;
        auto paint = [&](qint64 frame) {
            std::unique_lock lock(mutex);
            painters.insert(std::this_thread::get_id());
            changed.notify_all();
            // Bounded only so that a broken run fails rather than hangs.
            if ( frame == 0 || !taker_keeps_every_core )
                changed.wait_for(lock, std::chrono::seconds(30), [&] {
                    return taker_keeps_every_core ? asked && painters.size() == 2
                                                  : painters.size() > 2;
                });
            return FrameWorkers::Frame{};
        };
        auto taker_threads = [&] {
            std::lock_guard lock(mutex);
            asked = true;
            changed.notify_all();
            return taker_keeps_every_core ? FrameWorkers::machine_threads() : 0;
        };
        FrameWorkers::run(
            comp, 0, 40, paint, [](qint64, FrameWorkers::Frame&) {}, 0, taker_threads);
        if ( taker_keeps_every_core )
            EXPECT_EQ(painters.size(), 2u);
        else
            EXPECT_GT(painters.size(), 2u);
    }
}

// The count of workers painting a frame, which a taker sharing the cores reads, counts each
// worker while it paints, and none once the run is over.
TEST_F(FrameWorkersRun, PaintingCountsTheWorkersAtAFrame)
{
    if ( FrameWorkers::machine_threads() < 2 )
        GTEST_SKIP() << "one core paints the frames in turn";
    FrameWorkers::Painting painting{0};
    std::mutex mutex;
    std::condition_variable changed;
    int inside = 0, most = 0;
    std::vector<int> counted;
    auto paint = [&](qint64 frame) {
        std::unique_lock lock(mutex);
        inside++;
        most = std::max(most, inside);
        changed.notify_all();
        // The first two frames wait for each other (bounded only so that a broken run fails).
        if ( frame < 2 )
            changed.wait_for(lock, std::chrono::seconds(30), [&] { return most >= 2; });
        counted.push_back(painting.load());
        inside--;
        return FrameWorkers::Frame{};
    };
    FrameWorkers::run(
        comp, 0, 20, paint, [](qint64, FrameWorkers::Frame&) {}, 2, {}, &painting);
    EXPECT_EQ(painting.load(), 0);
    EXPECT_EQ(most, 2);
    ASSERT_EQ(counted.size(), 20u);
    for ( int count : counted )
    {
        EXPECT_GE(count, 1);
        EXPECT_LE(count, 2);
    }
}

// Frames of a large canvas take up to a gigabyte each: no more are in flight than the frame
// budget holds, however many cores there are, and the workers share the offscreen budget.
TEST_F(FrameWorkersRun, FramesInFlightAreBoundedByTheirSize)
{
    struct Row
    {
        int side, workers, in_flight;
    };
    const int threads = 8;
    for ( const Row& row : {Row{512, 8, 9}, Row{8192, 4, 4}, Row{16384, 0, 1}} )
    {
        SCOPED_TRACE(row.side);
        comp->width.set(row.side);
        comp->height.set(row.side);
        const int workers = FrameWorkers::workers_for(comp, 100, threads);
        EXPECT_EQ(workers, row.workers);
        EXPECT_EQ(FrameWorkers::frames_in_flight(workers, FrameWorkers::frame_bytes(comp)),
                  row.in_flight);
        std::mutex mutex;
        int painting = 0, most_painting = 0;
        std::set<qint64> budgets;
        auto paint = [&](qint64) {
            {
                std::lock_guard lock(mutex);
                most_painting = std::max(most_painting, ++painting);
                budgets.insert(model::frame_offscreen_budget());
            }
            std::this_thread::yield();
            std::lock_guard lock(mutex);
            painting--;
            return FrameWorkers::Frame{};
        };
        FrameWorkers::run(
            comp, 0, 40, paint, [](qint64, FrameWorkers::Frame&) {}, threads);
        EXPECT_LE(most_painting, row.in_flight);
        EXPECT_EQ(budgets,
                  std::set<qint64>{model::offscreen_memory_budget / std::max(row.workers, 1)});
        EXPECT_EQ(model::frame_offscreen_budget(), model::offscreen_memory_budget);
    }
}

TEST_F(FrameWorkersRun, ThreadCountsAreKeptWithinBounds)
{
    const int machine = FrameWorkers::machine_threads();
    EXPECT_GE(machine, 1);
    EXPECT_LE(machine, FrameWorkers::max_threads);
    for ( int threads : {-5, 0, 1, 3, 1000000} )
    {
        std::vector<qint64> taken;
        FrameWorkers::run(
            comp, -2, 5, [](qint64) { return FrameWorkers::Frame{}; },
            [&](qint64 frame, FrameWorkers::Frame&) { taken.push_back(frame); }, threads);
        EXPECT_EQ(taken, (std::vector<qint64>{-2, -1, 0, 1, 2})) << threads << " threads";
    }
    FrameWorkers::run(
        comp, 0, 0, [](qint64) { return FrameWorkers::Frame{}; },
        [](qint64, FrameWorkers::Frame&) { ADD_FAILURE() << "no frame to take"; });
}

} // namespace
