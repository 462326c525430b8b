/*
 * Runs the remaining colour widgets through what forms, scripts and users do with them: properties
 * set by name, text typed, sliders dragged, list entries added and removed. The common rule is
 * that values set from code do not raise the signals for user edits, while mouse and keys do.
 * Widget sizes are chosen so that a pixel maps to a value by simple arithmetic, and the expected
 * numbers depend on them. The list test goes through the selector and its dialog, so it relies on
 * those as well.
 */
#include "compat/color_widgets/color_2d_slider.hpp"
#include "compat/color_widgets/color_dialog.hpp"
#include "compat/color_widgets/color_line_edit.hpp"
#include "compat/color_widgets/color_list_widget.hpp"
#include "compat/color_widgets/color_palette_widget.hpp"
#include "compat/color_widgets/color_selector.hpp"
#include "compat/color_widgets/color_wheel.hpp"
#include "compat/color_widgets/gradient_editor.hpp"
#include "compat/color_widgets/harmony_color_wheel.hpp"
#include "compat/color_widgets/hue_slider.hpp"
#include "compat/color_widgets/swatch.hpp"

#include "widget_test_support.hpp"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QToolButton>

#include <functional>

using namespace color_widgets;

TEST(ColorWidgets, FormsFindEveryClassByItsQualifiedName)
{
    struct Case
    {
        const char* name;
        // A factory instead of a ready widget, so that one widget at a time exists and is deleted
        // at the end of its round.
        std::function<QWidget*()> make;
        const char* property; // a property forms and scripts set and read back
        QVariant value;
    };
    const QColor teal(0, 128, 128);
    const std::vector<Case> cases = {
        {"color_widgets::Color2DSlider", [] { return new Color2DSlider; }, "color", teal},
        {"color_widgets::ColorSelector", [] { return new ColorSelector; }, "color", teal},
        {"color_widgets::ColorDialog", [] { return new ColorDialog; }, "color", teal},
        {"color_widgets::ColorListWidget", [] { return new ColorListWidget; }, "colors",
         QVariant::fromValue(QList<QColor>{teal, Qt::red})},
        {"color_widgets::ColorPreview", [] { return new ColorPreview; }, "color", teal},
        {"color_widgets::ColorWheel", [] { return new ColorWheel; }, "color", teal},
        {"color_widgets::ColorPaletteWidget", [] { return new ColorPaletteWidget; }, "defaultColor",
         teal},
        {"color_widgets::GradientEditor", [] { return new GradientEditor; }, "stops",
         QVariant::fromValue(QGradientStops{{0.0, teal}, {1.0, Qt::red}})},
        {"color_widgets::GradientSlider", [] { return new GradientSlider; }, "value", 42},
        {"color_widgets::HueSlider", [] { return new HueSlider; }, "value", 200},
        {"color_widgets::Swatch", [] { return new Swatch; }, "colorSize", QSize(32, 32)},
        {"color_widgets::HarmonyColorWheel", [] { return new HarmonyColorWheel; }, "color", teal},
    };
    for ( const auto& c : cases )
    {
        std::unique_ptr<QWidget> widget(c.make());
        // Class names in forms carry the namespace, so the meta-object has to report it as well.
        EXPECT_STREQ(widget->metaObject()->className(), c.name);
        // True is returned for a declared property that took the value. A misspelt name would
        // create a dynamic property and return false, even though the value could then be read
        // back.
        EXPECT_TRUE(widget->setProperty(c.property, c.value)) << c.name;
        EXPECT_EQ(widget->property(c.property), c.value) << c.name;
    }
}

// Lists spellings that name a colour and ones that do not. An alpha of 0.5 is 127.5, stored as
// 128. Refused text reports no edit, and Return brings back the blue that was there before.
TEST(ColorLineEdit, TypingEditsAndSetColorOnlyShows)
{
    struct Case
    {
        QString typed;
        QColor expected; // invalid: the text means no colour
    };
    const std::vector<Case> cases = {
        {"#ff8000", QColor(255, 128, 0)},
        {"ff8000", QColor(255, 128, 0)},
        {"#80ff0000", QColor(255, 0, 0, 128)},
        {"rgb(1, 2, 3)", QColor(1, 2, 3)},
        {"rgba(1, 2, 3, 0.5)", QColor(1, 2, 3, 128)},
        {"teal", QColor(0, 128, 128)},
        {"#12", QColor()},
        {"#zz0000", QColor()},
        {"rgb(300, 0, 0)", QColor()},
        {"no colour", QColor()},
    };
    for ( const auto& c : cases )
    {
        ColorLineEdit edit;
        edit.setShowAlpha(true);
        QSignalSpy edited(&edit, &ColorLineEdit::colorEdited);
        edit.setColor(Qt::blue);
        EXPECT_TRUE(edited.isEmpty());
        // Opaque colours are written without alpha digits even when alpha is shown.
        EXPECT_EQ(edit.text(), "#0000ff");
        edit.selectAll();
        QTest::keyClicks(&edit, c.typed);
        QTest::keyClick(&edit, Qt::Key_Return);
        QColor expected = c.expected.isValid() ? c.expected : QColor(Qt::blue);
        EXPECT_EQ(edit.color(), expected) << c.typed.toStdString();
        // The spy also sees edits made while typing, so no beginning of a refused text may be
        // reported as a colour either.
        EXPECT_EQ(!edited.isEmpty(), c.expected.isValid()) << c.typed.toStdString();
        // After Return the field shows the colour it holds, whatever was typed.
        EXPECT_EQ(edit.text(), ColorLineEdit::colorText(expected, true)) << c.typed.toStdString();
    }
}

