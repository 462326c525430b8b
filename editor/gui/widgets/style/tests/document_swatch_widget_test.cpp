/*
 * Checks DocumentSwatchWidget against a document and its undo stack: the swatch and the document's
 * colour list mirroring each other, linking, gathering colours, the cell menu, and loading and
 * saving palettes. Menus and dialogs block the call that opens them, so a test first hands
 * on_next_popup a callback that reads or answers the popup and closes it. Where a menu entry opens
 * a dialog, the menu's callback registers a second one before triggering the entry. The palette
 * tests work on copies of installed GIMP palettes in a temporary directory.
 */
#include "editor/gui/widgets/style/document_swatch_widget.hpp"
#include "style_fixture.hpp"

#include "compat/color_widgets/color_dialog.hpp"
#include "compat/color_widgets/color_palette_model.hpp"
#include "compat/color_widgets/swatch.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/shapes/composition.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QToolButton>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace kelvane;
using gui::DocumentSwatchWidget;

namespace {

QStringList menu_texts(QWidget* popup)
{
    QStringList texts;
    // A bare separator becomes a dash, while a separator with text, which is how Qt makes a
    // section title, keeps its text.
    for ( QAction* action : static_cast<QMenu*>(popup)->actions() )
        texts << (action->isSeparator() && action->text().isEmpty() ? "-" : action->text());
    return texts;
}

void trigger(QWidget* popup, const QString& text)
{
    for ( QAction* action : static_cast<QMenu*>(popup)->actions() )
        if ( action->text() == text )
        {
            // Closed before the entry is triggered, because an entry such as Rename... opens a
            // modal dialog from inside trigger().
            popup->close();
            action->trigger();
            return;
        }
    ADD_FAILURE() << "no menu entry " << text.toStdString();
    // Also closed when the entry is missing; otherwise the menu would go on waiting for input and
    // the test would hang instead of failing.
    popup->close();
}

struct DocumentSwatchWidgetTest : ::testing::Test
{
    // Declared before the widget, so the widget is destroyed first and its document outlives it.
    style_test::StyledDocument doc;
    model::NamedColor* red = nullptr;
    model::NamedColor* green = nullptr;
    DocumentSwatchWidget widget;

    void SetUp() override
    {
        red = doc.document.assets()->add_color(Qt::red, "Red");
        green = doc.document.assets()->add_color(Qt::green, "Green");
        // Adding the two colours must not count, so each test starts with an empty undo stack, red
        // at index 0 and green at 1.
        doc.document.undo_stack().clear();
        widget.set_document(&doc.document);
    }

    QUndoStack& undo() { return doc.document.undo_stack(); }
    // The palette inside the swatch, by reference: changing it in a test acts like an edit made in
    // the swatch.
    color_widgets::ColorPalette& palette()
    {
        return widget.findChild<color_widgets::Swatch*>("swatch")->palette();
    }
    auto& colors() { return doc.document.assets()->colors()->values; }

    // The swatch and the document list agree cell by cell.
    void expect_mirror()
    {
        // A fatal check, because the loop indexes both sides by the document's size.
        ASSERT_EQ(palette().count(), colors().size());
        for ( int i = 0; i < colors().size(); i++ )
        {
            EXPECT_EQ(palette().colorAt(i), colors()[i]->color.get()) << i;
            EXPECT_EQ(palette().nameAt(i), colors()[i]->name.get()) << i;
        }
    }
};

} // namespace

TEST_F(DocumentSwatchWidgetTest, MirrorNeverDrifts)
{
    expect_mirror();
    EXPECT_EQ(palette().name(), "");

    // From the document.
    doc.document.assets()->add_color(Qt::blue, "Blue");
    expect_mirror();
    // The undo goes through the document alone, so the swatch has to learn of the removal from
    // there.
    undo().undo();
    expect_mirror();

    // From the swatch: a cell inserted mid-palette lands at the same index in the document.
    palette().insertColor(1, QColor(1, 2, 3), "Mid");
    ASSERT_EQ(colors().size(), 3);
    EXPECT_EQ(colors()[1]->name.get(), "Mid");
    expect_mirror();

    palette().setColorAt(1, QColor(4, 5, 6), "Changed");
    // The newest command is the last one, at count minus one.
    EXPECT_EQ(undo().text(undo().count() - 1), "Modify Palette Color");
    EXPECT_EQ(colors()[1]->color.get(), QColor(4, 5, 6));
    expect_mirror();

    palette().eraseColor(0);
    EXPECT_EQ(undo().text(undo().count() - 1), "Remove Red");
    expect_mirror();
    undo().undo();
    // The undo brings back the same object and not an equal copy, so pointers to red stay good.
    EXPECT_EQ(colors()[0], red);
    expect_mirror();

    // Indices outside the list are ignored.
    widget.swatch_palette_color_removed(17);
    // Called directly, since the palette itself would not report such an index. The lists must
    // stay as they were.
    widget.swatch_palette_color_changed(-3);
    expect_mirror();
}

