/*
 * Exercises the fill tool and the colour picker tool, first their settings panels alone and then
 * the tools on a canvas. Mouse and key events go to the canvas, the active tool reads its choice
 * from its panel, and the result shows up in the model, the undo stack or the window's current
 * colours. The fill tool works on the shape highlighted by the last mouse move, while the picker
 * reads the screen through a replaceable grabber. Both swap fill and stroke while Shift is held.
 */
#include <QImage>
#include <QRadioButton>
#include <QTest>

#include "compat/color_widgets/color_utils.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "editor/gui/graphics/tests/support/model_builders.hpp"
#include "editor/gui/tools/color_picker_tool.hpp"
#include "editor/gui/tools/color_picker_widget.hpp"
#include "editor/gui/tools/fill_tool.hpp"
#include "editor/gui/tools/fill_tool_widget.hpp"
#include "fill_text_fixture.hpp"

namespace kelvane::gui::tools::test {
namespace {

using graphics::test::add_named;

// Takes a plain widget so that it serves both the fill panel and the picker panel, which use the
// same object names.
QRadioButton* radio(QWidget* panel, const char* name)
{
    return panel->findChild<QRadioButton*>(name);
}

TEST(FillToolWidgetTest, ChoicesAndTheirSwap)
{
    struct Case
    {
        const char* checked;
        bool fill, stroke;
        const char* after_swap;
    };
    // Each row gives the checked button, the two flags it must yield, and the button checked after
    // one swap. "Both" has no opposite and swaps to itself, and a second swap leads back to the
    // start in every row.
    for ( const Case& c : {Case{"check_fill", true, false, "check_stroke"},
                           Case{"check_stroke", false, true, "check_fill"},
                           Case{"check_both", true, true, "check_both"}} )
    {
        FillToolWidget panel;
        radio(&panel, c.checked)->setChecked(true);
        EXPECT_EQ(panel.fill(), c.fill) << c.checked;
        EXPECT_EQ(panel.stroke(), c.stroke) << c.checked;
        panel.swap_fill_color();
        EXPECT_TRUE(radio(&panel, c.after_swap)->isChecked()) << c.checked;
        panel.swap_fill_color();
        EXPECT_TRUE(radio(&panel, c.checked)->isChecked()) << c.checked;
    }
}

TEST(ColorPickerWidgetTest, StartsOnFillWithBlackAndSwapToggles)
{
    ColorPickerWidget panel;
    EXPECT_TRUE(panel.set_fill());
    EXPECT_EQ(panel.color(), QColor(0, 0, 0));
    panel.swap_fill_color();
    EXPECT_TRUE(panel.set_stroke());
    EXPECT_FALSE(panel.set_fill());
    panel.swap_fill_color();
    EXPECT_TRUE(panel.set_fill());
}

TEST(FillToolWidgetTest, LanguageChangeSetsTheTextsAgain)
{
    FillToolWidget fill;
    ColorPickerWidget picker;
    for ( QWidget* panel : {static_cast<QWidget*>(&fill), static_cast<QWidget*>(&picker)} )
    {
        // Only this text is spoilt, so it is the one that proves the handler ran; the event is
        // sent to each panel in turn.
        radio(panel, "check_fill")->setText("x");
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(panel, &change);
        EXPECT_EQ(radio(panel, "check_fill")->text(), "Fill");
        EXPECT_EQ(radio(panel, "check_stroke")->text(), "Stroke");
    }
    EXPECT_EQ(radio(&fill, "check_both")->text(), "Fill and Stroke");
}

// A group with a single 80 by 80 square centred on (100, 100), so it covers 60 to 140 both ways
// and (300, 300) hits nothing. The group starts without any style, and tests count undo steps from
// zero, so the setup must leave none behind.
class FillToolTest : public ToolFixture<FillTool>
{
protected:
    FillToolTest()
    {
        group = add_named<model::Group>(doc, comp->shapes, "Box");
        rect = add_named<model::Rect>(doc, group->shapes, "Square");
        rect->position.set(QPointF(100, 100));
        rect->size.set(QSizeF(80, 80));
        manager.set_current_color(QColor(10, 200, 30));
        // The panel belonging to the tool itself, so a choice made here is the one the next click
        // applies.
        panel = static_cast<FillToolWidget*>(tool.get_settings_widget());
    }

    void choose(const char* name) { radio(panel, name)->setChecked(true); }

    // Moves before clicking, as a real mouse does, so that the square is already highlighted when
    // the press arrives.
    void paint_square()
    {
        hover(QPointF(100, 100));
        click(QPointF(100, 100));
    }

