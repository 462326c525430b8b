// The keyboard shortcuts page: the registry as a tree, its filter and in-place editing.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QKeySequenceEdit>
#include <QToolButton>
#include <QTest>
#include <QTranslator>
#include <QTreeView>

#include "editor/app/clearable_keysequence_edit.hpp"
#include "editor/app/keyboard_shortcuts_delegate.hpp"
#include "editor/app/keyboard_shortcuts_filter_model.hpp"
#include "editor/app/keyboard_shortcuts_model.hpp"
#include "editor/app/shortcut_settings.hpp"

using namespace kelvane::app::settings;

namespace {

// Gives each test a fresh registry with two menus and three named actions, plus one entry that
// belongs to no menu. The registry is declared after the menus and so is destroyed first, while
// the actions it is connected to still exist.
class KeyboardPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        add(file, "file_open", "Open", "Ctrl+O");
        add(file, "file_save", "Save", "Ctrl+S");
        add(view, "view_zoom", "Zoom", "Ctrl+K, Z");
        registry.add_menu(&file);
        registry.add_menu(&view);
        // Loaded from the file but never registered: in no group.
        registry.action("orphan")->label = "Orphan";
    }

    // The object name must be set before the menu is registered, because it becomes the key of the
    // entry. "Ctrl+K, Z" is one sequence of two key presses.
    void add(QMenu& menu, const QString& name, const QString& text, const QString& keys)
    {
        QAction* action = menu.addAction(text);
        action->setObjectName(name);
        action->setShortcut(QKeySequence(keys));
    }

    QMenu file{"File"};
    QMenu view{"View"};
    ShortcutSettings registry;
};

// Flattens the two-level tree into lines, groups at the margin and entries indented as "name =
// keys", so that a test can compare a whole model, filtered or not, with one list.
QStringList shown(const QAbstractItemModel& model)
{
    QStringList rows;
    for ( int g = 0; g < model.rowCount(); ++g )
    {
        QModelIndex group = model.index(g, 0);
        rows.push_back(group.data().toString());
        for ( int e = 0; e < model.rowCount(group); ++e )
            rows.push_back("  " + model.index(e, 0, group).data().toString() + " = " +
                           model.index(e, 1, group).data().value<QKeySequence>().toString());
    }
    return rows;
}

} // namespace

TEST_F(KeyboardPage, ModelShowsGroupsAndEntries)
{
    KeyboardShortcutsModel model(&registry);
    EXPECT_EQ(shown(model), (QStringList{"File", "  Open = Ctrl+O", "  Save = Ctrl+S", "View",
                                         "  Zoom = Ctrl+K, Z"}));

    QModelIndex view_group = model.index(1, 0);
    // The internal id tells the two levels apart. The group in row 1 carries 1001, while its entry
    // in row 0 carries 1, the row of its group, from which parent() can find the way back.
    EXPECT_EQ(view_group.internalId(), 1001u);
    QModelIndex zoom = model.index(0, 1, view_group);
    EXPECT_EQ(zoom.internalId(), 1u);
    EXPECT_EQ(model.parent(zoom), view_group);
    EXPECT_FALSE(model.parent(view_group).isValid());
    EXPECT_FALSE(model.index(2, 0).isValid());
    EXPECT_EQ(model.rowCount(zoom), 0);
    EXPECT_EQ(model.columnCount(zoom), 2);

    // Only the shortcut column of an entry can be edited, neither its name nor anything in a group
    // row.
    EXPECT_TRUE(model.flags(zoom) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, 0, view_group)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(1, 1)) & Qt::ItemIsEditable);
    EXPECT_EQ(model.data(zoom, Qt::UserRole).value<QKeySequence>(), QKeySequence("Ctrl+K, Z"));
    EXPECT_FALSE(model.data(model.index(1, 1), Qt::DisplayRole).isValid());
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole), "Name");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole), "Shortcut");
    EXPECT_EQ(model.action(zoom), registry.action("view_zoom"));
    EXPECT_EQ(model.action(view_group), nullptr);

    // Three refused edits: the name column, a role other than EditRole, and a value that is no key
    // sequence. None of them may leave the entry marked as overridden.
    EXPECT_FALSE(model.setData(model.index(0, 0, view_group), "Ctrl+Z", Qt::EditRole));
    EXPECT_FALSE(model.setData(zoom, "Ctrl+Z", Qt::DisplayRole));
    EXPECT_FALSE(model.setData(zoom, QVariant::fromValue(QPointF(1, 2)), Qt::EditRole));
    EXPECT_FALSE(registry.action("view_zoom")->overridden);
}

TEST_F(KeyboardPage, FilterMatchesNameOrKeysIgnoringCase)
{
    KeyboardShortcutsModel model(&registry);
    KeyboardShortcutsFilterModel filter;
    filter.setSourceModel(&model);
    filter.setFilterCaseSensitivity(Qt::CaseInsensitive);

    struct Case
    {
        QString text;
        QStringList rows;
    };
    // The text is looked for in the label ("sav") and in the keys ("ctrl+k"). Group rows stay even
    // when none of their entries match. "orphan" finds nothing because the entry is in no group
    // and so never reaches the model.
    const Case cases[] = {
        {"sav", {"File", "  Save = Ctrl+S", "View"}},
        {"ctrl+k", {"File", "View", "  Zoom = Ctrl+K, Z"}},
        {"CTRL+", {"File", "  Open = Ctrl+O", "  Save = Ctrl+S", "View", "  Zoom = Ctrl+K, Z"}},
        {"orphan", {"File", "View"}},
    };
    for ( const auto& test : cases )
    {
        filter.setFilterFixedString(test.text);
        EXPECT_EQ(shown(filter), test.rows) << test.text.toStdString();
    }
}

