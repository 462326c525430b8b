/*
 * Drives GradientEditor with simulated drags, clicks and direct model edits, then compares its
 * handles with the stored points and stops. Each test starts from the same three-stop gradient
 * used by a fill and fetches the editor item from the fixture. A drag goes from handle to model
 * and onto the undo stack, while a direct set call goes from model to handles and leaves that
 * stack alone. Tests can therefore adjust the gradient first and still count undo steps from zero.
 */
#include "canvas_fixture.hpp"

#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/gui/graphics/gradient_editor.hpp"

using namespace kelvane;
using namespace kelvane::gui::graphics;
using namespace kelvane::gui::graphics::test;

namespace {

// Three distinct colours let a test tell which stop went where after a sort. A non-zero first
// moves the red stop off the start point, where it would otherwise share its place with the start
// handle.
QGradientStops three_stops(double first = 0)
{
    return {{first, QColor(255, 0, 0)}, {0.5, QColor(0, 255, 0)}, {1, QColor(0, 0, 255)}};
}

/// A fill painting a rectangle with a gradient from (100, 100) to (300, 100).
class GradientEditorTest : public CanvasFixture
{
protected:
    GradientEditorTest()
    {
        colors = doc->assets()->add_gradient_colors();
        colors->colors.set(three_stops());
        gradient = doc->assets()->add_gradient();
        gradient->colors.set(colors);
        // The line is horizontal and 200 long, so a stop at offset t belongs at x = 100 + 200 * t;
        // offset 0.5 gives 200.
        gradient->start_point.set(QPointF(100, 100));
        gradient->end_point.set(QPointF(300, 100));
        gradient->highlight.set(QPointF(100, 100));
        auto f = std::make_unique<model::Fill>(doc);
        f->name.set("F");
        f->use.set(gradient);
        fill = add(std::move(f));
        auto rect = std::make_unique<model::Rect>(doc);
        rect->position.set(QPointF(200, 150));
        rect->size.set(QSizeF(200, 100));
        add(std::move(rect));
        // Setup must not count as undo steps, since tests compare count() with exact values.
        doc->undo_stack().clear();
    }

    GradientEditor* editor() { return editor_of<GradientEditor>(fill); }

    // Presses and releases at one point, so the handle sees a click with no movement. The position
    // is converted to view coordinates because mouse events are sent there.
    void click(MoveHandle* handle, Qt::KeyboardModifiers modifiers)
    {
        const QPoint at = view_point(&canvas, handle->scenePos());
        mouse_press(&canvas, at, Qt::LeftButton, modifiers);
        mouse_release(&canvas, at, Qt::LeftButton, modifiers);
    }

    // Non-owning pointers; the objects were handed to or created by the document.
    model::GradientColors* colors = nullptr;
    model::Gradient* gradient = nullptr;
    model::Fill* fill = nullptr;
};

TEST_F(GradientEditorTest, StopHandlesLieAlongTheLine)
{
    GradientEditor* item = editor();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->gradient(), gradient);
    ASSERT_EQ(item->stop_handles().size(), 3u);
    EXPECT_EQ(item->stop_handles()[0]->pos(), QPointF(100, 100));
    EXPECT_EQ(item->stop_handles()[1]->pos(), QPointF(200, 100));
    EXPECT_EQ(item->stop_handles()[2]->pos(), QPointF(300, 100));
    // data(2) carries the stop index, so the finish handle below holds 2, the last of three.
    EXPECT_EQ(item->stop_handles()[1]->data(2).toInt(), 1);
    // The outer stops lie exactly on the line's ends; the negative z puts stop handles beneath
    // siblings at zero or above.
    EXPECT_EQ(item->stop_handles()[1]->zValue(), -10);
    EXPECT_EQ(item->finish_handle()->data(2).toInt(), 2);
    EXPECT_EQ(item->start_handle()->role(), MoveHandle::GradientStop);
    EXPECT_EQ(item->highlight_handle()->role(), MoveHandle::GradientHighlight);
    EXPECT_FALSE(item->highlight_visible());
    EXPECT_EQ(item->start_handle()->data(3).toList().size(), 2);
}

TEST_F(GradientEditorTest, StopDragsClampAndSortOnRelease)
{
    colors->colors.set(three_stops(0.2));
    GradientEditor* item = editor();
    MoveHandle* first = item->stop_handles()[0].get();
    // 100 + 0.2 * 200 = 140.
    EXPECT_EQ(first->pos(), QPointF(140, 100));

    // Past the second stop: it keeps its index while dragged, the release sorts.
    drag(first, QPointF(260, 130));
    // Only the part of the drag along the line counts: x = 260 gives (260 - 100) / 200 = 0.8, and
    // y = 130 is ignored. Red now follows green at 0.5.
    QGradientStops stops = colors->colors.get();
    EXPECT_NEAR(stops[0].first, 0.5, 1e-9);
    EXPECT_EQ(stops[0].second, QColor(0, 255, 0));
    EXPECT_NEAR(stops[1].first, 0.8, 0.01);
    EXPECT_EQ(stops[1].second, QColor(255, 0, 0));
    // The new offset and the sort share one step, so a single undo restores both.
    EXPECT_EQ(doc->undo_stack().count(), 1);
    doc->undo();
    EXPECT_EQ(colors->colors.get(), three_stops(0.2));

    // Beyond the finish point: offset 1, on the finish point.
    MoveHandle* middle = item->stop_handles()[1].get();
    drag(middle, QPointF(380, 90));
    EXPECT_EQ(colors->colors.get()[2].first, 1);
    EXPECT_EQ(item->stop_handles()[2]->pos(), QPointF(300, 100));
}