TEST(GradientSlider, DragChangesTheValueAndReleasesAsASlider)
{
    GradientSlider slider;
    slider.setColors({Qt::black, Qt::red, Qt::white});
    // Three pixels are kept free at each end, which leaves 256 for the groove.
    show_at(slider, {262, 20});
    SignalLog log;
    log.watch(&slider, &QAbstractSlider::valueChanged, "value");
    log.watch(&slider, &QAbstractSlider::sliderReleased, "released");
    slider.setValue(10);
    EXPECT_EQ(log.names, QStringList{"value"});
    log.names.clear();

    // The groove runs from x = 3 to x = 259: value v sits at 3 + v.
    drag(&slider, {{53, 10}, {103, 10}, {131, 10}});
    // The drag ends at x = 131, and 131 - 3 = 128. Along the way it passes 50 and 100.
    EXPECT_EQ(slider.value(), 128);
    EXPECT_EQ(log.names.back(), "released");
    EXPECT_GE(log.names.count("value"), 2);

    QTest::keyClick(&slider, Qt::Key_Right);
    EXPECT_EQ(slider.value(), 129);

    QImage image = slider.grab().toImage();
    EXPECT_TRUE(near_color(image.pixelColor(4, 2), Qt::black, 8));
    // x = 70 is value 67. Red is reached about halfway, near 128, so 67 / 128 * 255 gives about
    // 133. The samples stay away from the handle, which is now near x = 132.
    EXPECT_TRUE(near_color(image.pixelColor(70, 2), QColor(133, 0, 0), 10));
    EXPECT_TRUE(near_color(image.pixelColor(258, 2), Qt::white, 8));
}

TEST(HueSlider, ShowsHuesAtItsSaturationAndValue)
{
    HueSlider slider;
    slider.setColorSaturation(1);
    slider.setColorValue(0.5);
    // The groove runs from x = 3 to x = 362: hue h sits at 3 + h.
    show_at(slider, {365, 20});
    EXPECT_EQ(slider.maximum(), 359);
    slider.setColor(QColor::fromHsv(120, 255, 255));
    EXPECT_EQ(slider.value(), 120);
    // setColor takes over the value of the colour too, so the 0.5 set at the start is replaced.
    EXPECT_NEAR(slider.colorValue(), 1.0, 0.01);
    slider.setColor(QColor(50, 50, 50));
    EXPECT_EQ(slider.value(), 120) << "a grey keeps the hue";

    // The grey has set the saturation to 0 and lowered the value. Both are put back, or the click
    // on hue 240 would not give pure blue.
    slider.setColorValue(1);
    slider.setColorSaturation(1);
    QSignalSpy hue(&slider, &HueSlider::colorHueChanged);
    QTest::mouseClick(&slider, Qt::LeftButton, {}, {3 + 240, 10});
    EXPECT_EQ(slider.value(), 240);
    EXPECT_FALSE(hue.isEmpty());
    EXPECT_EQ(slider.color(), QColor(0, 0, 255));
    QImage image = slider.grab().toImage();
    EXPECT_TRUE(near_color(image.pixelColor(4, 2), Qt::red, 10));
    EXPECT_TRUE(near_color(image.pixelColor(3 + 120, 2), Qt::green, 10));
}

// On 101 pixels the positions run from 0 to 100, so x = 50 is 0.5. The vertical axis counts from
// the bottom: y = 25 gives 1 - 0.25 = 0.75. The value is on neither axis and has to stay 1.
TEST(Color2DSlider, PicksTwoComponentsAndRendersThem)
{
    Color2DSlider slider;
    slider.setComponentX(Color2DSlider::Hue);
    slider.setComponentY(Color2DSlider::Saturation);
    slider.setColor(QColor::fromHsvF(0, 1, 1));
    show_at(slider, {101, 101});
    SignalLog log;
    log.watch(&slider, &Color2DSlider::colorSelected, "selected");
    log.watch(&slider, &Color2DSlider::editingFinished, "finished");
    slider.setColor(QColor::fromHsvF(0.1, 1, 1));
    EXPECT_TRUE(log.names.isEmpty());

    drag(&slider, {{10, 10}, {50, 25}});
    EXPECT_EQ(log.names.front(), "selected");
    EXPECT_EQ(log.names.back(), "finished");
    EXPECT_NEAR(slider.hue(), 0.5, 0.01);
    EXPECT_NEAR(slider.saturation(), 0.75, 0.01);
    EXPECT_NEAR(slider.value(), 1, 0.01);

    QImage image = slider.grab().toImage();
    EXPECT_TRUE(near_color(image.pixelColor(0, 100), Qt::white, 3))
        << "no saturation at the bottom";
    // The top row has full saturation, and x = 33 is hue 0.33.
    EXPECT_TRUE(near_color(image.pixelColor(33, 0), QColor::fromHsvF(0.33, 1, 1), 8));
}

