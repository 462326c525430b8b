#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "shape_test_nodes.hpp"

using namespace kelvane::model;

namespace {

constexpr int shape_count = 10000;
constexpr int frame_count = 100;

/// A composition holding one group: a fill, then shape_count rectangles moving over the frames.
struct Scene
{
    Document document;
    Composition comp{&document};
    Group* group = nullptr;
    test::TestFill* fill = nullptr;

    Scene()
    {
        auto owned = std::make_unique<Group>(&document);
        group = owned.get();
        comp.shapes.insert(std::move(owned), -1);
        auto owned_fill = std::make_unique<test::TestFill>(&document);
        fill = owned_fill.get();
        group->shapes.insert(std::move(owned_fill), -1);
        for ( int i = 0; i < shape_count; i++ )
        {
            auto rect = std::make_unique<Rect>(&document);
            QPointF start(i % 100 * 5, i / 100 * 5);
            rect->size.set(QSizeF(4, 4));
            rect->position.set_keyframe(0, start);
            rect->position.set_keyframe(frame_count, start + QPointF(10, 10));
            group->shapes.insert(std::move(rect), -1);
        }
    }
};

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

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
