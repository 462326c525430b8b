// Time of 100,000 property reads and 100,000 invokable calls made by a script.

#include <benchmark/benchmark.h>

#include "editor/app/scripting/python/python_engine.hpp"
#include "editor/app/scripting/script_execution_context.hpp"

using namespace kelvane::app::scripting;

namespace {

// Sets up one interpreter with both test objects as globals and wraps the statement in a Python
// function of 100,000 rounds. Only the calls of that function are timed, not the set-up.
void run_loop(benchmark::State& state, const char* loop)
{
    python::PythonEngine engine;
    auto context = engine.create_context();
    context->app_module("bridge_test");
    context->eval_to_string("host = bridge_test.CallHost(); values = bridge_test.ValueHost()");
    // The body is compiled here, once, when the function is defined; each timed call then parses
    // no more than the short text "loop()".
    context->eval_to_string(
        QString("def loop():\n    for _ in range(100000):\n        %1\n").arg(loop));
    for ( auto _ : state )
        context->eval_to_string("loop()");
    // Makes the rate count single operations: 3 iterations are 300,000 items. The factor must stay
    // equal to the range() in the script text.
    state.SetItemsProcessed(state.iterations() * 100000);
}

void BM_PropertyReadInt(benchmark::State& state)
{
    run_loop(state, "values.p_int");
}
void BM_PropertyReadString(benchmark::State& state)
{
    run_loop(state, "values.p_string");
}
void BM_PropertyWriteInt(benchmark::State& state)
{
    run_loop(state, "values.p_int = 3");
}
void BM_InvokableNoArguments(benchmark::State& state)
{
    run_loop(state, "host.touch()");
}
// Passes both arguments, so the default value of add() plays no part in this figure.
void BM_InvokableTwoInts(benchmark::State& state)
{
    run_loop(state, "host.add(1, 2)");
}
void BM_InvokableString(benchmark::State& state)
{
    run_loop(state, "values.echo_string('text')");
}

} // namespace

BENCHMARK(BM_PropertyReadInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PropertyReadString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PropertyWriteInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvokableNoArguments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvokableTwoInts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvokableString)->Unit(benchmark::kMillisecond);
