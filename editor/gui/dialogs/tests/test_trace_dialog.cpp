/*
 * Drives the trace and colour quantization dialogs through widgets found by object name and
 * through their public slots. A trace test puts an image node holding flat-coloured blocks into a
 * fresh document, opens the dialog on it, changes widgets and reads the outcome from the preview
 * scene, the document or the stored settings. The settings live in one shared instance that
 * outlasts a test, so the fixture writes the defaults back at tear-down; without that, a test that
 * accepts a dialog would change the starting values of the next one.
 */
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGraphicsPathItem>
#include <QGraphicsView>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "document_fixture.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/gui/dialogs/color_quantization_dialog.hpp"
#include "editor/gui/dialogs/trace_dialog.hpp"
#include "settings_fixture.hpp"

using namespace kelvane;
using kelvane::gui::ColorQuantizationDialog;
using kelvane::gui::TraceDialog;

namespace {

/// A background with one square block per further colour.
QImage flat_blocks(int size, const std::vector<QColor>& colors)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colors.front());
    QPainter painter(&image);
    // The list must hold at least one colour, as it supplies the background and the divisor. With
    // size 200 and four colours a cell is 50 pixels, so the three blocks are 37 pixels wide, start
    // at x = 12, 62 and 112 and share y = 50. The gaps keep the blocks from touching, so
    // background surrounds each one.
    int cell = size / int(colors.size());
    for ( size_t i = 1; i < colors.size(); i++ )
        painter.fillRect(QRect(int(i - 1) * cell + cell / 4, cell, cell * 3 / 4, cell * 3 / 4),
                         colors[i]);
    return image;
}

// Object names of the widgets that TraceDialog registers with its setting group. The stored key is
// the prefix "trace_dialog_" plus this name, so renaming a widget in the form means changing it
// here too.
const QStringList trace_keys = {"spin_tolerance",       "spin_outline",  "spin_smoothness",
                                "spin_alpha_threshold", "spin_min_area", "spin_posterize",
                                "button_advanced"};
const QStringList quantize_keys = {"combo_algo", "spin_means_iterations", "combo_means_match",
                                   "spin_eem_min_frequency"};

/// Puts every stored dialog value back to its default, so tests do not see each other's OK.
void restore_dialog_defaults()
{
    // Works on the settings instance directly instead of through a dialog, so it also covers tests
    // that never opened the dialog whose keys are reset.
    auto& settings = app::settings::Settings::instance();
    for ( const auto& key : trace_keys )
        settings.set_value("internal", "trace_dialog_" + key,
                           settings.get_default("internal", "trace_dialog_" + key));
    for ( const auto& key : quantize_keys )
        settings.set_value("internal", "color_quantization_dialog_" + key,
                           settings.get_default("internal", "color_quantization_dialog_" + key));
}

class TraceDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { gui::test::declare_editor_settings(); }
    void TearDown() override { restore_dialog_defaults(); }

    model::Image* image_node(const QImage& bitmap)
    {
        // The raw pointer is taken before the move and stays usable because the composition owns
        // the node from then on. The name matters to the OK test, which expects a group called
        // "Traced scan".
        auto shape = std::make_unique<model::Image>(document.get());
        model::Image* image = shape.get();
        comp()->shapes.insert(std::move(shape), -1);
        image->image.set(document->assets()->add_image(bitmap));
        image->name.set("scan");
        return image;
    }

    model::Composition* comp() { return document->assets()->compositions()->values[0]; }

    template <class T>
    static T* child(QDialog& dialog, const char* name)
    {
        // A missing widget is reported with its name but does not stop the test, because
        // EXPECT_TRUE carries on; the caller then receives null.
        T* found = dialog.findChild<T*>(name);
        EXPECT_TRUE(found) << name;
        return found;
    }

    /// The items the preview shows for the traced result.
    static QList<QGraphicsItem*> traced_items(QDialog& dialog)
    {
        auto* view = child<QGraphicsView>(dialog, "preview");
        QList<QGraphicsItem*> items;
        // The scene holds two parentless rectangles, the traced and the source area. Results are
        // children of the first and the source bitmap is a pixmap child of the second, so these
        // two conditions leave just the traced shapes. The scene lists its items topmost first,
        // and that order is kept.
        for ( QGraphicsItem* item : view->scene()->items() )
            if ( item->parentItem() && item->type() != QGraphicsPixmapItem::Type )
                items.push_back(item);
        return items;
    }

    std::unique_ptr<model::Document> document = gui::test::make_document("Trace", 512, 512);
    const std::vector<QColor> four = {Qt::white, Qt::red, Qt::blue, Qt::black};
};

