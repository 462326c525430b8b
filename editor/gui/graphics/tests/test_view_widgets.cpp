/*
 * Checks the view controls, their link to a canvas, and the click filter for scroll areas, all
 * from outside through signals and named child widgets. Signal spies count emissions, which lets
 * the tests tell an edit in a spin box, which must be announced, from a value pushed in by a
 * setter, which must stay silent. The canvas test joins both directions into a loop that relies on
 * this silence. The filter test presses and releases at chosen pixels to fix how far a click may
 * travel.
 */
#include <QDoubleSpinBox>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/graphics/scroll_area_event_filter.hpp"
#include "editor/gui/graphics/view_transform_widget.hpp"

using namespace kelvane::gui;

namespace {

// Searches all descendants of the widget for one with this type and object name. A miss is
// recorded as a failure and null is returned, since the ASSERT macros of gtest cannot be used in a
// function that returns a value.
template <class T>
T* child(QWidget* widget, const char* name)
{
    T* found = widget->findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
}

TEST(ViewTransformWidgetTest, FormAndEditsInBothDirections)
{
    ViewTransformWidget widget;
    EXPECT_EQ(widget.objectName(), "ViewTransformWidget");
    for ( const char* name : {"btn_view_fit", "btn_zoom_in", "btn_zoom_out", "btn_zoom_reset",
                              "btn_angle_reset", "btn_flip_view"} )
        child<QToolButton>(&widget, name);
    auto zoom = child<QDoubleSpinBox>(&widget, "spin_zoom");
    auto angle = child<QDoubleSpinBox>(&widget, "spin_angle");
    EXPECT_EQ(zoom->value(), 100);
    EXPECT_EQ(zoom->suffix(), "%");
    EXPECT_EQ(child<QToolButton>(&widget, "btn_zoom_reset")->toolTip(), "Reset Zoom");

    QSignalSpy zoom_changed(&widget, &ViewTransformWidget::zoom_changed);
    QSignalSpy angle_changed(&widget, &ViewTransformWidget::angle_changed);

    zoom->setValue(250);
    // The box holds percent and the signal carries a factor, so 250 arrives as 2.5. This is an
    // ASSERT because the next line indexes the recorded emission.
    ASSERT_EQ(zoom_changed.count(), 1);
    EXPECT_DOUBLE_EQ(zoom_changed[0][0].toDouble(), 2.5);
    // Showing the canvas's zoom does not echo back; out-of-range zooms show clamped.
    widget.set_zoom(2.5);
    // 0.001 would be 0.1 percent and shows as 1; 500 would be 50000 percent and shows as 10000.
    widget.set_zoom(0.001);
    EXPECT_EQ(zoom->value(), 1);
    widget.set_zoom(500);
    EXPECT_EQ(zoom->value(), 10000);
    EXPECT_EQ(zoom_changed.count(), 1);

    // Angles are radians in the interface and degrees in the box. The count of 1 after the later
    // edit to 90 also shows that this call emitted nothing.
    widget.set_angle(3 * 3.141592653589793 / 2);
    EXPECT_EQ(angle->value(), 270);
    angle->setValue(90);
    ASSERT_EQ(angle_changed.count(), 1);
    EXPECT_DOUBLE_EQ(angle_changed[0][0].toDouble(), 3.141592653589793 / 2);

    // Puts the box silently at 100, so the reset click has nothing to change and the count stays
    // at 1. The angle still stands at 90, so its reset does emit.
    widget.set_zoom(1);
    child<QToolButton>(&widget, "btn_zoom_reset")->click();
    EXPECT_EQ(zoom_changed.count(), 1);
    child<QToolButton>(&widget, "btn_angle_reset")->click();
    ASSERT_EQ(angle_changed.count(), 2);
    EXPECT_EQ(angle_changed[1][0].toDouble(), 0);

    QSignalSpy zoom_in(&widget, &ViewTransformWidget::zoom_in);
    QSignalSpy flip(&widget, &ViewTransformWidget::flip_view);
    QSignalSpy fit(&widget, &ViewTransformWidget::view_fit);
    child<QToolButton>(&widget, "btn_zoom_in")->click();
    child<QToolButton>(&widget, "btn_flip_view")->click();
    child<QToolButton>(&widget, "btn_view_fit")->click();
    EXPECT_EQ(zoom_in.count(), 1);
    EXPECT_EQ(flip.count(), 1);
    EXPECT_EQ(fit.count(), 1);
    widget.set_flip(false);
    EXPECT_FALSE(child<QToolButton>(&widget, "btn_flip_view")->isChecked());
}

TEST(ViewTransformWidgetTest, DrivesACanvasAndFollowsIt)
{
    ViewTransformWidget widget;
    Canvas canvas;
    canvas.resize(200, 200);
    // These two connections form a loop; it ends because set_zoom on the widget does not emit
    // zoom_changed.
    QObject::connect(&widget, &ViewTransformWidget::zoom_changed, &canvas, &Canvas::set_zoom);
    QObject::connect(&canvas, &Canvas::zoomed, &widget, &ViewTransformWidget::set_zoom);
    QSignalSpy zoom_changed(&widget, &ViewTransformWidget::zoom_changed);
    child<QDoubleSpinBox>(&widget, "spin_zoom")->setValue(250);
    EXPECT_DOUBLE_EQ(canvas.get_zoom_factor(), 2.5);
    EXPECT_EQ(zoom_changed.count(), 1);
    canvas.zoom_in();
    // Starting from 250, anything from 312.5 to 313.5 passes, which leaves room for a box that
    // rounds to whole percent.
    EXPECT_NEAR(child<QDoubleSpinBox>(&widget, "spin_zoom")->value(), 313, 0.5);
    EXPECT_EQ(zoom_changed.count(), 1);
}

TEST(ScrollAreaEventFilterTest, ShortClicksOnlyAndNothingWithoutTarget)
{
    QScrollArea area;
    area.resize(100, 100);
    ScrollAreaEventFilter filter;
    QSignalSpy clicked(&filter, &ScrollAreaEventFilter::clicked);
    // Without a target the filter watches nothing, so even a complete click goes unreported.
    QTest::mouseClick(area.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(clicked.count(), 0);

    filter.set_target(&area);
    EXPECT_TRUE(area.viewport()->testAttribute(Qt::WA_AcceptTouchEvents));
    // A travel of 4 pixels is still a click, reported at the release point; the next pair travels
    // 5 and is not.
    QTest::mousePress(area.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(area.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(14, 10));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toPoint(), QPoint(14, 10));
    QTest::mousePress(area.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(area.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(15, 10));
    EXPECT_EQ(clicked.count(), 1);
    // The right button counts too. 2 across and 3 down is about 3.6 pixels in a straight line but
    // 5 when the axes are added, and 5 was refused above, so the limit cannot be on the sum.
    QTest::mousePress(area.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(area.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(12, 13));
    EXPECT_EQ(clicked.count(), 2);
}

} // namespace
