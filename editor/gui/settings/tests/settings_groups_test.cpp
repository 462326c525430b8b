/*
 * Drives the clipboard, toolbar and credential settings groups through their real load, save and
 * page code and checks the results. IniFile is the settings file between runs: a test plants keys
 * in it, loads a group, edits the page, saves, and reads the raw keys back. MemoryCredentialStore
 * takes the keyring's place, and the last two tests use the real keychain store without and with a
 * session bus. The clipboard table and the toolbar values are shared by the whole process, so the
 * tests that change them set a known state first or put the defaults back.
 */
#include <functional>
#include <map>

#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include "editor/core/io/io_registry.hpp"
#include "editor/gui/settings/api_credentials.hpp"
#include "editor/gui/settings/clipboard_settings.hpp"
#include "editor/gui/settings/credential_store.hpp"
#include "editor/gui/settings/keychain_credential_store.hpp"
#include "editor/gui/settings/toolbar_settings_group.hpp"
#include "test_support.hpp"
#include "tests/support/private_session_bus.hpp"

using namespace kelvane;
using namespace kelvane::gui::settings;

namespace {

/// settings.ini in a folder of its own, opened inside one group as the settings store does.
class IniFile
{
public:
    void load(app::settings::CustomSettingsGroupBase& group)
    {
        // A fresh QSettings for each call writes its changes out when it is destroyed, so the file
        // is up to date on return. The group sees only short keys: "json" inside the group
        // "clipboard" is the key "clipboard/json" that set() and get() name in full.
        QSettings settings(path(), QSettings::IniFormat);
        settings.beginGroup(group.slug());
        group.load(settings);
    }

    void save(app::settings::CustomSettingsGroupBase& group)
    {
        QSettings settings(path(), QSettings::IniFormat);
        settings.beginGroup(group.slug());
        group.save(settings);
    }

    void set(const QString& key, const QVariant& value)
    {
        QSettings(path(), QSettings::IniFormat).setValue(key, value);
    }

    QVariant get(const QString& key) const
    {
        // A missing key gives an invalid QVariant, which lets a test tell "not stored" from
        // "stored as empty".
        return QSettings(path(), QSettings::IniFormat).value(key);
    }

    QString path() const { return dir.filePath("settings.ini"); }

private:
    // The folder and its file are deleted with this object, so an IniFile starts with no settings
    // file at all.
    QTemporaryDir dir;
};

/// A protected store that keeps its entries in memory.
class MemoryCredentialStore : public CredentialStore
{
public:
    // Only a reference is kept: the map must outlive the store, and a second store on the same map
    // sees what the first one wrote, as a later run would.
    explicit MemoryCredentialStore(std::map<QString, QString>& entries) : entries(entries) {}

    bool available() const override { return true; }
    std::optional<QString> read(const QString& name) override
    {
        // Misses count too, so the number shows how often the store was asked, not how often it
        // had an answer.
        reads++;
        auto found = entries.find(name);
        if ( found == entries.end() )
            return std::nullopt;
        return found->second;
    }
    bool write(const QString& name, const QString& value) override
    {
        entries[name] = value;
        return true;
    }

    std::map<QString, QString>& entries;
    int reads = 0;
};

std::vector<std::pair<QString, bool>> clipboard_rows()
{
    std::vector<std::pair<QString, bool>> rows;
    for ( const auto& row : ClipboardSettings::mime_types() )
        rows.emplace_back(row.slug, row.enabled);
    return rows;
}

using Rows = std::vector<std::pair<QString, bool>>;

/// The table is process-wide; each test starts from the choices of a first run.
void reset_clipboard_table()
{
    // In table order: kelvane, svg, raster, json. The array has four entries, so the table must
    // not have more rows than that.
    const bool first_run[] = {true, true, true, false};
    auto& rows = ClipboardSettings::mime_types();
    for ( std::size_t i = 0; i < rows.size(); i++ )
        rows[i].enabled = first_run[i];
}

} // namespace