    model::Group* group = nullptr;
    model::Rect* rect = nullptr;
    FillToolWidget* panel = nullptr;
};

TEST_F(FillToolTest, FillAndStrokeAddStrokeThenFillBeforeTheShapeInOneStep)
{
    choose("check_both");
    hover(QPointF(100, 100));
    EXPECT_EQ(tool.highlighted(), rect);

    paint_square();

    // The expected order is stroke, fill, square: new styles go in front of the shape they were
    // made for.
    ASSERT_EQ(group->shapes.size(), 3);
    auto stroke = qobject_cast<model::Stroke*>(group->shapes[0]);
    auto fill = qobject_cast<model::Fill*>(group->shapes[1]);
    ASSERT_TRUE(stroke && fill);
    EXPECT_EQ(group->shapes[2], rect);
    EXPECT_EQ(stroke->name.get(), "Square Stroke");
    EXPECT_EQ(fill->name.get(), "Square Fill");
    EXPECT_EQ(fill->color.get(), QColor(10, 200, 30));
    // The stroke takes the pen's colour, not the current colour that the fill gets.
    EXPECT_EQ(stroke->color.get(), manager.current_pen_style().color());
    EXPECT_EQ(manager.current_document_node(), group);
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(last_undo_text(), "Apply Style");
    EXPECT_EQ(tool.highlighted(), nullptr);

    // One undo removes both styles, since they were added as a single step.
    doc->undo_stack().undo();
    ASSERT_EQ(group->shapes.size(), 1);
    EXPECT_EQ(group->shapes[0], rect);
}

TEST_F(FillToolTest, HoverPreviewsTheShapeInTheCurrentColour)
{
    const QPoint centre = at(QPointF(100, 100));
    // Baseline: with no style in the group the square's centre does not have the current colour,
    // so the match after the hover comes from the preview alone.
    EXPECT_NE(canvas.viewport()->grab().toImage().pixelColor(centre), QColor(10, 200, 30));
    hover(QPointF(100, 100));
    EXPECT_EQ(canvas.viewport()->grab().toImage().pixelColor(centre), QColor(10, 200, 30));
    hover(QPointF(300, 300));
    EXPECT_NE(canvas.viewport()->grab().toImage().pixelColor(centre), QColor(10, 200, 30));
}

TEST_F(FillToolTest, FillOnlyReusesASiblingFillAfterTheShapeAndDropsItsLink)
{
    auto stroke = add_named<model::Stroke>(doc, group->shapes, "Outline", 0);
    stroke->color.set(QColor(1, 2, 3));
    auto fill = add_named<model::Fill>(doc, group->shapes, "Paint");
    // A linked fill shows its asset's colour.
    model::NamedColor* swatch = doc->assets()->add_color(QColor(5, 5, 5));
    fill->use.set(swatch);
    // Drops whatever the preparation recorded, so that steps() counts the click only.
    doc->undo_stack().clear();

    paint_square();

    // Still outline, square and paint: the existing fill was changed instead of a second one being
    // added.
    EXPECT_EQ(group->shapes.size(), 3);
    EXPECT_EQ(fill->color.get(), QColor(10, 200, 30));
    // The link has to go along with the new colour, because a linked fill shows its asset's
    // colour.
    EXPECT_EQ(fill->use.get(), nullptr);
    EXPECT_EQ(stroke->color.get(), QColor(1, 2, 3));
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(last_undo_text(), "Apply Style");

    doc->undo_stack().undo();
    // Undo restores the link and the colour together; (5, 5, 5) is the swatch's colour, which the
    // fill had taken on when it was linked.
    EXPECT_EQ(fill->color.get(), QColor(5, 5, 5));
    EXPECT_EQ(fill->use.get(), swatch);
}

TEST_F(FillToolTest, ShiftPaintsTheStrokeWhileHeld)
{
    // Pressing Shift swaps the panel from fill to stroke and releasing it swaps back, so the click
    // in between adds a stroke and no fill.
    QTest::keyPress(&canvas, Qt::Key_Shift);
    EXPECT_TRUE(radio(panel, "check_stroke")->isChecked());
    paint_square();
    QTest::keyRelease(&canvas, Qt::Key_Shift);
    EXPECT_TRUE(radio(panel, "check_fill")->isChecked());

    ASSERT_EQ(group->shapes.size(), 2);
    EXPECT_TRUE(qobject_cast<model::Stroke*>(group->shapes[0]));

    // With both chosen the swap has nothing to exchange, so Shift leaves the choice as it is.
    choose("check_both");
    QTest::keyPress(&canvas, Qt::Key_Shift);
    EXPECT_TRUE(radio(panel, "check_both")->isChecked());
    QTest::keyRelease(&canvas, Qt::Key_Shift);
}

TEST_F(FillToolTest, NothingUnderTheMouseOrAShapeBeingEditedRecordsNothing)
{
    hover(QPointF(300, 300));
    click(QPointF(300, 300));
    EXPECT_EQ(steps(), 0);

    // While its editors are shown the square cannot be highlighted, so the same gesture that
    // paints it elsewhere adds nothing here.
    scene.show_editors(rect);
    paint_square();
    EXPECT_EQ(tool.highlighted(), nullptr);
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(group->shapes.size(), 1);
}

TEST_F(FillToolTest, AShapeDeletedUnderTheHighlightIsForgotten)
{
    hover(QPointF(100, 100));
    ASSERT_EQ(tool.highlighted(), rect);
    // Taken out through the model directly, which records no undo step. The highlight must clear
    // without another mouse move, or the tool would keep pointing at a shape that has left the
    // document.
    group->shapes.remove(group->shapes.find_index(rect));
    EXPECT_EQ(tool.highlighted(), nullptr);
    click(QPointF(100, 100));
    EXPECT_EQ(steps(), 0);
}

// Replaces the screen grabber, which is shared by the whole process, with one that returns known
// colours. The replacement captures this fixture, so the destructor has to put the previous one
// back before the fixture is gone.
class ColorPickerToolTest : public ToolFixture<ColorPickerTool>
{
protected:
    ColorPickerToolTest()
    {
        // The screen is whatever the grabber says: red left of x = 300 (global), blue right of it.
        previous = color_widgets::utils::set_screen_grabber([this](const QRect& rect) {
            // A null image stands for a failed grab. The flag is read at each grab, so a test can
            // set it after the setup.
            if ( fail )
                return QImage();
            QImage image(rect.size(), QImage::Format_ARGB32);
            // The requested rectangle is in global coordinates; mapping it into the viewport keeps
            // the colour border in place wherever the window opens. A grab at x = 100 gives red,
            // one at 350 gives blue.
            image.fill(canvas.viewport()->mapFromGlobal(rect.topLeft()).x() < 300 ? Qt::red
                                                                                  : Qt::blue);
            return image;
        });
        // Starting colours that the grabber never returns, so any pick is visible.
        manager.set_current_color(Qt::white);
        manager.set_secondary_color(Qt::black);
        panel = static_cast<ColorPickerWidget*>(tool.get_settings_widget());
    }