TEST_F(TraceDialogTest, PresetModeSuggestsFlatAndPreviewsOutlinedColours)
{
    // At 200 pixels the image is over the limit for pixel tracing, so row 2 and mode 3 must be
    // disabled, while its four flat colours make the dialog suggest row 1.
    TraceDialog dialog(image_node(flat_blocks(200, four)));
    EXPECT_EQ(child<QStackedWidget>(dialog, "stacked_preset_advanced")->currentIndex(), 0);
    auto* presets = child<QListWidget>(dialog, "list_presets");
    EXPECT_EQ(presets->currentRow(), 1);
    EXPECT_EQ(child<QStackedWidget>(dialog, "stacked_preset")->currentIndex(), 1);
    // Pixel-exact tracing is offered only up to 128 pixels.
    EXPECT_FALSE(presets->item(2)->flags() & Qt::ItemIsEnabled);
    auto* modes =
        qobject_cast<QStandardItemModel*>(child<QComboBox>(dialog, "combo_mode")->model());
    EXPECT_FALSE(modes->item(3)->isEnabled());
    // The dialog is never shown here, so isVisible() would be false for any child. isVisibleTo()
    // asks whether the button would appear once its dialog does.
    EXPECT_FALSE(child<QPushButton>(dialog, "button_defaults")->isVisibleTo(&dialog));

    // The Flat preset leaves its palette in the colour list.
    EXPECT_EQ(child<QListWidget>(dialog, "list_colors")->count(), 4);
    auto items = traced_items(dialog);
    ASSERT_EQ(items.size(), 4);
    for ( QGraphicsItem* item : items )
    {
        auto* path = qgraphicsitem_cast<QGraphicsPathItem*>(item);
        ASSERT_TRUE(path);
        // Presets other than the pixel one use a fixed outline of width 1 in the fill's own
        // colour.
        EXPECT_EQ(path->pen().widthF(), 1.0);
        EXPECT_EQ(path->pen().color(), path->brush().color());
    }
    // The first colour of the palette is drawn last, on top.
    QColor first =
        child<QListWidget>(dialog, "list_colors")->item(0)->data(Qt::DisplayRole).value<QColor>();
    // The front item is the topmost one. The dialog reverses its results before adding them, so
    // the palette's first colour is added last and covers the others.
    EXPECT_EQ(qgraphicsitem_cast<QGraphicsPathItem*>(items.front())->brush().color(), first);
}

TEST_F(TraceDialogTest, DetailedPresetReducesToThePosterizationLevel)
{
    TraceDialog dialog(image_node(
        flat_blocks(200, {Qt::white, Qt::red, Qt::blue, Qt::black, Qt::green, Qt::cyan})));
    // The level has to be set before the row changes, since it is the row change that starts a new
    // trace and reads this value. The image has six colours, so a result of at most three shows
    // that the level was applied.
    child<QSpinBox>(dialog, "spin_posterize")->setValue(3);
    child<QListWidget>(dialog, "list_presets")->setCurrentRow(0);
    EXPECT_EQ(child<QStackedWidget>(dialog, "stacked_preset")->currentIndex(), 0);
    int colors = child<QListWidget>(dialog, "list_colors")->count();
    EXPECT_GE(colors, 1);
    EXPECT_LE(colors, 3);
    EXPECT_GE(traced_items(dialog).size(), 1);
    EXPECT_LE(traced_items(dialog).size(), colors);
}

