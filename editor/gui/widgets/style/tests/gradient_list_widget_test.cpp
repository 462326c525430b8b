/*
 * Exercises the gradient list: choosing a row of colours, then clicking a type button that links
 * the target fills or strokes to a gradient using those colours. The results are read back from
 * the document's gradient and colour lists, from the styles' use links and from the undo stack.
 * The window double supplies the current shape, which sets where a new gradient is placed, and the
 * two colours used when new stops are made. Popups are answered by a handler that is registered
 * before the click that opens them.
 */
#include "editor/gui/widgets/style/gradient_list_widget.hpp"
#include "support/selection_manager_double.hpp"
#include "style_fixture.hpp"

#include "compat/color_widgets/gradient_list_model.hpp"
#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/model/shapes/rect.hpp"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMessageBox>
#include <QMetaEnum>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

using namespace kelvane;
using gui::GradientListWidget;

namespace {

// Builds a 400 by 300 composition with two fills and a stroke, so expected gradient points can be
// worked out by hand. The widget is declared last and therefore destroyed first, before the
// document and window it was given.
struct GradientListWidgetTest : ::testing::Test
{
    style_test::StyledDocument doc;
    kelvane::gui::test::SelectionManagerDouble window;
    model::Fill* second = nullptr;
    GradientListWidget widget;

    void SetUp() override
    {
        second = static_cast<model::Fill*>(
            doc.layer->shapes.insert(std::make_unique<model::Fill>(&doc.document)));
        doc.composition->width.set(400);
        doc.composition->height.set(300);
        // The double is filled in before the widget receives it, so the widget never sees a window
        // without a document.
        window.doc = &doc.document;
        window.comp = doc.composition;
        window.primary = Qt::yellow;
        window.secondary = Qt::cyan;
        undo().clear();
        widget.set_document(&doc.document);
        widget.set_window(&window);
    }

    QUndoStack& undo() { return doc.document.undo_stack(); }
    QToolButton* button(const char* name) { return widget.findChild<QToolButton*>(name); }
    QTableView* table() { return widget.findChild<QTableView*>("list_view"); }
    auto& gradients() { return doc.document.assets()->gradients()->values; }
    auto& colour_lists() { return doc.document.assets()->gradient_colors()->values; }
    // Rows follow the order of the document's colour lists, so row 0 is the first entry of
    // colour_lists().
    void select_row(int row) { table()->setCurrentIndex(table()->model()->index(row, 0)); }
};

} // namespace

TEST(GradientPresetsTest, OneNamedEntryPerPreset)
{
    GradientListWidget widget;
    auto presets = widget.findChild<QToolButton*>("btn_preset");
    ASSERT_TRUE(presets);
    QString warm;
    int count = 0;
    // The handler must close the dialog itself. It stores its findings in locals captured by
    // reference, which are checked once click() has returned.
    style_test::on_next_popup([&](QWidget* dialog) {
        auto combo = dialog->findChild<QComboBox*>();
        count = combo->count();
        // If the name is missing, findText() gives -1 and itemText() an empty string, so the
        // comparison below fails cleanly.
        warm = combo->itemText(combo->findText("Warm Flame"));
        static_cast<QDialog*>(dialog)->reject();
    });
    presets->click();
    QMetaEnum presets_enum = QGradient::staticMetaObject.enumerator(
        QGradient::staticMetaObject.indexOfEnumerator("Preset"));
    // The enum's last key, NumPresets, is a counter and not a preset, hence one entry fewer than
    // there are keys.
    EXPECT_EQ(count, presets_enum.keyCount() - 1);
    EXPECT_EQ(warm, "Warm Flame");
}

TEST_F(GradientListWidgetTest, ButtonsFollowTargets)
{
    EXPECT_FALSE(button("btn_fill_linear")->isEnabled());
    // Only fills are passed, so the fill buttons become enabled while the stroke buttons stay
    // disabled.
    widget.set_targets({doc.fill}, {});
    EXPECT_TRUE(button("btn_fill_conical")->isEnabled());
    EXPECT_FALSE(button("btn_stroke_radial")->isEnabled());
}

