/*
 * Checks how plugins are discovered, enabled from stored settings, saved again and managed on the
 * settings page. Four plugin folders are written once for the whole suite, and loading a settings
 * group brings them into the registry. That registry is a single instance shared by all tests, so
 * the fixture disables every plugin before each one. The settings live in a temporary ini file per
 * test, and the page works directly on the registry, which is where its effects are checked.
 */
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "editor/core/plugin/plugin_registry.hpp"
#include "editor/gui/settings/plugin_settings_group.hpp"
#include "editor/gui/settings/plugin_settings_widget.hpp"
#include "test_support.hpp"

using namespace kelvane;
using kelvane::gui::PluginSettingsWidget;
using kelvane::gui::settings::PluginSettingsGroup;

namespace {

// Used when no list is stored. Two of these ids have no folder in this suite, so falling back to
// it enables just AnimatedRaster and dotLottie.
const QStringList default_enabled = {"AnimatedRaster", "ReplaceColor", "dotLottie", "FrameByFrame"};

// Builds a plugin.json. The services go in as raw JSON between the brackets, so several are joined
// with commas by the caller, and the version is written as a number without quotes. The name fills
// two places: "dotLottie" also gives the description "About dotLottie".
QByteArray manifest(const QString& name, const QString& engine, int version,
                    const QString& services)
{
    return QStringLiteral(R"({"name": "%1", "engine": "%2", "version": %3, "author": "Ann Author",
        "description": "About %1", "services": [%4]})")
        .arg(name, engine)
        .arg(version)
        .arg(services)
        .toUtf8();
}

QString action(const QString& label)
{
    return QStringLiteral(
               R"({"type": "action", "label": "%1", "script": {"module": "main", "function": "run"}})")
        .arg(label);
}

/// Plugin folders in the user's data folder, loaded by the group as at start-up.
class PluginSettingsTest : public testing::Test
{
protected:
    // Runs once, before the first fixture is constructed. The folder name becomes the plugin's id
    // while the manifest's name is the label shown, which is why "NoEngine" and "No Engine" are
    // both looked up below.
    static void SetUpTestSuite()
    {
        QString folder = test::application().writable_data_path("plugins");
        test::write_file(folder + "/AnimatedRaster/plugin.json",
                         manifest("Animated Raster", "python", 3, action("Trace")));
        // Two actions and one format make the three services that the page test expects, in this
        // order.
        test::write_file(folder + "/dotLottie/plugin.json",
                         manifest("dotLottie", "python", 1,
                                  action("One") + "," + action("Two") + "," +
                                      R"({"type": "format", "name": "Dot", "extensions": ["dot"],
                                           "open": {"module": "main", "function": "open"}})"));
        test::write_file(folder + "/Other/plugin.json",
                         manifest("Other", "python", 1, action("Other")));
        // No engine is found for this one, so it is listed but cannot be enabled.
        test::write_file(folder + "/NoEngine/plugin.json",
                         manifest("No Engine", "lua", 1, action("Lua")));
    }

    // Plugins enabled by an earlier test would otherwise still be enabled here. Before the first
    // load the registry may hold nothing, and the loop then has nothing to do.
    PluginSettingsTest()
    {
        for ( const auto& plugin : registry().plugins() )
            plugin->disable();
    }

    static plugin::PluginRegistry& registry() { return plugin::PluginRegistry::instance(); }

    // Sorted so that the result does not depend on registry order. The sort is case-sensitive,
    // which puts "AnimatedRaster" before "dotLottie"; expected lists must be written in that
    // order.
    static QStringList enabled_ids()
    {
        QStringList ids;
        for ( const auto& plugin : registry().plugins() )
            if ( plugin->enabled() )
                ids << plugin->data().id;
        ids.sort();
        return ids;
    }

    // An invalid value leaves the "enabled" key out, which selects the defaults, while an empty
    // list is stored as such and enables nothing. The "plugins" group has to be open before the
    // load, as the key is written relative to it.
    void load(const QVariant& stored)
    {
        QSettings settings(ini.filePath("settings.ini"), QSettings::IniFormat);
        settings.beginGroup("plugins");
        if ( stored.isValid() )
            settings.setValue("enabled", stored);
        group.load(settings);
    }

    // Each test gets its own folder, which is deleted with the fixture.
    QTemporaryDir ini;
    PluginSettingsGroup group{default_enabled};
};

} // namespace

TEST_F(PluginSettingsTest, LoadingDiscoversAndEnablesTheStoredPlugins)
{
    // Stored "enabled" list (invalid: no key), plugins enabled afterwards.
    const std::vector<std::pair<QVariant, QStringList>> cases = {
        {QVariant(), {"AnimatedRaster", "dotLottie"}},
        {QStringList(), {}},
        {QStringList({"animatedraster", "Other", "NoEngine", "Gone"}), {"Other"}},
    };
    // In the last row "animatedraster" fails because ids are matched with their case, "NoEngine"
    // has no engine and "Gone" has no folder, which leaves "Other".
    for ( const auto& [stored, enabled] : cases )
    {
        // The fixture's constructor ran once for the whole table, so the plugins enabled by the
        // previous row are switched off here.
        for ( const auto& plugin : registry().plugins() )
            plugin->disable();
        PluginSettingsGroup fresh(default_enabled);
        QTemporaryDir dir;
        QSettings settings(dir.filePath("settings.ini"), QSettings::IniFormat);
        settings.beginGroup("plugins");
        if ( stored.isValid() )
            settings.setValue("enabled", stored);
        fresh.load(settings);
        // Stays at four although every row loads the same folders again: a repeated load adds no
        // duplicates.
        EXPECT_EQ(registry().plugins().size(), 4u);
        EXPECT_EQ(enabled_ids(), enabled) << stored.toStringList().join(",").toStdString();
    }
}

