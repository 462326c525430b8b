// Reading plugin manifests: what is taken, what is skipped and what is reported.

#include "editor/core/plugin/action_service.hpp"
#include "editor/core/plugin/io_service.hpp"
#include "editor/core/plugin/plugin_registry.hpp"

#include "plugin_test_support.hpp"

namespace {

using namespace kelvane::plugin;
using namespace kelvane::plugin::test;
using kelvane::app::settings::Setting;

// One manifest and its expected outcome. The id also names the plugin folder and so becomes the
// plugin's identifier; it must be unique, because the registry is shared by all tests and refuses
// a second plugin of the same version.
struct ManifestCase
{
    const char* id;
    QByteArray manifest;
    bool accepted;
    QStringList warnings;
};

const char* const action = R"({"type": "action", "script": {"module": "m", "function": "f"}})";

// Wraps a comma-separated list of services into a manifest. Passing rest replaces the engine
// entry, which is how a case names another engine.
QByteArray with_services(const QByteArray& services,
                         const QByteArray& rest = R"("engine": "python")")
{
    return "{" + rest + ", \"services\": [" + services + "]}";
}

// Runs each manifest through load_plugin() and compares the result, the exact warnings in order
// and the registry's content. In "all_invalid" five bad services give six warnings, since the one
// with an empty extension logs two, and the seventh reports that no valid service is left. In
// "dots" only "svg" survives, which is enough for acceptance.
TEST(PluginManifest, AcceptsRejectsAndWarns)
{
    const QByteArray ok_action = action;
    const std::vector<ManifestCase> cases = {
        {"minimal", with_services(ok_action), true, {}},
        {"no_engine",
         R"({"services": [{"type": "action", "script": {"module": "m", "function": "f"}}]})",
         true,
         {"Plugin refers to an unknown engine "}},
        {"bad_engine",
         with_services(ok_action, R"("engine": "lua")"),
         true,
         {"Plugin refers to an unknown engine lua"}},
        {"not_json", "{", false, {}},
        {"array", "[]", false, {"Invalid plugin file: not an object"}},
        {"empty_services",
         R"({"engine": "python", "services": []})",
         false,
         {"Plugin does not provide any services"}},
        {"object_services",
         R"({"engine": "python", "services": {}})",
         false,
         {"Plugin does not provide any services"}},
        {"all_invalid",
         with_services(R"(1, {"type": "menu"}, {"type": "action", "script": {"module": "m"}},
                                         {"type": "format", "extensions": ["x"]},
                                         {"type": "format", "open": {"module": "m", "function": "f"}, "extensions": [""]})"),
         false,
         {"Skipping invalid service", "Skipping invalid service type menu",
          "Skipping action with invalid script", "Skipping format service with no open nor save",
          "Empty extension", "Skipping format service with no extensions",
          "Plugin does not provide any valid services"}},
        {"dots",
         with_services(
             R"({"type": "format", "open": {"module": "m", "function": "f"}, "extensions": [".svg", "", "."]})"),
         true,
         {"Format extensions should not have the leading dot", "Empty extension",
          "Format extensions should not have the leading dot", "Empty extension"}},
        {"settings",
         with_services(
             R"({"type": "action", "script": {"module": "m", "function": "f", "settings": [
                {"type": "int", "name": "i"}, {"type": "Int", "name": "j"}, {"type": "bool"}]}})"),
         true,
         {"Unknown type Int for plugin setting j", "Skipping setting with no name"}},
    };
    auto& registry = PluginRegistry::instance();
    for ( const auto& c : cases )
    {
        SCOPED_TRACE(c.id);
        QTemporaryDir root;
        QString path = write_plugin(root.path(), c.id, c.manifest);
        // Created just before the call, so it holds the lines of this case alone.
        LogCapture log;
        EXPECT_EQ(registry.load_plugin(path, false), c.accepted);
        // The text after the prefix comes from Qt's JSON parser, so only the prefix is compared.
        if ( QString(c.id) == "not_json" )
        {
            ASSERT_EQ(log.lines.size(), 1);
            EXPECT_TRUE(log.lines[0].message.startsWith("Invalid plugin file: "))
                << log.lines[0].message.toStdString();
        }
        else
        {
            // Joining the lists compares number, order and wording at once and prints both sides
            // readably on failure.
            EXPECT_EQ(log.messages().join('|').toStdString(), c.warnings.join('|').toStdString());
        }
        for ( const auto& line : log.lines )
        {
            // Holds for the warnings of nested helpers too, as load_plugin() sets the detail once
            // for the whole read.
            EXPECT_EQ(line.source_detail, path);
            EXPECT_EQ(line.severity, kelvane::app::log::Warning);
        }
        // A rejected manifest must leave no entry behind, not merely return false.
        EXPECT_EQ(registry.plugin(c.id) != nullptr, c.accepted);
    }
}

