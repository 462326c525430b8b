/*
 * Drives the colour preview, the clickable selector and the colour dialog through real mouse and
 * key events and checks the colours, pixels and signals that come out. The selector is a preview
 * that opens a dialog on a click; the dialog edits its own colour, and the selector takes it over
 * when the dialog is accepted. The tests reach the dialog's controls by object name, such as
 * edit_hex, buttons and button_pick, so renaming one breaks them. The two picking tests replace
 * the process-wide screen grabber and must put the former one back before the locals captured by
 * their lambdas go away.
 */
#include "compat/color_widgets/color_dialog.hpp"
#include "compat/color_widgets/color_line_edit.hpp"
#include "compat/color_widgets/color_selector.hpp"
#include "compat/color_widgets/color_utils.hpp"

#include "widget_test_support.hpp"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>

using namespace color_widgets;

namespace {

// Selects the old text first so that the keys replace it instead of adding to it. No Return is
// sent: callers read the dialog's colour straight afterwards, so the dialog has to follow the
// field while it is being typed in. The assertion needs a void function, as it returns from here
// on failure.
void type_in_dialog(ColorDialog* dialog, const QString& text)
{
    auto edit = dialog->findChild<ColorLineEdit*>("edit_hex");
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Goes through the button box by standard role, so the lookup does not depend on the button's
// label or on the language of the interface.
QPushButton* dialog_button(ColorDialog* dialog, QDialogButtonBox::StandardButton which)
{
    return dialog->findChild<QDialogButtonBox*>("buttons")->button(which);
}

} // namespace

// An image built from a missing resource is null, not an error, so the null check must come before
// the pixels are read. The sample half a tile to the right of the corner lies on a square of the
// other colour, which shows that the file holds a pattern.
TEST(ColorPreview, CheckerboardResourceIsBuiltIn)
{
    QImage checkerboard(":/color_widgets/alphaback.png");
    ASSERT_FALSE(checkerboard.isNull());
    EXPECT_NE(checkerboard.pixelColor(0, 0), checkerboard.pixelColor(checkerboard.width() / 2, 0));
    EXPECT_EQ(utils::alpha_brush().textureImage().size(), checkerboard.size());
}

// Paints a half transparent red in three display modes and samples one pixel in each half. On
// white, red at alpha 128 gives green and blue of 255 * 127 / 255 = 127, hence (255, 127, 127).
// SplitAlpha sets the opaque colour beside the translucent one, while SplitColor has the
// comparison colour on the left.
TEST(ColorPreview, RendersEachDisplayMode)
{
    struct Case
    {
        ColorPreview::DisplayMode mode;
        QColor left, right; // expected pixels in the left and right halves
    };
    const QColor half_red(255, 0, 0, 128);
    const std::vector<Case> cases = {
        {ColorPreview::NoAlpha, QColor(255, 0, 0), QColor(255, 0, 0)},
        {ColorPreview::SplitAlpha, QColor(255, 0, 0), QColor(255, 127, 127)},
        {ColorPreview::SplitColor, QColor(0, 0, 255), QColor(255, 127, 127)},
    };
    for ( const auto& c : cases )
    {
        ColorPreview preview;
        // Without the frame the colour reaches the widget's edge, so the samples two pixels in hit
        // colour and not border.
        preview.setDrawFrame(false);
        preview.setColor(half_red);
        preview.setComparisonColor(Qt::blue);
        preview.setDisplayMode(c.mode);
        // At 64 pixels wide the right half starts at x = 32, so x = 34 is as far into it as x = 2
        // is into the left half.
        show_at(preview, {64, 16});
        QImage image = preview.grab().toImage();
        // Pixel (2, 2) of the right half lies on a white square of the checkerboard.
        EXPECT_TRUE(near_color(image.pixelColor(2, 2), c.left)) << int(c.mode);
        EXPECT_TRUE(near_color(image.pixelColor(34, 2), c.right))
            << int(c.mode) << " " << image.pixelColor(34, 2).name().toStdString();
        // Pixel (42, 2) lies on a grey square: translucent red over it is darker.
        if ( c.right != c.left && c.mode != ColorPreview::NoAlpha )
        {
            // The grey squares are 192: green and blue become 192 * 127 / 255, about 95, and red
            // 128 + 95 = 223.
            EXPECT_TRUE(near_color(image.pixelColor(42, 2), QColor(223, 95, 95)))
                << image.pixelColor(42, 2).name().toStdString();
        }
    }
}

// Separates the two signals: colorChanged reports a new value from any source, colorSelected a
// choice made by the user. Setting the same colour twice gives one change, so code that writes the
// value back on each change does not loop.
TEST(ColorSelector, SetColorNotifiesChangeButNeverSelection)
{
    ColorSelector selector;
    QSignalSpy changed(&selector, &ColorPreview::colorChanged);
    QSignalSpy selected(&selector, &ColorSelector::colorSelected);
    selector.setColor(QColor(10, 20, 30));
    selector.setColor(QColor(10, 20, 30));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(selected.size(), 0);
    EXPECT_EQ(selector.color(), QColor(10, 20, 30));
    // The selector is a preview: code that knows it only as one reads the same colour.
    ColorPreview* as_preview = &selector;
    EXPECT_EQ(as_preview->color(), QColor(10, 20, 30));
    // The meta-object gives this name when the class declares Q_OBJECT itself; otherwise the name
    // of the base class would come back.
    EXPECT_STREQ(selector.metaObject()->className(), "color_widgets::ColorSelector");
    EXPECT_EQ(selector.property("color").value<QColor>(), QColor(10, 20, 30));
}

// Runs the same edit twice and lets the button decide: Ok copies the dialog's colour to the
// selector with one change and one selection, Cancel leaves yellow in place with no signal.
TEST(ColorSelector, ClickOpensDialogAndAnswerDecides)
{
    struct Case
    {
        QDialogButtonBox::StandardButton button;
        QColor expected;
        int selections;
    };
    const std::vector<Case> cases = {
        {QDialogButtonBox::Ok, QColor(0x12, 0x34, 0x56), 1},
        {QDialogButtonBox::Cancel, QColor(Qt::yellow), 0},
    };
    for ( const auto& c : cases )
    {
        ColorSelector selector;
        selector.setColor(Qt::yellow);
        show_at(selector, {40, 24});
        // The spies are made after the yellow is set, so that the initial change is not counted.
        QSignalSpy selected(&selector, &ColorSelector::colorSelected);
        QSignalSpy changed(&selector, &ColorPreview::colorChanged);

        QTest::mouseClick(&selector, Qt::LeftButton, {}, {20, 12});
        // The click has returned while the dialog is still open, so the selector must show it
        // without blocking. It must also be the dialog's parent, or this search finds nothing.
        ColorDialog* dialog = selector.findChild<ColorDialog*>();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->color(), QColor(Qt::yellow));

        type_in_dialog(dialog, "#123456");
        EXPECT_EQ(dialog->color(), QColor(0x12, 0x34, 0x56));
        EXPECT_EQ(selector.color(), QColor(Qt::yellow)) << "the swatch waits for the answer";
        QTest::mouseClick(dialog_button(dialog, c.button), Qt::LeftButton);

        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(selector.color(), c.expected);
        ASSERT_EQ(selected.size(), c.selections);
        EXPECT_EQ(changed.size(), c.selections);
        if ( c.selections )
        {
            EXPECT_EQ(selected.front().front().value<QColor>(), c.expected);
        }
    }
}

