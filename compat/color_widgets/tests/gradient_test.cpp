/*
 * Covers gradient editing from the bare editor widget, through the named list of gradients, to the
 * delegate that paints and edits gradient brushes in table cells. Stops travel as QGradientStops,
 * an ordered list of offset and colour, and the model and the delegate wrap them in a QBrush to
 * pass them through item data. Mouse tests rely on an editor 210 pixels wide, where five pixels at
 * each end are kept free and offsets map to the 200 between.
 */
#include "compat/color_widgets/color_dialog.hpp"
#include "compat/color_widgets/color_line_edit.hpp"
#include "compat/color_widgets/gradient_delegate.hpp"
#include "compat/color_widgets/gradient_editor.hpp"
#include "compat/color_widgets/gradient_list_model.hpp"

#include "widget_test_support.hpp"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QMetaEnum>
#include <QPushButton>
#include <QTableWidget>

using namespace color_widgets;

namespace {

// A 210-pixel editor: offset t sits at x = 5 + 200 t.
QPoint at_offset(qreal t)
{
    return {5 + qRound(200 * t), 10};
}

const QGradientStops red_to_blue{{0.0, QColor(255, 0, 0)}, {1.0, QColor(0, 0, 255)}};

} // namespace

// A drag may report many changes but has to finish once, at the release. The middle stop moves
// from x = 105 to 145, which is offset 0.7.
TEST(GradientEditor, DraggingAStopMovesItAndFinishesOnRelease)
{
    GradientEditor editor(Qt::Horizontal);
    editor.setStops({{0.0, Qt::red}, {0.5, Qt::green}, {1.0, Qt::blue}});
    show_at(editor, {210, 24});
    SignalLog log;
    log.watch(&editor, &GradientEditor::stopsChanged, "changed");
    log.watch(&editor, &GradientEditor::editingFinished, "finished");

    drag(&editor, {at_offset(0.5), at_offset(0.6), at_offset(0.7)});
    EXPECT_EQ(log.names.back(), "finished");
    EXPECT_EQ(log.names.count("finished"), 1);
    EXPECT_NEAR(editor.stops()[1].first, 0.7, 0.01);
    EXPECT_EQ(editor.stops()[1].second, QColor(Qt::green));

    // Dragged past its neighbour, a stop changes place in the ordered list and stays selected.
    drag(&editor, {at_offset(0.7), at_offset(0.95), at_offset(1.0)});
    EXPECT_EQ(editor.stops()[2].second, QColor(Qt::green));
    // The selection is an index, so it has to move along when the dragged stop changes place.
    EXPECT_EQ(editor.selectedStop(), 2);

    log.names.clear();
    editor.setStops(red_to_blue);
    // Stops set from code count as a change but not as a finished edit.
    EXPECT_EQ(log.names, QStringList{"changed"});
}

// A double click means two things: on a free spot it adds a stop, and on an existing stop it opens
// the colour dialog. The new stop takes the colour the gradient already has there, so adding it
// does not alter the look: halfway from red to blue is about (128, 0, 128).
TEST(GradientEditor, AddsRemovesAndRecoloursStops)
{
    GradientEditor editor;
    editor.setStops(red_to_blue);
    show_at(editor, {210, 24});
    QSignalSpy finished(&editor, &GradientEditor::editingFinished);

    double_click(&editor, at_offset(0.5));
    ASSERT_EQ(editor.stops().size(), 3);
    EXPECT_NEAR(editor.stops()[1].first, 0.5, 0.01);
    EXPECT_TRUE(near_color(editor.stops()[1].second, QColor(128, 0, 128), 3));
    EXPECT_EQ(editor.selectedStop(), 1);

    // Delete acts on the selected stop, which is the one just added, so the original two remain.
    QTest::keyClick(&editor, Qt::Key_Delete);
    EXPECT_EQ(editor.stops(), red_to_blue);

    double_click(&editor, at_offset(1.0));
    auto dialog = editor.findChild<ColorDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->color(), QColor(0, 0, 255));
    auto edit = dialog->findChild<ColorLineEdit*>("edit_hex");
    edit->selectAll();
    QTest::keyClicks(edit, "#00ff00");
    QTest::mouseClick(dialog->findChild<QDialogButtonBox*>("buttons")->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
    EXPECT_EQ(editor.stops().back().second, QColor(0, 255, 0));
    // One each for adding, deleting and recolouring. The plain click that begins a double click
    // must not count as a finished edit.
    EXPECT_EQ(finished.size(), 3);

    // The last stop cannot go: a gradient without stops has no colour.
    editor.setStops({{0.3, Qt::red}});
    editor.setSelectedStop(0);
    QTest::keyClick(&editor, Qt::Key_Delete);
    EXPECT_EQ(editor.stops().size(), 1);

    editor.setStops(red_to_blue);
    QImage image = editor.grab().toImage();
    // A quarter of the way, at x = 55, red is 255 * 0.75 = 191 and blue 255 * 0.25 = 64.
    EXPECT_TRUE(near_color(image.pixelColor(at_offset(0.25).x(), 5), QColor(191, 0, 64), 8));
}