    ~ColorPickerToolTest() override { color_widgets::utils::set_screen_grabber(previous); }

    color_widgets::utils::ScreenGrabber previous;
    bool fail = false;
    ColorPickerWidget* panel = nullptr;
};

TEST_F(ColorPickerToolTest, MovesPreviewAndAReleasePicksTheCurrentColour)
{
    hover(QPointF(100, 100));
    EXPECT_EQ(panel->color(), QColor(Qt::red));
    // A move changes the panel's preview only; the current colour waits for the click.
    EXPECT_EQ(manager.current_color(), QColor(Qt::white));
    hover(QPointF(350, 100));
    EXPECT_EQ(panel->color(), QColor(Qt::blue));

    // The last preview was blue, so getting red shows that the click samples its own position.
    click(QPointF(100, 100));
    EXPECT_EQ(manager.current_color(), QColor(Qt::red));
    EXPECT_EQ(manager.secondary_color(), QColor(Qt::black));
    EXPECT_EQ(steps(), 0);
}

TEST_F(ColorPickerToolTest, StrokeChoiceOrShiftPicksTheSecondaryColour)
{
    QTest::keyPress(&canvas, Qt::Key_Shift);
    click(QPointF(350, 100));
    QTest::keyRelease(&canvas, Qt::Key_Shift);
    EXPECT_EQ(manager.secondary_color(), QColor(Qt::blue));
    // Shift sent the pick to the secondary colour and left the current one alone; after its
    // release the panel is back on fill.
    EXPECT_EQ(manager.current_color(), QColor(Qt::white));
    EXPECT_TRUE(panel->set_fill());
}

TEST_F(ColorPickerToolTest, AFailedGrabLeavesTheColoursAlone)
{
    fail = true;
    click(QPointF(100, 100));
    // Still the starting white: an empty grab is ignored rather than picked as some default
    // colour.
    EXPECT_EQ(manager.current_color(), QColor(Qt::white));
}

} // namespace
} // namespace kelvane::gui::tools::test