// Eight hex digits put alpha first: in #80ff0000 the 80 is alpha 128 and the rest is pure red.
// Return in the text field has to accept the dialog as the Ok button does.
TEST(ColorSelector, ReturnInTheDialogAccepts)
{
    ColorSelector selector;
    show_at(selector, {40, 24});
    QSignalSpy selected(&selector, &ColorSelector::colorSelected);
    QTest::mouseClick(&selector, Qt::LeftButton, {}, {5, 5});
    ColorDialog* dialog = selector.findChild<ColorDialog*>();
    ASSERT_NE(dialog, nullptr);
    type_in_dialog(dialog, "#80ff0000");
    QTest::keyClick(dialog->findChild<ColorLineEdit*>("edit_hex"), Qt::Key_Return);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selector.color(), QColor(255, 0, 0, 128));
}

TEST(ColorDialog, ControlsFollowEachOther)
{
    ColorDialog dialog;
    show_at(dialog, dialog.sizeHint());
    QSignalSpy changed(&dialog, &ColorDialog::colorChanged);
    dialog.setColor(QColor(255, 0, 0));
    EXPECT_EQ(dialog.findChild<QSpinBox*>("spin_red")->value(), 255);
    EXPECT_EQ(dialog.findChild<QSpinBox*>("spin_value")->value(), 255);

    // Typing a new value into the green box is a user edit of the colour.
    QSpinBox* green = dialog.findChild<QSpinBox*>("spin_green");
    green->selectAll();
    QTest::keyClicks(green, "128");
    EXPECT_EQ(dialog.color(), QColor(255, 128, 0));
    EXPECT_EQ(dialog.findChild<ColorLineEdit*>("edit_hex")->text(), "#ff8000");
    // The hue of (255, 128, 0) is 60 * 128 / 255, about 30 degrees.
    EXPECT_EQ(dialog.findChild<QSpinBox*>("spin_hue")->value(), QColor(255, 128, 0).hsvHue());

    // A grey keeps the hue the user set.
    QSpinBox* sat = dialog.findChild<QSpinBox*>("spin_saturation");
    sat->selectAll();
    QTest::keyClicks(sat, "0");
    EXPECT_EQ(dialog.color().hsvSaturation(), 0);
    // A grey QColor has no hue and reports -1, so the dialog has to remember the 30 by itself
    // instead of reading it back from the colour.
    EXPECT_EQ(dialog.findChild<QSpinBox*>("spin_hue")->value(), QColor(255, 128, 0).hsvHue());
    // One change for setColor and at least one for each typed box; typing several digits may
    // report the values in between too, so the count is a lower bound.
    EXPECT_GE(changed.size(), 3);
}