TEST_F(DocumentSwatchWidgetTest, LinkAndAdd)
{
    QSignalSpy fill(&widget, &DocumentSwatchWidget::current_color_def);
    QSignalSpy stroke(&widget, &DocumentSwatchWidget::secondary_color_def);
    // Index -1 is the cell for no colour and sends a null style. Without a modifier the fill is
    // meant, with Shift the stroke.
    widget.swatch_link(-1, Qt::NoModifier);
    widget.swatch_link(-1, Qt::ShiftModifier);
    widget.swatch_link(1, Qt::NoModifier);
    // Two of the three calls were for the fill: the null style first, then green from index 1.
    ASSERT_EQ(fill.count(), 2);
    ASSERT_EQ(stroke.count(), 1);
    EXPECT_EQ(fill.at(0).at(0).value<model::BrushStyle*>(), nullptr);
    EXPECT_EQ(stroke.at(0).at(0).value<model::BrushStyle*>(), nullptr);
    EXPECT_EQ(fill.at(1).at(0).value<model::BrushStyle*>(), green);

    QSignalSpy needs(&widget, &DocumentSwatchWidget::needs_new_color);
    // The button does not add a colour itself. It asks for one through needs_new_color, and
    // whoever listens answers with add_new_color.
    widget.findChild<QToolButton*>("toolButton")->click();
    EXPECT_EQ(needs.count(), 1);
    widget.add_new_color(QColor(7, 7, 7));
    ASSERT_EQ(colors().size(), 3);
    // The added colour is also sent out as the new fill style, so it is in use at once.
    EXPECT_EQ(fill.last().at(0).value<model::BrushStyle*>(), colors()[2]);
    EXPECT_EQ(colors()[2]->color.get(), QColor(7, 7, 7));
    expect_mirror();
}

TEST_F(DocumentSwatchWidgetTest, GenerateGathersPlainColours)
{
    // Three plain colours, one of them (red) already in the swatch; the 8-bit match ignores
    // finer differences but not alpha.
    doc.fill->color.set(QColor::fromRgbF(1, 0, 0.0001f));
    doc.stroke->color.set(QColor(0, 0, 255));
    // The layer takes ownership of the new fill; the returned pointer serves to check its link
    // later.
    auto add = [&](QColor color) {
        auto fill = static_cast<model::Fill*>(
            doc.layer->shapes.insert(std::make_unique<model::Fill>(&doc.document)));
        fill->color.set(color);
        return fill;
    };
    model::Fill* same_blue = add(QColor(0, 0, 255));
    model::Fill* see_through = add(QColor(0, 0, 255, 100));
    model::Fill* keyed = add(QColor(9, 9, 9));
    // A keyframe makes the colour animated, and linking it to a fixed swatch colour would lose the
    // animation, so it must be left out.
    keyed->color.set_keyframe(0, QColor(9, 9, 9));
    model::Fill* linked = add(QColor(8, 8, 8));
    linked->use.set(doc.gradient);
    auto locked_layer = std::make_unique<model::Layer>(&doc.document);
    auto locked = static_cast<model::Fill*>(
        locked_layer->shapes.insert(std::make_unique<model::Fill>(&doc.document)));
    locked->color.set(QColor(6, 6, 6));
    // The lock is on the layer and not on the fill, which checks that locks of parents count.
    locked_layer->locked.set(true);
    doc.composition->shapes.insert(std::move(locked_layer));
    undo().clear();

    widget.generate();
    ASSERT_EQ(undo().count(), 1);
    EXPECT_EQ(undo().text(0), "Gather Document Swatch");
    // Red and green were there; the opaque blue and the blue with alpha 100 are new, which makes
    // four.
    ASSERT_EQ(colors().size(), 4);
    // A blue of 0.0001 is about 0.03 of 255 and rounds to 0, so this fill matches the existing red
    // instead of adding a near copy.
    EXPECT_EQ(doc.fill->use.get(), red);
    EXPECT_EQ(doc.stroke->use.get(), colors()[2]);
    // Both opaque blues share the entry at index 2.
    EXPECT_EQ(same_blue->use.get(), colors()[2]);
    EXPECT_EQ(see_through->use.get(), colors()[3]);
    EXPECT_EQ(keyed->use.get(), nullptr);
    EXPECT_EQ(linked->use.get(), doc.gradient);
    EXPECT_EQ(locked->use.get(), nullptr);
    expect_mirror();

    // One undo removes the new colours and the links together.
    undo().undo();
    EXPECT_EQ(colors().size(), 2);
    EXPECT_EQ(doc.fill->use.get(), nullptr);
}

