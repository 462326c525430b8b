/*
 * Drives the fill colour widget against a small document and judges it by the fills' properties,
 * the colour it shows and the undo stack. Targets are the fills an edit is written to, while the
 * current fill is the one whose colour is shown and followed. Tests empty the undo stack after
 * their preparation, so the counts they check belong to the widget's own edits.
 */
#include "editor/gui/widgets/style/fill_style_widget.hpp"
#include "style_fixture.hpp"

#include "editor/core/model/assets/named_color.hpp"

#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kelvane;
using gui::FillStyleWidget;

namespace {

struct FillStyleWidgetTest : ::testing::Test
{
    // Members are built in this order and destroyed in reverse, so the settings and the document
    // outlive the widget that refers to them.
    style_test::ToolSettings settings;
    style_test::StyledDocument doc;
    model::Fill* second = nullptr;
    FillStyleWidget widget;

    void SetUp() override
    {
        // The layer takes ownership and the returned pointer is borrowed; the cast holds because a
        // Fill was just passed in.
        second = static_cast<model::Fill*>(
            doc.layer->shapes.insert(std::make_unique<model::Fill>(&doc.document)));
        doc.document.undo_stack().clear();
    }

    QUndoStack& undo() { return doc.document.undo_stack(); }
    QSlider* slider(const char* name)
    {
        return widget.findChild<QSlider*>(QString::fromLatin1(name));
    }
};

} // namespace

TEST_F(FillStyleWidgetTest, SliderDragIsOneStepOverEveryFill)
{
    widget.set_targets({doc.fill, second});
    widget.set_current(doc.fill);
    EXPECT_EQ(widget.current_color(), QColor(10, 20, 30));
    EXPECT_EQ(undo().count(), 0);

    QSlider* value = slider("slider_hsv_value");
    for ( int v : {60, 90, 120} )
        value->setValue(v);
    // setValue() does not emit sliderReleased, so the end of the drag is signalled by hand. The
    // values 60, 90 and 120 must leave one command that carries the last of them.
    emit value->sliderReleased();
    ASSERT_EQ(undo().count(), 1);
    EXPECT_EQ(undo().text(0), "Update Fill Color");
    EXPECT_EQ(doc.fill->color.get(), widget.current_color());
    EXPECT_EQ(second->color.get(), widget.current_color());
    EXPECT_EQ(widget.current_color().value(), 120);

    // Undo reaches the selector through the current fill without a new command.
    undo().undo();
    EXPECT_EQ(widget.current_color(), QColor(10, 20, 30));
    EXPECT_EQ(undo().count(), 1);
}

TEST_F(FillStyleWidgetTest, FollowsColourAndUseOnly)
{
    model::NamedColor* named = doc.document.assets()->add_color(QColor(1, 1, 1));
    doc.fill->use.set(named);
    widget.set_current(doc.fill);
    EXPECT_EQ(widget.current_color(), QColor(1, 1, 1));

    undo().clear();
    // A linked gradient shows its first stop, which is red.
    doc.fill->use.set(doc.gradient);
    EXPECT_EQ(widget.current_color(), QColor(Qt::red));
    doc.fill->use.set(nullptr);
    widget.set_current_color(QColor(9, 9, 9));
    // The widget has no targets here, so 9, 9, 9 is only displayed. Refreshing on an opacity
    // change would replace it with the fill's own colour.
    doc.fill->opacity.set(0.5f);
    EXPECT_EQ(widget.current_color(), QColor(9, 9, 9));
    doc.fill->color.set(QColor(2, 2, 2));
    EXPECT_EQ(widget.current_color(), QColor(2, 2, 2));

    // Without a current fill the shown colour stays and the old fill is no longer followed.
    QSignalSpy changed(&widget, &gui::ColorSelector::current_color_changed);
    widget.set_current(nullptr);
    doc.fill->color.set(QColor(3, 3, 3));
    EXPECT_EQ(widget.current_color(), QColor(2, 2, 2));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(undo().count(), 0);
}

TEST_F(FillStyleWidgetTest, CommitNeedsACurrentFill)
{
    widget.set_targets({doc.fill, second});
    widget.set_current_color(QColor(4, 4, 4));
    EXPECT_EQ(second->color.get(), QColor(4, 4, 4));
    // Taken after the colour edit, so the next check isolates what the commit adds: nothing, as
    // there is no current fill.
    int steps = undo().count();
    widget.commit_target_color();
    EXPECT_EQ(undo().count(), steps);
    EXPECT_EQ(steps, 1);
}

TEST_F(FillStyleWidgetTest, ClearSkipsLockedFills)
{
    auto layer = std::make_unique<model::Layer>(&doc.document);
    auto locked = static_cast<model::Fill*>(
        layer->shapes.insert(std::make_unique<model::Fill>(&doc.document)));
    // The lock sits on the layer, not on the fill, and is set before the move below empties the
    // pointer.
    layer->locked.set(true);
    doc.layers.push_back(std::move(layer));
    undo().clear();

    // The locked fill comes first, so stopping at it instead of passing over it would leave
    // doc.fill visible and fail the test.
    widget.set_targets({locked, doc.fill});
    widget.findChild<QToolButton*>("btn_clear")->click();
    EXPECT_EQ(undo().count(), 1);
    EXPECT_EQ(undo().text(0), "Clear Fill Color");
    EXPECT_FALSE(doc.fill->visible.get());
    EXPECT_TRUE(locked->visible.get());
}

TEST_F(FillStyleWidgetTest, GradientStopKeepsTheSelectedFills)
{
    doc.fill->use.set(doc.gradient);
    second->use.set(doc.gradient);
    widget.set_targets({doc.fill, second});
    // A stroke is not among the target fills, so it does not become current.
    widget.set_gradient_stop(doc.stroke, 1);
    EXPECT_EQ(widget.current(), nullptr);
    widget.set_gradient_stop(doc.fill, 0);
    EXPECT_EQ(widget.current(), doc.fill);
    EXPECT_EQ(widget.current_color(), QColor(Qt::red));
    widget.set_current_color(QColor(8, 8, 8));
    widget.commit_target_color();
    // Only stop 0 changes, from red to 8, 8, 8; green and blue stay. The plain colour of the other
    // target fill is written too.
    EXPECT_EQ(doc.colors->colors.get(),
              (QGradientStops{{0, QColor(8, 8, 8)}, {0.5, Qt::green}, {1, Qt::blue}}));
    EXPECT_EQ(second->color.get(), QColor(8, 8, 8));
}
