/*
 * Drives ColorSelector through its child controls, found by object name, and through its public
 * calls. The first tests check that the controls agree on one colour and which user actions merely
 * change it and which commit it. The later ones read and write a styled document and use its undo
 * stack to see how edits are grouped. Most user actions are imitated by emitting a child's signal,
 * so renaming a child in the form breaks these tests.
 */
#include "editor/gui/widgets/style/color_selector.hpp"
#include "style_fixture.hpp"

#include "compat/color_widgets/color_line_edit.hpp"
#include "compat/color_widgets/color_palette_widget.hpp"
#include "compat/color_widgets/color_selector.hpp"
#include "compat/color_widgets/color_wheel.hpp"
#include "compat/color_widgets/hue_slider.hpp"
#include "editor/core/model/assets/named_color.hpp"

#include <QComboBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QStackedWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kelvane;
using gui::ColorSelector;

namespace {

struct ColorSelectorTest : ::testing::Test
{
    // Declared ahead of selector, so it is constructed first and destroyed last; the selector
    // takes its starting colours from the settings when it is built.
    style_test::ToolSettings settings;

    template <class T = QSlider>
    T* child(const char* name)
    {
        // The lookup needs both the object name and the type to match. A miss is reported with the
        // name, which identifies the control before the null pointer reaches the caller.
        auto widget = selector.findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(widget) << name;
        return widget;
    }

    int slider(const char* name) { return child(name)->value(); }
    static QColor color_at(const QSignalSpy& spy, int i) { return spy.at(i).at(0).value<QColor>(); }

    ColorSelector selector;
};

} // namespace

TEST_F(ColorSelectorTest, StartsFromSettingsAndSavesOpaque)
{
    EXPECT_EQ(selector.current_color(), QColor("#ffffff"));
    EXPECT_EQ(selector.secondary_color(), QColor("#000000"));

    // The alpha of 128 must not reach the settings, which hold plain #rrggbb text.
    selector.set_current_color(QColor(255, 0, 0, 128));
    selector.set_secondary_color(QColor(1, 2, 3));
    selector.save_settings();
    EXPECT_EQ(app::settings::get<QString>("tools", "color_main"), "#ff0000");
    EXPECT_EQ(app::settings::get<QString>("tools", "color_secondary"), "#010203");
    // The settings instance is shared by the whole process, so the starting colours are put back
    // for tests that run later.
    app::settings::Settings::instance().set_value("tools", "color_main", "#ffffff");
    app::settings::Settings::instance().set_value("tools", "color_secondary", "#000000");
}