TEST_F(TraceDialogTest, SmallFewColourImageOpensOnPixelArt)
{
    // 64 pixels is within the limit of 128 and the image has three colours, which leads to the
    // pixel preset. That tracer delivers rectangles instead of outlines, hence the cast to a
    // different item type below.
    TraceDialog dialog(image_node(flat_blocks(64, {Qt::white, Qt::green, Qt::black})));
    EXPECT_EQ(child<QListWidget>(dialog, "list_presets")->currentRow(), 2);
    auto items = traced_items(dialog);
    ASSERT_FALSE(items.empty());
    for ( QGraphicsItem* item : items )
    {
        auto* rect = qgraphicsitem_cast<QGraphicsRectItem*>(item);
        ASSERT_TRUE(rect);
        EXPECT_EQ(rect->pen().style(), Qt::NoPen);
    }

    // Switching to advanced mode carries the preset over: the pixel row becomes mode 3, whose page
    // is 2 and which turns the potrace options off.
    child<QPushButton>(dialog, "button_advanced")->setChecked(true);
    EXPECT_EQ(child<QComboBox>(dialog, "combo_mode")->currentIndex(), 3);
    EXPECT_EQ(child<QStackedWidget>(dialog, "stacked_widget")->currentIndex(), 2);
    EXPECT_FALSE(child<QWidget>(dialog, "group_potrace")->isEnabled());
}

TEST_F(TraceDialogTest, AdvancedModeModesAndColourList)
{
    TraceDialog dialog(image_node(flat_blocks(200, four)));
    auto* min_area = child<QSpinBox>(dialog, "spin_min_area");
    auto* count = child<QSpinBox>(dialog, "spin_color_count");
    auto* colors = child<QListWidget>(dialog, "list_colors");
    child<QPushButton>(dialog, "button_advanced")->setChecked(true);
    EXPECT_EQ(child<QStackedWidget>(dialog, "stacked_preset_advanced")->currentIndex(), 1);
    EXPECT_EQ(child<QComboBox>(dialog, "combo_mode")->currentIndex(), 1);
    // Both 16 and 75 are written by the switch to advanced mode itself, replacing whatever the
    // constructor had put there. The count of 4 comes from the colour list that the Flat preset
    // filled when the dialog opened.
    EXPECT_EQ(min_area->value(), 16);
    EXPECT_EQ(child<QDoubleSpinBox>(dialog, "spin_smoothness")->value(), 75);
    EXPECT_EQ(count->value(), 4);

    // One row for each tracing mode: the options page it must show, and whether the potrace group
    // and the tolerance box are enabled. Modes 1 and 2 share page 1 because both work from the
    // colour list; tolerance applies to mode 2 alone.
    struct Case
    {
        int mode;
        int page;
        bool potrace;
        bool tolerance;
    };
    for ( const auto& c : std::vector<Case>{
              {0, 0, true, false}, {1, 1, true, false}, {2, 1, true, true}, {3, 2, false, false}} )
    {
        // Calls the slot directly, so the combo box itself stays on mode 1. The later switch to
        // index 2 is therefore a real change that emits its signal.
        dialog.change_mode(c.mode);
        EXPECT_EQ(child<QStackedWidget>(dialog, "stacked_widget")->currentIndex(), c.page);
        EXPECT_EQ(child<QWidget>(dialog, "group_potrace")->isEnabled(), c.potrace);
        EXPECT_EQ(child<QSpinBox>(dialog, "spin_tolerance")->isEnabled(), c.tolerance);
    }

    QColor last = colors->item(3)->data(Qt::DisplayRole).value<QColor>();
    // With no current row, removal falls back to the last entry. Comparing the new last colour
    // with the old one shows that it was the end of the list that went.
    colors->setCurrentRow(-1);
    dialog.remove_color();
    ASSERT_EQ(colors->count(), 3);
    EXPECT_NE(colors->item(2)->data(Qt::DisplayRole).value<QColor>(), last);
    EXPECT_EQ(count->value(), 3);
    dialog.add_color();
    EXPECT_EQ(colors->item(3)->data(Qt::DisplayRole).value<QColor>(), QColor(Qt::black));
    EXPECT_EQ(count->value(), 4);

    // The count is an upper bound for the quantizer, which may return fewer colours. A count of 0
    // empties the list, and removing from an empty list must do nothing.
    count->setValue(2);
    dialog.auto_colors();
    EXPECT_GE(colors->count(), 1);
    EXPECT_LE(colors->count(), 2);
    count->setValue(0);
    dialog.auto_colors();
    EXPECT_EQ(colors->count(), 0);
    dialog.remove_color();
    EXPECT_EQ(colors->count(), 0);

    // The closest-colour tracer tells apart at most 255 colours, so the list stops there.
    for ( int i = 0; i < 300; i++ )
        dialog.add_color();
    EXPECT_EQ(colors->count(), 255);
    colors->clear();

    // Outline only for the colour modes, and only when above 0.
    child<QComboBox>(dialog, "combo_mode")->setCurrentIndex(2);
    dialog.add_color();
    // New entries start out black, so the colour is overwritten through the same role the delegate
    // edits. Red fills one block of the image, which is why one traced item is expected.
    colors->item(0)->setData(Qt::DisplayRole, QColor(Qt::red));
    child<QDoubleSpinBox>(dialog, "spin_outline")->setValue(2.5);
    // Editing the list or the outline width does not refresh the preview by itself, so it is
    // requested here.
    dialog.update_preview();
    auto items = traced_items(dialog);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(qgraphicsitem_cast<QGraphicsPathItem*>(items[0])->pen().widthF(), 2.5);
}

