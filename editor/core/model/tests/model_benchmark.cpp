/*
 * Times three bulk operations on the model: separately committed property edits, edits merged into
 * one undo step, and appends to an object list. The document and nodes are built inside the timed
 * loop, so their setup and teardown count towards the result, which is also reported as items per
 * second.
 */
#include <benchmark/benchmark.h>

#include "test_nodes.hpp"

using namespace kelvane::model;

// 100,000 committed property changes, each one undo step on the document's stack.
static void BM_SetPropertiesThroughUndoStack(benchmark::State& state)
{
    for ( auto _ : state )
    {
        // Built anew in each iteration, so the undo stack doesn't carry steps over from the one
        // before.
        Document document;
        test::Node node(&document);
        for ( int i = 0; i < state.range(0); i++ )
            node.number.set_undoable(i, true);
        benchmark::DoNotOptimize(document.undo_stack().count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SetPropertiesThroughUndoStack)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same, as one continuous edit merging into a single step.
static void BM_MergedPropertyEdit(benchmark::State& state)
{
    for ( auto _ : state )
    {
        Document document;
        test::Node node(&document);
        for ( int i = 0; i < state.range(0); i++ )
            node.number.set_undoable(i, false);
        benchmark::DoNotOptimize(document.undo_stack().count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MergedPropertyEdit)->Arg(100000)->Unit(benchmark::kMillisecond);

// A list of 10,000 named children, built by appending.
static void BM_BuildObjectList(benchmark::State& state)
{
    for ( auto _ : state )
    {
        Document document;
        test::Node owner(&document);
        for ( int i = 0; i < state.range(0); i++ )
        {
            auto child = std::make_unique<test::Node>(&document);
            child->name.set(QStringLiteral("Node %1").arg(i));
            owner.children.insert(std::move(child));
        }
        benchmark::DoNotOptimize(owner.children.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Two sizes show how the cost grows: a lower item rate at 10,000 than at 1,000 means appending
// gets dearer as the list gets longer.
BENCHMARK(BM_BuildObjectList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
