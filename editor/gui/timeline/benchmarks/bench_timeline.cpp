// Building the timeline of a large document (property model, composition filter and one
// graphics line per row, one mark per keyframe) and one scroll step over it.
#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/gui/item_models/comp_filter_model.hpp"
#include "editor/gui/item_models/property_model_full.hpp"
#include "editor/gui/timeline/line_item.hpp"
#include "editor/gui/timeline/timeline_widget.hpp"

using namespace kelvane;
using namespace kelvane::gui;

namespace {

constexpr int layer_count = 50;
constexpr int shapes_per_layer = 100;
constexpr int keyframes_per_shape = 4;

// Qt allows one application object per process, so the benchmarks share this one. Each calls this
// before it creates models or widgets.
QApplication& application()
{
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // static like the application.
    static int argc = 1;
    static char name[] = "kv_timeline_bench";
    static char* argv[] = {name, nullptr};
    // The platform is chosen when QApplication is constructed, so the variable must be set before
    // that. A value from the environment is kept.
    if ( !std::getenv("QT_QPA_PLATFORM") )
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(argc, argv);
    return app;
}

/// 5,000 rectangles in 50 layers, each with 4 keyframes on one property: 20,000 keyframes.
struct LargeDocument
{
    LargeDocument()
    {
        comp = document.assets()->add_comp_no_undo();
        comp->animation->last_frame.set(600);
        for ( int l = 0; l < layer_count; l++ )
        {
            auto layer = std::make_unique<model::Layer>(&document);
            for ( int s = 0; s < shapes_per_layer; s++ )
            {
                auto rect = std::make_unique<model::Rect>(&document);
                // Shape s gets its keyframes at s, 100 + s, 200 + s and 300 + s. Shape 99 ends at
                // 399, inside the 600 frames, and the shift spreads the marks over different
                // frames.
                for ( int k = 0; k < keyframes_per_shape; k++ )
                    rect->rounded.set_keyframe(k * 100 + s, float(k));
                layer->shapes.insert(std::move(rect));
            }
            comp->shapes.insert(std::move(layer));
        }
    }

    model::Document document;
    model::Composition* comp = nullptr;
};

struct Timeline
{
    // The models are linked before the widget gets them, and the composition is chosen last, with
    // the tree and the widget already attached.
    explicit Timeline(LargeDocument& doc)
    {
        widget.resize(800, 600);
        raw.set_document(&doc.document);
        filter.setSourceModel(&raw);
        tree.setModel(&filter);
        widget.set_model(&filter, &raw, &tree);
        widget.set_document(&doc.document);
        filter.set_composition(doc.comp);
    }

    // Members are destroyed in reverse order: the widget and the tree go first, then the filter,
    // then the model it reads from. Keep the sources above their users.
    item_models::PropertyModelFull raw;
    item_models::CompFilterModel filter;
    QTreeView tree;
    TimelineWidget widget;
};

// Opens a line and then, recursively, the rows below it, so that the scroll benchmark runs over
// the full height.
void expand_all(gui::timeline::LineItem* line)
{
    line->expand();
    // Rows of a long list whose lines are not made yet are closed.
    for ( int i = 0; i < line->row_count(); i++ )
        if ( line->row(i) )
            expand_all(line->row(i));
}

// Measures the two models without a view. The document is built once outside the loop, while
// creating and destroying the models counts in each pass.
void BM_BuildModels(benchmark::State& state)
{
    application();
    LargeDocument doc;
    for ( auto _ : state )
    {
        item_models::PropertyModelFull raw;
        item_models::CompFilterModel filter;
        raw.set_document(&doc.document);
        filter.setSourceModel(&raw);
        filter.set_composition(doc.comp);
        benchmark::DoNotOptimize(filter.rowCount());
    }
}
BENCHMARK(BM_BuildModels)->Unit(benchmark::kMillisecond);

void BM_BuildTimeline(benchmark::State& state)
{
    application();
    LargeDocument doc;
    for ( auto _ : state )
    {
        // Built inside the loop, so the time covers setting up the models, tree and widget and
        // also tearing them down.
        Timeline timeline(doc);
        benchmark::DoNotOptimize(timeline.widget.root_line()->row_count());
    }
}
BENCHMARK(BM_BuildTimeline)->Unit(benchmark::kMillisecond);

void BM_ScrollStep(benchmark::State& state)
{
    application();
    LargeDocument doc;
    Timeline timeline(doc);
    expand_all(timeline.widget.root_line());
    // The scene rectangle is set after the rows are expanded, because its expected size depends on
    // them and the scroll range depends on it.
    timeline.widget.setSceneRect(timeline.widget.expected_scene_rect());
    timeline.widget.reset_view();
    timeline.widget.show();
    QImage frame(timeline.widget.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = timeline.widget.verticalScrollBar();
    int step = timeline.widget.row_height();
    // Starting halfway leaves room to scroll and keeps rows above and below the visible part.
    bar->setValue(bar->maximum() / 2);
    // The first paint builds the scene's index; the steps after it are what scrolling costs.
    timeline.widget.viewport()->render(&frame);
    for ( auto _ : state )
    {
        bar->setValue(bar->value() + step);
        timeline.widget.viewport()->render(&frame);
        // Jumps back before the end, where the bar would stop and a step would move nothing. With
        // a maximum of 1000 and a step of 20, it runs from 500 to 980 and starts again at 500.
        if ( bar->value() >= bar->maximum() - step )
            bar->setValue(bar->maximum() / 2);
    }
    // Reported beside the time to show how many rows the scrolled timeline had.
    state.counters["rows"] = timeline.widget.root_line()->visible_rows();
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond);

} // namespace
