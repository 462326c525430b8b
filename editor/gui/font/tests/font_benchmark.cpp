// What a user waits for in the font chooser and the emoji picker: listing every family,
// painting the family rows and building the emoji table's items.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>

#include "editor/gui/font/emoji/emoji_table.hpp"
#include "editor/gui/font/font_delegate.hpp"
#include "editor/gui/font/font_model.hpp"

namespace {

// Qt allows one application object per process, so it is built on the first call and shared by the
// benchmarks. QApplication keeps references to argc and argv, which is why they are static too.
QApplication& application()
{
    static int argc = 1;
    static char name[] = "kv_font_benchmark";
    static char* argv[] = {name, nullptr};
    // The platform is chosen when the application is constructed, so this has to come first; it
    // lets the benchmarks run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

void BM_FontModelRebuild(benchmark::State& state)
{
    application();
    kelvane::gui::font::FontModel model;
    for ( auto _ : state )
    {
        model.reset();
        // Using the count keeps the compiler from dropping the work that is being timed.
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["families"] = model.rowCount();
}
BENCHMARK(BM_FontModelRebuild);

void BM_FontDelegatePaintAllRows(benchmark::State& state)
{
    application();
    kelvane::gui::font::FontModel model;
    kelvane::gui::font::FontDelegate delegate;
    QImage image(400, 40, QImage::Format_ARGB32_Premultiplied);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    for ( auto _ : state )
    {
        // The painter is made inside the loop, so its setup and end are timed as well. The rows
        // are painted over each other in the same 400 by 40 image.
        QPainter painter(&image);
        for ( int row = 0; row < model.rowCount(); row++ )
            delegate.paint(&painter, option, model.index(row, 0));
    }
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_FontDelegatePaintAllRows)->Unit(benchmark::kMillisecond);

void BM_EmojiTextItems(benchmark::State& state)
{
    application();
    QFont font;
    font.setPixelSize(72);
    for ( auto _ : state )
    {
        // The scene owns its items, so each round also pays for destroying them.
        QGraphicsScene scene;
        for ( const auto* group : kelvane::emoji::EmojiGroup::table() )
            for ( const auto* subgroup : group->children )
                for ( const auto& emoji : subgroup->emoji )
                {
                    auto item = scene.addSimpleText(emoji.unicode, font);
                    benchmark::DoNotOptimize(item->boundingRect());
                }
    }
}
BENCHMARK(BM_EmojiTextItems)->Unit(benchmark::kMillisecond);

} // namespace