// Loading fills the process-wide table from the file, and saving writes the table back. The first
// row, the native form, stays on whatever the file says.
TEST(ClipboardSettings, StoredChoicesAndTheAlwaysOnNativeForm)
{
    reset_clipboard_table();
    ClipboardSettings group;
    EXPECT_EQ(group.slug(), "clipboard");
    IniFile ini;
    // No file exists yet, so the first-run choices must survive a load that finds no keys.
    ini.load(group);
    EXPECT_EQ(clipboard_rows(),
              Rows({{"kelvane", true}, {"svg", true}, {"raster", true}, {"json", false}}));
    auto& registry = io::IoRegistry::instance();
    for ( const auto& row : ClipboardSettings::mime_types() )
        EXPECT_EQ(row.serializer, registry.serializer_from_slug(row.slug))
            << row.slug.toStdString();
    // Stops here on null, since two null serializers would make the next comparison pass without
    // proving anything.
    ASSERT_NE(ClipboardSettings::mime_types()[0].serializer, nullptr);
    EXPECT_EQ(ClipboardSettings::enabled_serializers().front(),
              ClipboardSettings::mime_types()[0].serializer);

    ini.set("clipboard/json", true);
    ini.set("clipboard/raster", false);
    // The stored false must be ignored: the expected rows below still have kelvane true, while
    // json and raster follow the file.
    ini.set("clipboard/kelvane", false);
    ini.load(group);
    EXPECT_EQ(clipboard_rows(),
              Rows({{"kelvane", true}, {"svg", true}, {"raster", false}, {"json", true}}));

    ini.save(group);
    EXPECT_EQ(ini.get("clipboard/raster").toBool(), false);
    EXPECT_EQ(ini.get("clipboard/json").toBool(), true);
    EXPECT_EQ(ini.get("clipboard/svg").toBool(), true);
}

TEST(ClipboardSettings, PageChangesTheTableAtOnce)
{
    reset_clipboard_table();
    ClipboardSettings group;
    IniFile ini;
    ini.load(group);
    // Made without a parent, the page belongs to the test and has to be deleted by it.
    std::unique_ptr<QWidget> page(group.make_widget(nullptr));
    auto boxes = page->findChildren<QCheckBox*>();
    ASSERT_EQ(boxes.size(), 4);
    EXPECT_TRUE(boxes[0]->isChecked());
    // Checked and disabled together: the user sees that the native form is included but cannot
    // turn it off.
    EXPECT_FALSE(boxes[0]->isEnabled());
    EXPECT_EQ(boxes[3]->text(), "JSON");
    EXPECT_FALSE(boxes[3]->isChecked());

    // click() acts as a user would and flips svg to false and json to true. Nothing is saved or
    // loaded before the table is compared, so the boxes must write to it directly.
    boxes[1]->click();
    boxes[3]->click();
    EXPECT_EQ(clipboard_rows(),
              Rows({{"kelvane", true}, {"svg", false}, {"raster", true}, {"json", true}}));
    reset_clipboard_table();
}

TEST(ToolbarSettings, LoadSaveAndAFreshFile)
{
    ToolbarSettingsGroup group;
    IniFile ini;
    ini.load(group);
    EXPECT_EQ(ToolbarSettingsGroup::icon_size_extent, 22);
    EXPECT_EQ(ToolbarSettingsGroup::tool_icon_size_extent, 32);
    EXPECT_EQ(ToolbarSettingsGroup::button_style, 0);

    // Text that is no number becomes 0 through toInt(), not the default of 22, because the default
    // only stands in for a missing key.
    ini.set("toolbars/icon_size", "big");
    ini.set("toolbars/tool_icon_size", 24);
    ini.set("toolbars/button_style", 2);
    ini.load(group);
    EXPECT_EQ(ToolbarSettingsGroup::icon_size_extent, 0);
    EXPECT_EQ(ToolbarSettingsGroup::tool_icon_size_extent, 24);
    EXPECT_EQ(ToolbarSettingsGroup::button_style, 2);

    ToolbarSettingsGroup::icon_size_extent = 16;
    ini.save(group);
    EXPECT_EQ(ini.get("toolbars/icon_size").toInt(), 16);
    EXPECT_EQ(ini.get("toolbars/button_style").toInt(), 2);
    // The values are static members that outlive the group, so the defaults are put back for
    // whichever test runs next.
    ToolbarSettingsGroup::icon_size_extent = 22;
    ToolbarSettingsGroup::tool_icon_size_extent = 32;
    ToolbarSettingsGroup::button_style = 0;
}

