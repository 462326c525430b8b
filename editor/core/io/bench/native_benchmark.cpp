// Saving and loading a native document of 10,000 shapes with 10 animated properties each
// (three keyframes per property).
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <malloc.h>
#include <string>

#include "editor/core/io/native/kelvane_format.hpp"
#include "editor/core/model/animation/animated_macros.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/factory.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"

namespace kelvane::model {

/// A rectangle with seven more animated values: ten animated properties in all.
class BenchShape : public Rect
{
    Q_OBJECT
    KELVANE_OBJECT(BenchShape)
    KELVANE_ANIMATABLE(float, a0, 0.f)
    KELVANE_ANIMATABLE(float, a1, 0.f)
    KELVANE_ANIMATABLE(float, a2, 0.f)
    KELVANE_ANIMATABLE(float, a3, 0.f)
    KELVANE_ANIMATABLE(QColor, c0, QColor())
    KELVANE_ANIMATABLE(QPointF, p0, QPointF())
    KELVANE_ANIMATABLE(QVector2D, v0, QVector2D())

public:
    using Rect::Rect;
};

KELVANE_OBJECT_REGISTER(BenchShape)

} // namespace kelvane::model

using namespace kelvane;

namespace {

constexpr int shape_count = 10000;

void fill(model::Document& document)
{
    auto comp = document.assets()->add_comp_no_undo();
    for ( int i = 0; i < shape_count; i++ )
    {
        auto shape = std::make_unique<model::BenchShape>(&document);
        for ( int k = 0; k < 3; k++ )
        {
            double t = k * 30;
            float v = float(i + k);
            shape->position.set_keyframe(t, QPointF(v, v * 2));
            shape->size.set_keyframe(t, QSizeF(v, v));
            shape->rounded.set_keyframe(t, v);
            shape->a0.set_keyframe(t, v);
            shape->a1.set_keyframe(t, v * 0.5f);
            shape->a2.set_keyframe(t, v * 0.25f);
            shape->a3.set_keyframe(t, v * 0.125f);
            shape->c0.set_keyframe(t, QColor::fromHsv((i + k) % 360, 200, 200));
            shape->p0.set_keyframe(t, QPointF(-v, v));
            shape->v0.set_keyframe(t, QVector2D(v, -v));
        }
        comp->shapes.insert(std::move(shape), -1);
    }
}

/// Peak resident memory of the process in bytes since the last reset (Linux).
qint64 peak_resident_bytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while ( std::getline(status, line) )
        if ( line.rfind("VmHWM:", 0) == 0 )
            return std::stoll(line.substr(6)) * 1024;
    return 0;
}

void reset_peak_resident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