// A harmony is stored as a distance in hue from the main colour, so all of them turn when that
// colour changes. The list of colours has the main one first, which makes [1] the first harmony: 0
// + 0.5 is cyan.
TEST(HarmonyColorWheel, HarmoniesFollowTheColorAndDragAlone)
{
    HarmonyColorWheel wheel;
    wheel.setColor(QColor::fromHsvF(0, 1, 1));
    int fixed = wheel.addHarmony(0.5, false);
    int loose = wheel.addHarmony(0.25, true);
    show_at(wheel, {200, 200});
    EXPECT_EQ(wheel.harmonyCount(), 2);
    EXPECT_EQ(wheel.harmonyColors().size(), 3);
    EXPECT_TRUE(near_color(wheel.harmonyColors()[1], Qt::cyan, 3));

    wheel.setColor(QColor::fromHsvF(0.1, 1, 1));
    EXPECT_NEAR(wheel.harmonyColors()[1].hsvHueF(), 0.6, 0.01) << "harmonies keep their distance";

    // Drag the loose harmony from hue 0.35 (up-left on the ring) to the top, hue 0.25.
    QSignalSpy selected(&wheel, &ColorWheel::colorSelected);
    QSignalSpy harmony(&wheel, &HarmonyColorWheel::harmonyChanged);
    // A point on the middle of the ring for a wheel of 200 x 200 pixels, with hue 0 on the right
    // and rising anticlockwise.
    auto ring = [](qreal hue) {
        return QPointF(100 + 89 * std::cos(hue * 2 * M_PI), 100 - 89 * std::sin(hue * 2 * M_PI))
            .toPoint();
    };
    // The press must land on the loose harmony's own marker, at 0.1 + 0.25 = 0.35; elsewhere on
    // the ring it would not grab it.
    drag(&wheel, {ring(0.35), ring(0.3), ring(0.25)});
    EXPECT_TRUE(selected.isEmpty()) << "moving a harmony leaves the chosen colour";
    EXPECT_FALSE(harmony.isEmpty());
    // Dropped at 0.25 with the main hue at 0.1, the distance is 0.15. The other harmony and the
    // main hue do not move.
    EXPECT_NEAR(wheel.harmonyHueDiff(loose), 0.15, 0.01);
    EXPECT_NEAR(wheel.harmonyHueDiff(fixed), 0.5, 0.001);
    EXPECT_NEAR(wheel.hue(), 0.1, 0.001);
}

TEST(ColorListWidget, UserAddsEditsAndRemovesColors)
{
    ColorListWidget list;
    list.setColors({Qt::red});
    show_at(list, {200, 200});
    QSignalSpy changed(&list, &ColorListWidget::colorsChanged);

    QTest::mouseClick(list.findChild<QToolButton*>("button_add"), Qt::LeftButton);
    // The new entry starts with the same red as the one before it.
    EXPECT_EQ(list.colors(), (QList<QColor>{Qt::red, Qt::red}));

    // Entries are named by position from 0, so color_1 and remove_1 belong to the second.
    auto second = list.findChild<ColorSelector*>("color_1");
    ASSERT_NE(second, nullptr);
    QTest::mouseClick(second, Qt::LeftButton, {}, {4, 4});
    auto dialog = second->findChild<ColorDialog*>();
    ASSERT_NE(dialog, nullptr);
    auto edit = dialog->findChild<ColorLineEdit*>("edit_hex");
    edit->selectAll();
    QTest::keyClicks(edit, "#0000ff");
    QTest::mouseClick(dialog->findChild<QDialogButtonBox*>("buttons")->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
    EXPECT_EQ(list.colors(), (QList<QColor>{Qt::red, Qt::blue}));

    QTest::mouseClick(list.findChild<QToolButton*>("remove_1"), Qt::LeftButton);
    // Widgets handed to deleteLater live on until their delete event is handled. No event loop
    // does that here, so the events are sent by hand before the remaining selectors are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(list.colors(), QList<QColor>{Qt::red});
    EXPECT_EQ(list.findChildren<ColorSelector*>().size(), 1);
    // One each for the add, the edit through the dialog and the removal; the typing inside the
    // dialog adds none.
    EXPECT_EQ(changed.size(), 3);
}
