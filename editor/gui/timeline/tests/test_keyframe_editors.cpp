// The easing curve editor driven by real mouse events, its preset boxes and the dialog.
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "editor/gui/timeline/keyframe_editor_widget.hpp"
#include "editor/gui/timeline/keyframe_transition_widget.hpp"

using namespace kelvane;
using namespace kelvane::gui;
using Transition = model::KeyframeTransition;

namespace {

// Builds one mouse event and delivers it before returning, so a test can read the widget's state
// on the next line. A move without a button is a hover, and a move with the left button is a drag.
void send_mouse(QWidget* widget, QEvent::Type type, QPointF pos,
                Qt::MouseButton button = Qt::NoButton,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Qt reports the buttons held after the event. A release therefore has none, although the
    // button that caused it is still passed separately.
    Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

// The editor has a fixed size of 300 by 200 pixels, which the tests with written-out pixel
// positions depend on.
class CurveEditor : public testing::Test
{
protected:
    CurveEditor() { editor.resize(300, 200); }

    /// Hovers, presses and drags the handle nearest to the start point to the end point.
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The hover comes before the press, as with a real pointer. The modifiers go on the
        // dragging move alone, so the limits they set apply to that move.
        send_mouse(&editor, QEvent::MouseMove, from);
        send_mouse(&editor, QEvent::MouseButtonPress, from, Qt::LeftButton);
        send_mouse(&editor, QEvent::MouseMove, to, Qt::LeftButton, modifiers);
        send_mouse(&editor, QEvent::MouseButtonRelease, to, Qt::LeftButton);
    }

    KeyframeTransitionWidget editor;
};

TEST_F(CurveEditor, OvershootWidensTheMargins)
{
    Transition overshoot(Transition::Overshoot, Transition::Overshoot);
    editor.set_target(&overshoot);
    EXPECT_NEAR(editor.overshoot(), 1. / 3, 1e-9);
    // The curve may reach a third beyond both 0 and 1, which makes the range 5/3 high. The margin
    // is a share of the widget's height: 1/3 divided by 5/3 is 0.2.
    EXPECT_NEAR(editor.y_margin(), 0.2, 1e-9);

    KeyframeTransitionWidget plain;
    Transition ease(Transition::Ease, Transition::Ease);
    plain.set_target(&ease);
    EXPECT_EQ(plain.overshoot(), 0);
    EXPECT_EQ(plain.y_margin(), 0);

    // A margin set by hand moves the value 1 down, and a later plain target keeps it.
    plain.resize(300, 200);
    const double top_of_one = plain.map_from_value({0, 1}).y();
    plain.set_y_margin(0.25);
    EXPECT_EQ(plain.y_margin(), 0.25);
    // Pixel rows count downwards, so a margin of 0.25 on a height of 200 adds 50 to the y of value
    // 1.
    EXPECT_NEAR(plain.map_from_value({0, 1}).y(), top_of_one + 0.25 * 200, 1e-9);
    plain.set_target(&ease);
    EXPECT_EQ(plain.y_margin(), 0.25);
}

TEST_F(CurveEditor, DragLimits)
{
    Transition overshoot(Transition::Overshoot, Transition::Overshoot);
    editor.set_target(&overshoot);
    // The editor changes the target in place, so the results are read from the local transition.
    // The pixel position is worked out again after each drag, because the handle has moved.
    QPointF after = editor.map_from_value(overshoot.after());

    // Far above the widget, the handle stops at the limit. With Control held that is the value 1,
    // and without it, in the next drag, it is 1 plus the overshoot of 1/3, or 4/3.
    drag(after, {after.x(), -1000}, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(overshoot.after().y(), 1);
    after = editor.map_from_value(overshoot.after());
    drag(after, {after.x(), -1000});
    EXPECT_NEAR(overshoot.after().y(), 4. / 3, 1e-9);
    after = editor.map_from_value(overshoot.after());
    // Sideways there is no overshoot: x stops at 1 even for a target that may go beyond it
    // vertically.
    drag(after, {1000, after.y()});
    EXPECT_DOUBLE_EQ(overshoot.after().x(), 1);

    KeyframeTransitionWidget plain;
    plain.resize(300, 200);
    Transition linear(Transition::Linear, Transition::Linear);
    plain.set_target(&linear);
    QPointF before = plain.map_from_value(linear.before());
    send_mouse(&plain, QEvent::MouseMove, before);
    send_mouse(&plain, QEvent::MouseButtonPress, before, Qt::LeftButton);
    // Handle 1 is the before handle, 2 the after handle and 0 means none. The events are sent one
    // by one because drag() works on the fixture's editor and would have released the handle
    // before this check.
    ASSERT_EQ(plain.selected_handle(), 1);
    send_mouse(&plain, QEvent::MouseMove, {-1000, -1000}, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(linear.before().x(), 0);
    // This target has no overshoot, so y stops at 1 without any modifier.
    EXPECT_DOUBLE_EQ(linear.before().y(), 1);
}

TEST_F(CurveEditor, HoverPicksTheNearestHandle)
{
    Transition ease(Transition::Ease, Transition::Ease);
    editor.set_target(&ease);
    EXPECT_EQ(editor.highlighted_handle(), 0);

    // Far in the corner near the end point, the after handle is nearer.
    send_mouse(&editor, QEvent::MouseMove, {299, 0});
    EXPECT_EQ(editor.highlighted_handle(), 2);
    // The bottom left corner is where the curve starts, at value 0, 0, so the before handle is the
    // nearer one there.
    send_mouse(&editor, QEvent::MouseMove, {0, 199});
    EXPECT_EQ(editor.highlighted_handle(), 1);
    send_mouse(&editor, QEvent::MouseButtonPress, {0, 199}, Qt::LeftButton);
    EXPECT_EQ(editor.selected_handle(), 1);
    send_mouse(&editor, QEvent::MouseButtonRelease, {0, 199}, Qt::LeftButton);
    EXPECT_EQ(editor.selected_handle(), 0);

    // Equally near both handles: the after handle.
    Transition symmetric({0.25, 0.5}, {0.75, 0.5});
    editor.set_target(&symmetric);
    // The middle of the widget is the value 0.5, 0.5. The handles at x 0.25 and 0.75 are each a
    // quarter of the width away, or 75 pixels, so only the tie rule decides.
    send_mouse(&editor, QEvent::MouseMove, {150, 100});
    EXPECT_EQ(editor.highlighted_handle(), 2);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&editor, &leave);
    EXPECT_EQ(editor.highlighted_handle(), 0);
}

TEST_F(CurveEditor, HoldTargetIgnoresTheMouse)
{
    Transition hold(Transition::Ease, Transition::Ease);
    hold.set_hold(true);
    // Copied after the hold flag is set, so the comparison at the end covers the flag as well as
    // both handles.
    Transition before_drag = hold;
    editor.set_target(&hold);
    QPointF handle = editor.map_from_value(hold.before());
    drag(handle, {0, 0});
    EXPECT_EQ(editor.highlighted_handle(), 0);
    EXPECT_EQ(editor.selected_handle(), 0);
    EXPECT_EQ(hold, before_drag);
}

TEST(KeyframeEditor, BoxesFollowTheCurveAndPresetsApply)
{
    KeyframeEditorWidget widget;
    EXPECT_EQ(widget.objectName(), "kelvane__gui__KeyframeEditorWidget");
    ASSERT_EQ(widget.combo_before()->count(), 6);
    // The same place in the two boxes has a different text, as presets are named by the side they
    // shape.
    EXPECT_EQ(widget.combo_before()->itemText(2), "Ease In");
    EXPECT_EQ(widget.combo_after()->itemText(2), "Ease Out");
    EXPECT_EQ(widget.combo_before()->itemText(4), "Anticipate");
    EXPECT_EQ(widget.combo_after()->itemText(4), "Overshoot");

    Transition transition(Transition::Ease, Transition::Linear);
    widget.set_target(&transition);
    // The index in a box is the preset's enum value, so the order of the entries must match the
    // enum.
    EXPECT_EQ(widget.combo_before()->currentIndex(), int(Transition::Ease));
    EXPECT_EQ(widget.combo_after()->currentIndex(), int(Transition::Linear));

    // Dragging a preset handle elsewhere makes it custom.
    KeyframeTransitionWidget* curve = widget.bezier_editor();
    curve->resize(300, 200);
    QPointF before = curve->map_from_value(transition.before());
    send_mouse(curve, QEvent::MouseMove, before);
    send_mouse(curve, QEvent::MouseButtonPress, before, Qt::LeftButton);
    // The offset takes the handle to a point that belongs to no preset, and the box must then show
    // Custom.
    send_mouse(curve, QEvent::MouseMove, before + QPointF(13, -37), Qt::LeftButton);
    send_mouse(curve, QEvent::MouseButtonRelease, before + QPointF(13, -37), Qt::LeftButton);
    EXPECT_EQ(widget.combo_before()->currentIndex(), int(Transition::Custom));

    // A user's choice of Hold sets the flag; another preset clears it and places the handle.
    widget.preset_after(int(Transition::Hold));
    EXPECT_TRUE(transition.hold());
    // Hold is a flag beside the handles and does not move them, so the box still shows the Linear
    // handle it had before.
    EXPECT_EQ(widget.combo_after()->currentIndex(), int(Transition::Linear));
    widget.preset_after(int(Transition::Fast));
    EXPECT_FALSE(transition.hold());
    EXPECT_EQ(transition.after_descriptive(), Transition::Fast);
}

// The dialog works on its own copy. A caller has to take the result from transition(), and the
// transition passed in stays as it was.
TEST(KeyframeEditor, DialogEditsACopy)
{
    Transition original(Transition::Ease, Transition::Ease);
    KeyframeEditorDialog dialog(original);
    dialog.editor()->preset_before(int(Transition::Fast));
    EXPECT_EQ(dialog.transition().before_descriptive(), Transition::Fast);
    EXPECT_EQ(original.before_descriptive(), Transition::Ease);
}

} // namespace
