/*
 * Tests the grid of colour cells and the palette widget built around it. Swatch tests share one
 * layout, where the clear cell comes first and has index -1, palette colours count from 0, and -2
 * means no cell. The last test follows a palette from the model into the widget's swatch, through
 * a user's edit, and back to the model and its file when saved.
 */
#include "compat/color_widgets/color_palette_model.hpp"
#include "compat/color_widgets/color_palette_widget.hpp"
#include "compat/color_widgets/swatch.hpp"

#include "widget_test_support.hpp"

#include <QComboBox>
#include <QTemporaryDir>
#include <QToolButton>

using namespace color_widgets;

namespace {

// Cells of 20 x 20, four columns: the clear cell first, then red, green, blue, white, black.
void fill(Swatch& swatch)
{
    swatch.setColorSize({20, 20});
    swatch.setForcedColumns(4);
    swatch.setShowClearColor(true);
    // This palette() is the swatch's own colour palette, which hides the one of QWidget, and it is
    // changed in place.
    swatch.palette().setColors({{Qt::red, "red"},
                                {Qt::green, "green"},
                                {Qt::blue, "blue"},
                                {Qt::white, "white"},
                                {Qt::black, "black"}});
}

// The clear cell shifts the colours by one place. Index 2 becomes place 3, centre (70, 10); index
// 4 becomes place 5, in the second row, centre (30, 30).
QPoint cell(int index) // palette index, -1 for the clear cell
{
    int c = index + 1;
    return {(c % 4) * 20 + 10, (c / 4) * 20 + 10};
}

} // namespace

TEST(Swatch, ReportsCellsAndMinusOneForTheClearCell)
{
    Swatch swatch;
    fill(swatch);
    show_at(swatch, {80, 40});
    QSignalSpy clicked(&swatch, &Swatch::clicked);
    QSignalSpy right(&swatch, &Swatch::rightClicked);
    QSignalSpy picked(&swatch, &Swatch::colorSelected);

    struct Case
    {
        int index;
        Qt::KeyboardModifiers modifiers;
    };
    // The clear cell sits in the middle of the list, so the selection has to go to -1 and come
    // back from it. All three clicks are reported and selected, but two of them carry a colour.
    for ( Case c : {Case{2, Qt::NoModifier}, Case{-1, Qt::ShiftModifier}, Case{4, Qt::NoModifier}} )
    {
        QTest::mouseClick(&swatch, Qt::LeftButton, c.modifiers, cell(c.index));
        ASSERT_FALSE(clicked.isEmpty());
        EXPECT_EQ(clicked.back()[0].toInt(), c.index);
        EXPECT_EQ(clicked.back()[1].value<Qt::KeyboardModifiers>(), c.modifiers);
        EXPECT_EQ(swatch.selected(), c.index);
    }
    EXPECT_EQ(picked.size(), 2) << "the clear cell picks no colour";
    EXPECT_EQ(picked.back()[0].value<QColor>(), QColor(Qt::black));

    QTest::mouseClick(&swatch, Qt::RightButton, {}, cell(-1));
    ASSERT_EQ(right.size(), 1);
    EXPECT_EQ(right.back()[0].toInt(), -1);

    // Empty space past the last cell is no cell at all.
    clicked.clear();
    QTest::mouseClick(&swatch, Qt::LeftButton, {}, {70, 30});
    EXPECT_TRUE(clicked.isEmpty());
    // Column 3 of the second row is place 7, past the six cells in use. It must differ from -1,
    // which would mean that the clear cell was hit.
    EXPECT_EQ(swatch.indexAt({70, 30}), -2);
}

// Selecting from code is silent, while moving with the keys picks a colour each time. Down adds
// one row of four: from 2 that would be 6, so the last index, 4, is taken.
TEST(Swatch, SetSelectedEmitsNoPickAndKeysMoveAndRemove)
{
    Swatch swatch;
    fill(swatch);
    show_at(swatch, {80, 40});
    QSignalSpy picked(&swatch, &Swatch::colorSelected);
    QSignalSpy removed(&swatch.palette(), &ColorPalette::colorRemoved);
    swatch.setSelected(1);
    EXPECT_TRUE(picked.isEmpty());

    QTest::keyClick(&swatch, Qt::Key_Right);
    EXPECT_EQ(swatch.selected(), 2);
    QTest::keyClick(&swatch, Qt::Key_Down);
    EXPECT_EQ(swatch.selected(), 4) << "one row down, held at the last colour";
    EXPECT_EQ(picked.size(), 2);

    QTest::keyClick(&swatch, Qt::Key_Delete);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.front()[0].toInt(), 4);
    EXPECT_EQ(swatch.palette().count(), 4);
    // The removed colour was the last one, so the selection falls back to the new last index.
    EXPECT_EQ(swatch.selected(), 3);

    swatch.setReadOnly(true);
    // Read-only blocks removal through this method too, not just through the Delete key.
    swatch.removeSelected();
    EXPECT_EQ(swatch.palette().count(), 4);
}

