// Finding plugins in the data folders, the duplicate rule, enabling and lookups.

#include <QSignalSpy>

#include "editor/core/plugin/action_service.hpp"
#include "editor/core/plugin/plugin_registry.hpp"

#include "plugin_test_support.hpp"

namespace {

using namespace kelvane::plugin;
using namespace kelvane::plugin::test;

// Builds a manifest whose version the duplicate rule will compare. The services text goes inside
// the array as it is, so "1" gives [1], a list without a valid service.
QByteArray
manifest(int version,
         const char* services =
             R"({"type": "action", "label": "Go", "script": {"module": "m", "function": "f"}})")
{
    return QString(R"({"engine": "python", "version": %1, "services": [%2]})")
        .arg(version)
        .arg(services)
        .toUtf8();
}

// Puts the same identifiers in both data roots, with the writable one scanned first. For "dup",
// version 3 replaces the 2 already held; for "tie", the second version 1 is refused, so the
// writable copy stays.
TEST(PluginRegistry, HighestVersionWinsAtStartAndWritableFolderOnTies)
{
    write_plugin(writable_root(), "dup", manifest(2));
    QString other = write_plugin(other_root(), "dup", manifest(3));
    write_plugin(writable_root(), "tie", manifest(1));
    write_plugin(other_root(), "tie", manifest(1));
    // A folder without plugin.json is passed over before load_plugin() is called, so it causes no
    // warning.
    QDir(writable_root() + "/plugins/no_manifest").mkpath(".");

    auto& registry = PluginRegistry::instance();
    int loaded = 0;
    QObject::connect(&registry, &PluginRegistry::loaded, [&loaded] { loaded++; });
    LogCapture log;
    registry.load();
    EXPECT_EQ(loaded, 1);
    ASSERT_TRUE(registry.plugin("dup"));
    EXPECT_EQ(registry.plugin("dup")->data().version, 3);
    EXPECT_FALSE(registry.plugin("dup")->user_installed());
    ASSERT_TRUE(registry.plugin("tie"));
    EXPECT_TRUE(registry.plugin("tie")->user_installed());
    EXPECT_FALSE(registry.plugin("no_manifest"));
    EXPECT_FALSE(registry.plugin(""));
    // Identifiers are matched with their case.
    EXPECT_FALSE(registry.plugin("DUP"));
    // The refused "tie" copy does log a line, but as Info, so only warnings are ruled out.
    for ( const auto& line : log.lines )
        EXPECT_NE(line.severity, kelvane::app::log::Warning) << line.message.toStdString();

    // Reading the same manifest again is refused as not newer.
    LogCapture again;
    EXPECT_FALSE(registry.load_plugin(other, false));
    ASSERT_EQ(again.lines.size(), 1);
    EXPECT_EQ(again.lines[0].message, "Skipping Plugin (newer version exists)");
    EXPECT_EQ(again.lines[0].severity, kelvane::app::log::Info);
    EXPECT_EQ(again.lines[0].source_detail, other);
}

// Follows one identifier through versions 1, 2 and 5 to show when a held plugin may be replaced
// and that its slot does not move.
TEST(PluginRegistry, EnabledPluginsAreNeverReplaced)
{
    QTemporaryDir first, second, third;
    auto& registry = PluginRegistry::instance();
    ASSERT_TRUE(registry.load_plugin(write_plugin(first.path(), "upgrade", manifest(1)), false));
    Plugin* v1 = registry.plugin("upgrade");
    // A new identifier is appended, so the plugin just read sits in the last slot.
    std::size_t position = registry.plugins().size() - 1;
    EXPECT_EQ(registry.plugins()[position].get(), v1);

    QSignalSpy added(&PluginActionRegistry::instance(), &PluginActionRegistry::action_added);
    v1->enable();
    // The second call must have no effect: one action_added is expected for two calls.
    v1->enable();
    EXPECT_TRUE(v1->enabled());
    EXPECT_EQ(added.count(), 1);

    QString v2_path = write_plugin(second.path(), "upgrade", manifest(2));
    LogCapture log;
    EXPECT_FALSE(registry.load_plugin(v2_path, false));
    EXPECT_EQ(log.messages(),
              QStringList({"Skipping Plugin (older version is currently enabled)"}));
    EXPECT_EQ(registry.plugin("upgrade"), v1);

    QSignalSpy removed(&PluginActionRegistry::instance(), &PluginActionRegistry::action_removed);
    // Disabling is what lets the newer version in later, since accepts() refuses to replace an
    // enabled plugin.
    v1->disable();
    v1->disable();
    EXPECT_EQ(removed.count(), 1);

    // A newer manifest without a valid service leaves the plugin held as it was.
    EXPECT_FALSE(
        registry.load_plugin(write_plugin(third.path(), "upgrade", manifest(5, "1")), false));
    // Version 5 passes the duplicate rule but fails on its services, before take() could destroy
    // v1.
    EXPECT_EQ(registry.plugin("upgrade"), v1);

    // The manifest refused earlier is now taken. This destroys the first plugin, so v1 must not be
    // used from here on.
    EXPECT_TRUE(registry.load_plugin(v2_path, false));
    Plugin* v2 = registry.plugin("upgrade");
    EXPECT_EQ(v2->data().version, 2);
    EXPECT_EQ(registry.plugins()[position].get(), v2);
}

// Separates the two reasons a script cannot run: a plugin without an engine, and a registry
// without an executor.
TEST(PluginRegistry, PluginsWithoutEngineStayDisabledAndCannotRun)
{
    QTemporaryDir root;
    auto& registry = PluginRegistry::instance();
    ASSERT_TRUE(registry.load_plugin(
        write_plugin(
            root.path(), "engineless",
            R"({"engine": "none", "name": "No Engine", "services": [{"type": "action", "script": {"module": "m", "function": "f"}}]})"),
        false));
    Plugin* plugin = registry.plugin("engineless");
    plugin->enable();
    EXPECT_FALSE(plugin->enabled());

    // The checks below depend on no test in this program having set an executor.
    ASSERT_EQ(registry.executor(), nullptr);
    EXPECT_FALSE(registry.global_parameter("window").isValid());
    const PluginScript& script =
        static_cast<ActionService*>(plugin->data().services[0].get())->script;
    LogCapture log;
    EXPECT_FALSE(plugin->run_script(script, {}));
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_EQ(log.lines[0].message, "Can't run script from a plugin with no engine");
    // Messages about running carry the plugin's display name, whereas those about reading carry
    // the manifest path.
    EXPECT_EQ(log.lines[0].source_detail, "No Engine");
    EXPECT_EQ(log.lines[0].severity, kelvane::app::log::Error);

    // This plugin has a known engine, so the call gets past the engine check and stops at the
    // missing executor. The script borrowed from the other plugin remains valid, as that plugin is
    // not replaced.
    ASSERT_TRUE(registry.load_plugin(write_plugin(root.path(), "runnable", manifest(0)), false));
    LogCapture no_executor;
    EXPECT_FALSE(registry.plugin("runnable")->run_script(script, {}));
    EXPECT_EQ(no_executor.messages(), QStringList({"No script executor"}));
}

} // namespace
