// Widget themes: colour texts, theme files and the user's themes through a real settings file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>

#include "editor/app/palette_settings.hpp"

using namespace kelvane::app::settings;

namespace {

// A failed ASSERT in a helper leaves just the helper, so the calling test would go on without the
// file. The file is closed on return, which puts the text on disk before anything reads it.
void write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The disabled colour is made darker so that a mix-up of colour groups shows after saving. The
// order matters: the first setColor() writes all three groups and would overwrite the darker one.
QPalette tinted(const QColor& window)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Disabled, QPalette::Window, window.darker());
    return palette;
}

} // namespace

TEST(PaletteColours, TextFormBothWays)
{
    struct Case
    {
        QColor color;
        QString text;
    };
    // Alpha is written last, as two hex digits, and left out for opaque colours. An alpha of 15
    // needs its leading zero: "0f".
    const Case written[] = {
        {QColor(255, 0, 0), "#ff0000"},
        {QColor(255, 0, 0, 128), "#ff000080"},
        {QColor(1, 2, 3, 0), "#01020300"},
        {QColor(1, 2, 3, 15), "#0102030f"},
    };
    for ( const auto& test : written )
        EXPECT_EQ(PaletteSettings::color_to_string(test.color), test.text);

    // Eight digits are read as red, green, blue, alpha, so "#80ff0000" is a fully transparent
    // (128, 255, 0). QColor's own parser would take the leading 80 as alpha. An alpha pair that is
    // no number counts as 0.
    const Case read[] = {
        {QColor(255, 0, 0, 128), "#ff000080"}, {QColor(0x80, 0xff, 0x00, 0), "#80ff0000"},
        {QColor(255, 0, 0), "#f00"},           {QColor(255, 0, 0), "red"},
        {QColor(255, 0, 0, 0), "#ff0000zz"},
    };
    for ( const auto& test : read )
        EXPECT_EQ(PaletteSettings::string_to_color(test.text), test.color)
            << test.text.toStdString();
    // Bad digits in the colour part make the whole text invalid, even with a readable alpha behind
    // them.
    for ( QString invalid : {"#gg000080", "", "nocolour"} )
        EXPECT_FALSE(PaletteSettings::string_to_color(invalid).isValid()) << invalid.toStdString();
}

TEST(PaletteColours, RolesFollowQtWithoutTheAliases)
{
    // Other enum entries with the value of a listed role, and the NColorRoles count, are left out,
    // so a role appears once.
    const auto& roles = PaletteSettings::roles();
    QStringList names;
    for ( const auto& [name, role] : roles )
        names.push_back(name);
    EXPECT_EQ(names.first(), "WindowText");
    EXPECT_TRUE(names.contains("NoRole"));
    EXPECT_TRUE(names.contains("PlaceholderText"));
    for ( QString alias : {"Background", "Foreground", "NColorRoles"} )
        EXPECT_FALSE(names.contains(alias));
    // Each call returns the same list, so references to it and row numbers taken from it stay
    // good.
    EXPECT_EQ(&roles, &PaletteSettings::roles());
}