// Fills the model from Qt's own enum, where NumPresets is a key but no gradient; hence it is
// skipped and the count is one less than the number of keys. Rows keep the order of insertion.
// Rows out of range, such as -1 or count(), give empty results, so a combo box without a current
// item can be passed straight in.
TEST(GradientListModel, HoldsQtPresetsByName)
{
    GradientListModel model;
    QMetaEnum presets = QMetaEnum::fromType<QGradient::Preset>();
    for ( int i = 0; i < presets.keyCount(); i++ )
        if ( presets.value(i) != QGradient::NumPresets )
            model.setGradient(presets.key(i), QGradient(QGradient::Preset(presets.value(i))));
    ASSERT_EQ(model.count(), presets.keyCount() - 1);
    EXPECT_EQ(model.nameFromIndex(0), presets.key(0));
    EXPECT_EQ(model.gradientStops(0), QGradient(QGradient::Preset(presets.value(0))).stops());
    EXPECT_EQ(model.nameFromIndex(-1), QString());
    EXPECT_TRUE(model.gradientStops(model.count()).isEmpty());

    int row = model.setGradient(presets.key(3), red_to_blue);
    EXPECT_EQ(row, 3) << "an existing name is replaced in place";
    EXPECT_EQ(model.gradientStops(presets.key(3)), red_to_blue);
    EXPECT_EQ(model.count(), presets.keyCount() - 1);

    // The names read in a combo box over the model, and picking one gives its stops.
    QComboBox combo;
    // The combo box does not own the model, which is declared first and so outlives it.
    combo.setModel(&model);
    // An editable combo box reads the edit role of a row, not the display role, so the model must
    // answer that role with the name as well.
    combo.setEditable(true);
    combo.setInsertPolicy(QComboBox::NoInsert);
    combo.setCurrentIndex(3);
    EXPECT_EQ(combo.currentText(), presets.key(3));
    EXPECT_EQ(model.gradientStops(combo.currentIndex()), red_to_blue);
}

// The mode decides whether a row can be edited and what kind of value setData accepts: nothing by
// default, then a name, then a gradient brush. The index stays usable throughout, as no row is
// added or removed after it is taken.
TEST(GradientListModel, EditModesDecideWhatEditingChanges)
{
    GradientListModel model;
    model.setGradient("one", red_to_blue);
    model.setGradient("two", red_to_blue);
    QModelIndex one = model.index(0);
    EXPECT_FALSE(model.flags(one) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(one, "renamed"));

    model.setEditMode(GradientListModel::EditName);
    EXPECT_TRUE(model.flags(one) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.setData(one, "renamed"));
    EXPECT_EQ(model.nameFromIndex(0), "renamed");
    EXPECT_FALSE(model.setData(one, "two")) << "names stay unique";
    EXPECT_FALSE(model.setData(one, ""));

    model.setEditMode(GradientListModel::EditGradient);
    QGradientStops green{{0.0, Qt::green}, {1.0, Qt::white}};
    QLinearGradient brush(0, 0, 1, 0);
    brush.setStops(green);
    EXPECT_TRUE(model.setData(one, QBrush(brush)));
    EXPECT_EQ(model.gradientStops(0), green);
    // gradient() points into the brush, and the temporary brush lives until the end of this
    // statement, so the stops must be read within it.
    EXPECT_EQ(model.data(one, Qt::EditRole).value<QBrush>().gradient()->stops(), green);
    // A solid brush has no gradient to take stops from, so it is refused.
    EXPECT_FALSE(model.setData(one, QBrush(Qt::red)));
}

TEST(GradientDelegate, PaintsAndEditsGradientBrushes)
{
    // The table does not own its delegate; declaring the delegate first keeps it alive for as long
    // as the table.
    GradientDelegate delegate;
    QTableWidget table(1, 1);
    table.setItemDelegate(&delegate);
    table.setColumnWidth(0, 210);
    table.setRowHeight(0, 24);
    QLinearGradient gradient(0, 0, 1, 0);
    // In object mode the line from 0 to 1 spans whatever is painted, so one brush fits a cell of
    // any width.
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setStops(red_to_blue);
    auto item = new QTableWidgetItem;
    item->setData(Qt::DisplayRole, QBrush(gradient));
    table.setItem(0, 0, item);
    show_at(table, {300, 120});

    // The rectangle is in viewport coordinates, so both the image and the clicks use the viewport
    // and not the table.
    QRect cell = table.visualItemRect(item);
    QImage image = table.viewport()->grab().toImage();
    EXPECT_TRUE(
        near_color(image.pixelColor(cell.left() + 3, cell.center().y()), QColor(255, 0, 0), 10));
    EXPECT_TRUE(
        near_color(image.pixelColor(cell.right() - 3, cell.center().y()), QColor(0, 0, 255), 10));

    double_click(table.viewport(), cell.center());
    auto editor = table.viewport()->findChild<GradientEditor*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->stops(), red_to_blue);
    QPoint first_stop(5, editor->height() / 2);
    // A drag of 100 pixels over a span of about 200 moves the stop to roughly 0.5, well above the
    // 0.3 checked below.
    drag(editor, {first_stop, first_stop + QPoint(50, 0), first_stop + QPoint(100, 0)});

    // Read while the cell editor is still open, so the delegate must store the value as the drag
    // ends. The value was put in under the display role; QTableWidgetItem keeps both roles as one.
    QBrush written = item->data(Qt::EditRole).value<QBrush>();
    ASSERT_NE(written.gradient(), nullptr);
    EXPECT_EQ(written.gradient()->type(), QGradient::LinearGradient);
    EXPECT_EQ(written.gradient()->coordinateMode(), QGradient::ObjectMode);
    QGradientStops stops = written.gradient()->stops();
    ASSERT_EQ(stops.size(), 2);
    EXPECT_GT(stops[0].first, 0.3);
    EXPECT_EQ(stops[0].second, QColor(255, 0, 0));
}
