// Writing a drawing of 10,000 shapes as SVG (a still and the animated form the format saves)
// and, for comparison, as an Android animated-vector drawable; and a layer of 10,000 and
// 100,000 filled rectangles side by side, as an imported SVG file gives, whose time must grow
// about as the count does.
#include <benchmark/benchmark.h>

#include <QBuffer>

#include "editor/core/io/avd/avd_renderer.hpp"
#include "editor/core/io/svg/svg_renderer.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"

using namespace kelvane;

namespace {

// Keep this a multiple of ten. The drawing is built from shape_count / 10 groups of ten, so 10005
// would still give 10000 shapes.
constexpr int shape_count = 10000;

/// Groups of ten shapes, each group with a fill; every tenth shape moves.
struct LargeDrawing
{
    // Every value is computed from the loop counters, so each run exports the same drawing and
    // timings can be compared.
    LargeDrawing()
    {
        comp = document.assets()->add_comp_no_undo();
        // The length matches the last keyframe set below, at frame 60.
        comp->get_animation()->last_frame.set(60);
        for ( int i = 0; i < shape_count / 10; i++ )
        {
            // The insert takes over the new object and hands back a pointer to its base type. The
            // cast holds because a Group was just created, and -1 appends.
            auto group = static_cast<model::Group*>(
                comp->shapes.insert(std::make_unique<model::Group>(&document), -1));
            auto fill = std::make_unique<model::Fill>(&document);
            // The hue must stay in 0 to 359 for QColor, so it wraps: group 360 has the colour of
            // group 0.
            fill->color.set(QColor::fromHsv(i % 360, 200, 200));
            group->shapes.insert(std::move(fill), -1);
            for ( int j = 0; j < 10; j++ )
            {
                // Spreads shapes over a 500 by 500 area. Group 20, shape 3 lands at 740 % 500 =
                // 240 and (260 + 123) % 500 = 383.
                const QPointF pos((i * 37) % 500, (i * 13 + j * 41) % 500);
                // Five rectangles and five ellipses per group, so both kinds of outline are
                // measured.
                if ( j % 2 )
                {
                    auto rect = std::make_unique<model::Rect>(&document);
                    rect->position.set(pos);
                    rect->size.set(QSizeF(10, 8));
                    // True once per group, which makes 1000 animated rectangles, each sliding 20
                    // units to the right.
                    if ( j == 1 )
                    {
                        rect->position.set_keyframe(0, pos);
                        rect->position.set_keyframe(60, pos + QPointF(20, 0));
                    }
                    group->shapes.insert(std::move(rect), -1);
                }
                else
                {
                    auto ellipse = std::make_unique<model::Ellipse>(&document);
                    ellipse->position.set(pos);
                    ellipse->size.set(QSizeF(9, 9));
                    group->shapes.insert(std::move(ellipse), -1);
                }
            }
        }
    }

    model::Document document;
    // Belongs to the document above, so it is valid just as long as this struct.
    model::Composition* comp;
};

/// One layer of count groups, each a fill and a rectangle.
struct FlatDrawing
{
    explicit FlatDrawing(int count)
    {
        comp = document.assets()->add_comp_no_undo();
        // All groups are siblings in one list, so any work that rescans the siblings for each of
        // them would show as more than linear growth.
        auto layer = static_cast<model::Layer*>(
            comp->shapes.insert(std::make_unique<model::Layer>(&document), -1));
        for ( int i = 0; i < count; i++ )
        {
            auto group = static_cast<model::Group*>(
                layer->shapes.insert(std::make_unique<model::Group>(&document), -1));
            auto fill = std::make_unique<model::Fill>(&document);
            fill->color.set(QColor::fromHsv(i % 360, 200, 200));
            group->shapes.insert(std::move(fill), -1);
            auto rect = std::make_unique<model::Rect>(&document);
            // Neither 37 nor 91 shares a factor with 990, so positions repeat every 990
            // rectangles. At 100,000 about a hundred lie on each spot, and the drawing's extent
            // stays the same while the count grows.
            rect->position.set(QPointF((i * 37) % 990, (i * 91) % 990));
            rect->size.set(QSizeF(8, 6));
            group->shapes.insert(std::move(rect), -1);
        }
    }

    model::Document document;
    model::Composition* comp;
};

// The caller builds the drawing beforehand, so what is timed is rendering and serialising.
void export_svg(benchmark::State& state, model::Composition* comp, io::svg::AnimationType type)
{
    for ( auto _ : state )
    {
        // A new renderer and buffer per pass, so output does not pile up from one iteration to the
        // next.
        io::svg::SvgRenderer renderer(type, io::svg::FontFaceUrl);
        renderer.write_main(comp);
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        renderer.write(&buffer, true);
        benchmark::DoNotOptimize(out.data());
        // Assigned, not added, so the report shows the size of one export.
        state.counters["bytes"] = double(out.size());
    }
}

void BM_ExportDrawable(benchmark::State& state)
{
    LargeDrawing drawing;
    for ( auto _ : state )
    {
        io::avd::AvdRenderer renderer;
        renderer.render(drawing.comp);
        // Turning the tree into text belongs to the measured work, as it does in export_svg.
        const QByteArray out = renderer.single_file().toByteArray(4);
        benchmark::DoNotOptimize(out.data());
        state.counters["bytes"] = double(out.size());
    }
}

void BM_ExportStill(benchmark::State& state)
{
    LargeDrawing drawing;
    export_svg(state, drawing.comp, io::svg::Still);
}
void BM_ExportSmil(benchmark::State& state)
{
    LargeDrawing drawing;
    export_svg(state, drawing.comp, io::svg::Smil);
}
void BM_ExportSideBySide(benchmark::State& state)
{
    FlatDrawing drawing(int(state.range(0)));
    export_svg(state, drawing.comp, io::svg::Smil);
    // Gives the count to the library as N, which the complexity fit below needs.
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_ExportStill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportSmil)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportDrawable)->Unit(benchmark::kMillisecond);
// Complexity without an argument lets the library pick the best fitting curve. Linear growth means
// the second size takes about ten times as long as the first.
BENCHMARK(BM_ExportSideBySide)
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