// Covers values of the wrong type in an otherwise valid manifest: each falls back to its default
// without rejecting the plugin.
TEST(PluginManifest, FieldsDefaultsAndServices)
{
    QTemporaryDir root;
    QString path = write_plugin(root.path(), "fields", R"({
        "engine": "python", "version": 1.5, "name": 3,
        "services": [
            {"type": "action", "label": "Do", "icon": "", "script": {"module": "m", "function": "f"}},
            {"type": "format", "name": "Fmt", "auto_open": "no", "extensions": [".abc", "def"],
             "open": {"module": "m", "function": "o"}, "save": {"module": "m"}}
        ]})");
    ASSERT_TRUE(PluginRegistry::instance().load_plugin(path, true));
    Plugin* plugin = PluginRegistry::instance().plugin("fields");
    ASSERT_TRUE(plugin);
    // 1.5 is not a whole number, so the version falls back to 0.
    EXPECT_EQ(plugin->data().version, 0);
    // The name 3 is not a string, so the folder name stands in.
    EXPECT_EQ(plugin->data().name, "fields");
    EXPECT_NE(plugin->data().engine, nullptr);
    EXPECT_TRUE(plugin->user_installed());
    EXPECT_FALSE(plugin->enabled());
    ASSERT_EQ(plugin->data().services.size(), 2u);
    // The list holds base pointers; the cast relies on manifest order, with the action first and
    // the format second.
    auto* act = static_cast<ActionService*>(plugin->data().services[0].get());
    EXPECT_EQ(act->type(), 0);
    EXPECT_EQ(act->name(), "Do");
    // The service must point to the very object the registry hands out, not to a temporary from
    // loading.
    EXPECT_EQ(act->plugin, plugin);
    auto* format = static_cast<IoService*>(plugin->data().services[1].get());
    EXPECT_EQ(format->type(), 1);
    EXPECT_EQ(format->extensions, QStringList({"abc", "def"}));
    // No slug is given, so the first extension is used, after its leading dot is removed.
    EXPECT_EQ(format->slug, "abc");
    // "no" is a string rather than a JSON false, so the default of true applies.
    EXPECT_TRUE(format->auto_open);
    EXPECT_TRUE(format->open.complete());
    // The save script has a module but no function; the format is kept because open is complete.
    EXPECT_FALSE(format->save.complete());
}

// Declares eight settings and checks them by position, so a new declaration belongs at the end or
// the indexes below must move.
TEST(PluginManifest, SettingDeclarations)
{
    QTemporaryDir root;
    QString path = write_plugin(root.path(), "declarations", with_services(R"(
        {"type": "action", "script": {"module": "m", "function": "f", "settings": [
            {"type": "int", "name": "i"},
            {"type": "float", "name": "f", "min": 1, "max": 2.5, "default": "3"},
            {"type": "choice", "name": "c", "label": 5, "choices": ["b", "a", 1]},
            {"type": "choice", "name": "plain", "label": "", "default": 7},
            {"type": "info", "name": "note", "description": "text"},
            {"type": "bool", "name": "b", "default": true},
            {"type": "color", "name": "col", "default": "#ff0000"},
            {"type": "string", "name": "s", "default": 12}
        ]}})"));
    ASSERT_TRUE(PluginRegistry::instance().load_plugin(path, false));
    // A reference into the plugin held by the registry; it stays valid as long as that plugin is
    // not replaced.
    const auto& settings =
        static_cast<ActionService*>(
            PluginRegistry::instance().plugin("declarations")->data().services[0].get())
            ->script.settings;
    ASSERT_EQ(settings.size(), 8u);
    EXPECT_EQ(settings[0].type, Setting::Int);
    // With no default given, the empty variant converts to 0, and the absent limits also read as
    // 0.
    EXPECT_EQ(settings[0].default_value, QVariant(0));
    EXPECT_EQ(settings[0].min, 0);
    EXPECT_EQ(settings[0].max, 0);
    EXPECT_EQ(settings[1].type, Setting::Float);
    // The manifest gives the string "3", which the variant converts to a float.
    EXPECT_EQ(settings[1].default_value.toFloat(), 3.f);
    EXPECT_EQ(settings[1].min, 1.f);
    EXPECT_EQ(settings[1].max, 2.5f);
    EXPECT_EQ(settings[2].type, Setting::String);
    // The label 5 is not a string, so the setting's name is shown instead.
    EXPECT_EQ(settings[2].label.translated(), "c");
    // Sorted by the map, not in the manifest order "b", "a", 1. The number becomes the key "1",
    // while its value remains numeric.
    EXPECT_EQ(settings[2].choices.keys(), QStringList({"1", "a", "b"}));
    EXPECT_EQ(settings[2].choices["1"].toInt(), 1);
    EXPECT_TRUE(settings[3].choices.isEmpty());
    // An empty label is still a string, so unlike the 5 above it is kept.
    EXPECT_EQ(settings[3].label.translated(), "");
    EXPECT_EQ(settings[3].default_value.toInt(), 7);
    EXPECT_EQ(settings[4].type, Setting::Info);
    // An info setting is built without a default, so its variant stays invalid rather than empty
    // text.
    EXPECT_FALSE(settings[4].default_value.isValid());
    EXPECT_EQ(settings[5].default_value, QVariant(true));
    EXPECT_EQ(settings[6].type, Setting::Color);
    EXPECT_EQ(settings[6].default_value, QVariant("#ff0000"));
    // The number 12 is turned into text because the declared type is string.
    EXPECT_EQ(settings[7].default_value, QVariant("12"));
}

} // namespace