TEST_F(GradientListWidgetTest, LinearForTwoFillsSpansTheComposition)
{
    // No current shape: the points span the composition.
    widget.set_targets({doc.fill, second}, {});
    QSignalSpy selected(&widget, &GradientListWidget::selected);
    select_row(0);
    int gradients_before = gradients().size();
    button("btn_fill_linear")->click();

    ASSERT_EQ(undo().count(), 1);
    EXPECT_EQ(undo().text(0), "Set Linear Gradient");
    // Two fills share one new gradient, so the list grows by one and not by two.
    ASSERT_EQ(gradients().size(), gradients_before + 1);
    model::Gradient* made = gradients()[gradients().size() - 1];
    EXPECT_EQ(made->object_name(), "Linear Gradient");
    EXPECT_EQ(made->colors.get(), doc.colors);
    EXPECT_EQ(doc.fill->use.get(), made);
    EXPECT_EQ(second->use.get(), made);
    // The line runs across the middle of the composition: x from 0 to 400 at y = 300 / 2 = 150.
    // The highlight coincides with the start point.
    EXPECT_EQ(made->start_point.get(), QPointF(0, 150));
    EXPECT_EQ(made->end_point.get(), QPointF(400, 150));
    EXPECT_EQ(made->highlight.get(), QPointF(0, 150));
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<model::Gradient*>(), made);
    EXPECT_FALSE(selected.at(0).at(1).toBool());

    // Unchecking unlinks every fill and removes the gradient nobody uses any more.
    button("btn_fill_linear")->click();
    EXPECT_EQ(undo().count(), 2);
    EXPECT_EQ(undo().text(1), "Remove Gradient");
    EXPECT_EQ(doc.fill->use.get(), nullptr);
    EXPECT_EQ(gradients().size(), gradients_before);
    EXPECT_EQ(selected.last().at(0).value<model::Gradient*>(), nullptr);
    // The comparison is by pointer, so undo has to bring back the same gradient object and not an
    // equal copy.
    undo().undo();
    EXPECT_EQ(doc.fill->use.get(), made);
}

TEST_F(GradientListWidgetTest, NoColoursYetMakesThemFromTheWindow)
{
    // An empty list: first the colours (their own step), then the macro.
    while ( colour_lists().size() > 0 )
        doc.document.push_command(
            new command::RemoveObject<model::GradientColors>(colour_lists()[0], &colour_lists()));
    undo().clear();
    widget.set_targets({doc.fill}, {});
    button("btn_fill_radial")->click();
    ASSERT_EQ(undo().count(), 2);
    EXPECT_EQ(undo().text(0), "Create Gradient");
    EXPECT_EQ(undo().text(1), "Set Radial Gradient");
    ASSERT_EQ(colour_lists().size(), 1);
    // The primary colour, yellow, becomes the stop at 0 and the secondary, cyan, the stop at 1.
    EXPECT_EQ(colour_lists()[0]->colors.get(), (QGradientStops{{0, Qt::yellow}, {1, Qt::cyan}}));
    auto made = qobject_cast<model::Gradient*>(doc.fill->use.get());
    ASSERT_TRUE(made);
    // A radial gradient starts at the centre, (400 / 2, 300 / 2) = (200, 150), and ends at the
    // middle of the right edge, giving a radius of 200.
    EXPECT_EQ(made->start_point.get(), QPointF(200, 150));
    EXPECT_EQ(made->highlight.get(), QPointF(200, 150));
    EXPECT_EQ(made->end_point.get(), QPointF(400, 150));
}

TEST_F(GradientListWidgetTest, RetypingKeepsTheGradientAndNeverLinksARemovedOne)
{
    doc.gradient->type.set(model::Gradient::Linear);
    doc.fill->use.set(doc.gradient);
    // This second colour list becomes row 1. The gradient still uses another one, so the test can
    // tell whether the click applies the chosen row.
    auto other = doc.document.assets()->add_gradient_colors();
    other->colors.set(QGradientStops{{0, Qt::black}, {1, Qt::white}});
    undo().clear();
    widget.set_targets({doc.fill}, {});
    widget.set_current(doc.fill, nullptr);
    EXPECT_TRUE(button("btn_fill_linear")->isChecked());

    int gradients_before = gradients().size();
    QSignalSpy selected(&widget, &GradientListWidget::selected);
    select_row(1);
    // The fill already has a gradient of its own, so the click edits it in place: type and colours
    // change in one step, while the pointer and the gradient count stay the same.
    button("btn_fill_radial")->click();
    EXPECT_FALSE(button("btn_fill_linear")->isChecked());
    EXPECT_EQ(undo().count(), 1);
    EXPECT_EQ(doc.gradient->type.get(), model::Gradient::Radial);
    EXPECT_EQ(doc.gradient->colors.get(), other);
    EXPECT_EQ(doc.fill->use.get(), doc.gradient);
    EXPECT_EQ(gradients().size(), gradients_before);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<model::Gradient*>(), doc.gradient);
}

