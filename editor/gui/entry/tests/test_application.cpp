// The application object and its settings schema, in a process of their own with a private
// home (the object is the process's one Qt application).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPalette>
#include <QTemporaryDir>

#include "editor/app/settings/settings.hpp"
#include "editor/app/settings/settings_group.hpp"
#include "editor/gui/entry/kelvane_app.hpp"
#include "app_in_private_home.hpp"

namespace kelvane::gui::test {

namespace {

using KelvaneApplication = AppInPrivateHome;

// Searches in order and gives the first setting with that key, or null when the group has none;
// callers assert the result before reading it.
const app::settings::Setting* find(const app::settings::SettingsGroup* group, const QString& key)
{
    for ( const auto& setting : group->settings() )
        if ( setting.slug == key )
            return &setting;
    return nullptr;
}

// What one setting must look like. The kind is the setting's type as a number, and the bounds of
// -1 are what a setting is expected to hold when its row names none.
struct Declared
{
    const char* group;
    const char* key;
    int kind;
    // The C++ type counts as well as the value: 60.f makes a float and 1.0 a double, and the test
    // compares the types.
    QVariant default_value;
    float min = -1;
    float max = -1;
};

} // namespace

// Changing a setting's key, type, default or bounds has to be matched in the table here. The check
// runs both ways: each row must be found in its group, and the group sizes at the end catch a
// setting that has no row.
TEST_F(KelvaneApplication, SchemaDeclaresEveryKeyWithItsKindDefaultAndBounds)
{
    const std::vector<Declared> table = {
        {"ui", "icon_theme", 5, QString()},
        {"ui", "startup_dialog", 2, true},
        {"ui", "timeline_scroll_horizontal", 2, false},
        {"ui", "layout", 0, 0},
        {"ui", "window_state", 0, QByteArray()},
        {"ui", "window_geometry", 0, QByteArray()},
        {"ui", "timeline_splitter", 0, QByteArray()},
        {"defaults", "width", 3, 512, 0, 1000000},
        {"defaults", "height", 3, 512, 0, 1000000},
        {"defaults", "fps", 4, 60.f, 0, 1000},
        {"defaults", "duration", 4, 3.f, 0, 90000},
        {"open_save", "max_recent_files", 3, 5, 0, 16},
        {"open_save", "path", 0, QString()},
        {"open_save", "recent_files", 0, QStringList()},
        {"open_save", "backup_frequency", 3, 5, 0, 60},
        {"open_save", "render_path", 0, QString()},
        {"open_save", "import_path", 0, QString()},
        {"open_save", "native_dialog", 2, true},
        {"scripting", "history", 0, QStringList()},
        {"scripting", "max_history", 0, 100},
        {"tools", "shape_group", 0, true},
        {"tools", "shape_fill", 0, true},
        {"tools", "shape_stroke", 0, true},
        {"tools", "edit_mask", 0, false},
        {"tools", "color_main", 0, QString("#ffffff")},
        {"tools", "color_secondary", 0, QString("#000000")},
        {"tools", "stroke_width", 0, 1.0},
        {"tools", "stroke_cap", 0, 32},
        {"tools", "stroke_join", 0, 128},
        {"tools", "stroke_miter", 0, 4.0},
        {"tools", "star_type", 0, 1},
        {"tools", "star_ratio", 0, 0.5},
        {"tools", "star_points", 0, 5},
    };

    std::map<QString, const app::settings::SettingsGroup*> groups;
    QStringList order;
    for ( const auto& group : app::settings::Settings::instance() )
    {
        order.push_back(group->slug());
        // A group of another class fails the cast and stays out of the map, though its slug still
        // counts in the order.
        if ( auto plain = dynamic_cast<const app::settings::SettingsGroup*>(group.get()) )
            groups[plain->slug()] = plain;
    }
    // The groups of the settings pages and the plugin system join between these once built.
    EXPECT_EQ(order.join(' ').toStdString(),
              "ui defaults open_save scripting tools internal palette shortcuts");
    EXPECT_EQ(groups["ui"]->label().toStdString(), "User Interface");
    EXPECT_EQ(groups["defaults"]->label().toStdString(), "New Animation Defaults");
    EXPECT_EQ(groups["open_save"]->label().toStdString(), "Open / Save");
    EXPECT_TRUE(groups["internal"]->settings().empty());

    std::map<QString, int> counts;
    for ( const Declared& row : table )
    {
        SCOPED_TRACE(std::string(row.group) + "/" + row.key);
        counts[row.group]++;
        const app::settings::Setting* setting = find(groups[row.group], row.key);
        ASSERT_TRUE(setting);
        EXPECT_EQ(int(setting->type), row.kind);
        // QVariant compares numbers of different types by value, so an int 1 would equal a double
        // 1.0; the types are therefore compared on their own.
        EXPECT_EQ(setting->default_value.metaType(), row.default_value.metaType());
        EXPECT_EQ(setting->default_value, row.default_value);
        EXPECT_EQ(setting->min, row.min);
        EXPECT_EQ(setting->max, row.max);
        // With nothing saved for the key, reading it must give the declared default.
        EXPECT_EQ(app::settings::Settings::instance().get_value(row.group, row.key),
                  row.default_value);
    }
    // The language has no row in the table; its type and its having choices are checked here
    // instead.
    const app::settings::Setting* language = find(groups["ui"], "language");
    ASSERT_TRUE(language);
    EXPECT_EQ(language->type, app::settings::Setting::String);
    EXPECT_FALSE(language->choices.isEmpty());
    EXPECT_TRUE(find(groups["ui"], "icon_theme")->choices.contains("Kelvane Default"));
    // The language is the one setting added to the rows of "ui": seven rows, so eight settings. A
    // group without rows, such as "internal", gets a count of 0 and must be empty.
    for ( const auto& [slug, group] : groups )
        EXPECT_EQ(int(group->settings().size()), counts[slug] + (slug == "ui" ? 1 : 0))
            << slug.toStdString();
    EXPECT_TRUE(app->shortcuts());
}

// The brightness (HSV value) of the palette's button colour decides: below 100 the dark theme's
// icons are taken, from 100 up the others.
TEST_F(KelvaneApplication, IconThemeFollowsThePalette)
{
    struct Case
    {
        int value;
        const char* theme;
    };
    // Both sides of the limit, 99 and 100, then both ends of the range.
    for ( Case c :
          {Case{99, "icons-dark"}, Case{100, "icons"}, Case{0, "icons-dark"}, Case{255, "icons"}} )
    {
        QPalette palette;
        palette.setColor(QPalette::Button, QColor::fromHsv(0, 0, c.value));
        QGuiApplication::setPalette(palette);
        EXPECT_EQ(KelvaneApp::automatic_icon_theme().toStdString(), c.theme) << c.value;
    }
    // While one of the two built-in themes is in use, a darker palette switches it to the other.
    QIcon::setThemeName("icons");
    QPalette dark;
    dark.setColor(QPalette::Button, QColor::fromHsv(0, 0, 20));
    QGuiApplication::setPalette(dark);
    // Lets events posted by the palette change arrive before the theme's name is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(QIcon::themeName().toStdString(), "icons-dark");

    // A theme of any other name stays when the palette changes; only the fallback follows, here to
    // "icons" because a grey of 240 is above the limit.
    QIcon::setThemeName("chosen");
    QGuiApplication::setPalette(QPalette(QColor(240, 240, 240)));
    QCoreApplication::processEvents();
    EXPECT_EQ(QIcon::themeName().toStdString(), "chosen");
    EXPECT_EQ(QIcon::fallbackThemeName().toStdString(), "icons");
}

TEST_F(KelvaneApplication, WithoutTheBuiltInThemesTheDesktopThemeIsUsed)
{
    QGuiApplication::setPalette(QPalette(QColor(240, 240, 240)));
    // Shows that the themes are found on the usual search paths; otherwise the result below could
    // come from their absence and prove nothing about the changed paths.
    ASSERT_EQ(KelvaneApp::automatic_icon_theme().toStdString(), "icons")
        << "the build stages the themes";
    QTemporaryDir empty;
    QStringList old = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths({empty.path()});
    QString theme = KelvaneApp::automatic_icon_theme();
    // The search paths belong to the whole process, so they are put back before the check,
    // whatever its outcome.
    QIcon::setThemeSearchPaths(old);
    EXPECT_EQ(theme.toStdString(), "hicolor");
}

TEST_F(KelvaneApplication, IconThemesAreFoldersWithAnIndex)
{
    // Two folders that differ only in holding an index.theme; an empty one is enough to be listed.
    QTemporaryDir themes;
    QDir(themes.path()).mkpath("with/");
    QDir(themes.path()).mkpath("without/");
    QFile index(themes.filePath("with/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.close();
    QStringList old = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths({themes.path()});
    QVariantMap choices = avail_icon_themes();
    QIcon::setThemeSearchPaths(old);
    // The keys of a QVariantMap come sorted, capitals before small letters. The default entry
    // stands for an empty name, the same value the icon_theme setting starts with.
    EXPECT_EQ(choices.keys(), QStringList({"Kelvane Default", "with"}));
    EXPECT_EQ(choices["Kelvane Default"], QString());
}

TEST_F(KelvaneApplication, Folders)
{
    QString temp = app->temp_path();
    ASSERT_FALSE(temp.isEmpty());
    // A second call must give the same folder, not make another.
    EXPECT_EQ(app->temp_path(), temp);
    EXPECT_TRUE(QFileInfo(temp).isDir());
    // With a name, the path is only put together: the folder exists, but no file has been made in
    // it.
    EXPECT_EQ(app->backup_path("a.deru"), app->backup_path() + "/a.deru");
    EXPECT_TRUE(QFileInfo(app->backup_path()).isDir());
    EXPECT_FALSE(QFile::exists(app->backup_path("a.deru")));
}

} // namespace kelvane::gui::test