TEST_F(ColorSelectorTest, OneSliderUpdatesEveryControl)
{
    // Set before the spies exist, so that they count nothing but the slider's effect.
    selector.set_current_color(QColor(255, 128, 64));
    QSignalSpy changed(&selector, &ColorSelector::current_color_changed);
    QSignalSpy committed(&selector, &ColorSelector::current_color_committed);

    child("slider_rgb_r")->setValue(0);
    // Red goes from 255 to 0 and the others stay. The result has hue 150 and full saturation,
    // which the HSV controls must show below.
    QColor expected(0, 128, 64);
    EXPECT_EQ(selector.current_color(), expected);
    // Exactly one signal, although the other controls move as well: their own change signals must
    // not be reported as further edits.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QColor>(), expected);
    // Moving a slider is a preview; the commit belongs to its release.
    EXPECT_EQ(committed.count(), 0);

    EXPECT_EQ(slider("slider_rgb_g"), 128);
    EXPECT_EQ(slider("slider_hsv_hue"), expected.hsvHue());
    EXPECT_EQ(slider("slider_hsv_sat"), expected.hsvSaturation());
    EXPECT_EQ(slider("slider_hsl_light"), expected.lightness());
    EXPECT_EQ(slider("slider_cmyk_c"), expected.cyan());
    EXPECT_EQ(slider("slider_cmyk_k"), expected.black());
    EXPECT_EQ(slider("slider_alpha"), 255);
    EXPECT_EQ(child<QSpinBox>("spinBox_8")->value(), 0);
    EXPECT_EQ(child<QSpinBox>("spinBox")->value(), expected.hsvHue());
    EXPECT_EQ(child<color_widgets::ColorLineEdit>("color_line_edit")->color(), expected);
    // Compared through rgb(), because QColor's == also compares the colour model: a colour held as
    // HSV differs from the same one held as RGB.
    EXPECT_EQ(child<color_widgets::ColorWheel>("color_hsv")->color().rgb(), expected.rgb());
    EXPECT_EQ(child<color_widgets::ColorWheel>("color_hsl")->color().rgb(), expected.rgb());

    // A spin box drives its slider and so the colour.
    child<QSpinBox>("spinBox_10")->setValue(200);
    // The field drives the blue channel, so 64 becomes 200 and red and green stay.
    EXPECT_EQ(selector.current_color(), QColor(0, 128, 200));
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(ColorSelectorTest, GreyKeepsTheHue)
{
    QColor blue(0, 0, 255);
    selector.set_current_color(blue);
    // A grey has no hue, and QColor reports -1 for it. The sliders have to stay at blue's 240, so
    // that raising the saturation again leads back to blue.
    selector.set_current_color(QColor(128, 128, 128));
    EXPECT_EQ(slider("slider_hsv_hue"), blue.hsvHue());
    EXPECT_EQ(slider("slider_hsl_hue"), blue.hsvHue());
    EXPECT_EQ(slider("slider_hsv_sat"), 0);
    EXPECT_EQ(slider("slider_hsl_sat"), 0);
}

TEST_F(ColorSelectorTest, AlphaOfPicksAndCommitPoints)
{
    selector.set_current_color(QColor(10, 20, 30, 100));
    QSignalSpy committed(&selector, &ColorSelector::current_color_committed);

    // A wheel pick keeps the alpha; a typed colour brings its own and commits when the
    // typing is over.
    auto wheel = child<color_widgets::ColorWheel>("color_hsv");
    // The wheel's colour is opaque, yet the result must carry the alpha of 100 set above.
    emit wheel->colorSelected(QColor(0, 255, 0));
    EXPECT_EQ(selector.current_color(), QColor(0, 255, 0, 100));
    EXPECT_EQ(committed.count(), 0);
    auto line = child<color_widgets::ColorLineEdit>("color_line_edit");
    emit line->colorEdited(QColor(1, 2, 3, 40));
    EXPECT_EQ(selector.current_color(), QColor(1, 2, 3, 40));
    EXPECT_EQ(committed.count(), 0);
    emit line->colorEditingFinished(QColor(1, 2, 3, 40));
    ASSERT_EQ(committed.count(), 1);

    // A palette pick brings its alpha and commits too.
    emit child<color_widgets::ColorPaletteWidget>("palette_widget")
        ->currentColorChanged(QColor(1, 2, 3, 40));
    EXPECT_EQ(selector.current_color(), QColor(1, 2, 3, 40));
    ASSERT_EQ(committed.count(), 2);

    // Releasing a slider, leaving a spin box and releasing a wheel each commit.
    emit child("slider_cmyk_m")->sliderReleased();
    // Neither signal changes the value; finishing the edit is what commits.
    emit child<QSpinBox>("spinBox_4")->editingFinished();
    emit wheel->editingFinished();
    ASSERT_EQ(committed.count(), 5);
    // Entry 0 is the typed colour's commit, counted above. Entries 1 to 4 come from the palette,
    // the slider, the spin box and the wheel, and carry the same colour with its alpha of 40.
    for ( int i = 1; i < 5; i++ )
        EXPECT_EQ(color_at(committed, i), QColor(1, 2, 3, 40));
}

TEST_F(ColorSelectorTest, ModeComboClearsOrCommits)
{
    selector.set_current_color(QColor(5, 6, 7));
    QSignalSpy committed(&selector, &ColorSelector::current_color_committed);
    QSignalSpy cleared(&selector, &ColorSelector::current_color_cleared);
    auto combo = child<QComboBox>("combo_box");
    auto stack = child<QStackedWidget>("tab_6");

    // activated is emitted by hand because QComboBox sends it for a user's choice and not for
    // setCurrentIndex. Entry 5 stands for no colour, so it clears instead of committing.
    emit combo->activated(5);
    EXPECT_EQ(stack->currentIndex(), 5);
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_EQ(committed.count(), 0);

    // Going to a colour page commits the unchanged colour, which gives a cleared style its colour
    // back.
    emit combo->activated(3);
    EXPECT_EQ(stack->currentIndex(), 3);
    ASSERT_EQ(committed.count(), 1);
    EXPECT_EQ(color_at(committed, 0), QColor(5, 6, 7));

    child<QToolButton>("btn_clear")->click();
    EXPECT_EQ(cleared.count(), 2);
}

TEST_F(ColorSelectorTest, SwapColours)
{
    selector.set_current_color(Qt::white);
    selector.set_secondary_color(Qt::black);
    // Both signals write into one list, so their order is checked too: the current colour is
    // reported before the secondary one.
    QStringList order;
    QObject::connect(&selector, &ColorSelector::current_color_changed,
                     [&](const QColor& c) { order << "changed " + c.name(); });
    QObject::connect(&selector, &ColorSelector::secondary_color_changed,
                     [&](const QColor& c) { order << "secondary " + c.name(); });
    child<QToolButton>("color_swap")->click();
    EXPECT_EQ(selector.current_color(), QColor(Qt::black));
    EXPECT_EQ(selector.secondary_color(), QColor(Qt::white));
    EXPECT_EQ(order, (QStringList{"changed #000000", "secondary #ffffff"}));

    selector.hide_secondary();
    // isHidden tells whether the widget itself was hidden; isVisible would be false for any child
    // here, as the selector is never shown.
    EXPECT_TRUE(child<color_widgets::ColorSelector>("color_preview_secondary")->isHidden());
    EXPECT_TRUE(child<QToolButton>("color_swap")->isHidden());
}

TEST_F(ColorSelectorTest, ReadsStylers)
{
    style_test::StyledDocument doc;
    // With no style linked the stop index has no effect and the plain colour is read.
    selector.from_styler(doc.fill, 0);
    EXPECT_EQ(selector.current_color(), QColor(10, 20, 30));

    doc.fill->use.set(doc.gradient);
    struct Case
    {
        int stop;
        QColor color;
    };
    // The index is clamped to the three stops: 7 gives the last one, blue, and -1 the first, red,
    // while 1 is the middle one, green.
    for ( Case c : {Case{7, Qt::blue}, Case{-1, Qt::red}, Case{1, Qt::green}} )
    {
        selector.from_styler(doc.fill, c.stop);
        EXPECT_EQ(selector.current_color(), c.color) << c.stop;
    }

    // A gradient without a colour list falls back to the styler's own colour.
    doc.gradient->colors.set(nullptr);
    selector.from_styler(doc.fill, 1);
    EXPECT_EQ(selector.current_color(), QColor(10, 20, 30));

    model::NamedColor* named = doc.document.assets()->add_color(QColor(9, 9, 9));
    doc.stroke->use.set(named);
    selector.from_styler(doc.stroke, 0);
    EXPECT_EQ(selector.current_color(), QColor(9, 9, 9));
    // A null styler leaves the colour from the step before in place.
    selector.from_styler(nullptr, 0);
    EXPECT_EQ(selector.current_color(), QColor(9, 9, 9));
}

TEST_F(ColorSelectorTest, WritesStylersAsOneStep)
{
    style_test::StyledDocument doc;
    QUndoStack& undo = doc.document.undo_stack();
    doc.fill->use.set(doc.gradient);
    // Hidden so that the second write can show that painting a styler makes it visible again.
    doc.stroke->visible.set(false);
    selector.set_current_color(QColor(1, 2, 3));

    // Stop 1 of the gradient and the styler's own colour change; nothing else.
    selector.apply_to_targets("Update Fill", {doc.fill}, 1, true);
    // The gradient's colour list and the fill are separate objects, yet their changes form one
    // step.
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(doc.colors->colors.get(),
              (QGradientStops{{0, Qt::red}, {0.5, QColor(1, 2, 3)}, {1, Qt::blue}}));
    EXPECT_EQ(doc.fill->color.get(), QColor(1, 2, 3));
    EXPECT_EQ(doc.fill->use.get(), doc.gradient);

    // A negative stop unlinks the gradient in the same step; hidden stylers show again.
    selector.set_current_color(QColor(4, 5, 6));
    selector.apply_to_targets("Update Style", {doc.fill, doc.stroke}, -1, true);
    EXPECT_EQ(undo.count(), 2);
    EXPECT_EQ(doc.fill->use.get(), nullptr);
    EXPECT_EQ(doc.fill->color.get(), QColor(4, 5, 6));
    EXPECT_TRUE(doc.stroke->visible.get());
    EXPECT_EQ(undo.text(1), "Update Style");
    // A single undo brings back both the link of the fill and the hidden state of the stroke,
    // which shows that they were written together.
    undo.undo();
    EXPECT_EQ(doc.fill->use.get(), doc.gradient);
    EXPECT_FALSE(doc.stroke->visible.get());
    undo.redo();

    // Clearing hides the stylers and keeps their colour, so they can be shown again as they were.
    selector.clear_targets("Clear", {doc.fill, doc.stroke});
    EXPECT_EQ(undo.count(), 3);
    EXPECT_FALSE(doc.fill->visible.get());
    EXPECT_EQ(doc.fill->color.get(), QColor(4, 5, 6));

    // Inside a locked layer nothing is pushed; neither for an empty list.
    doc.layer->locked.set(true);
    selector.apply_to_targets("Update", {doc.fill, doc.stroke}, 0, true);
    selector.clear_targets("Clear", {doc.fill, doc.stroke});
    selector.apply_to_targets("Update", {}, 0, true);
    // Still the three steps from before: a call that finds nothing to change must not leave an
    // empty one.
    EXPECT_EQ(undo.count(), 3);
}

TEST_F(ColorSelectorTest, DragMergesIntoOneStep)
{
    style_test::StyledDocument doc;
    // Three uncommitted writes and the closing commit collapse into one step that holds the last
    // colour, red 30. One undo therefore takes back the whole drag.
    for ( int red : {10, 20, 30} )
    {
        selector.set_current_color(QColor(red, 0, 0));
        selector.apply_to_targets("Update Fill", {doc.fill}, 0, false);
    }
    selector.apply_to_targets("Update Fill", {doc.fill}, 0, true);
    EXPECT_EQ(doc.document.undo_stack().count(), 1);
    EXPECT_EQ(doc.fill->color.get(), QColor(30, 0, 0));
}

TEST_F(ColorSelectorTest, TypedColourCommitsOnceOnReturnOrFocusOut)
{
    selector.set_current_color(QColor(255, 0, 0));
    auto line = child<color_widgets::ColorLineEdit>("color_line_edit");
    for ( bool by_return : {true, false} )
    {
        SCOPED_TRACE(by_return ? "Return" : "focus out");
        // New spies in each round, so the counts start from zero for both ways of finishing.
        QSignalSpy committed(&selector, &ColorSelector::current_color_committed);
        QSignalSpy changed(&selector, &ColorSelector::current_color_changed);
        line->selectAll();
        // "#000" on the way reads as black: a preview only.
        QTest::keyClicks(line, by_return ? "#0000ff" : "#00ff00");
        EXPECT_EQ(committed.count(), 0);
        // At least two previews: one for the three-digit prefix, which already reads as a colour,
        // and one for the finished text.
        EXPECT_GE(changed.count(), 2);
        if ( by_return )
        {
            QTest::keyClick(line, Qt::Key_Return);
        }
        else
        {
            // Sent to the field directly, since the selector is never shown and has no real focus
            // to lose.
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QCoreApplication::sendEvent(line, &out);
        }
        QColor expected = by_return ? QColor(0, 0, 255) : QColor(0, 255, 0);
        ASSERT_EQ(committed.count(), 1);
        EXPECT_EQ(color_at(committed, 0), expected);
        EXPECT_EQ(selector.current_color(), expected);
        // Leaving the field again with nothing typed commits nothing more.
        emit line->editingFinished();
        EXPECT_EQ(committed.count(), 1);
    }
}