// The page edits the static values and pushes them to the open main windows. The tool bar named
// "toolbar_tools" follows the tool icon size, while the window itself follows the general one.
TEST(ToolbarSettings, PageShowsStoredValuesAndAppliesEditsToOpenWindows)
{
    ToolbarSettingsGroup::icon_size_extent = 16;
    ToolbarSettingsGroup::tool_icon_size_extent = 24;
    ToolbarSettingsGroup::button_style = 2;

    QMainWindow window;
    auto tools = window.addToolBar("Tools");
    tools->setObjectName("toolbar_tools");
    window.addToolBar("Other")->setObjectName("toolbar_main");
    window.show();
    // A window without tool bars, to show that the style reaches every open main window and not
    // just the one with tools.
    QMainWindow plain;
    plain.show();

    ToolbarSettingsGroup group;
    std::unique_ptr<QWidget> page(group.make_widget(nullptr));
    auto combo = page->findChild<QComboBox*>("combo_style");
    auto size = page->findChild<QSpinBox*>("spin_icon_size");
    auto tool_size = page->findChild<QSpinBox*>("spin_tool_icon_size");
    EXPECT_EQ(combo->currentText(), "Text beside Icon");
    EXPECT_EQ(size->value(), 16);
    EXPECT_EQ(tool_size->value(), 24);
    // Filling the controls must not trigger their change handlers in a way that overwrites the
    // stored values with a control's initial one.
    EXPECT_EQ(ToolbarSettingsGroup::icon_size_extent, 16);
    EXPECT_EQ(page->findChild<QToolButton*>("preview_tool_1")->iconSize(), QSize(24, 24));
    EXPECT_EQ(page->findChild<QToolButton*>("preview_1")->iconSize(), QSize(16, 16));

    // The combo index is the stored number and also the Qt::ToolButtonStyle value: 3 is
    // ToolButtonTextUnderIcon, as 2 was the text beside the icon.
    combo->setCurrentIndex(3);
    EXPECT_EQ(ToolbarSettingsGroup::button_style, 3);
    EXPECT_EQ(window.toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(plain.toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(page->findChild<QToolButton*>("preview_2")->toolButtonStyle(),
              Qt::ToolButtonTextUnderIcon);

    size->setValue(40);
    EXPECT_EQ(window.iconSize(), QSize(40, 40));
    // The general size went from 16 to 40, yet the tools bar keeps its own 24. The check after the
    // next edit proves the same in the other direction.
    EXPECT_EQ(tools->iconSize(), QSize(24, 24));
    tool_size->setValue(0);
    EXPECT_EQ(tools->iconSize(), QSize(0, 0));
    EXPECT_EQ(window.iconSize(), QSize(40, 40));
    // The general size has a minimum of 8, so 3 is raised to 8. The tool size has no such floor,
    // as the 0 above was accepted.
    size->setValue(3);
    EXPECT_EQ(size->value(), 8);

    ToolbarSettingsGroup::icon_size_extent = 22;
    ToolbarSettingsGroup::tool_icon_size_extent = 32;
    ToolbarSettingsGroup::button_style = 0;
}

TEST(ApiCredentials, KeysValuesAndLookups)
{
    ApiCredentials group(nullptr);
    EXPECT_EQ(group.slug(), "api_credentials");
    EXPECT_TRUE(group.has_visible_settings());
    IniFile ini;
    ini.load(group);

    EXPECT_EQ(group.get_variant("Google Fonts/URL").toString(),
              "https://www.googleapis.com/webfonts/v1/webfonts");
    EXPECT_EQ(group.get_variant("Google Fonts/Token").toString(), "");
    // Only the first two parts of the path count; anything after the field name is ignored.
    EXPECT_EQ(group.get_variant("Google Fonts/URL/extra"), group.get_variant("Google Fonts/URL"));
    // An unknown field of a known service gives a null string, and a path without a field an empty
    // one. An unknown service throws, and the lookup wants the display name: the stored form
    // "google_fonts" is not accepted.
    EXPECT_TRUE(group.get_variant("Google Fonts/Secret").toString().isNull());
    EXPECT_EQ(group.get_variant("nothing").toString(), "");
    EXPECT_THROW(group.get_variant("google_fonts/token"), std::out_of_range);
    EXPECT_THROW(group.get_variant("Fonts/URL"), std::out_of_range);
}

// A null store makes the settings file the only place for values, and the page shows a notice
// about it.
TEST(ApiCredentials, WithoutAKeyringTheSettingsFileKeepsValuesAndThePageSaysSo)
{
    IniFile ini;
    {
        ApiCredentials group(nullptr);
        ini.load(group);
        std::unique_ptr<QWidget> page(group.make_widget(nullptr));
        ASSERT_NE(page->findChild<QLabel*>("label_storage_notice"), nullptr);
        auto edits = page->findChildren<QLineEdit*>();
        ASSERT_EQ(edits.size(), 2);
        EXPECT_EQ(edits[0]->text(), "");
        EXPECT_EQ(edits[1]->text(), "https://www.googleapis.com/webfonts/v1/webfonts");
        EXPECT_EQ(edits[0]->echoMode(), QLineEdit::PasswordEchoOnEdit);

        edits[0]->setText(" key with blanks ");
        EXPECT_EQ(group.get_variant("Google Fonts/Token").toString(), " key with blanks ");
        // An emptied field counts as empty at once; the default address does not come back in its
        // place.
        edits[1]->setText("");
        EXPECT_EQ(group.get_variant("Google Fonts/URL").toString(), "");
        ini.save(group);
    }
    EXPECT_EQ(ini.get("api_credentials/google_fonts_token").toString(), " key with blanks ");
    // An empty value leaves no key in the file.
    EXPECT_FALSE(ini.get("api_credentials/google_fonts_url").isValid());

    // A second group on the same file plays the next start of the program.
    ApiCredentials next_run(nullptr);
    ini.set("api_credentials/google_fonts_url", "https://fonts.example/v1");
    ini.load(next_run);
    EXPECT_EQ(next_run.get_variant("Google Fonts/Token").toString(), " key with blanks ");
    EXPECT_EQ(next_run.get_variant("Google Fonts/URL").toString(), "https://fonts.example/v1");
}

TEST(ApiCredentials, AProtectedStoreKeepsTheTokenOutOfTheSettingsFile)
{
    std::map<QString, QString> keyring;
    IniFile ini;
    // A token saved in clear text before a keyring was in use. It must still be found when the
    // store has no entry, and must leave the file on the next save.
    ini.set("api_credentials/google_fonts_token", "old clear token");
    {
        ApiCredentials group(std::make_unique<MemoryCredentialStore>(keyring));
        ini.load(group);
        EXPECT_EQ(group.get_variant("Google Fonts/Token").toString(), "old clear token");
        std::unique_ptr<QWidget> page(group.make_widget(nullptr));
        EXPECT_EQ(page->findChild<QLabel*>("label_storage_notice"), nullptr);
        page->findChildren<QLineEdit*>()[0]->setText("secret");
        ini.save(group);
    }
    EXPECT_EQ(keyring["api_credentials/google_fonts_token"], "secret");
    // The address was never edited, but saving hands every field to the store, defaults included.
    EXPECT_EQ(keyring["api_credentials/google_fonts_url"],
              "https://www.googleapis.com/webfonts/v1/webfonts");
    EXPECT_FALSE(ini.get("api_credentials/google_fonts_token").isValid());
    // Searches the raw file, so the secret would be found under any key, not just its own.
    EXPECT_FALSE(QString::fromUtf8(test::read_file(ini.path())).contains("secret"));

    ApiCredentials next_run(std::make_unique<MemoryCredentialStore>(keyring));
    ini.load(next_run);
    EXPECT_EQ(next_run.get_variant("Google Fonts/Token").toString(), "secret");
}

// Reading the settings at start-up asks the protected store nothing (a window-less run wants
// no credential); the first value wanted reads them all, once, the store's over the file's.
TEST(ApiCredentials, TheStoreIsReadWhenAValueIsFirstWanted)
{
    using Want = std::function<void(ApiCredentials&)>;
    // Three ways to need the values. Saving goes to a temporary file of its own, so it leaves the
    // planted one alone.
    const std::pair<const char*, Want> wants[] = {
        {"a value", [](ApiCredentials& group) { group.get_variant("Google Fonts/URL"); }},
        {"the page", [](ApiCredentials& group) { delete group.make_widget(nullptr); }},
        {"saving", [](ApiCredentials& group) { IniFile().save(group); }},
    };
    for ( const auto& [name, want] : wants )
    {
        SCOPED_TRACE(name);
        std::map<QString, QString> keyring{{"api_credentials/google_fonts_token", "from keyring"}};
        IniFile ini;
        ini.set("api_credentials/google_fonts_token", "from file");
        ini.set("api_credentials/google_fonts_url", "https://fonts.example/v1");
        auto store = std::make_unique<MemoryCredentialStore>(keyring);
        // The group takes ownership of the store; this pointer is kept to read the counter and is
        // valid while the group lives.
        MemoryCredentialStore* memory = store.get();
        ApiCredentials group(std::move(store));
        ini.load(group);
        EXPECT_EQ(memory->reads, 0);
        want(group);
        // One read for each of the two fields, token and address, even when only the address was
        // asked for.
        EXPECT_EQ(memory->reads, 2);
        EXPECT_EQ(group.get_variant("Google Fonts/Token").toString(), "from keyring");
        // The keyring has no address, so the file's value stays; the token above is in both, and
        // the keyring's wins.
        EXPECT_EQ(group.get_variant("Google Fonts/URL").toString(), "https://fonts.example/v1");
        EXPECT_EQ(memory->reads, 2);
    }
}

TEST(ApiCredentials, HelpButtonOpensTheCredentialsPage)
{
    // Has to exist before the click, or the address would go to the desktop's browser.
    test::UrlCatcher catcher("https");
    ApiCredentials group(nullptr);
    std::unique_ptr<QWidget> page(group.make_widget(nullptr));
    auto button = page->findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Information");
    button->click();
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].path(), "/apis/credentials");
}