TEST_F(GradientEditorTest, OffsetsOfVerticalAndDegenerateLines)
{
    gradient->start_point.set(QPointF(200, 50));
    gradient->end_point.set(QPointF(200, 250));
    GradientEditor* item = editor();
    drag(item->stop_handles()[1].get(), QPointF(230, 200));
    // On the vertical line from y = 50 to 250, y = 200 gives 150 / 200 = 0.75.
    EXPECT_NEAR(colors->colors.get()[1].first, 0.75, 0.01);
    doc->undo();

    // Start and end now coincide, so the line has no length to divide by when computing an offset.
    // The first stop must stay at 0 with its handle on the shared point.
    gradient->end_point.set(QPointF(200, 50));
    drag(item->stop_handles()[1].get(), QPointF(250, 120));
    EXPECT_EQ(colors->colors.get()[0].first, 0);
    EXPECT_EQ(item->stop_handles()[0]->pos(), QPointF(200, 50));
}

TEST_F(GradientEditorTest, RadialHighlightFollowsTheStartUntilShown)
{
    gradient->type.set(model::Gradient::Radial);
    GradientEditor* item = editor();
    EXPECT_FALSE(item->highlight_visible());

    drag(item->start_handle(), QPointF(120, 140));
    // While hidden, the highlight moves with the start point, and one undo step covers both.
    EXPECT_EQ(gradient->highlight.get(), gradient->start_point.get());
    EXPECT_NE(gradient->start_point.get(), QPointF(100, 100));
    ASSERT_EQ(doc->undo_stack().count(), 1);
    EXPECT_EQ(last_undo_text(), "Drag Gradient");
    doc->undo();
    EXPECT_EQ(gradient->start_point.get(), QPointF(100, 100));
    EXPECT_EQ(gradient->highlight.get(), QPointF(100, 100));

    click(item->start_handle(), Qt::NoModifier);
    EXPECT_FALSE(item->highlight_visible());
    // Shift is what toggles the highlight; the plain click above changes nothing.
    click(item->start_handle(), Qt::ShiftModifier);
    ASSERT_TRUE(item->highlight_visible());
    EXPECT_EQ(item->highlight_handle()->pos(), QPointF(100, 100));

    drag(item->highlight_handle(), QPointF(130, 110));
    EXPECT_NE(gradient->highlight.get(), QPointF(100, 100));
    // Hiding is expected to put the moved highlight back on the start point as one undoable step,
    // so the index is taken just before the click and compared relatively.
    const int steps = doc->undo_stack().index();
    click(item->highlight_handle(), Qt::ShiftModifier);
    EXPECT_FALSE(item->highlight_visible());
    EXPECT_EQ(gradient->highlight.get(), QPointF(100, 100));
    EXPECT_EQ(doc->undo_stack().index(), steps + 1);
}

TEST_F(GradientEditorTest, LinearNeverShowsTheHighlightAndCtrlKeepsTheDirection)
{
    GradientEditor* item = editor();
    click(item->start_handle(), Qt::ShiftModifier);
    EXPECT_FALSE(item->highlight_visible());
    // Calling it directly has no effect either, so the limit does not depend on the click path.
    item->show_highlight();
    EXPECT_FALSE(item->highlight_visible());

    drag(item->finish_handle(), QPointF(350, 160), Qt::ControlModifier);
    // The drag goes to y = 160, but Ctrl holds the end on the original horizontal direction and
    // lets only its distance change.
    EXPECT_NEAR(gradient->end_point.get().y(), 100, 1e-9);
    EXPECT_GT(gradient->end_point.get().x(), 300);
    EXPECT_EQ(last_undo_text(), "Update end_point");
    // The middle stop at offset 0.5 follows to the midpoint of the new line.
    EXPECT_EQ(item->stop_handles()[1]->pos(), (QPointF(100, 100) + gradient->end_point.get()) / 2);
}

TEST_F(GradientEditorTest, FollowsTheStylerAndTheStops)
{
    GradientEditor* item = editor();
    MoveHandle* kept = item->stop_handles()[1].get();

    // A colour change only moves the handles; a new stop rebuilds them.
    QGradientStops recoloured = three_stops();
    recoloured[1].second = QColor(10, 10, 10);
    colors->colors.set(recoloured);
    // Pointer equality proves the handle was reused. Once the stop count changes, kept may dangle
    // and must not be dereferenced.
    EXPECT_EQ(item->stop_handles()[1].get(), kept);
    QGradientStops four = three_stops();
    // Appended after the stop at 1, so the list is not in offset order when set. The finish
    // handle's index follows the count: 4 - 1 = 3.
    four.push_back({0.75, QColor(1, 2, 3)});
    colors->colors.set(four);
    EXPECT_EQ(item->stop_handles().size(), 4u);
    EXPECT_EQ(item->finish_handle()->data(2).toInt(), 3);

    // With a plain colour the same editor item lives on without a gradient: stop handles go away,
    // and the start handle is hidden with its data(3) cleared.
    fill->use.set(doc->assets()->add_color(QColor(1, 2, 3)));
    EXPECT_EQ(item->gradient(), nullptr);
    EXPECT_TRUE(item->stop_handles().empty());
    EXPECT_FALSE(item->start_handle()->isVisible());
    EXPECT_FALSE(item->start_handle()->data(3).isValid());

    // Going back restores the handles on that same item, with four stops because the colours kept
    // the added one.
    fill->use.set(gradient);
    EXPECT_EQ(item->gradient(), gradient);
    EXPECT_EQ(item->stop_handles().size(), 4u);
    EXPECT_TRUE(item->finish_handle()->isVisible());
}

} // namespace