TEST_F(KeyboardPage, EditorUsesTheDefaultOrClearsAndCommitsToTheAction)
{
    KeyboardShortcutsModel model(&registry);
    KeyboardShortcutsDelegate delegate;
    QModelIndex open = model.index(0, 1, model.index(0, 0));
    model.setData(open, "Ctrl+Shift+O", Qt::EditRole);
    EXPECT_TRUE(registry.action("file_open")->overridden);

    // Declared before the editor so that the editor is deleted first and detaches itself; the
    // other way round, the parent would delete its child and the unique_ptr would delete it again.
    QWidget parent;
    std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, {}, open));
    auto* edit = qobject_cast<ClearableKeysequenceEdit*>(editor.get());
    ASSERT_TRUE(edit);
    delegate.setEditorData(edit, open);
    EXPECT_EQ(edit->key_sequence(), QKeySequence("Ctrl+Shift+O"));

    // This button only changes the editor, to the default Ctrl+O. The entry follows with
    // setModelData, and since the sequence equals the default again, the override is dropped
    // instead of being stored as a choice.
    QTest::mouseClick(edit->findChild<QToolButton*>("toolButton_2"), Qt::LeftButton);
    EXPECT_EQ(edit->key_sequence(), QKeySequence("Ctrl+O"));
    delegate.setModelData(edit, &model, open);
    EXPECT_FALSE(registry.action("file_open")->overridden);
    EXPECT_EQ(registry.action("file_open")->action->shortcut(), QKeySequence("Ctrl+O"));

    // An empty sequence differs from the default Ctrl+O, so having no shortcut counts as the
    // user's choice and is kept as an override.
    QTest::mouseClick(edit->findChild<QToolButton*>("toolButton"), Qt::LeftButton);
    delegate.setModelData(edit, &model, open);
    EXPECT_TRUE(registry.action("file_open")->overridden);
    EXPECT_TRUE(registry.action("file_open")->action->shortcut().isEmpty());

    // A sequence recorded by key presses.
    auto* keys = edit->findChild<QKeySequenceEdit*>("sequence_edit");
    // The editor was cleared just before, so the recording starts from nothing and gives Ctrl+J
    // alone. It is committed at once, without waiting for the pause that ends a recording.
    keys->setFocus();
    QTest::keyClick(keys, Qt::Key_J, Qt::ControlModifier);
    delegate.setModelData(edit, &model, open);
    EXPECT_EQ(registry.get_shortcut("file_open"), QKeySequence("Ctrl+J"));
}

TEST_F(KeyboardPage, PageFiltersResetsOnNewActionsAndTranslates)
{
    // Made without a parent, so the unique_ptr is the only owner.
    std::unique_ptr<QWidget> page(registry.make_widget(nullptr));
    auto* tree = page->findChild<QTreeView*>("tree_view");
    auto* filter = page->findChild<QLineEdit*>("filter");
    ASSERT_TRUE(tree && filter);
    EXPECT_EQ(filter->placeholderText(), "Filter");
    // Two group rows and three entries.
    EXPECT_EQ(shown(*tree->model()).size(), 5);

    QTest::keyClicks(filter, "zoom");
    EXPECT_EQ(shown(*tree->model()), (QStringList{"File", "View", "  Zoom = Ctrl+K, Z"}));
    QTest::mouseClick(page->findChild<QToolButton*>("toolButton"), Qt::LeftButton);
    EXPECT_EQ(filter->text(), "");
    EXPECT_EQ(shown(*tree->model()).size(), 5);

    int resets = 0;
    // Counted on the model the tree shows, so the registry's signals must get through to the view,
    // and as one reset for one added action.
    QObject::connect(tree->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    // Destroyed before the page and the registry; the entry's QPointer then becomes null and does
    // not dangle.
    QAction plugin("Plugin");
    plugin.setObjectName("plugin_action");
    // add_action puts the entry in no group, so the test appends it to "View" itself. It adds no
    // group either, which keeps the pointer from find_group good.
    registry.find_group("View")->actions.push_back(registry.add_action(&plugin));
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(shown(*tree->model()).size(), 6);

    QTranslator german;
    ASSERT_TRUE(german.load(KV_PAGES_QM));
    QCoreApplication::installTranslator(&german);
    // Sent directly, so that the page translates its texts now and not when an event loop next
    // runs.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(page.get(), &change);
    EXPECT_EQ(filter->placeholderText(), "Filtern");
    EXPECT_EQ(page->findChild<QToolButton*>("toolButton")->text(), "Filter leeren");
    ClearableKeysequenceEdit edit;
    QCoreApplication::sendEvent(&edit, &change);
    EXPECT_EQ(edit.findChild<QToolButton*>("toolButton_2")->text(), "Vorgabe");
    EXPECT_EQ(edit.findChild<QToolButton*>("toolButton")->toolTip(), "Leeren");
    // The translator is installed for the whole process, and other tests compare the English
    // texts.
    QCoreApplication::removeTranslator(&german);
}
