#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include <QImage>
#include <QPainter>
#include <QScopeGuard>
#include <QThreadPool>

#include <rlottie.h>

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/path_painting.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "editor/core/model/rasterizer/path_rasterizer.hpp"
#include "moving_rects_scene.hpp"

using namespace kelvane::model;

namespace {

using Scene = test::MovingRectsScene;
constexpr int shape_count = Scene::shape_count;
constexpr int frame_count = Scene::frame_count;

void BM_BuildGroupBehindFill(benchmark::State& state)
{
    for ( auto _ : state )
    {
        Scene scene;
        benchmark::DoNotOptimize(scene.fill->affected().size());
    }
}
BENCHMARK(BM_BuildGroupBehindFill)->Unit(benchmark::kMillisecond);

/// Every frame: move the document time, then the fill's geometry and the group's area.
void BM_Evaluate100Frames(benchmark::State& state)
{
    Scene scene;
    for ( auto _ : state )
    {
        for ( int frame = 0; frame < frame_count; frame++ )
        {
            scene.comp.set_time(frame);
            benchmark::DoNotOptimize(scene.group->to_painter_path(frame).elementCount());
        }
    }
    state.SetItemsProcessed(state.iterations() * frame_count);
}
BENCHMARK(BM_Evaluate100Frames)->Unit(benchmark::kMillisecond);

/// Every frame: only moving the document time.
void BM_MoveTime100Frames(benchmark::State& state)
{
    Scene scene;
    for ( auto _ : state )
        for ( int frame = 0; frame < frame_count; frame++ )
            scene.comp.set_time(frame);
    state.SetItemsProcessed(state.iterations() * frame_count);
}
BENCHMARK(BM_MoveTime100Frames)->Unit(benchmark::kMillisecond);

/// Every frame: moving the time, then the shapes the fill paints.
void BM_CollectShapes100Frames(benchmark::State& state)
{
    Scene scene;
    for ( auto _ : state )
    {
        for ( int frame = 0; frame < frame_count; frame++ )
        {
            scene.comp.set_time(frame);
            benchmark::DoNotOptimize(scene.fill->collect_shapes(frame, QTransform()).size());
        }
    }
    state.SetItemsProcessed(state.iterations() * frame_count);
}
BENCHMARK(BM_CollectShapes100Frames)->Unit(benchmark::kMillisecond);

/// The same frames rendered into 512 × 512 images.
void BM_Render100Frames(benchmark::State& state)
{
    Scene scene;
    for ( auto _ : state )
    {
        for ( int frame = 0; frame < frame_count; frame++ )
        {
            scene.comp.set_time(frame);
            benchmark::DoNotOptimize(scene.comp.render_image(frame).constBits());
        }
    }
    state.SetItemsProcessed(state.iterations() * frame_count);
}
BENCHMARK(BM_Render100Frames)->Unit(benchmark::kMillisecond)->Iterations(1);

/// Times one direct fill of the image in red, cleared first, as the fill paints it.
template <class Fill>
void time_direct_fills(benchmark::State& state, QImage::Format format, const Fill& fill)
{
    QImage image(512, 512, format);
    for ( auto _ : state )
    {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::red);
        if ( !fill(painter) )
            state.SkipWithError("the direct fill declined");
    }
}

/// The fill's pixels alone: the scene's rectangles at one frame, one path, one solid fill.
void BM_FillRectanglesDirectly(benchmark::State& state)
{
    QPainterPath path;
    for ( int i = 0; i < shape_count; i++ )
        path.addRect(QRectF(i % 100 * 5 + 0.35, i / 100 * 5 + 0.35, 4, 4));
    const auto format =
        state.range(0) ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGBA8888;
    time_direct_fills(state, format,
                      [&](QPainter& painter) { return fill_path_directly(&painter, path); });
}
BENCHMARK(BM_FillRectanglesDirectly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// The same rectangles without antialiasing into straight ARGB32 under a cell's clip, as a
/// sprite sheet paints them: by the painter alone (0), and with the direct fill allowed (1).
void BM_FillRectanglesInASheetCell(benchmark::State& state)
{
    QPainterPath path;
    for ( int i = 0; i < shape_count; i++ )
        path.addRect(QRectF(i % 100 * 5 + 0.35, i / 100 * 5 + 0.35, 4, 4));
    QImage image(512, 512, QImage::Format_ARGB32);
    DirectFillSwitch::allowed = state.range(0) != 0;
    const std::size_t painted = DirectFillSwitch::painted;
    for ( auto _ : state )
    {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        ClipScope cell(&painter, QRect(0, 0, 512, 512), Qt::ReplaceClip);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::red);
        fill_path_in_parts(&painter, path);
    }
    DirectFillSwitch::allowed = true;
    if ( (DirectFillSwitch::painted > painted) != (state.range(0) != 0) )
        state.SkipWithError("the direct fill was taken or declined against the switch");
}
BENCHMARK(BM_FillRectanglesInASheetCell)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// The same fill straight from the rectangles' shapes, as the fill paints them.
void BM_FillShapesDirectly(benchmark::State& state)
{
    Scene scene;
    kelvane::math::bezier::MultiBezier all;
    for ( int i = 1; i <= shape_count; i++ )
        all.beziers().append(scene.group->shapes[i]->shapes(0).beziers());
    time_direct_fills(state, QImage::Format_RGBA8888, [&](QPainter& painter) {
        return fill_shapes_directly(&painter, all, Qt::WindingFill);
    });
}
BENCHMARK(BM_FillShapesDirectly)->Unit(benchmark::kMillisecond);