TEST_F(DocumentSwatchWidgetTest, ClearCellMenuOnlyUnlinks)
{
    QStringList texts;
    style_test::on_next_popup([&](QWidget* popup) {
        texts = menu_texts(popup);
        // Closing the popup lets the blocked swatch_menu call return.
        popup->close();
    });
    widget.swatch_menu(-1);
    EXPECT_EQ(texts, (QStringList{"Unlink Color", "Unlink fill", "Unlink stroke"}));
}

TEST_F(DocumentSwatchWidgetTest, ColourMenuRenameDuplicateAndLink)
{
    QStringList texts;
    style_test::on_next_popup([&](QWidget* popup) {
        texts = menu_texts(popup);
        popup->close();
    });
    widget.swatch_menu(0);
    EXPECT_EQ(texts,
              (QStringList{"Red", "Rename...", "Edit Color...", "-", "Remove", "Duplicate", "-",
                           "Set as fill", "Set as stroke", "Link shapes with matching colors"}));

    // Renaming proposes the type name; an empty name is accepted.
    QString proposed;
    // Two levels: the outer callback gets the menu and registers the inner one for the input
    // dialog before it triggers the entry, as trigger does not return until that dialog is closed.
    style_test::on_next_popup([&](QWidget* menu) {
        style_test::on_next_popup([&](QWidget* dialog) {
            auto input = static_cast<QInputDialog*>(dialog);
            proposed = input->textValue();
            input->setTextValue("");
            input->accept();
        });
        trigger(menu, "Rename...");
    });
    widget.swatch_menu(0);
    EXPECT_EQ(proposed, "Unnamed Color");
    EXPECT_EQ(red->name.get(), "");
    style_test::on_next_popup([&](QWidget* popup) {
        texts = menu_texts(popup);
        popup->close();
    });
    widget.swatch_menu(0);
    // The menu is titled with the type name when the colour has no name of its own.
    EXPECT_EQ(texts.value(0), "Unnamed Color");

    style_test::on_next_popup([&](QWidget* menu) { trigger(menu, "Duplicate"); });
    widget.swatch_menu(0);
    ASSERT_EQ(colors().size(), 3);
    // The copy goes right after its original, so green moves from index 1 to 2. The menu calls
    // below use 2 for that reason.
    EXPECT_EQ(colors()[1]->color.get(), QColor(Qt::red));
    EXPECT_EQ(colors()[2], green);
    expect_mirror();

    // Link matching: the plain green fill joins the swatch colour.
    doc.fill->color.set(Qt::green);
    style_test::on_next_popup(
        [&](QWidget* menu) { trigger(menu, "Link shapes with matching colors"); });
    widget.swatch_menu(2);
    EXPECT_EQ(doc.fill->use.get(), green);
    EXPECT_EQ(undo().text(undo().count() - 1), "Link Shapes to Swatch");

    // A keyframed colour offers no link entry.
    green->color.set_keyframe(0, QColor(Qt::green));
    style_test::on_next_popup([&](QWidget* popup) {
        texts = menu_texts(popup);
        popup->close();
    });
    // Matching compares fixed colours, and an animated one has no single value to compare with.
    widget.swatch_menu(2);
    EXPECT_FALSE(texts.contains("Link shapes with matching colors"));
}

