// The shortcut registry: menus as groups, stored overrides applied at registration and
// written back through a real settings file.
#include <gtest/gtest.h>

#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include "editor/app/keyboard_shortcuts_model.hpp"
#include "editor/app/shortcut_settings.hpp"

using namespace kelvane::app::settings;

namespace {

// Each test gets its own temporary directory, settings file and registry. load() and save() open
// the file anew each time, so values pass through the disk and not through a shared QSettings
// object.
class Shortcuts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("settings.ini");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The four shortcut keys are the cases the first test needs: a value unlike the default
        // (Ctrl+K against Ctrl+O), a name no menu there registers, an empty value, and a value
        // equal to the default. The other group shows that saving leaves foreign keys alone.
        file.write("[shortcuts]\nfile_open=Ctrl+K\nplugin_tool=Ctrl+Shift+P\nfile_close=\n"
                   "file_save=Ctrl+S\n[other]\nkept=1\n");
    }

    void load()
    {
        QSettings file(path, QSettings::IniFormat);
        file.beginGroup(registry.slug());
        registry.load(file);
    }

    // The local QSettings writes its pending changes when it is destroyed, so the file is complete
    // once this returns and a test can open it again.
    void save()
    {
        QSettings file(path, QSettings::IniFormat);
        file.beginGroup(registry.slug());
        registry.save(file);
    }

    // The object name is the key of the action in the registry and in the file, so it is set
    // before the menu is registered. The shortcut given here is what the registry then records as
    // the default.
    QAction* add(QMenu& menu, const QString& name, const QString& text, const QKeySequence& keys)
    {
        QAction* action = menu.addAction(text);
        action->setObjectName(name);
        action->setShortcut(keys);
        return action;
    }

    QTemporaryDir dir;
    QString path;
    ShortcutSettings registry;
};

} // namespace