/// Opening a file of 200,000 plain rectangles: time, and the peak memory it costs per shape.
void BM_LoadPlainRectangles(benchmark::State& state)
{
    constexpr int count = 200000;
    // The smallest form of such a file: each rectangle is its type alone (4.4 MB in all).
    QByteArray data = R"({"format": {"format_version": 8}, "assets": {"__type__": "Assets",
        "compositions": {"__type__": "CompositionList", "values": [{"__type__": "Composition", "shapes": [)";
    for ( int i = 0; i < count; i++ )
        data += i ? R"(, {"__type__": "Rect"})" : R"({"__type__": "Rect"})";
    data += "]}]}}}";
    io::kelvane::KelvaneFormat format;
    qint64 peak = 0;
    for ( auto _ : state )
    {
        reset_peak_resident();
        qint64 before = peak_resident_bytes();
        {
            model::Document loaded;
            if ( !format.load(&loaded, data) )
                state.SkipWithError("load failed");
            peak = peak_resident_bytes() - before;
        }
    }
    state.counters["file_bytes"] = double(data.size());
    state.counters["peak_bytes"] = double(peak);
    state.counters["peak_bytes_per_shape"] = double(peak) / count;
}

/// One property of 100,000 keyframes: they load in time order in about linear time (each
/// used to be placed by a walk of those before it).
void BM_LoadManyKeyframesOfOneProperty(benchmark::State& state)
{
    const int count = int(state.range(0));
    QByteArray data = R"({"format": {"format_version": 8}, "assets": {"__type__": "Assets",
        "compositions": {"__type__": "CompositionList", "values": [{"__type__": "Composition",
        "shapes": [{"__type__": "Layer", "opacity": {"keyframes": [)";
    for ( int i = 0; i < count; i++ )
        data += (i ? ", " : "") + QByteArray(R"({"time": )") + QByteArray::number(i) +
                R"(, "value": )" + QByteArray::number(i % 7) + "}";
    data += "]}}]}]}}}";
    io::kelvane::KelvaneFormat format;
    for ( auto _ : state )
    {
        model::Document loaded;
        if ( !format.load(&loaded, data) )
            state.SkipWithError("load failed");
    }
    state.SetComplexityN(count);
}

/// The same rectangles built directly, for the share of the model itself in the peak.
void BM_BuildPlainRectangles(benchmark::State& state)
{
    constexpr int count = 200000;
    qint64 peak = 0;
    for ( auto _ : state )
    {
        reset_peak_resident();
        qint64 before = peak_resident_bytes();
        model::Document document;
        auto comp = document.assets()->add_comp_no_undo();
        for ( int i = 0; i < count; i++ )
            comp->shapes.insert(std::make_unique<model::Rect>(&document), -1);
        peak = peak_resident_bytes() - before;
    }
    state.counters["peak_bytes_per_shape"] = double(peak) / count;
}

/// 100,000 rectangles as an SVG file brings them: each a group of a fill, a stroke that
/// paints nothing and the rectangle.
void fill_plain(model::Document& document)
{
    constexpr int count = 100000;
    auto comp = document.assets()->add_comp_no_undo();
    for ( int i = 0; i < count; i++ )
    {
        auto group = std::make_unique<model::Group>(&document);
        auto fill = std::make_unique<model::Fill>(&document);
        fill->color.set(QColor(255, 0, 0));
        group->shapes.insert(std::move(fill), -1);
        auto stroke = std::make_unique<model::Stroke>(&document);
        stroke->color.set(QColor(0, 0, 0, 0));
        stroke->cap.set(model::Stroke::ButtCap);
        stroke->join.set(model::Stroke::MiterJoin);
        stroke->miter_limit.set(4);
        group->shapes.insert(std::move(stroke), -1);
        auto rect = std::make_unique<model::Rect>(&document);
        rect->position.set(QPointF(i % 1000 + 4, i / 1000 * 10 + 4));
        rect->size.set(QSizeF(8, 8));
        group->shapes.insert(std::move(rect), -1);
        comp->shapes.insert(std::move(group), -1);
    }
}

/// Heap bytes in use (glibc), for what one part of a shape costs.
qint64 heap_in_use()
{
    return qint64(mallinfo2().uordblks);
}

/// Heap bytes per shape by part, for 20,000 of each: every class alone (the object, its
/// properties and its animatable properties with their QObjects), one property as a QObject,
/// then the groups of fill, stroke and rectangle an SVG file brings, as built outside a list
/// and as inserted (owner records, positions). Opening a file pushes no undo commands.
void BM_ShapeBytesByPart(benchmark::State& state)
{
    constexpr int count = 20000;
    auto per_shape = [](auto&& make) {
        std::vector<std::unique_ptr<QObject>> keep;
        keep.reserve(count);
        qint64 before = heap_in_use();
        for ( int i = 0; i < count; i++ )
            keep.push_back(make());
        return double(heap_in_use() - before) / count;
    };
    for ( auto _ : state )
    {
        model::Document document;
        state.counters["rect"] =
            per_shape([&] { return std::make_unique<model::Rect>(&document); });
        state.counters["fill"] =
            per_shape([&] { return std::make_unique<model::Fill>(&document); });
        state.counters["stroke"] =
            per_shape([&] { return std::make_unique<model::Stroke>(&document); });
        state.counters["group"] =
            per_shape([&] { return std::make_unique<model::Group>(&document); });
        state.counters["qobject"] = per_shape([&] { return std::make_unique<QObject>(); });
        state.counters["sizeof_rect"] = sizeof(model::Rect);
        state.counters["sizeof_fill"] = sizeof(model::Fill);
        state.counters["sizeof_stroke"] = sizeof(model::Stroke);
        state.counters["sizeof_group"] = sizeof(model::Group);
        {
            model::Group g(&document);
            model::Stroke st(&document);
            model::Rect r(&document);
            int props = 0, animated = 0;
            for ( model::Object* o :
                  std::initializer_list<model::Object*>{&g, g.transform.get(), &st, &r} )
                for ( auto* p : o->properties() )
                    props++, animated += bool(p->traits().flags & model::PropertyTraits::Animated);
            state.counters["props_group_stroke_rect"] = props;
            state.counters["animated_group_stroke_rect"] = animated;
        }
        auto comp = document.assets()->add_comp_no_undo();
        qint64 before = heap_in_use();
        for ( int i = 0; i < count; i++ )
        {
            auto group = std::make_unique<model::Group>(&document);
            group->shapes.insert(std::make_unique<model::Fill>(&document), -1);
            group->shapes.insert(std::make_unique<model::Stroke>(&document), -1);
            group->shapes.insert(std::make_unique<model::Rect>(&document), -1);
            comp->shapes.insert(std::move(group), -1);
        }
        state.counters["svg_group_in_list"] = double(heap_in_use() - before) / count;
    }
}

using Filler = void (*)(model::Document&);

/// Native save of the document filler builds, with its throughput and the file's size.
void BM_SaveNative(benchmark::State& state, Filler filler)
{
    model::Document document;
    filler(document);
    io::kelvane::KelvaneFormat format;
    auto comp = io::first_composition(&document);
    qint64 size = 0;
    for ( auto _ : state )
    {
        QByteArray data = format.save(comp);
        size = data.size();
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["file_bytes"] = double(size);
}

/// Native load of the file of the document filler builds.
void BM_LoadNative(benchmark::State& state, Filler filler)
{
    QByteArray data;
    {
        model::Document document;
        filler(document);
        data = io::kelvane::KelvaneFormat().save(io::first_composition(&document));
    }
    io::kelvane::KelvaneFormat format;
    double freeing = 0;
    for ( auto _ : state )
    {
        auto loaded = std::make_unique<model::Document>();
        if ( !format.load(loaded.get(), data) )
            state.SkipWithError("load failed");
        // Closing the document is not part of opening it; its time is kept beside.
        state.PauseTiming();
        auto start = std::chrono::steady_clock::now();
        loaded.reset();
        freeing +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        state.ResumeTiming();
    }
    state.counters["close_ms"] = freeing / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * data.size());
    state.counters["file_bytes"] = double(data.size());
}

} // namespace

// 100,000 plain rectangles: the document size users meet.
BENCHMARK_CAPTURE(BM_SaveNative, plain, fill_plain)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_LoadNative, plain, fill_plain)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShapeBytesByPart)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BuildPlainRectangles)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadPlainRectangles)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadManyKeyframesOfOneProperty)
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveNative, animated, fill)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_LoadNative, animated, fill)->Unit(benchmark::kMillisecond)->Iterations(3);

#include "native_benchmark.moc"
