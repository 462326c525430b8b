// Outlines made of many small ones: a long text's glyphs joined into one path, and an even-odd
// fill over thousands of small shapes (text made into paths). Each used to meet every outline
// with every other; both must stay about linear in the number of outlines.
#include <benchmark/benchmark.h>

#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"
#include "editor/core/model/styles/fill.hpp"

using namespace kelvane::model;

namespace {

void BM_LongTextOutline(benchmark::State& state)
{
    QString text;
    for ( int line = 0; line < state.range(0); line++ )
        text += QStringLiteral("The quick brown fox jumps over the lazy dog\u0301 \u00e9\u0301\n");
    Document document;
    Composition* comp = document.assets()->add_comp_no_undo();
    auto shape = std::make_unique<TextShape>(&document);
    TextShape* raw = shape.get();
    shape->font->family.set(QStringLiteral("DejaVu Sans"));
    shape->font->size.set(32);
    comp->shapes.insert(std::move(shape), -1);
    for ( auto _ : state )
    {
        // A new text each time, so that no outline is kept from the time before.
        raw->text.set(text + QString::number(state.iterations()));
        benchmark::DoNotOptimize(raw->untranslated_path(0));
    }
    state.SetComplexityN(text.size());
}
BENCHMARK(BM_LongTextOutline)->Arg(2)->Arg(20)->Complexity()->Unit(benchmark::kMillisecond);

void BM_OneLongLineOutline(benchmark::State& state)
{
    // No line breaks: the words of one line side by side, laid out and joined as one.
    const QString words = QStringLiteral("lorem ipsum dolor sit amet consectetur adipiscing ");
    QString text;
    while ( text.size() < state.range(0) )
        text += words;
    text.truncate(int(state.range(0)));
    Document document;
    Composition* comp = document.assets()->add_comp_no_undo();
    auto shape = std::make_unique<TextShape>(&document);
    TextShape* raw = shape.get();
    shape->font->family.set(QStringLiteral("DejaVu Sans"));
    shape->font->size.set(20);
    comp->shapes.insert(std::move(shape), -1);
    for ( auto _ : state )
    {
        raw->text.set(text + QString::number(state.iterations()));
        benchmark::DoNotOptimize(raw->untranslated_path(0));
    }
    state.SetComplexityN(text.size());
}
BENCHMARK(BM_OneLongLineOutline)
    ->Arg(20000)
    ->Arg(200000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

void BM_EvenOddFillOverManyOutlines(benchmark::State& state)
{
    Document document;
    Composition* comp = document.assets()->add_comp_no_undo();
    auto add_rect = [&](QPointF centre, QSizeF size) {
        auto rect = std::make_unique<Rect>(&document);
        rect->position.set(centre);
        rect->size.set(size);
        comp->shapes.insert(std::move(rect), -1);
    };
    auto fill = std::make_unique<Fill>(&document);
    Fill* raw = fill.get();
    fill->fill_rule.set(Fill::EvenOdd);
    comp->shapes.insert(std::move(fill), -1);
    add_rect(QPointF(100, 100), QSizeF(200, 200));
    add_rect(QPointF(100, 100), QSizeF(20, 20));
    for ( int i = 0; i < state.range(0); i++ )
        add_rect(QPointF(300 + i % 150, i / 150), QSizeF(0.5, 0.5));
    for ( auto _ : state )
        benchmark::DoNotOptimize(raw->to_painter_path(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EvenOddFillOverManyOutlines)
    ->Arg(2000)
    ->Arg(20000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

} // namespace
