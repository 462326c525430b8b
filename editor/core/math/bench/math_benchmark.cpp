// Costs of the geometry that runs on every frame: a motion path's 20-sample arc-length table
// (built afresh whenever a position keyframe span is evaluated), tight path bounds and the
// intersection search of the offset modifier.
#include <benchmark/benchmark.h>

#include <cmath>

#include "editor/core/math/bezier/length_data.hpp"
#include "editor/core/math/bezier/solver.hpp"
#include "editor/core/math/ellipse_solver.hpp"

using namespace kelvane::math;
using namespace kelvane::math::bezier;

namespace {

// Points advance 10 units in x along a sine of height 20. The handle slope changes from point to
// point, so the segments are true curves and bounds have inner extrema to find.
Bezier wavy_path(int points)
{
    Bezier path;
    for ( int i = 0; i < points; i++ )
        path.add_smooth_point({i * 10.0, std::sin(i) * 20}, {-4, std::cos(i) * 5});
    return path;
}

void segment_length_table(benchmark::State& state)
{
    CubicBezierSolver<QPointF> segment({0, 0}, {30, 80}, {70, -40}, {100, 10});
    for ( auto _ : state )
    {
        // The table is rebuilt on each pass, so the timing covers 20 curve evaluations and their
        // allocation as well as the lookup.
        LengthData table(segment, 20);
        benchmark::DoNotOptimize(table.at_ratio(0.37));
    }
}
BENCHMARK(segment_length_table);

void path_length_table(benchmark::State& state)
{
    // Built before the timed loop, so the cost of making the path is not counted.
    Bezier path = wavy_path(int(state.range(0)));
    for ( auto _ : state )
    {
        LengthData table(path, 20);
        benchmark::DoNotOptimize(table.length());
    }
}
// The path is open, so 10 and 1000 points mean 9 and 999 segments, or 180 and 19980 samples per
// table.
BENCHMARK(path_length_table)->Arg(10)->Arg(1000);

void path_bounds(benchmark::State& state)
{
    Bezier path = wavy_path(int(state.range(0)));
    for ( auto _ : state )
        benchmark::DoNotOptimize(path.bounding_box());
}
BENCHMARK(path_bounds)->Arg(10)->Arg(1000);

void offset_intersections(benchmark::State& state)
{
    CubicBezierSolver<QPointF> a({0, 0}, {0, 100}, {100, 100}, {100, 0});
    CubicBezierSolver<QPointF> b({-10, 40}, {40, 60}, {60, 20}, {110, 45});
    for ( auto _ : state )
        benchmark::DoNotOptimize(a.intersections(b, 2, 3, 7));
}
BENCHMARK(offset_intersections);

void svg_arc(benchmark::State& state)
{
    // DoNotOptimize keeps the compiler from dropping a result that nothing reads.
    for ( auto _ : state )
        benchmark::DoNotOptimize(
            EllipseSolver::from_svg_arc({10, 10}, 40, 25, 30, true, false, {60, 35}));
}
BENCHMARK(svg_arc);

} // namespace