TEST_F(DocumentSwatchWidgetTest, CancelledColourEditChangesNothing)
{
    style_test::on_next_popup([&](QWidget* menu) {
        style_test::on_next_popup([&](QWidget* dialog) {
            // The colour is changed before the dialog is rejected, so a preview that had already
            // reached the document would have to be taken back.
            static_cast<color_widgets::ColorDialog*>(dialog)->setColor(Qt::blue);
            static_cast<QDialog*>(dialog)->reject();
        });
        trigger(menu, "Edit Color...");
    });
    widget.swatch_menu(0);
    EXPECT_EQ(red->color.get(), QColor(Qt::red));
    // No step at all, rather than a change followed by its reversal.
    EXPECT_EQ(undo().count(), 0);

    style_test::on_next_popup([&](QWidget* menu) {
        style_test::on_next_popup([&](QWidget* dialog) {
            static_cast<color_widgets::ColorDialog*>(dialog)->setColor(Qt::blue);
            static_cast<QDialog*>(dialog)->accept();
        });
        trigger(menu, "Edit Color...");
    });
    widget.swatch_menu(0);
    EXPECT_EQ(red->color.get(), QColor(Qt::blue));
    // Accepting the same choice leaves a single step, and undoing it returns to red.
    ASSERT_EQ(undo().count(), 1);
    undo().undo();
    EXPECT_EQ(red->color.get(), QColor(Qt::red));
}

// Adds a palette model with two palettes to the fixture above.
struct SwatchPaletteTest : DocumentSwatchWidgetTest
{
    QTemporaryDir installed;
    color_widgets::ColorPaletteModel model;

    void SetUp() override
    {
        DocumentSwatchWidgetTest::SetUp();
        const QString gimp = "/usr/share/gimp/2.0/palettes";
        // GTEST_SKIP in SetUp also keeps the test body from running, so systems without these
        // palettes report a skip and not a failure.
        if ( !QFile::exists(gimp + "/Blues.gpl") )
            GTEST_SKIP() << "GIMP palettes are not installed (package gimp-data)";
        for ( QString name : {"Blues.gpl", "Bears.gpl"} )
            ASSERT_TRUE(QFile::copy(gimp + "/" + name, installed.filePath(name)));
        model.setSearchPaths({installed.path()});
        // Searching and saving both use the temporary directory, so a test cannot write into the
        // user's own palettes.
        model.setSavePath(installed.path());
        model.load();
        ASSERT_EQ(model.count(), 2);
        widget.set_palette_model(&model);
    }

    // Loads a palette through the dialog, choosing by name and setting the check boxes.
    void load(const QString& name, bool overwrite, bool link, bool remove)
    {
        style_test::on_next_popup([=](QWidget* dialog) {
            auto combo = dialog->findChild<QComboBox*>();
            // Chosen by name, because the order in the list is not fixed here.
            combo->setCurrentIndex(combo->findText(name));
            // The boxes are told apart by their text; the one that matches neither is taken as the
            // choice to remove the existing colours.
            for ( auto box : dialog->findChildren<QCheckBox*>() )
            {
                if ( box->text() == "Overwrite on save" )
                    box->setChecked(overwrite);
                else if ( box->text() == "Link shapes with matching colors" )
                    box->setChecked(link);
                else
                    box->setChecked(remove);
            }
            static_cast<QDialog*>(dialog)->accept();
        });
        // Blocks until the callback above has accepted the dialog, so the palette is loaded when
        // this returns.
        widget.open();
    }
};

