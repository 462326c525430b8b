/*
 * Checks the stroke widget from two sides: the pen it reports and the strokes it edits. Shape
 * controls such as width, cap, join and miter limit reach the target strokes only while a current
 * stroke is set, whereas colour needs targets alone. Locked strokes are passed over, and an edit
 * of several strokes is one undo step. The pen choices can also be saved to the settings, from
 * which a newly built widget starts.
 */
#include "editor/gui/widgets/style/stroke_style_widget.hpp"
#include "editor/gui/widgets/style/color_selector.hpp"
#include "style_fixture.hpp"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kelvane;
using gui::StrokeStyleWidget;

namespace {

struct StrokeStyleWidgetTest : ::testing::Test
{
    // Declared before the widget, because its constructor already reads the saved pen values.
    style_test::ToolSettings settings;
    style_test::StyledDocument doc;
    model::Layer* locked_layer = nullptr;
    model::Stroke* second = nullptr;
    model::Stroke* locked = nullptr;
    StrokeStyleWidget widget;

    void SetUp() override
    {
        second = static_cast<model::Stroke*>(
            doc.layer->shapes.insert(std::make_unique<model::Stroke>(&doc.document)));
        auto layer = std::make_unique<model::Layer>(&doc.document);
        locked_layer = layer.get();
        locked = static_cast<model::Stroke*>(
            layer->shapes.insert(std::make_unique<model::Stroke>(&doc.document)));
        // The lock is set while the local pointer still owns the layer; after the move only the
        // borrowed pointers reach it.
        layer->locked.set(true);
        doc.layers.push_back(std::move(layer));
        doc.document.undo_stack().clear();
    }

    template <class T>
    T* child(const char* name)
    {
        auto widget_child = widget.findChild<T*>(QString::fromLatin1(name));
        // The name is printed on failure, since a null result alone would not tell which child was
        // missing.
        EXPECT_TRUE(widget_child) << name;
        return widget_child;
    }

    // The locked stroke is included on purpose, so tests can show that edits leave it alone.
    void select_all()
    {
        widget.set_targets({doc.stroke, second, locked});
        widget.set_current(doc.stroke);
    }

    QUndoStack& undo() { return doc.document.undo_stack(); }
};

} // namespace

TEST_F(StrokeStyleWidgetTest, DefaultPen)
{
    QPen pen = widget.pen_style();
    EXPECT_EQ(pen.color(), QColor(Qt::black));
    EXPECT_EQ(pen.widthF(), 1);
    EXPECT_EQ(pen.style(), Qt::SolidLine);
    EXPECT_EQ(pen.capStyle(), Qt::RoundCap);
    EXPECT_EQ(pen.joinStyle(), Qt::RoundJoin);
    EXPECT_EQ(pen.miterLimit(), 4);
    // The default join is round, and a miter limit has no effect on it.
    EXPECT_FALSE(child<QDoubleSpinBox>("spin_miter")->isEnabled());
    EXPECT_EQ(child<QTabWidget>("tab_widget")->count(), 2);
}

TEST_F(StrokeStyleWidgetTest, JoinSkipsLockedStrokesInOneStep)
{
    select_all();
    EXPECT_EQ(undo().count(), 0);
    child<QToolButton>("button_join_bevel")->click();
    ASSERT_EQ(undo().count(), 1);
    EXPECT_EQ(undo().text(0), "Set Line Join");
    EXPECT_EQ(doc.stroke->join.get(), model::Stroke::BevelJoin);
    EXPECT_EQ(second->join.get(), model::Stroke::BevelJoin);
    EXPECT_EQ(locked->join.get(), model::Stroke::RoundJoin);
    undo().undo();
    EXPECT_EQ(doc.stroke->join.get(), model::Stroke::RoundJoin);
    EXPECT_EQ(second->join.get(), model::Stroke::RoundJoin);

    // The miter limit is editable with the miter join only.
    child<QToolButton>("button_join_miter")->click();
    EXPECT_TRUE(child<QDoubleSpinBox>("spin_miter")->isEnabled());
    child<QToolButton>("button_cap_square")->click();
    EXPECT_EQ(second->cap.get(), model::Stroke::SquareCap);
    EXPECT_EQ(widget.pen_style().capStyle(), Qt::SquareCap);
    // Undoing the bevel left one command at index 0. The miter click discards that command and
    // adds its own, and the square cap adds another: 1 - 1 + 1 + 1 = 2.
    EXPECT_EQ(undo().count(), 2);
}

TEST_F(StrokeStyleWidgetTest, WidthDragIsOneStepAndFollowsUndo)
{
    select_all();
    auto spin = child<QDoubleSpinBox>("spin_stroke_width");
    // Four values in a row imitate a drag; they must merge into one command that ends at 5 and
    // undoes straight back to 1.
    for ( double w : {2.0, 3.0, 4.0, 5.0} )
        spin->setValue(w);
    emit spin->editingFinished();
    ASSERT_EQ(undo().count(), 1);
    EXPECT_EQ(undo().text(0), "Set Line Width");
    EXPECT_FLOAT_EQ(second->width.get(), 5);
    EXPECT_FLOAT_EQ(locked->width.get(), 1);

    // Undo reaches the spin box through the current stroke, without a new command.
    undo().undo();
    EXPECT_EQ(spin->value(), 1);
    EXPECT_EQ(undo().count(), 1);
    // Count 1 with index 0 means the command is still available to redo. Had the spin box pushed a
    // command while following the undo, the index would be 1.
    EXPECT_EQ(undo().index(), 0);
}