TEST_F(Shortcuts, StoredOverridesApplyWhenTheMenuRegistersAndSaveBack)
{
    // Loading comes first: no action exists yet, so the overrides have to wait by name until
    // add_menu() meets their actions.
    load();
    QMenu menu("File");
    QAction* open = add(menu, "file_open", "Open", QKeySequence("Ctrl+O"));
    menu.addSeparator();
    // Neither the submenu's own action, though it has an object name, nor the entries inside it
    // may show up in the group of the outer menu.
    QMenu* recent = menu.addMenu("Recent");
    recent->menuAction()->setObjectName("recent_menu");
    add(*recent, "recent_1", "First", QKeySequence("Ctrl+1"));
    // Without an object name there is no key to store a shortcut under, so this action must be
    // left out of the group.
    menu.addAction("Unnamed");
    QAction* close = add(menu, "file_close", "Close", QKeySequence("Ctrl+W"));
    QAction* save_action = add(menu, "file_save", "Save", QKeySequence("Ctrl+S"));
    QAction* quit = add(menu, "file_quit", "Quit", QKeySequence("Ctrl+Q"));
    registry.add_menu(&menu);

    ASSERT_EQ(registry.get_groups().size(), 1);
    const ShortcutGroup& group = registry.get_groups()[0];
    EXPECT_EQ(group.label, "File");
    std::vector<QString> labels;
    for ( ShortcutAction* entry : group.actions )
        labels.push_back(entry->label);
    EXPECT_EQ(labels, (std::vector<QString>{"Open", "Close", "Save", "Quit"}));
    EXPECT_FALSE(registry.get_actions().count("recent_1"));

    EXPECT_EQ(open->shortcut(), QKeySequence("Ctrl+K"));
    // The override changes the shortcut of the action, while the entry still remembers Ctrl+O; the
    // reset further down relies on that.
    EXPECT_EQ(registry.action("file_open")->default_shortcut, QKeySequence("Ctrl+O"));
    EXPECT_TRUE(close->shortcut().isEmpty()) << "a stored empty value means no shortcut";
    EXPECT_TRUE(registry.action("file_close")->overridden);
    EXPECT_TRUE(registry.action("file_save")->overridden) << "a stored default stays stored";
    EXPECT_EQ(save_action->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_FALSE(registry.action("file_quit")->overridden);
    EXPECT_EQ(registry.get_shortcut("file_quit"), QKeySequence("Ctrl+Q"));
    EXPECT_THROW(registry.get_shortcut("no_such_action"), std::out_of_range);

    // Back to the default through the page's model: the key leaves the file.
    KeyboardShortcutsModel model(&registry);
    // Groups are the top rows of the model and their actions the child rows, with the key sequence
    // in column 1. Row 0 of group 0 is Open.
    QModelIndex open_keys = model.index(0, 1, model.index(0, 0));
    ASSERT_TRUE(model.setData(open_keys, QKeySequence("Ctrl+O"), Qt::EditRole));
    // Row 3 is Quit, because the separator, the submenu and the unnamed action take no row. The
    // value is a plain string this time, which the model has to accept as well as a QKeySequence.
    ASSERT_TRUE(model.setData(model.index(3, 1, model.index(0, 0)), "Ctrl+Alt+Q", Qt::EditRole));
    EXPECT_EQ(quit->shortcut(), QKeySequence("Ctrl+Alt+Q"));
    save();

    QSettings file(path, QSettings::IniFormat);
    file.beginGroup("shortcuts");
    // Four keys were stored at first; file_open leaves and file_quit joins, which makes four
    // again.
    EXPECT_EQ(file.childKeys().size(), 4);
    EXPECT_FALSE(file.contains("file_open"));
    EXPECT_EQ(file.value("plugin_tool").toString(), "Ctrl+Shift+P") << "never registered, kept";
    EXPECT_EQ(file.value("file_close").toString(), "");
    EXPECT_EQ(file.value("file_save").toString(), "Ctrl+S");
    EXPECT_EQ(file.value("file_quit").toString(), "Ctrl+Alt+Q");
    // Leaving the group is needed for the next lookup, which would otherwise be resolved as
    // shortcuts/other/kept.
    file.endGroup();
    EXPECT_EQ(file.value("other/kept").toInt(), 1);

    // Read back by a new registry, the edited shortcut is in force again.
    ShortcutSettings again;
    file.beginGroup("shortcuts");
    again.load(file);
    QMenu fresh("File");
    QAction* fresh_quit = add(fresh, "file_quit", "Quit", QKeySequence("Ctrl+Q"));
    again.add_menu(&fresh);
    EXPECT_EQ(fresh_quit->shortcut(), QKeySequence("Ctrl+Alt+Q"));
}

// QSettings takes a slash in a key as a group separator, so a name that contains one has to come
// back from the file as the same single name.
TEST_F(Shortcuts, NamesWithASlashSurviveTheFile)
{
    QMenu plugins("Plugins");
    QAction* action =
        add(plugins, "action_plugin_tools_import/export", "Import/Export", QKeySequence("Ctrl+I"));
    registry.add_menu(&plugins);
    KeyboardShortcutsModel model(&registry);
    ASSERT_TRUE(model.setData(model.index(0, 1, model.index(0, 0)), "Ctrl+Alt+I", Qt::EditRole));
    save();

    ShortcutSettings again;
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup("shortcuts");
    again.load(file);
    // The action still carries the edited shortcut from the model. Putting the default back means
    // the final check can pass only if the new registry applies the stored value.
    action->setShortcut(QKeySequence("Ctrl+I"));
    again.add_menu(&plugins);
    EXPECT_EQ(action->shortcut(), QKeySequence("Ctrl+Alt+I"));
}

TEST_F(Shortcuts, GroupsAndEntriesFollowTitlesAndTexts)
{
    QMenu first("Edit");
    QAction* copy = add(first, "edit_copy", "Copy", QKeySequence("Ctrl+C"));
    registry.add_menu(&first);
    std::vector<std::unique_ptr<QMenu>> more;
    // The first of the forty extra menus repeats the title Edit, to give two groups one label. The
    // others make the group list grow, after which group 0 must still follow its own menu.
    for ( int i = 0; i < 40; ++i )
    {
        more.push_back(std::make_unique<QMenu>(i == 0 ? "Edit" : QString("Menu %1").arg(i)));
        registry.add_menu(more.back().get());
    }

    // Two groups bear this title, and the lookup gives the earlier one.
    EXPECT_EQ(registry.find_group("Edit"), &registry.get_groups()[0]);
    EXPECT_EQ(registry.find_group("Nothing"), nullptr);

    first.setTitle("Bearbeiten");
    copy->setText("Kopieren");
    copy->setIcon(QIcon::fromTheme("edit-copy"));
    EXPECT_EQ(registry.get_groups()[0].label, "Bearbeiten");
    // The second group keeps its title: renaming one menu must not touch a group that merely had
    // the same label.
    EXPECT_EQ(registry.get_groups()[1].label, "Edit");
    EXPECT_EQ(registry.action("edit_copy")->label, "Kopieren");
    EXPECT_EQ(registry.action("edit_copy")->shortcut, QKeySequence("Ctrl+C")) << "texts only";
}

TEST_F(Shortcuts, PluginActionsJoinAndLeaveTheirMenuGroup)
{
    QMenu tools("Tools");
    registry.add_menu(&tools);
    int changes = 0;
    // Connected after add_menu(), so the count starts at zero and covers just the single additions
    // and removals below.
    QObject::connect(&registry, &ShortcutSettings::end_actions_change, [&] { ++changes; });

    auto plugin = std::make_unique<QAction>("Plugin");
    plugin->setObjectName("plugin_tool");
    ShortcutGroup* group = registry.find_group("Tools");
    ASSERT_TRUE(group);
    // add_action() makes the entry and announces the change, but the caller puts it into a group.
    // remove_action() in turn takes it out of both the group and the registry.
    group->actions.push_back(registry.add_action(plugin.get()));
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(registry.get_groups()[0].actions.size(), 1u);

    registry.remove_action(registry.action("plugin_tool"));
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(registry.get_groups()[0].actions.empty());
    EXPECT_FALSE(registry.get_actions().count("plugin_tool"));
    // A later change of the action no longer reaches the removed entry.
    plugin->setText("Renamed");
    EXPECT_FALSE(registry.get_actions().count("plugin_tool"));

    // An entry whose action is already gone is still removed.
    auto gone = std::make_unique<QAction>("Gone");
    gone->setObjectName("plugin_gone");
    // This entry is put into no group, so its removal also has to work when there is no group to
    // take it from.
    ShortcutAction* entry = registry.add_action(gone.get());
    gone.reset();
    registry.remove_action(entry);
    EXPECT_FALSE(registry.get_actions().count("plugin_gone"));
}