TEST(KeychainCredentialStore, NoSessionBusMeansNoKeyring)
{
    // The test run has no session bus: detection must say so rather than wait for a keyring.
    KeychainCredentialStore store;
    EXPECT_FALSE(store.available());
    EXPECT_FALSE(store.read("api_credentials/google_fonts_token").has_value());
    EXPECT_FALSE(store.write("api_credentials/google_fonts_token", "x"));
    // The factory returns null rather than an unusable store, and null is what ApiCredentials
    // takes as "use the settings file".
    EXPECT_EQ(make_platform_credential_store(), nullptr);
}

namespace {

/// Whether the program's keychain module is loaded in this process.
bool keychain_module_loaded()
{
    // On Linux this file lists every library mapped into the process. If it cannot be opened, the
    // answer is false.
    QFile maps("/proc/self/maps");
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/kelvane_keychain.so");
}

} // namespace

// With a bus, the store loads the keychain module when first used, and the module asks the
// bus for a keyring service; a bus without one leaves the settings file as the store, as no
// bus does.
TEST(KeychainCredentialStore, TheModuleAsksTheBusForAKeyring)
{
    test::PrivateSessionBus bus;
    if ( bus.address.isEmpty() )
        GTEST_SKIP() << "no private session bus (package dbus-daemon)";
    bus.name_in_environment();
    {
        KeychainCredentialStore store;
        EXPECT_FALSE(store.available());
        EXPECT_TRUE(keychain_module_loaded());
        EXPECT_FALSE(store.read("api_credentials/google_fonts_token").has_value());
        EXPECT_FALSE(store.write("api_credentials/google_fonts_token", "x"));
        ApiCredentials group(make_platform_credential_store());
        EXPECT_FALSE(group.protected_storage());
    }
    QDBusConnection connection = QDBusConnection::sessionBus();
    // Claims the keyring's well-known bus name with nothing behind it: the name alone is enough
    // for available() to say yes.
    auto reply = connection.interface()->registerService("org.freedesktop.secrets");
    ASSERT_TRUE(reply.isValid()) << reply.error().message().toStdString();
    // A new store is asked, so the answer cannot come from anything an earlier one remembered.
    EXPECT_TRUE(KeychainCredentialStore().available());
    connection.unregisterService("org.freedesktop.secrets");
}