TEST_F(SwatchPaletteTest, LoadIsOneUndoStep)
{
    // The order of the two palettes in the model is not assumed: if Blues is not in row 0 it is in
    // row 1.
    int row = model.index(0, 0).data().toString() == "Blues" ? 0 : 1;
    const color_widgets::ColorPalette& blues = model.palette(row);
    ASSERT_GT(blues.count(), 10);
    // Gives the fill a colour from the palette, so that linking has something to match.
    doc.fill->color.set(blues.colorAt(3));

    load("Blues", false, true, true);
    ASSERT_EQ(undo().count(), 1);
    EXPECT_EQ(undo().text(0), "Load Palette");
    // Equal sizes mean that red and green were removed first and the palette was not appended to
    // them.
    ASSERT_EQ(colors().size(), blues.count());
    for ( int i = 0; i < blues.count(); i++ )
        EXPECT_EQ(colors()[i]->color.get(), blues.colorAt(i)) << i;
    EXPECT_EQ(colors()[0]->name.get(), blues.nameAt(0));
    ASSERT_TRUE(doc.fill->use.get());
    // Compares the exact class: the link must lead to a swatch colour and not to some other style.
    EXPECT_EQ(doc.fill->use.get()->metaObject(), &model::NamedColor::staticMetaObject);
    expect_mirror();

    // One undo takes back the removal, the added colours and the fill's link, and the swatch
    // follows.
    undo().undo();
    EXPECT_EQ(colors().size(), 2);
    EXPECT_EQ(colors()[0], red);
    EXPECT_EQ(doc.fill->use.get(), nullptr);
    expect_mirror();

    // Keeping the existing colours appends the palette's.
    load("Bears", false, false, false);
    // Red stays first, so the new colours come after the existing ones.
    EXPECT_EQ(colors()[0], red);
    EXPECT_GT(colors().size(), 2);
    expect_mirror();
}

TEST_F(SwatchPaletteTest, SaveProposesACompositionNameAndOverwrites)
{
    auto& compositions = doc.document.assets()->compositions()->values;
    compositions.insert(std::make_unique<model::Composition>(&doc.document));
    // The fixture's document has one composition; the inserted one makes two.
    ASSERT_EQ(compositions.size(), 2);
    compositions[0]->name.set("");
    compositions[1]->name.set("Second");

    QString proposed;
    style_test::on_next_popup([&](QWidget* dialog) {
        auto input = static_cast<QInputDialog*>(dialog);
        proposed = input->textValue();
        input->accept();
    });
    widget.save();
    EXPECT_EQ(proposed, "Second");
    // The two installed palettes and the saved one.
    ASSERT_EQ(model.count(), 3);

    // The second save overwrites the palette the first one added, file and all.
    doc.document.assets()->add_color(Qt::blue, "Blue");
    // No callback is registered here, so a dialog would block the test: the second save has to go
    // through without asking for a name.
    widget.save();
    EXPECT_EQ(model.count(), 3);
    // A second model reads the directory afresh, which shows that the file was rewritten and not
    // just the palette in memory.
    color_widgets::ColorPaletteModel reread;
    reread.setSearchPaths({installed.path()});
    reread.load();
    ASSERT_EQ(reread.count(), 3);
    // Searched by name, as the position after loading is not assumed.
    int found = -1;
    for ( int i = 0; i < reread.count(); i++ )
        if ( reread.palette(i).name() == "Second" )
            found = i;
    ASSERT_NE(found, -1);
    // Red, green and the blue added between the two saves, which comes last at index 2.
    EXPECT_EQ(reread.palette(found).count(), 3);
    EXPECT_EQ(reread.palette(found).colorAt(2), QColor(Qt::blue));
}

TEST_F(SwatchPaletteTest, SaveWithoutNamesProposesPalette)
{
    QString proposed;
    style_test::on_next_popup([&](QWidget* dialog) {
        auto input = static_cast<QInputDialog*>(dialog);
        proposed = input->textValue();
        // Rejected after the name is read, so the model must still hold the two installed
        // palettes.
        input->reject();
    });
    widget.save();
    EXPECT_EQ(proposed, "Palette");
    EXPECT_EQ(model.count(), 2);
}

// Uses no fixture, so it also runs where the GIMP palettes are missing.
TEST(DocumentSwatchNoPalettes, OpenSaysSo)
{
    style_test::StyledDocument doc;
    color_widgets::ColorPaletteModel empty;
    // Declared after the document and the model, so it is destroyed before both of them.
    DocumentSwatchWidget widget;
    widget.set_document(&doc.document);
    widget.set_palette_model(&empty);
    QString text;
    style_test::on_next_popup([&](QWidget* dialog) {
        // qt_msgbox_label is the object name that Qt gives to the text label inside QMessageBox.
        text = dialog->findChild<QLabel*>("qt_msgbox_label")->text();
        static_cast<QDialog*>(dialog)->accept();
    });
    widget.open();
    EXPECT_EQ(text, "No palettes are installed");
    EXPECT_EQ(doc.document.undo_stack().count(), 0);
}