TEST(Swatch, RendersTheClearCellAndTheColors)
{
    Swatch swatch;
    fill(swatch);
    swatch.palette().setColorAt(1, QColor(0, 255, 0, 0));
    show_at(swatch, {80, 40});
    QImage image = swatch.grab().toImage();
    EXPECT_EQ(image.pixelColor(cell(0)), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(cell(2)), QColor(Qt::blue));
    // Six pixels up and left of the centre is clear of the stroke, so the cell's white ground
    // shows.
    EXPECT_EQ(image.pixelColor(cell(-1) + QPoint(-6, -6)), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(cell(-1) + QPoint(-1, 0)), QColor(Qt::red))
        << "the clear cell is struck through";
    // A transparent colour shows the checkerboard.
    QColor through = image.pixelColor(cell(1));
    // Which square lies under this pixel depends on how the pattern is aligned, so either of its
    // colours will do.
    EXPECT_TRUE(through == QColor(255, 255, 255) || through == QColor(192, 192, 192));
}

TEST(ColorPaletteWidget, PicksEditsAndSavesThroughTheModel)
{
    // The directory is removed when this object is destroyed, so it is declared first and outlives
    // the model that saves into it.
    QTemporaryDir dir;
    ColorPaletteModel model;
    model.setSavePath(dir.path());
    ASSERT_TRUE(
        model.addPalette(ColorPalette({{Qt::red, "red"}, {Qt::green, "green"}}, "First"), true));
    ASSERT_TRUE(model.addPalette(ColorPalette({{Qt::blue, "blue"}}, "Second"), true));

    ColorPaletteWidget widget;
    widget.setModel(&model);
    show_at(widget, {200, 200});
    QSignalSpy current(&widget, &ColorPaletteWidget::currentColorChanged);
    Swatch* swatch = widget.swatch();
    EXPECT_EQ(swatch->palette().count(), 2);

    widget.setCurrentColor(Qt::green);
    EXPECT_EQ(swatch->selected(), 1);
    widget.setCurrentColor(Qt::yellow);
    // Yellow is not in the palette, so the selection is cleared instead of staying on green.
    EXPECT_EQ(swatch->selected(), -1);
    EXPECT_TRUE(current.isEmpty()) << "setCurrentColor is not a user pick";

    // The cell size is read from the swatch, as the widget chooses it; half of it is the centre of
    // the first cell.
    QSize size = swatch->colorSize();
    QTest::mouseClick(swatch, Qt::LeftButton, {}, {size.width() / 2, size.height() / 2});
    ASSERT_EQ(current.size(), 1);
    EXPECT_EQ(current.front()[0].value<QColor>(), QColor(Qt::red));

    auto save = widget.findChild<QToolButton*>("button_save");
    // Nothing has been edited yet. Adding a colour turns the button on.
    EXPECT_FALSE(save->isEnabled());
    // The add button inserts this colour without asking for one.
    widget.setDefaultColor(QColor(1, 2, 3));
    QTest::mouseClick(widget.findChild<QToolButton*>("button_add"), Qt::LeftButton);
    EXPECT_EQ(swatch->palette().count(), 3);
    ASSERT_TRUE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(model.palette(0).count(), 3);
    // Read back from disk: the model's copy alone would not show that the file was written.
    EXPECT_EQ(ColorPalette::fromFile(model.palette(0).fileName()).colorAt(2), QColor(1, 2, 3));

    // Choosing another palette in the list shows it.
    auto combo = widget.findChild<QComboBox*>("palette_list");
    // Down in the closed list moves to the next row, as a user choice would.
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(widget.currentRow(), 1);
    EXPECT_EQ(swatch->palette().colorAt(0), QColor(Qt::blue));
}