TEST_F(PluginSettingsTest, SavingWritesTheEnabledPluginsInRegistryOrder)
{
    // Brings the plugins into the registry without enabling any, so the two enabled next are the
    // whole list.
    load(QStringList());
    registry().plugin("Other")->enable();
    registry().plugin("AnimatedRaster")->enable();
    QSettings settings(ini.filePath("settings.ini"), QSettings::IniFormat);
    settings.beginGroup("plugins");
    group.save(settings);

    // Taken from the registry instead of being written out, because the test is about following
    // its order, whatever that is, and not the order of the enable calls above.
    QStringList expected;
    for ( const auto& plugin : registry().plugins() )
        if ( plugin->enabled() )
            expected << plugin->data().id;
    EXPECT_EQ(settings.value("enabled").toStringList(), expected);
    EXPECT_EQ(group.enabled(), expected);
}

TEST_F(PluginSettingsTest, PageListsPluginsAndShowsTheCurrentOne)
{
    // Must come before the page is made, since the page lists what the registry holds. With no
    // stored list, AnimatedRaster and dotLottie start enabled.
    load(QVariant());
    PluginSettingsWidget page;
    auto list = page.findChild<QListWidget*>("list_plugins");
    auto stack = page.findChild<QStackedWidget*>("stacked_widget");
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(stack->currentWidget()->objectName(), "page_noplugin");

    // value(0) gives null when nothing matches, where indexing an empty list would be out of
    // range.
    QListWidgetItem* no_engine = list->findItems("No Engine", Qt::MatchExactly).value(0);
    ASSERT_NE(no_engine, nullptr);
    // The flags are compared exactly: without the enabled and user-checkable flags, a user cannot
    // tick this entry.
    EXPECT_EQ(no_engine->flags(), Qt::ItemIsSelectable);
    QListWidgetItem* dot = list->findItems("dotLottie", Qt::MatchExactly).value(0);
    EXPECT_EQ(dot->checkState(), Qt::Checked);
    EXPECT_EQ(dot->toolTip(), "About dotLottie");
    EXPECT_EQ(dot->data(Qt::UserRole).toString(), "dotLottie");

    // Making an entry current is what switches the stack from the empty page to the plugin's
    // details.
    list->setCurrentItem(dot);
    EXPECT_EQ(stack->currentWidget()->objectName(), "page_plugin");
    EXPECT_EQ(page.findChild<QLineEdit*>("line_version")->text(), "1");
    EXPECT_EQ(page.findChild<QLineEdit*>("line_author")->text(), "Ann Author");
    EXPECT_EQ(page.findChild<QLineEdit*>("line_plugin_path")->text(),
              registry().plugin("dotLottie")->data().dir.absolutePath());
    auto services = page.findChild<QTableWidget*>("list_services");
    ASSERT_EQ(services->rowCount(), 3);
    // Rows follow the manifest: the two actions first, then the format in row 2. Column 0 holds
    // the kind and column 1 the name.
    EXPECT_EQ(services->item(0, 0)->text(), "Menu Action");
    EXPECT_EQ(services->item(2, 0)->text(), "File Format");
    EXPECT_EQ(services->item(2, 1)->text(), "Dot");
    EXPECT_TRUE(page.findChild<QPushButton*>("btn_disable")->isEnabled());
    EXPECT_FALSE(page.findChild<QPushButton*>("btn_enable")->isEnabled());
    EXPECT_TRUE(page.findChild<QPushButton*>("btn_uninstall")->isEnabled());

    // Disabling keeps the same plugin current, now shown unchecked.
    page.findChild<QPushButton*>("btn_disable")->click();
    EXPECT_FALSE(registry().plugin("dotLottie")->enabled());
    // The current item is asked for again instead of reusing dot, so the check does not depend on
    // the list keeping the same item objects.
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentItem()->data(Qt::UserRole).toString(), "dotLottie");
    EXPECT_EQ(list->currentItem()->checkState(), Qt::Unchecked);
    EXPECT_TRUE(page.findChild<QPushButton*>("btn_enable")->isEnabled());

    // Ticking an entry applies at once.
    QListWidgetItem* other = list->findItems("Other", Qt::MatchExactly).value(0);
    other->setCheckState(Qt::Checked);
    page.current_changed(other);
    EXPECT_TRUE(registry().plugin("Other")->enabled());

    // The buttons act on the current plugin, which was "Other" until now, so dotLottie has to be
    // made current before enabling it.
    page.current_changed(list->findItems("dotLottie", Qt::MatchExactly).value(0));
    page.findChild<QPushButton*>("btn_enable")->click();
    EXPECT_TRUE(registry().plugin("dotLottie")->enabled());

    // The entry without an engine never enables.
    no_engine = list->findItems("No Engine", Qt::MatchExactly).value(0);
    // Setting the state from code is not stopped by the item's flags, so this gets a tick in where
    // a user could not, and the plugin must still stay disabled.
    no_engine->setCheckState(Qt::Checked);
    page.current_changed(no_engine);
    EXPECT_FALSE(registry().plugin("NoEngine")->enabled());
    EXPECT_FALSE(page.findChild<QPushButton*>("btn_enable")->isEnabled());

    // Refreshing must replace the entries; if it appended them, the list would grow to eight.
    page.refresh_plugins();
    EXPECT_EQ(list->count(), 4);
}