TEST_F(TraceDialogTest, SplitZoomAndEnter)
{
    TraceDialog dialog(image_node(flat_blocks(200, four)));
    dialog.resize(700, 600);
    dialog.show();
    // Lets the pending show and resize events run first. They refit the view, and a refit after
    // the transform is recorded below would spoil the comparison.
    QCoreApplication::processEvents();
    dialog.preview_slide(30);
    auto* view = child<QGraphicsView>(dialog, "preview");
    std::vector<QRectF> areas;
    // The parentless items are the two clipping areas. At 30 percent of 200 pixels the split lies
    // at x = 60, giving widths of 60 and 140; counting matches keeps the check independent of
    // stacking order.
    for ( QGraphicsItem* item : view->scene()->items() )
        if ( !item->parentItem() )
            areas.push_back(qgraphicsitem_cast<QGraphicsRectItem*>(item)->rect());
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_TRUE(std::count(areas.begin(), areas.end(), QRectF(0, 0, 60, 200)) == 1);
    EXPECT_TRUE(std::count(areas.begin(), areas.end(), QRectF(60, 0, 140, 200)) == 1);

    QTransform fitted = view->transform();
    // Zoom is relative to the fitted view: 200 doubles the fitted scale, and 100 must bring it
    // back, not halve or double it again.
    child<QDoubleSpinBox>(dialog, "spin_preview_zoom")->setValue(200);
    EXPECT_NEAR(view->transform().m11(), fitted.m11() * 2, 1e-9);
    child<QDoubleSpinBox>(dialog, "spin_preview_zoom")->setValue(100);
    EXPECT_NEAR(view->transform().m11(), fitted.m11(), 1e-9);

    // Enter would normally press the default button of a dialog. The event filter has to swallow
    // it, so the dialog stays open and no group is created.
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.created(), nullptr);
}

TEST_F(TraceDialogTest, OkAddsOneUndoStepWithASubGroupPerColourAndStoresSettings)
{
    model::Image* image = image_node(flat_blocks(200, four));
    auto& settings = app::settings::Settings::instance();
    {
        TraceDialog dialog(image);
        child<QSpinBox>(dialog, "spin_tolerance")->setValue(77);
        dialog.reject();
        EXPECT_EQ(dialog.created(), nullptr);
    }
    EXPECT_NE(settings.get_value("internal", "trace_dialog_spin_tolerance"), QVariant(77));
    EXPECT_EQ(comp()->shapes.size(), 1);

    TraceDialog dialog(image);
    child<QSpinBox>(dialog, "spin_tolerance")->setValue(77);
    // Taken just before OK, so the difference of one covers the whole insertion, with the group
    // and its four colour groups, and not the fixture's own edits.
    int steps = document->undo_stack().count();
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    model::Group* created = dialog.created();
    ASSERT_TRUE(created);
    EXPECT_EQ(created->name.get(), "Traced scan");
    EXPECT_EQ(document->undo_stack().count(), steps + 1);
    ASSERT_EQ(comp()->shapes.size(), 2);
    EXPECT_EQ(comp()->shapes[1], created);
    EXPECT_EQ(created->shapes.size(), 4);
    for ( auto* sub : created->shapes )
        EXPECT_TRUE(qobject_cast<model::Group*>(sub));

    for ( const auto& key : trace_keys )
        EXPECT_TRUE(settings.get_value("internal", "trace_dialog_" + key).isValid())
            << key.toStdString();
    for ( const auto& key : quantize_keys )
        EXPECT_TRUE(settings.get_value("internal", "color_quantization_dialog_" + key).isValid())
            << key.toStdString();
    EXPECT_EQ(settings.get_value("internal", "trace_dialog_spin_tolerance").toInt(), 77);

    // A single undo must remove everything OK added, leaving the image node alone in the
    // composition.
    document->undo_stack().undo();
    EXPECT_EQ(comp()->shapes.size(), 1);
}