/// Ten thousand small squares filled in parts and by Qt's painter as one path, in turn, so
/// that the machine's ups and downs fall on both alike; "ratio" is ours over the painter's.
void BM_FillSmallShapesInParts(benchmark::State& state)
{
    QPainterPath grid;
    for ( int i = 0; i < 10000; i++ )
        grid.addRect(QRectF(i % 100 * 5 + 0.3, i / 100 * 5 + 0.3, 4, 4));
    QImage image(512, 512, QImage::Format_ARGB32_Premultiplied);
    using clock = std::chrono::steady_clock;
    clock::duration parts{}, whole{};
    for ( auto _ : state )
    {
        for ( bool in_parts : {true, false} )
        {
            const auto start = clock::now();
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::red);
            if ( in_parts )
                fill_path_in_parts(&painter, grid);
            else
                painter.drawPath(grid);
            painter.end();
            (in_parts ? parts : whole) += clock::now() - start;
        }
    }
    state.counters["ratio"] =
        double(parts.count()) / double(std::max<clock::rep>(whole.count(), 1));
}
BENCHMARK(BM_FillSmallShapesInParts)->Unit(benchmark::kMillisecond);

/// rlottie drawing the same frames of the same scene, side by side with BM_Render100Frames.
void BM_RenderRlottie100Frames(benchmark::State& state)
{
    std::unique_ptr<rlottie::Animation> animation =
        rlottie::Animation::loadFromData(test::moving_rects_lottie(), "scene", "", false);
    if ( !animation )
    {
        state.SkipWithError("rlottie cannot load the scene");
        return;
    }
    QImage image(512, 512, QImage::Format_ARGB32_Premultiplied);
    for ( auto _ : state )
    {
        for ( int frame = 0; frame < frame_count; frame++ )
        {
            image.fill(Qt::transparent);
            rlottie::Surface surface(reinterpret_cast<uint32_t*>(image.bits()), 512, 512,
                                     image.bytesPerLine());
            animation->renderSync(frame, surface, true);
            benchmark::DoNotOptimize(image.constBits());
        }
    }
    state.SetItemsProcessed(state.iterations() * frame_count);
}
BENCHMARK(BM_RenderRlottie100Frames)->Unit(benchmark::kMillisecond)->Iterations(1);

/// Both renderers frame by frame in turn, so that the machine's ups and downs fall on both
/// alike: the counters give each one's time a frame and the ratio of ours to rlottie's.
/// The argument limits the thread pool our fill may use (0: as it is); rlottie draws on
/// the calling thread.
void BM_RenderSideBySide(benchmark::State& state)
{
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    if ( state.range(0) > 0 )
        QThreadPool::globalInstance()->setMaxThreadCount(int(state.range(0)));
    const auto restore =
        qScopeGuard([threads] { QThreadPool::globalInstance()->setMaxThreadCount(threads); });
    std::unique_ptr<rlottie::Animation> animation =
        rlottie::Animation::loadFromData(test::moving_rects_lottie(), "scene", "", false);
    if ( !animation )
    {
        state.SkipWithError("rlottie cannot load the scene");
        return;
    }
    Scene scene;
    QImage image(512, 512, QImage::Format_ARGB32_Premultiplied);
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, theirs{};
    for ( auto _ : state )
    {
        for ( int frame = 0; frame < frame_count; frame++ )
        {
            const auto start = Clock::now();
            scene.comp.set_time(frame);
            benchmark::DoNotOptimize(scene.comp.render_image(frame).constBits());
            const auto middle = Clock::now();
            image.fill(Qt::transparent);
            rlottie::Surface surface(reinterpret_cast<uint32_t*>(image.bits()), 512, 512,
                                     image.bytesPerLine());
            animation->renderSync(frame, surface, true);
            benchmark::DoNotOptimize(image.constBits());
            ours += middle - start;
            theirs += Clock::now() - middle;
        }
    }
    const double frames = double(state.iterations()) * frame_count;
    const double ours_ms = std::chrono::duration<double, std::milli>(ours).count() / frames;
    const double theirs_ms = std::chrono::duration<double, std::milli>(theirs).count() / frames;
    state.counters["ours_ms"] = ours_ms;
    state.counters["rlottie_ms"] = theirs_ms;
    state.counters["ratio"] = ours_ms / theirs_ms;
}
BENCHMARK(BM_RenderSideBySide)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

namespace {

// The bounds of a layer of imported shapes, each a group holding its rectangle, fill and
// stroke, as the layer's transform handles take them at every step on the window.
void BM_LayerBoundsOfImportedGroups(benchmark::State& state)
{
    Document document;
    Layer layer(&document);
    for ( int i = 0; i < state.range(0); i++ )
    {
        auto group = std::make_unique<Group>(&document);
        auto rect = std::make_unique<Rect>(&document);
        rect->position.set(QPointF(i % 300 * 10 + 4, i / 300 * 10 + 4));
        rect->size.set(QSizeF(8, 8));
        group->shapes.insert(std::move(rect));
        group->shapes.insert(std::make_unique<Fill>(&document));
        group->shapes.insert(std::make_unique<Stroke>(&document));
        layer.shapes.insert(std::move(group));
    }
    for ( auto _ : state )
        benchmark::DoNotOptimize(layer.local_bounding_rect(0));
}
BENCHMARK(BM_LayerBoundsOfImportedGroups)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
