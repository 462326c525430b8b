/*
 * Times the process method of six modifiers on the same generated ring. Each benchmark passes
 * run_modifier a setup function that fills in the properties; the runner then processes frames 0
 * to 99 in every timed iteration. Painting and conversion to paths are not measured.
 */
#include <cmath>
#include <memory>

#include <benchmark/benchmark.h>

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/modifiers/inflate_deflate.hpp"
#include "editor/core/model/shapes/modifiers/offset_path.hpp"
#include "editor/core/model/shapes/modifiers/repeater.hpp"
#include "editor/core/model/shapes/modifiers/round_corners.hpp"
#include "editor/core/model/shapes/modifiers/trim.hpp"
#include "editor/core/model/shapes/modifiers/zig_zag.hpp"

using namespace kelvane::model;
using kelvane::math::bezier::Bezier;
using kelvane::math::bezier::MultiBezier;
using kelvane::math::bezier::Point;

namespace {

/// A closed wavy ring of 1,000 smooth points.
MultiBezier thousand_points()
{
    Bezier ring;
    const int count = 1000;
    for ( int i = 0; i < count; i++ )
    {
        // The angle stops one step short of the full turn, so closing the ring adds no duplicate
        // point. The radius swings between 280 and 320 in 25 waves, and the handles are 0.6 long,
        // at right angles to the radius.
        double a = 2 * M_PI * i / count;
        double r = 300 + 20 * std::sin(a * 25);
        QPointF p(r * std::cos(a), r * std::sin(a));
        QPointF tangent(-std::sin(a) * 0.6, std::cos(a) * 0.6);
        ring.points().push_back(Point(p, p - tangent, p + tangent, kelvane::math::bezier::Smooth));
    }
    ring.set_closed(true);
    MultiBezier multi;
    multi.beziers().push_back(ring);
    return multi;
}

/// Runs one modifier over the path for 100 frames, its first property animated over them.
template <class T, class Setup>
void run_modifier(benchmark::State& state, Setup setup)
{
    // The document, the modifier and the input are built before the loop, so their cost stays out
    // of the timing.
    Document document;
    T modifier(&document);
    setup(modifier);
    const MultiBezier input = thousand_points();
    for ( auto _ : state )
    {
        // DoNotOptimize keeps the compiler from discarding results that nothing else reads.
        for ( int frame = 0; frame < 100; frame++ )
            benchmark::DoNotOptimize(modifier.process(frame, input));
    }
    // An item is one processed frame, so the reported rate is frames per second.
    state.SetItemsProcessed(state.iterations() * 100);
}

void BM_Trim(benchmark::State& state)
{
    // Only the offset changes over the frames; start and end have a single keyframe each.
    run_modifier<Trim>(state, [](Trim& m) {
        m.start.set_keyframe(0, 0.1f);
        m.end.set_keyframe(0, 0.6f);
        m.offset.set_keyframe(0, 0.f);
        m.offset.set_keyframe(99, 1.f);
    });
}

void BM_Repeater(benchmark::State& state)
{
    // Nothing is keyframed here, so each frame asks for the same work. With the offset at 0, the
    // copies turn by 0, 10, 20, 30 and 40 degrees.
    run_modifier<Repeater>(state, [](Repeater& m) {
        m.copies.set(5);
        m.transform->rotation.set(10);
    });
}

void BM_InflateDeflate(benchmark::State& state)
{
    run_modifier<InflateDeflate>(state, [](InflateDeflate& m) {
        m.amount.set_keyframe(0, -0.5f);
        m.amount.set_keyframe(99, 0.5f);
    });
}

void BM_RoundCorners(benchmark::State& state)
{
    // Neighbouring points lie less than 4 apart, so a radius of 5 exceeds half of every edge and
    // the last frame exercises the midpoint limit.
    run_modifier<RoundCorners>(state, [](RoundCorners& m) {
        m.radius.set_keyframe(0, 0.f);
        m.radius.set_keyframe(99, 5.f);
    });
}

void BM_OffsetPath(benchmark::State& state)
{
    run_modifier<OffsetPath>(state, [](OffsetPath& m) {
        m.amount.set_keyframe(0, 1.f);
        m.amount.set_keyframe(99, 10.f);
        m.join.set(OffsetPath::MiterJoin);
    });
}

void BM_ZigZag(benchmark::State& state)
{
    run_modifier<ZigZag>(state, [](ZigZag& m) {
        m.frequency.set(3);
        m.amplitude.set_keyframe(0, 1.f);
        m.amplitude.set_keyframe(99, 5.f);
    });
}

} // namespace

BENCHMARK(BM_Trim)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Repeater)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateDeflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundCorners)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZigZag)->Unit(benchmark::kMillisecond);
