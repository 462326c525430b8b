/*
 * Drives the colour delegates through real table and list widgets, with simulated clicks and keys,
 * and checks pixels, editors and stored data. The table tests share color_table, whose first row
 * holds blue and whose second holds plain text, so each can tell colour cells from ordinary ones.
 * Editing follows the user's path: a double click opens the editor, text is typed, and the item's
 * data is read back.
 */
#include "compat/color_widgets/color_delegate.hpp"
#include "compat/color_widgets/color_dialog.hpp"
#include "compat/color_widgets/color_line_edit.hpp"

#include "widget_test_support.hpp"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

using namespace color_widgets;

namespace {

// The view does not take ownership of its delegate, so the delegate must outlive the table; the
// tests declare it first for that reason. The caller owns the returned table.
QTableWidget* color_table(ReadOnlyColorDelegate& delegate)
{
    auto table = new QTableWidget(2, 1);
    table->setItemDelegate(&delegate);
    auto colour = new QTableWidgetItem;
    colour->setData(Qt::DisplayRole, QColor(0, 0, 255));
    table->setItem(0, 0, colour);
    table->setItem(1, 0, new QTableWidgetItem("text"));
    table->setColumnWidth(0, 60);
    return table;
}

// The point is in viewport coordinates, so it fits both an image grabbed from the viewport and
// clicks sent to it.
QPoint cell_center(QTableWidget* table, int row)
{
    return table->visualItemRect(table->item(row, 0)).center();
}

} // namespace

TEST(ReadOnlyColorDelegate, PaintsColorCellsAsSwatches)
{
    ReadOnlyColorDelegate delegate;
    delegate.setSizeHintForColor({24, 24});
    std::unique_ptr<QTableWidget> table(color_table(delegate));
    show_at(*table, {200, 120});
    QStyleOptionViewItem option;
    EXPECT_EQ(delegate.sizeHint(option, table->model()->index(0, 0)), QSize(24, 24));
    QImage image = table->viewport()->grab().toImage();
    // Blue is fully opaque, so the checkerboard under the swatch cannot alter the pixel. The text
    // row is the control.
    EXPECT_EQ(image.pixelColor(cell_center(table.get(), 0)), QColor(0, 0, 255));
    EXPECT_NE(image.pixelColor(cell_center(table.get(), 1)), QColor(0, 0, 255));
}

TEST(ColorDelegate, EditsTheCellInADialog)
{
    // One way of closing the dialog, with the cell's colour and the number of cellChanged signals
    // expected afterwards.
    struct Case
    {
        QDialogButtonBox::StandardButton button;
        QColor expected;
        int changes;
    };
    const std::vector<Case> cases = {
        {QDialogButtonBox::Ok, QColor(0x11, 0x22, 0x33), 1},
        {QDialogButtonBox::Cancel, QColor(0, 0, 255), 0},
    };
    for ( const auto& c : cases )
    {
        ColorDelegate delegate;
        std::unique_ptr<QTableWidget> table(color_table(delegate));
        show_at(*table, {200, 120});
        // Created after the table is filled, so that only changes made by the edit are counted.
        QSignalSpy changed(table.get(), &QTableWidget::cellChanged);

        double_click(table->viewport(), cell_center(table.get(), 0));
        ColorDialog* dialog = table->findChild<ColorDialog*>();
        // ASSERT rather than EXPECT, because the lines below dereference the dialog.
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->color(), QColor(0, 0, 255));
        auto edit = dialog->findChild<ColorLineEdit*>("edit_hex");
        // Selecting the old text first makes the typed colour replace it instead of adding to it.
        edit->selectAll();
        QTest::keyClicks(edit, "#112233");
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>("buttons")->button(c.button),
                          Qt::LeftButton);

        EXPECT_EQ(changed.size(), c.changes);
        // A table item keeps one value for the edit and display roles, so this reads the colour
        // that color_table set for display.
        EXPECT_EQ(table->item(0, 0)->data(Qt::EditRole).value<QColor>(), c.expected);
    }
}

TEST(ColorDelegate, LeavesOtherCellsToTheStandardEditor)
{
    ColorDelegate delegate;
    std::unique_ptr<QTableWidget> table(color_table(delegate));
    show_at(*table, {200, 120});
    double_click(table->viewport(), cell_center(table.get(), 1));
    EXPECT_EQ(table->findChild<ColorDialog*>(), nullptr);
    // An ordinary editor is created as a child of the viewport, which is why it is looked up
    // there.
    auto edit = table->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, "changed");
    QTest::keyClick(edit, Qt::Key_Return);
    // The standard editor commits through a queued call.
    QCoreApplication::processEvents();
    EXPECT_EQ(table->item(1, 0)->text(), "changed");
}

TEST(ColorDelegate, EditsListItemsHoldingColors)
{
    ColorDelegate delegate;
    delegate.setSizeHintForColor({24, 24});
    QListWidget list;
    list.setItemDelegate(&delegate);
    auto item = new QListWidgetItem;
    item->setData(Qt::DisplayRole, QColor(Qt::red));
    // List items, unlike table items, are not editable by default, and the double click would open
    // nothing.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    list.addItem(item);
    show_at(list, {100, 100});
    // The row takes its height from the delegate's colour size hint.
    EXPECT_EQ(list.visualItemRect(item).height(), 24);
    double_click(list.viewport(), list.visualItemRect(item).center());
    ColorDialog* dialog = list.findChild<ColorDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<ColorLineEdit*>("edit_hex")->selectAll();
    QTest::keyClicks(dialog->findChild<ColorLineEdit*>("edit_hex"), "lime");
    // No button is clicked here: Return in the line edit has to be enough to store the colour,
    // typed this time by name.
    QTest::keyClick(dialog->findChild<ColorLineEdit*>("edit_hex"), Qt::Key_Return);
    EXPECT_EQ(item->data(Qt::DisplayRole).value<QColor>(), QColor(0, 255, 0));
}
