/*
 * Drives the text tool through a real canvas, then its option panel alone, and checks the shapes,
 * undo steps and stored settings that result. The canvas cases click and type, read the open
 * editor from the tool, then look at the composition's shape tree and the undo stack. A new text
 * lives only in the editor until it is committed, while an existing shape follows each key. The
 * panel cases load a settings file into the shared store before building a panel and save the
 * store back to see what was kept. That store is one per process, so each case has to reset it
 * first.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontInfo>
#include <QGraphicsTextItem>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "editor/app/settings/settings.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/custom_font_database.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/gui/font/font_style_dialog.hpp"
#include "editor/gui/tools/registry.hpp"
#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"
#include "editor/gui/graphics/tests/support/model_builders.hpp"
#include "editor/gui/tools/text_tool.hpp"
#include "editor/gui/tools/text_tool_widget.hpp"
#include "fill_text_fixture.hpp"

namespace kelvane::gui::tools::test {
namespace {

using graphics::test::add_named;
namespace settings = app::settings;

/// A settings.ini of the test's own, loaded into the settings store.
class SettingsFile
{
public:
    // Resets or registers the tools group before loading, because a reset after the load would
    // wipe the values just read. The file is closed before QSettings opens it, so the contents are
    // on disk by then.
    explicit SettingsFile(const QByteArray& contents = {})
    {
        register_tool_settings();
        path = dir.filePath("settings.ini");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(contents);
        file.close();
        QSettings ini(path, QSettings::IniFormat);
        settings::Settings::instance().load(ini);
    }

    // Writes the store to the file and reads one value back; the key comes without its group, so
    // "text_size" reads "tools/text_size". The writer sits in its own scope because its destructor
    // flushes to disk before the reader opens the file.
    QVariant saved(const QString& key)
    {
        {
            QSettings ini(path, QSettings::IniFormat);
            settings::Settings::instance().save(ini);
        }
        QSettings ini(path, QSettings::IniFormat);
        return ini.value("tools/" + key);
    }

    // Deletes the directory and the file in it when this object goes, so path is usable only while
    // the object lives.
    QTemporaryDir dir;
    QString path;
};

// The member ini is constructed after the base fixture but before the constructor body, so the
// test's settings are loaded by the time the body fetches the panel.
class TextToolTest : public ToolFixture<TextTool>
{
protected:
    // The panel is the tool's own, so signals emitted on it reach the tool under test. The cast is
    // unchecked and relies on TextTool building a TextToolWidget.
    TextToolTest() { panel = static_cast<TextToolWidget*>(tool.get_settings_widget()); }

    // Puts the shape into the list directly, without an undo step, so steps() counts only what the
    // tool does. Size 40 gives glyphs large enough to click and a known value for the font test to
    // return to.
    model::TextShape* add_text(model::ObjectListProperty<model::ShapeElement>& list,
                               const QString& text, QPointF position)
    {
        auto shape = add_named<model::TextShape>(doc, list, "Text");
        shape->text.set(text);
        shape->position.set(position);
        shape->font->size.set(40);
        return shape;
    }

    // Walks the tree afresh on each call, so a shape taken out by undo or removal is missing from
    // the next result.
    std::vector<model::TextShape*> texts() const
    {
        std::vector<model::TextShape*> found;
        collect(comp->shapes, found);
        return found;
    }

    // Goes depth first in list order and descends into groups, so text nested at any depth is
    // found. Other elements are skipped.
    static void collect(const model::ObjectListProperty<model::ShapeElement>& list,
                        std::vector<model::TextShape*>& out)
    {
        for ( model::ShapeElement* element : list )
        {
            if ( auto text = qobject_cast<model::TextShape*>(element) )
                out.push_back(text);
            else if ( auto group = qobject_cast<model::Group*>(element) )
                collect(group->shapes, out);
        }
    }

    /// A scene point on the ink of the shape's glyphs, where a click hits the text.
    QPointF inside(model::TextShape* shape) const
    {
        // The outline is in the shape's own coordinates; the transform matrix at the same time
        // brings the point found into the scene.
        const QPainterPath outline = shape->shape_data(shape->time());
        const QRectF box = outline.boundingRect();
        // Tries unit squares row by row and takes the first whose centre and tested corners all
        // lie in the ink. Testing the centre alone could pick a spot on a glyph's edge, which
        // rounding to a view pixel might push off the text.
        for ( qreal y = box.top(); y < box.bottom(); y += 1 )
            for ( qreal x = box.left(); x < box.right(); x += 1 )
                if ( outline.contains(QPointF(x, y) + QPointF(0.5, 0.5)) &&
                     outline.contains(QPointF(x, y)) && outline.contains(QPointF(x + 1, y + 1)) &&
                     outline.contains(QPointF(x, y + 1)) )
                    return shape->transform_matrix(shape->time()).map(QPointF(x + 0.5, y + 0.5));
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded and the caller goes on with the origin.
        ADD_FAILURE() << "no ink in the text";
        return {};
    }

    /// Where the editor's first baseline starts, in scene coordinates.
    QPointF editor_baseline() const
    {
        // Needs an open editor, since the pointer is used without a check; callers assert or click
        // first.
        const QGraphicsTextItem* editor = tool.active_editor();
        const QTextFrameFormat frame = editor->document()->rootFrame()->frameFormat();
        // Text starts inside the root frame's border, padding and margins, and the baseline lies
        // one ascent below the top of the first line. With no border or padding, a margin of 4 and
        // an ascent of 37, the origin is (4, 41).
        const qreal border = frame.border() + frame.padding();
        const QPointF origin(border + frame.leftMargin(),
                             border + frame.topMargin() + QFontMetricsF(editor->font()).ascent());
        return editor->mapToScene(origin);
    }

    SettingsFile ini;
    TextToolWidget* panel = nullptr;
};

// Typing leaves the document alone, so steps() is still 0 with the editor open. The click
// elsewhere commits the text and closes the editor without opening a second one.
TEST_F(TextToolTest, TypingOnEmptyCanvasMakesOneTextShapeAtTheClick)
{
    click(QPointF(50, 120));
    ASSERT_TRUE(tool.active_editor());
    // The trailing blank is deliberate input: it has to reach the shape's text untrimmed.
    QTest::keyClicks(&canvas, "Hi ");
    EXPECT_EQ(tool.active_editor()->toPlainText(), "Hi ");
    EXPECT_EQ(steps(), 0);

    click(QPointF(300, 300));
    EXPECT_FALSE(tool.active_editor());
    const auto made = texts();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->text.get(), "Hi ");
    // The document makes the name unique.
    EXPECT_TRUE(made[0]->name.get().startsWith("Hi")) << made[0]->name.get().toStdString();
    EXPECT_NEAR(made[0]->position.get().x(), 50, 0.01);
    EXPECT_NEAR(made[0]->position.get().y(), 120, 0.01);
    // The shape holds the family the system resolved, not the one asked for, hence the comparison
    // through QFontInfo.
    EXPECT_EQ(made[0]->font->family.get(), QFontInfo(panel->font()).family());
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(last_undo_text(), "Draw Text");

    doc->undo_stack().undo();
    EXPECT_TRUE(texts().empty());
    // Counts everything in the composition, not just texts, so a group or style left behind by the
    // undo would show up here.
    EXPECT_EQ(comp->shapes.size(), 0);
}

// The first click on the fill check leaves the glyphs with an outline in the pen colour; the
// second brings back the current colour as their foreground. Both must reach characters already
// typed.
TEST_F(TextToolTest, ChangingTheChecksRestylesTheTextBeingWritten)
{
    manager.set_current_color(QColor(200, 10, 10));
    click(QPointF(50, 120));
    QTest::keyClicks(&canvas, "ab");
    panel->findChild<QCheckBox*>("check_fill")->click();
    // A cursor reports the format of the character before it, so position 1 reads the "a".
    QTextCursor cursor(tool.active_editor()->document());
    cursor.setPosition(1);
    EXPECT_EQ(cursor.charFormat().textOutline().color(), manager.current_pen_style().color());
    panel->findChild<QCheckBox*>("check_fill")->click();
    // Sets the position again in case restyling the document moved the cursor.
    cursor.setPosition(1);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(200, 10, 10));
}

// An editor with nothing typed leaves no shape and no undo step, but blanks count as text and are
// kept.
TEST_F(TextToolTest, ClickingTwiceWithoutTypingOrOnlyBlanksBehavesAsText)
{
    click(QPointF(50, 50));
    click(QPointF(200, 200));
    EXPECT_EQ(steps(), 0);
    EXPECT_TRUE(texts().empty());

    click(QPointF(50, 50));
    QTest::keyClicks(&canvas, "  ");
    // Escape commits like a click outside does, and also hands over to the select tool.
    QTest::keyClick(&canvas, Qt::Key_Escape);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0]->text.get(), "  ");
    EXPECT_EQ(manager.active_tool(), Tool::find_tool("select"));
}

// Each key changes the shape at once, from "abc" to "abcd" to "abcde", yet the whole session is a
// single step: one undo goes straight back to "abc".
TEST_F(TextToolTest, EditingAnExistingTextAppliesEachKeyAndLeavesOneStep)
{
    model::TextShape* shape = add_text(comp->shapes, "abc", QPointF(40, 200));
    click(inside(shape));
    ASSERT_TRUE(tool.active_editor());
    EXPECT_EQ(tool.edited_shape(), shape);
    EXPECT_EQ(tool.active_editor()->toPlainText(), "abc");
    // The editor's baseline must start at the shape's position, or the glyphs would jump when
    // editing begins. Half a unit is left for rounding in the font metrics.
    EXPECT_NEAR(editor_baseline().x(), 40, 0.5);
    EXPECT_NEAR(editor_baseline().y(), 200, 0.5);

    // This is a separate cursor on the same document. Moving it does nothing to the editor until
    // setTextCursor copies it back, and without that the keys would land wherever the click put
    // the caret.
    QTextCursor end(tool.active_editor()->document());
    end.movePosition(QTextCursor::End);
    tool.active_editor()->setTextCursor(end);
    QTest::keyClick(&canvas, Qt::Key_D);
    EXPECT_EQ(shape->text.get(), "abcd");
    QTest::keyClick(&canvas, Qt::Key_E);
    EXPECT_EQ(shape->text.get(), "abcde");

    // Empty canvas, well clear of the text that starts at (40, 200), so the click ends the editing
    // instead of landing in the editor.
    click(QPointF(390, 20));
    EXPECT_FALSE(tool.active_editor());
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(last_undo_text(), "Update text");
    doc->undo_stack().undo();
    EXPECT_EQ(shape->text.get(), "abc");
}

// Committing an unchanged text must not push a step, or merely opening a text would alter the undo
// history.
TEST_F(TextToolTest, OpeningAndLeavingWithoutTypingPushesNothing)
{
    model::TextShape* shape = add_text(comp->shapes, "same", QPointF(40, 200));
    click(inside(shape));
    ASSERT_EQ(tool.edited_shape(), shape);
    click(QPointF(390, 20));
    EXPECT_EQ(steps(), 0);
}

// Opening another shape discards the text being written, whereas a click on empty canvas commits
// it. Only "old" remains, and nothing is pushed.
TEST_F(TextToolTest, ClickingAnotherTextDropsTheNewOne)
{
    model::TextShape* shape = add_text(comp->shapes, "old", QPointF(40, 300));
    click(QPointF(50, 50));
    QTest::keyClicks(&canvas, "dropped");
    click(inside(shape));
    EXPECT_EQ(tool.edited_shape(), shape);
    EXPECT_EQ(texts().size(), 1u);
    EXPECT_EQ(steps(), 0);
}

TEST_F(TextToolTest, ChangingTheFontWhileEditingIsOneStepAndKeepsTheBaseline)
{
    model::TextShape* shape = add_text(comp->shapes, "abc", QPointF(40, 200));
    click(inside(shape));
    ASSERT_EQ(tool.edited_shape(), shape);

    auto size = panel->findChild<QDoubleSpinBox*>("spin_size");
    size->setValue(72);
    // The panel reports a size on editingFinished, not on each value change, so the signal is
    // emitted by hand as if the user had left the box.
    emit size->editingFinished();

    EXPECT_FLOAT_EQ(shape->font->size.get(), 72);
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(last_undo_text(), "Change Font");
    // The ascent grows with the size from 40 to 72, so the editor itself has to move up for the
    // baseline to stay at (40, 200).
    EXPECT_NEAR(editor_baseline().x(), 40, 0.5);
    EXPECT_NEAR(editor_baseline().y(), 200, 0.5);
    doc->undo_stack().undo();
    EXPECT_FLOAT_EQ(shape->font->size.get(), 40);
}

// The search goes through nested containers: the layer holds a group and the group holds the text.
TEST_F(TextToolTest, SelectingALayerOpensTheFirstTextBelowIt)
{
    auto layer = add_named<model::Layer>(doc, comp->shapes, "Layer");
    auto group = add_named<model::Group>(doc, layer->shapes, "Group");
    model::TextShape* shape = add_text(group->shapes, "deep", QPointF(10, 50));
    tool.on_selected(&scene, layer);
    EXPECT_EQ(tool.edited_shape(), shape);

    // A node without any text below it leaves the current editing as it is instead of closing it.
    auto empty = add_named<model::Group>(doc, comp->shapes, "Empty");
    tool.on_selected(&scene, empty);
    EXPECT_EQ(tool.edited_shape(), shape);
}

TEST_F(TextToolTest, ClosingTheDocumentDropsTheUnfinishedText)
{
    click(QPointF(50, 50));
    QTest::keyClicks(&canvas, "lost");
    tool.close_document_event(event());
    EXPECT_FALSE(tool.active_editor());
    // A commit after closing must find nothing to add, which shows that the pending text was
    // dropped and not just hidden.
    tool.commit(event());
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(steps(), 0);
}

// The shape leaves the tree behind the tool's back, once through a command and once directly.
// Later keys and the final Escape must neither write to it nor push a step of their own.
TEST_F(TextToolTest, AShapeRemovedOrDeletedWhileEditedIsLeftAlone)
{
    for ( bool undoable : {true, false} )
    {
        model::TextShape* shape = add_text(comp->shapes, "gone", QPointF(40, 200));
        click(inside(shape));
        ASSERT_EQ(tool.edited_shape(), shape);
        const int before = steps();
        if ( undoable )
            doc->push_command(new command::RemoveObject<model::ShapeElement>(shape, &comp->shapes));
        else
            comp->shapes.remove(comp->shapes.find_index(shape));
        QTest::keyClick(&canvas, Qt::Key_X);
        // The undo command keeps the removed shape alive, so its text can still be read. After the
        // direct removal the pointer may be dangling and must not be touched.
        if ( undoable )
        {
            EXPECT_EQ(shape->text.get(), "gone");
        }
        QTest::keyClick(&canvas, Qt::Key_Escape);
        // The one extra step in the undoable pass is the removal itself; the direct removal adds
        // none.
        EXPECT_EQ(steps(), before + (undoable ? 1 : 0)) << undoable;
        EXPECT_TRUE(texts().empty()) << undoable;
    }
}

TEST_F(TextToolTest, AClickInsideTheEditorGoesToTheEditor)
{
    click(QPointF(50, 120));
    QTest::keyClicks(&canvas, "abcdef");
    QGraphicsTextItem* editor = tool.active_editor();
    // Typing left the caret at 6, behind the last letter. A click on the middle must put it
    // strictly between 0 and 6, which proves that the editor received the click.
    const QPointF start = editor->mapToScene(editor->boundingRect().center());
    click(start);
    EXPECT_EQ(tool.active_editor(), editor);
    EXPECT_TRUE(texts().empty());
    EXPECT_GT(editor->textCursor().position(), 0);
    EXPECT_LT(editor->textCursor().position(), 6);

    graphics::test::mouse_press(&canvas, at(start));
    // The double click is built by hand and sent to the viewport between a press and a release. It
    // must not commit the text or replace the editor either.
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(at(start)), QPointF(at(start)),
                      canvas.viewport()->mapToGlobal(QPointF(at(start))), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas.viewport(), &twice);
    graphics::test::mouse_release(&canvas, at(start));
    EXPECT_EQ(tool.active_editor(), editor);
    EXPECT_TRUE(texts().empty());
}

TEST_F(TextToolTest, ACustomFontChosenInThePanelJoinsTheDocument)
{
    QFile file("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Adds the font to the process-wide database only. The document gets it when the panel
    // announces the choice, so the count is taken in between.
    model::CustomFont font = model::CustomFontDatabase::instance().add_font({}, file.readAll());
    ASSERT_TRUE(font.is_valid());
    const int before = doc->assets()->fonts()->values.size();
    emit panel->custom_font_selected(font.database_index());
    EXPECT_EQ(doc->assets()->fonts()->values.size(), before + 1);
}

TEST(ToolKeysTest, EveryRegisteredToolHasAKeyOfItsOwn)
{
    // Maps each shortcut to the first tool that claimed it. Portable text keeps the keys
    // independent of platform and language.
    std::map<QString, QString> owners;
    for ( const auto& [group, tools] : Registry::instance() )
    {
        for ( const auto& [priority, tool] : tools )
        {
            const QString key = tool->key_sequence().toString(QKeySequence::PortableText);
            EXPECT_FALSE(key.isEmpty()) << tool->id().toStdString();
            // emplace never overwrites: on a clash fresh is false and at points to the earlier
            // owner, so the message can name both tools.
            auto [at, fresh] = owners.emplace(key, tool->id());
            EXPECT_TRUE(fresh) << key.toStdString() << " " << at->second.toStdString() << " "
                               << tool->id().toStdString();
        }
    }
    // A tool missing from the registry would go unnoticed in the loop above, so these are looked
    // up by id.
    for ( const char* id : {"fill", "color-picker", "text"} )
        EXPECT_TRUE(Tool::find_tool(id)) << id;
}

// Builds its own scene on the heap, because the scene has to be destroyed in the middle of the
// case.
TEST(TextToolLifetimeTest, ASceneDestroyedWhileWritingTakesTheEditorWithIt)
{
    SettingsFile ini;
    graphics::test::TestSelectionManager manager;
    auto scene = std::make_unique<graphics::DocumentScene>();
    scene->set_document(manager.document());
    scene->set_composition(manager.composition);
    Canvas canvas;
    canvas.setScene(scene.get());
    canvas.set_tool_target(&manager);
    canvas.resize(300, 300);
    {
        TextTool tool;
        Event event{&canvas, scene.get(), &manager};
        tool.initialize(event);
        tool.enable_event(event);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, 20), QPointF(20, 20),
                            QPointF(20, 20), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        MouseEvent mouse;
        // Assigns only the base part, meaning canvas, scene and manager; the mouse fields are
        // filled in separately.
        static_cast<Event&>(mouse) = event;
        mouse.event = &release;
        mouse.pos = QPointF(20, 20);
        tool.mouse_release(mouse);
        ASSERT_TRUE(tool.active_editor());

        canvas.setScene(nullptr);
        // The editor is an item of the scene and dies with it, so the tool has to report null here
        // and not a stale pointer.
        scene.reset();
        EXPECT_FALSE(tool.active_editor());

        // The tool carries on with a new editor in a new scene.
        graphics::DocumentScene other;
        other.set_document(manager.document());
        other.set_composition(manager.composition);
        // The canvas has no scene now, so the new editor must follow the scene named in the event.
        mouse.scene = &other;
        tool.mouse_release(mouse);
        EXPECT_TRUE(tool.active_editor());
        EXPECT_EQ(tool.active_editor()->scene(), &other);
        // Closes the editor while its scene still exists, since other is destroyed before tool.
        tool.close_document_event(mouse);
    }
}

// An empty file leaves the defaults in place. Expected names go through QFontInfo because "sans"
// is an alias that the system resolves to a real family.
TEST(TextToolWidgetTest, WithoutSettingsShowsTheSystemSans36)
{
    SettingsFile ini;
    TextToolWidget panel;
    const QFontInfo sans(QFont("sans", 36));
    EXPECT_EQ(panel.findChild<QComboBox*>("combo_family")->currentText(), sans.family());
    EXPECT_EQ(panel.findChild<QComboBox*>("combo_style")->currentText(), sans.styleName());
    EXPECT_DOUBLE_EQ(panel.findChild<QDoubleSpinBox*>("spin_size")->value(), 36);
    EXPECT_EQ(QFontInfo(panel.font()).family(), sans.family());
}

TEST(TextToolWidgetTest, FontChoicesRoundTripThroughSettingsIni)
{
    const QString family = QFontInfo(QFont("sans")).family();
    SettingsFile ini("[tools]\ntext_family=" + family.toUtf8() +
                     "\ntext_style=Bold\ntext_size=20\n");
    TextToolWidget panel;
    auto size = panel.findChild<QDoubleSpinBox*>("spin_size");
    EXPECT_DOUBLE_EQ(size->value(), 20);
    EXPECT_EQ(panel.findChild<QComboBox*>("combo_style")->currentText(), "Bold");
    EXPECT_EQ(panel.font().styleName(), "Bold");

    int announced = 0;
    QObject::connect(&panel, &TextToolWidget::font_changed, [&announced] { announced++; });
    // Values below the minimum are raised to it, so 0.5 becomes 1, while a very large size is kept
    // unchanged.
    size->setValue(0.5);
    EXPECT_DOUBLE_EQ(size->value(), 1);
    size->setValue(2147483647);
    EXPECT_DOUBLE_EQ(size->value(), 2147483647);
    size->setValue(48.5);
    emit size->editingFinished();
    // Three setValue calls but one editingFinished make one announcement.
    EXPECT_EQ(announced, 1);
    EXPECT_DOUBLE_EQ(ini.saved("text_size").toDouble(), 48.5);
    EXPECT_EQ(ini.saved("text_family").toString(), family);

    // A font put in from outside is shown but not saved; showing the panel reloads the saved one.
    panel.set_font(QFont(family, 12));
    EXPECT_DOUBLE_EQ(size->value(), 12);
    EXPECT_DOUBLE_EQ(ini.saved("text_size").toDouble(), 48.5);
    // The show event makes the panel read the store again, so 12 gives way to the saved 48.5.
    panel.show();
    EXPECT_DOUBLE_EQ(size->value(), 48.5);
}

TEST(TextToolWidgetTest, ChoosingAFamilyRefillsItsStylesAndAnnouncesOnce)
{
    SettingsFile ini;
    TextToolWidget panel;
    auto family = panel.findChild<QComboBox*>("combo_family");
    auto style = panel.findChild<QComboBox*>("combo_style");
    const QString mono = QFontInfo(QFont("monospace")).family();
    int announced = 0;
    QObject::connect(&panel, &TextToolWidget::font_changed, [&announced] { announced++; });
    ASSERT_GE(family->findText(mono), 0);
    family->setCurrentIndex(family->findText(mono));
    // The combo box emits textActivated only for a user's choice. The index is set first so the
    // box shows the family, then the signal is sent by hand.
    emit family->textActivated(mono);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(panel.font().family(), mono);
    EXPECT_EQ(style->count(), QFontDatabase::styles(mono).size());
    EXPECT_EQ(style->currentText(), QFontInfo(panel.font()).styleName());
    EXPECT_EQ(ini.saved("text_family").toString(), mono);
}

TEST(TextToolWidgetTest, TheDialogStoresFavouritesEitherWayAndOnlyAcceptingChangesTheFont)
{
    const QString serif = QFontInfo(QFont("serif")).family();
    for ( bool accept : {false, true} )
    {
        // Starts each pass from default settings, so favourites stored by the rejected dialog
        // cannot satisfy the check for the accepted one.
        SettingsFile ini;
        TextToolWidget panel;
        auto dialog = panel.findChild<font::FontStyleDialog*>();
        ASSERT_TRUE(dialog);
        const QFont before = panel.font();
        QStringList order;
        QObject::connect(&panel, &TextToolWidget::font_changed, [&order] { order << "font"; });
        QObject::connect(&panel, &TextToolWidget::custom_font_selected,
                         [&order] { order << "custom"; });
        QFont chosen;
        // The click below returns only after the dialog is closed, so the answer is queued
        // beforehand and runs in the dialog's own event loop.
        QTimer::singleShot(0, dialog, [dialog, accept, serif, &chosen] {
            dialog->set_favourites({serif});
            chosen = dialog->selected_font();
            accept ? dialog->accept() : dialog->reject();
        });
        panel.findChild<QPushButton*>("button_advanced")->click();

        EXPECT_EQ(ini.saved("favourite_font_families").toStringList(), QStringList{serif})
            << accept;
        if ( accept )
        {
            // Accepting an ordinary font announces the font alone, with no custom font signal.
            EXPECT_EQ(order, QStringList{"font"});
            EXPECT_EQ(QFontInfo(panel.font()).family(), QFontInfo(chosen).family());
            EXPECT_DOUBLE_EQ(panel.font().pointSizeF(), chosen.pointSizeF());
        }
        else
        {
            EXPECT_TRUE(order.isEmpty());
            EXPECT_EQ(panel.font(), before);
        }
    }
}

} // namespace
} // namespace kelvane::gui::tools::test