TEST_F(GradientListWidgetTest, LockedTargetsAreSkipped)
{
    auto layer = std::make_unique<model::Layer>(&doc.document);
    auto locked = static_cast<model::Fill*>(
        layer->shapes.insert(std::make_unique<model::Fill>(&doc.document)));
    // Locking the layer locks the fill inside it; this has to happen before the layer is moved
    // into the composition.
    layer->locked.set(true);
    doc.composition->shapes.insert(std::move(layer));
    undo().clear();
    widget.set_targets({locked, doc.fill}, {});
    button("btn_fill_conical")->click();
    EXPECT_EQ(locked->use.get(), nullptr);
    ASSERT_TRUE(doc.fill->use.get());
}

TEST_F(GradientListWidgetTest, CurrentShapeBoxAndRowButtons)
{
    auto rect = static_cast<model::Rect*>(
        doc.layer->shapes.insert(std::make_unique<model::Rect>(&doc.document), 0));
    // The position is the centre of the rectangle. With x = 50 and width 20 the box runs from 40
    // to 60, so the gradient goes from (40, 60) to (60, 60) and not across the composition.
    rect->position.set(QPointF(50, 60));
    rect->size.set(QSizeF(20, 40));
    window.current = rect;
    undo().clear();
    widget.set_targets({}, {doc.stroke});
    select_row(0);
    button("btn_stroke_linear")->click();
    auto made = qobject_cast<model::Gradient*>(doc.stroke->use.get());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->start_point.get(), QPointF(40, 60));
    EXPECT_EQ(made->end_point.get(), QPointF(60, 60));

    // The buttons show whether the pointed row is the one the current stroke uses.
    doc.document.assets()->add_gradient_colors();
    widget.set_current(nullptr, doc.stroke);
    EXPECT_TRUE(button("btn_stroke_linear")->isChecked());
    select_row(1);
    widget.change_current_gradient();
    EXPECT_FALSE(button("btn_stroke_linear")->isChecked());
    select_row(0);
    widget.change_current_gradient();
    EXPECT_TRUE(button("btn_stroke_linear")->isChecked());
}

TEST_F(GradientListWidgetTest, RemoveColours)
{
    // Unused colours go at once; with no row chosen, the last ones.
    auto unused = doc.document.assets()->add_gradient_colors();
    undo().clear();
    // An invalid index leaves no current row, and the colours just added are the last in the list.
    table()->setCurrentIndex({});
    button("btn_remove")->click();
    EXPECT_EQ(colour_lists().find_index(unused), -1);
    EXPECT_EQ(undo().count(), 1);

    // Colours a gradient uses are removed only when the user confirms, and the gradient lets go.
    select_row(0);
    style_test::on_next_popup(
        [](QWidget* box) { static_cast<QMessageBox*>(box)->button(QMessageBox::No)->click(); });
    // Answering No must change nothing: the colours stay and the count remains at the one step
    // from the removal above.
    button("btn_remove")->click();
    EXPECT_EQ(colour_lists().size(), 1);
    EXPECT_EQ(undo().count(), 1);

    style_test::on_next_popup(
        [](QWidget* box) { static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click(); });
    button("btn_remove")->click();
    EXPECT_EQ(colour_lists().size(), 0);
    EXPECT_EQ(doc.gradient->colors.get(), nullptr);
    // Removing the colours and clearing the gradient's link to them is one step, so the single
    // undo below restores both.
    EXPECT_EQ(undo().count(), 2);
    undo().undo();
    EXPECT_EQ(doc.gradient->colors.get(), doc.colors);
    EXPECT_EQ(colour_lists().size(), 1);
}

TEST_F(GradientListWidgetTest, NewFromWindowColours)
{
    button("btn_new")->click();
    ASSERT_EQ(colour_lists().size(), 2);
    EXPECT_EQ(colour_lists()[1]->name.get(), "Gradient");
    EXPECT_EQ(colour_lists()[1]->colors.get(), (QGradientStops{{0, Qt::yellow}, {1, Qt::cyan}}));
    // The new colours are appended after the existing entry and their row becomes current, so a
    // type button clicked next would use them.
    EXPECT_EQ(table()->currentIndex().row(), 1);
    EXPECT_EQ(undo().text(0), "Create Gradient");
}