TEST_F(TraceDialogTest, RevertToDefaultsLeavesAdvancedMode)
{
    TraceDialog dialog(image_node(flat_blocks(200, four)));
    child<QPushButton>(dialog, "button_advanced")->setChecked(true);
    // The mode is not among the stored settings, so this checks that the reset handles it
    // separately. Tolerance 300 is far from its default of 10, and unchecking the advanced button
    // must also bring back the preset page and the suggested row.
    child<QComboBox>(dialog, "combo_mode")->setCurrentIndex(0);
    child<QSpinBox>(dialog, "spin_tolerance")->setValue(300);
    dialog.reset_settings();
    EXPECT_FALSE(child<QPushButton>(dialog, "button_advanced")->isChecked());
    EXPECT_EQ(child<QStackedWidget>(dialog, "stacked_preset_advanced")->currentIndex(), 0);
    EXPECT_EQ(child<QSpinBox>(dialog, "spin_tolerance")->value(), 10);
    EXPECT_EQ(child<QComboBox>(dialog, "combo_mode")->currentIndex(), 1);
    EXPECT_EQ(child<QListWidget>(dialog, "list_presets")->currentRow(), 1);
}

TEST_F(TraceDialogTest, QuantizationDialogChoicesAndSettings)
{
    ColorQuantizationDialog dialog;
    // Stored values are loaded by this call and not by the constructor; the trace dialog makes the
    // same call for the instance it owns.
    dialog.init_settings();
    auto* algo = child<QComboBox>(dialog, "combo_algo");
    EXPECT_EQ(algo->currentIndex(), 2);
    EXPECT_EQ(child<QStackedWidget>(dialog, "stackedWidget")->currentIndex(), 2);
    EXPECT_EQ(child<QComboBox>(dialog, "combo_means_match")->currentText(), "Most Frequent");
    EXPECT_EQ(child<QSpinBox>(dialog, "spin_means_iterations")->value(), 100);
    EXPECT_EQ(child<QDoubleSpinBox>(dialog, "spin_eem_min_frequency")->value(), 0.05);

    // Seven colours are more than the four requested below, so each algorithm really has to reduce
    // the image.
    QImage image = flat_blocks(
        120, {Qt::white, Qt::red, Qt::blue, Qt::black, Qt::green, Qt::yellow, Qt::cyan});
    for ( int index = 0; index < 4; index++ )
    {
        algo->setCurrentIndex(index);
        EXPECT_EQ(child<QStackedWidget>(dialog, "stackedWidget")->currentIndex(), index);
        auto palette = dialog.quantize(image, 4);
        EXPECT_FALSE(palette.empty()) << index;
        EXPECT_LE(palette.size(), 4u) << index;
    }
    // Without a selected algorithm the result is an empty palette, not a leftover from the
    // previous choice.
    algo->setCurrentIndex(-1);
    EXPECT_TRUE(dialog.quantize(image, 4).empty());

    algo->setCurrentIndex(0);
    child<QSpinBox>(dialog, "spin_means_iterations")->setValue(5);
    dialog.reset_settings();
    EXPECT_EQ(algo->currentIndex(), 2);
    EXPECT_EQ(child<QSpinBox>(dialog, "spin_means_iterations")->value(), 100);

    // Saves a choice other than the default, so that the second dialog can only show index 1 if it
    // read the stored value.
    algo->setCurrentIndex(1);
    dialog.save_settings();
    ColorQuantizationDialog again;
    again.init_settings();
    EXPECT_EQ(child<QComboBox>(again, "combo_algo")->currentIndex(), 1);
}

} // namespace