TEST(ColorDialog, ResetAndEscapeGoBackToTheStartingColor)
{
    QColor under(1, 2, 3);
    auto previous = utils::set_screen_grabber([&under](const QRect& rect) {
        QImage image(rect.size(), QImage::Format_ARGB32);
        image.fill(under);
        return image;
    });
    ColorDialog dialog;
    show_at(dialog, dialog.sizeHint());
    dialog.setColor(QColor(10, 20, 30));
    type_in_dialog(&dialog, "#ffffff");
    // Reset returns to the colour last given through setColor, not to the one typed since.
    QTest::mouseClick(dialog_button(&dialog, QDialogButtonBox::Reset), Qt::LeftButton);
    EXPECT_EQ(dialog.color(), QColor(10, 20, 30));

    // While picking, the colour follows the pointer; Escape puts the earlier one back.
    QTest::mouseClick(dialog.findChild<QPushButton*>("button_pick"), Qt::LeftButton);
    // The move has no button pressed, as picking follows the bare pointer. sendEvent delivers it
    // at once, so the colour can be checked on the next line.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), dialog.mapToGlobal(QPointF(5, 5)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &move);
    EXPECT_EQ(dialog.color(), under);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.color(), QColor(10, 20, 30));
    EXPECT_TRUE(dialog.isVisible()) << "Escape ends the picking, not the dialog";
    utils::set_screen_grabber(previous);
}

// The grabber paints the position it was asked for into the colour, so the picked colour proves
// which pixel was read. A global position of (330, 40) would give red 330 - 256 = 74 and green 40.
TEST(ColorDialog, PicksTheScreenColorUnderTheClick)
{
    QList<QRect> asked;
    auto previous = utils::set_screen_grabber([&asked](const QRect& rect) {
        asked.push_back(rect);
        QImage image(rect.size(), QImage::Format_ARGB32);
        image.fill(QColor(rect.x() % 256, rect.y() % 256, 77));
        return image;
    });
    ColorDialog dialog;
    show_at(dialog, dialog.sizeHint());
    dialog.setColor(Qt::black);
    QTest::mouseClick(dialog.findChild<QPushButton*>("button_pick"), Qt::LeftButton);
    QPoint local(30, 40);
    QTest::mouseClick(&dialog, Qt::LeftButton, {}, local);
    // Restored before the first fatal assertion: that one returns from the test at once, and the
    // lambda would be left pointing at a dead list.
    utils::set_screen_grabber(previous);

    ASSERT_FALSE(asked.empty());
    QPoint global = dialog.mapToGlobal(local);
    // The last request is a single pixel in global coordinates, not in those of the dialog.
    EXPECT_EQ(asked.back(), QRect(global, QSize(1, 1)));
    EXPECT_EQ(dialog.color(), QColor(global.x() % 256, global.y() % 256, 77));
}
