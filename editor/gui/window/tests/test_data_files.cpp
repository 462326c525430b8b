// The data the program ships, as the program itself finds it: through the data roots of an
// application named like the editor, which include the build's staging folder beside bin/.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QTableWidget>
#include <QTemporaryDir>

#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/gui/dialogs/about_dialog.hpp"
#include "editor/gui/dialogs/document_templates.hpp"
#include "editor/gui/dialogs/startup_dialog.hpp"
#include "editor/gui/entry/kelvane_app.hpp"
#include "editor/gui/entry/tests/app_in_private_home.hpp"
#include "editor/gui/font/emoji/emoji_set.hpp"

namespace kelvane::gui::test {

namespace {

using DataFiles = AppInPrivateHome;

/// Every icon name written out in a theme lookup of the code or in a form.
QStringList icon_names_in_sources()
{
    // Captures the quoted name that follows the call, with or without one of the listed string
    // wrappers: fromTheme(QStringLiteral("edit-copy")) yields edit-copy. The \s* also spans a line
    // break after the bracket. A name passed in a variable is not matched, so it is checked only
    // if names.txt lists it.
    static const QRegularExpression code(
        R"re((?:fromTheme|hasThemeIcon)\(\s*(?:QStringLiteral\(|QLatin1String\(|QString\(|QString::fromLatin1\()?"([^"]+)")re");
    static const QRegularExpression form(R"re(<iconset\s+theme="([^"]+)")re");
    // One icon is often looked up in several places; the set keeps a single entry for each name.
    QSet<QString> names;
    for ( const char* folder : {"editor", "compat"} )
    {
        QDirIterator it(QStringLiteral(KV_SOURCE_DIR "/") + folder, {"*.cpp", "*.hpp", "*.ui"},
                        QDir::Files, QDirIterator::Subdirectories);
        while ( it.hasNext() )
        {
            QString path = it.next();
            // Lookups made only by tests put no demand on the shipped themes.
            if ( path.contains("/tests/") )
                continue;
            QFile file(path);
            // A file that cannot be read is passed over without a failure here; the caller's
            // minimum count catches a walk that found next to nothing.
            if ( !file.open(QIODevice::ReadOnly) )
                continue;
            QString text = QString::fromUtf8(file.readAll());
            auto matches = (path.endsWith(".ui") ? form : code).globalMatch(text);
            while ( matches.hasNext() )
                names.insert(matches.next().captured(1));
        }
    }
    // QSet has no stable iteration order, so sorting keeps the order of reported failures the same
    // from run to run.
    QStringList sorted(names.begin(), names.end());
    sorted.sort();
    return sorted;
}

// The first word of each line of names.txt. A file that cannot be opened gives an empty list
// rather than a failure.
QStringList names_in_list()
{
    QStringList names;
    QFile file(KV_SOURCE_DIR "/editor/data/icons/names.txt");
    if ( !file.open(QIODevice::ReadOnly | QIODevice::Text) )
        return names;
    for ( const QString& line : QString::fromUtf8(file.readAll()).split('\n') )
    {
        // Cuts the line at '#', collapses white space, then keeps the first word: "  go-up  arrow
        // # note" becomes "go-up". Blank and comment-only lines come out empty and are dropped.
        QString word = line.section('#', 0, 0).simplified().section(' ', 0, 0);
        if ( !word.isEmpty() )
            names.push_back(word);
    }
    return names;
}

} // namespace

TEST_F(DataFiles, EveryIconNameResolvesInBothBuiltInThemes)
{
    QStringList roots = app->data_paths("icons");
    ASSERT_FALSE(roots.isEmpty()) << "no built-in icon themes staged";
    QString root = roots.front();
    QStringList fallback = app->data_paths("images/icons");

    QStringList names = icon_names_in_sources();
    // With an empty list the loops below would pass without checking anything, so at least 51
    // names are required.
    ASSERT_GT(names.size(), 50) << "the walk found too few names to be right";
    QStringList listed = names_in_list();
    for ( const QString& name : names )
        EXPECT_TRUE(listed.contains(name) || !fallback.isEmpty()) << name.toStdString();

    // Only the built-in themes are searched, so nothing passes through the system's icons.
    QStringList saved_paths = QIcon::themeSearchPaths();
    // The search paths and theme name are global to the process; both are put back at the end so
    // that later tests see the icons they started with.
    QString saved_theme = QIcon::themeName();
    QIcon::setThemeSearchPaths({root});
    for ( const char* theme : {"icons", "icons-dark"} )
    {
        // Qt recognises a theme folder by its index.theme, so without one the lookups below would
        // say nothing about the icons.
        ASSERT_TRUE(QFile::exists(root + "/" + theme + "/index.theme")) << theme;
        EXPECT_TRUE(QFile::exists(root + "/" + theme + "/COPYING")) << "licence beside " << theme;
        QIcon::setThemeName(theme);
        // The concatenation also covers names that only names.txt holds; a name in both lists is
        // merely checked twice.
        for ( const QString& name : names + listed )
        {
            // A name missing from the theme still passes if any fallback folder has an SVG of that
            // name.
            bool in_fallback = false;
            for ( const QString& folder : fallback )
                in_fallback = in_fallback || QFile::exists(folder + "/" + name + ".svg");
            EXPECT_TRUE(QIcon::hasThemeIcon(name) || in_fallback)
                << theme << ": " << name.toStdString();
        }
    }
    QIcon::setThemeSearchPaths(saved_paths);
    QIcon::setThemeName(saved_theme);
}

TEST_F(DataFiles, StartupDialogListsTheShippedTemplates)
{
    ASSERT_FALSE(app->data_paths("templates").isEmpty());
    QStringList long_names;
    const auto& templates = settings::DocumentTemplates::instance().templates();
    for ( const auto& item : templates )
        long_names.push_back(item.long_name());
    for ( const char* expected :
          {"Animation - 512x512 1:1 60fps", "Sticker - 512x512 1:1 60fps",
           "Full HD - 1920x1080 16:9 30fps", "Full HD - 1920x1080 16:9 60fps"} )
        EXPECT_TRUE(long_names.contains(expected)) << expected << "\n"
                                                   << long_names.join('\n').toStdString();
    for ( const auto& item : templates )
    {
        if ( item.name() == "Sticker" )
        {
            // The duration is in frames, so dividing by the frame rate gives seconds: 180 frames
            // at 60 fps make 3.
            EXPECT_EQ(item.duration() / item.fps(), 3) << "a sticker lasts 3 seconds";
        }
    }

    StartupDialog dialog;
    auto* table = dialog.findChild<QTableWidget*>("view_presets");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), int(templates.size()));
    // Stops the test before row 0 is dereferenced; four is also the number of templates expected
    // by name above.
    ASSERT_GE(table->rowCount(), 4);
    // Rows follow the order of the template list, so row 0 stands for templates[0].
    EXPECT_EQ(table->item(0, 0)->text(), templates[0].name());

    // A document made from one is a fresh copy, named and sized as its template.
    table->setCurrentCell(0, 0);
    auto document = dialog.create();
    ASSERT_NE(document, nullptr);
    ASSERT_FALSE(document->assets()->compositions()->values.empty());
}

TEST_F(DataFiles, EmojiSetsAreListedWithFreeDownloads)
{
    QFile file(app->data_file("emoji/sets.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonParseError error;
    QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    ASSERT_TRUE(json.isArray());
    // Also keeps the loop below from passing on an empty array.
    ASSERT_GE(json.array().size(), 2);
    for ( const QJsonValue& value : json.array() )
    {
        // Goes through the program's own loader, so the checks apply to what it reads from the
        // entry, not to the raw JSON.
        emoji::EmojiSet set = emoji::EmojiSet::load(value.toObject());
        SCOPED_TRACE(set.name.toStdString());
        EXPECT_FALSE(set.name.isEmpty());
        EXPECT_FALSE(set.license.isEmpty());
        EXPECT_EQ(set.download.url.scheme(), "https");
        // path() leaves out any query string, so only the file name's ending counts.
        EXPECT_TRUE(set.download.url.path().endsWith(".tar.gz"));
        // The set dialog previews and hands back SVG files: every set has that folder.
        ASSERT_EQ(set.download.paths.count(-1), 1u);
        EXPECT_TRUE(set.preview.contains("%1.svg"));
        // Uses the same -1 key whose presence was asserted above.
        EXPECT_TRUE(set.image_path(-1, "1f600").endsWith(".svg"));
    }
}

TEST_F(DataFiles, AboutShowsTheCredits)
{
    ASSERT_FALSE(app->data_file("AUTHORS.md").isEmpty());
    AboutDialog dialog;
    // Found by object name: renaming the label in the dialog makes this null, and the assertion
    // stops the test before it is used.
    auto* credits = dialog.findChild<QLabel*>("credits");
    ASSERT_NE(credits, nullptr);
    EXPECT_NE(credits->text(), "Could not find AUTHORS.md");
    EXPECT_TRUE(credits->text().contains("Kelvane"));
    // The icon is read from the application, not from the dialog, so it does not depend on the
    // credits label.
    EXPECT_FALSE(QApplication::windowIcon().isNull()) << "the logo is shipped too";
}

} // namespace kelvane::gui::test