TEST(PaletteSettingsFile, ThemeFilesAndUserThemesRoundTrip)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString themes = dir.filePath("themes");
    QDir().mkpath(themes);
    // The file names are chosen for their order. Ignoring case it is a, B, c, so #222222 from
    // B.ini replaces #111111; with case it would be B first and a.ini would win. c.ini has no name
    // and adds no theme.
    write(themes + "/a.ini", "name=Dark\nWindow_active=#111111\n");
    write(themes + "/B.ini", "name=Dark\nWindow_active=#222222\nWindow_disabled=#33333380\n");
    write(themes + "/c.ini", "Window_active=#444444\n");
    QString ini = dir.filePath("settings.ini");
    // QSettings stores an array as a size and entries counted from 1. The saved "Dark" collides on
    // purpose with the built-in one, and [other] is there to show that saving leaves foreign
    // groups alone.
    write(
        ini,
        "[palette]\ntheme=Mine\nstyle=Fusion\n"
        "themes\\size=2\nthemes\\1\\name=Dark\nthemes\\1\\Window_active=#999999\n"
        "themes\\2\\name=Mine\nthemes\\2\\Window_active=#123456\nthemes\\2\\Text_inactive=#abcdef\n"
        "[other]\nkept=1\n");

    // Starting from another style makes the change to Fusion during load() visible.
    QApplication::setStyle("Windows");
    PaletteSettings settings;
    EXPECT_TRUE(settings.default_palette.built_in);
    // With nothing selected yet, palette() hands out the default object itself and not a copy,
    // hence the comparison of addresses.
    EXPECT_EQ(&settings.palette(), static_cast<const QPalette*>(&settings.default_palette));

    // Theme files in case-insensitive name order: the later file of a name wins.
    for ( const QString& name : QDir(themes).entryList({"*.ini"}, QDir::Files | QDir::Readable,
                                                       QDir::Name | QDir::IgnoreCase) )
        settings.load_palette(QSettings(themes + "/" + name, QSettings::IniFormat), true);
    ASSERT_EQ(settings.palettes.keys(), QStringList{"Dark"});
    EXPECT_EQ(settings.palettes["Dark"].color(QPalette::Active, QPalette::Window),
              QColor(0x22, 0x22, 0x22));
    EXPECT_EQ(settings.palettes["Dark"].color(QPalette::Disabled, QPalette::Window),
              QColor(0x33, 0x33, 0x33, 0x80));
    // A role the theme file does not mention gets an invalid colour and is not filled in from the
    // default palette.
    EXPECT_FALSE(settings.palettes["Dark"].color(QPalette::Active, QPalette::Text).isValid());

    {
        // The block ends the life of this QSettings before the same file is opened again for
        // saving. load() reads relative to the group opened by the caller.
        QSettings file(ini, QSettings::IniFormat);
        file.beginGroup("palette");
        settings.load(file);
    }
    EXPECT_EQ(settings.palettes.keys(), (QStringList{"Dark", "Mine"}));
    EXPECT_EQ(settings.palettes["Dark"].color(QPalette::Window), QColor(0x22, 0x22, 0x22))
        << "built in wins";
    EXPECT_TRUE(settings.palettes["Dark"].built_in);
    EXPECT_FALSE(settings.palettes["Mine"].built_in);
    EXPECT_EQ(settings.palettes["Mine"].color(QPalette::Inactive, QPalette::Text),
              QColor(0xab, 0xcd, 0xef));
    EXPECT_EQ(settings.selected, "Mine");
    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
    // load() does more than fill the fields: it also applies the selected theme, here #123456 from
    // "Mine".
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));

    settings.palettes["Zed"] = PaletteSettings::Palette(tinted(QColor(9, 8, 7)));
    settings.selected = "Zed";
    {
        QSettings file(ini, QSettings::IniFormat);
        file.beginGroup("palette");
        settings.save(file);
    }
    QSettings file(ini, QSettings::IniFormat);
    EXPECT_EQ(file.value("palette/theme").toString(), "Zed");
    EXPECT_EQ(file.value("palette/style").toString(), "Fusion");
    // Built-in themes are not written, so "Dark" is gone from the file and the two user themes
    // take entries 1 and 2 in name order.
    EXPECT_EQ(file.value("palette/themes/size").toInt(), 2);
    EXPECT_EQ(file.value("palette/themes/1/name").toString(), "Mine");
    EXPECT_EQ(file.value("palette/themes/1/Window_active").toString(), "#123456");
    EXPECT_EQ(file.value("palette/themes/2/name").toString(), "Zed");
    // The disabled group comes back with its own, darker colour.
    EXPECT_EQ(file.value("palette/themes/2/Window_disabled").toString(),
              PaletteSettings::color_to_string(QColor(9, 8, 7).darker()));
    EXPECT_EQ(file.value("other/kept").toInt(), 1);

    // Read back by a new group, without a style: the widget style stays as it is.
    QApplication::setStyle("Windows");
    file.setValue("palette/style", "");
    file.sync();
    // This object loaded no theme files, so it knows the two themes from the settings file and no
    // "Dark".
    PaletteSettings again;
    file.beginGroup("palette");
    again.load(file);
    EXPECT_EQ(QApplication::style()->name().toLower(), "windows");
    EXPECT_EQ(again.palettes.keys(), (QStringList{"Mine", "Zed"}));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(9, 8, 7));

    // A selected name without a theme falls back to the default palette.
    again.set_selected("Gone");
    EXPECT_EQ(again.palette().color(QPalette::Window),
              again.default_palette.color(QPalette::Window));
    // A style Qt cannot create leaves the application's style untouched, yet the name stays in the
    // settings.
    again.set_style("NoSuchStyle");
    EXPECT_EQ(QApplication::style()->name().toLower(), "windows");
    EXPECT_EQ(again.style, "NoSuchStyle");
}