TEST_F(StrokeStyleWidgetTest, WithoutCurrentOnlyColourApplies)
{
    widget.set_targets({doc.stroke, second});
    child<QToolButton>("button_cap_butt")->click();
    widget.set_stroke_width(7);
    child<QToolButton>("button_join_miter")->click();
    child<QDoubleSpinBox>("spin_miter")->setValue(9);
    // With targets but no current stroke, these controls change only the widget's own pen, so
    // nothing reaches the undo stack.
    EXPECT_EQ(undo().count(), 0);
    EXPECT_EQ(widget.pen_style().capStyle(), Qt::FlatCap);
    EXPECT_EQ(widget.pen_style().widthF(), 7);

    QSignalSpy colour(&widget, &StrokeStyleWidget::color_changed);
    widget.set_color(QColor(1, 2, 3));
    EXPECT_EQ(doc.stroke->color.get(), QColor(1, 2, 3));
    EXPECT_EQ(second->color.get(), QColor(1, 2, 3));
    EXPECT_EQ(undo().count(), 1);
    EXPECT_EQ(undo().text(0), "Update Stroke Color");
    // At least one signal is required, not an exact number, so repeated notifications for one
    // change are accepted.
    EXPECT_GE(colour.count(), 1);

    widget.findChild<gui::ColorSelector*>("color_selector")
        ->findChild<QToolButton*>("btn_clear")
        ->click();
    EXPECT_FALSE(doc.stroke->visible.get());
    EXPECT_EQ(undo().text(1), "Clear Line Color");
}

TEST_F(StrokeStyleWidgetTest, GradientStopEditsOnlyThatStop)
{
    doc.stroke->use.set(doc.gradient);
    second->use.set(doc.gradient);
    widget.set_targets({doc.stroke, second});
    // A fill is not one of the target strokes, so no current stroke is chosen.
    widget.set_gradient_stop(doc.fill, 2);
    EXPECT_EQ(widget.current(), nullptr);

    // Stops are counted from 0, so index 2 is the last of the three, blue.
    widget.set_gradient_stop(doc.stroke, 2);
    EXPECT_EQ(widget.current(), doc.stroke);
    EXPECT_EQ(widget.current_color(), QColor(Qt::blue));
    widget.set_color(QColor(7, 7, 7));
    EXPECT_EQ(doc.colors->colors.get(),
              (QGradientStops{{0, Qt::red}, {0.5, Qt::green}, {1, QColor(7, 7, 7)}}));
    // The stroke's plain colour takes the new value as well, while its link to the gradient is
    // kept.
    EXPECT_EQ(doc.stroke->color.get(), QColor(7, 7, 7));
    EXPECT_EQ(doc.stroke->use.get(), doc.gradient);
}

TEST_F(StrokeStyleWidgetTest, SettingsRoundTrip)
{
    child<QToolButton>("button_cap_butt")->click();
    child<QToolButton>("button_join_miter")->click();
    widget.set_stroke_width(3.5);
    child<QDoubleSpinBox>("spin_miter")->setValue(6);
    widget.save_settings();
    {
        // A second widget sees only what was saved, so matching values prove they went through the
        // settings and not through the first widget's state.
        StrokeStyleWidget again;
        QPen pen = again.pen_style();
        EXPECT_EQ(pen.capStyle(), Qt::FlatCap);
        EXPECT_EQ(pen.joinStyle(), Qt::MiterJoin);
        EXPECT_EQ(pen.widthF(), 3.5);
        EXPECT_EQ(pen.miterLimit(), 6);
    }
    // The settings instance is shared, so the values that the DefaultPen test expects are written
    // back: width 1, miter limit 4, round cap and round join.
    auto& s = app::settings::Settings::instance();
    s.set_value("tools", "stroke_width", 1.0);
    s.set_value("tools", "stroke_miter", 4.0);
    s.set_value("tools", "stroke_cap", int(Qt::RoundCap));
    s.set_value("tools", "stroke_join", int(Qt::RoundJoin));
}

TEST_F(StrokeStyleWidgetTest, DeletedStrokesAreDropped)
{
    // The stroke is not inserted into a layer, so this pointer is its only owner and reset()
    // really destroys it.
    auto doomed = std::make_unique<model::Stroke>(&doc.document);
    widget.set_targets({doomed.get(), second});
    widget.set_current(doomed.get());
    doomed.reset();
    EXPECT_EQ(widget.current(), nullptr);
    // The colour must reach the surviving target without touching the deleted one, so the target
    // list has to forget it too, not just the current stroke.
    widget.set_color(QColor(3, 3, 3));
    EXPECT_EQ(second->color.get(), QColor(3, 3, 3));
}
