// The translation service over real Qt catalogues in the application's data folder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTranslator>

#include "editor/app/application.hpp"
#include "editor/app/log/logger.hpp"
#include "editor/app/translation_service.hpp"

using namespace kelvane::app;

namespace {

const QString qt_catalogues = "/usr/share/qt6/translations/";

// Builds a private data folder with real catalogues and two bad files, and collects what the
// service logs while it reads them. The connection made in SetUp() also checks the source and
// severity of each line logged during the test.
class Translations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if ( !QFile::exists(qt_catalogues + "qtbase_de.qm") )
            GTEST_SKIP() << "Qt's translation catalogues (qt6-translations-l10n) are not installed";
        ASSERT_TRUE(dir.isValid());
        // Set before the service is initialized, so that its folder lookup ends in the temporary
        // directory.
        qputenv("XDG_DATA_HOME", dir.path().toUtf8());
        folder = dir.filePath("kelvane/kelvane/translations");
        ASSERT_TRUE(QDir().mkpath(folder));
        // The last name fits the file name pattern but yields the code help_de, which is no
        // language, so it must stay unlisted.
        for ( QString name : {"qtbase_de.qm", "qtbase_it.qm", "qtbase_pt_BR.qm", "qt_help_de.qm"} )
            ASSERT_TRUE(QFile::copy(qt_catalogues + name, folder + "/" + name));
        // This one has a valid name and unreadable content: French is still listed, with a warning
        // about the loading.
        write(folder + "/broken_fr.qm", "not a catalogue");
        write(folder + "/nounderscore.qm", "");
        connection = QObject::connect(&log::Logger::instance(), &log::Logger::logged,
                                      [this](const log::LogLine& line) {
                                          EXPECT_EQ(line.source, "Translations");
                                          EXPECT_EQ(line.severity, log::Warning);
                                          warnings.push_back(line.message);
                                      });
    }

    // The logger outlives the fixture, and its signal would otherwise call a lambda whose fixture
    // is gone. After a skipped SetUp() the connection is a default one, and disconnecting it does
    // nothing.
    void TearDown() override { QObject::disconnect(connection); }

    static void write(const QString& path, const QByteArray& data)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    // With no translator installed, translate() returns the source text, so the result tells which
    // catalogue is in force.
    static QString cancel() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }

    QTemporaryDir dir;
    QString folder;
    QStringList warnings;
    QMetaObject::Connection connection;
};

} // namespace

TEST_F(Translations, FindsCataloguesAndSwitchesLanguages)
{
    auto& service = TranslationService::instance();
    service.initialize("en");

    QMap<QString, QString> expected{
        {"American English", "en"},
        {"Deutsch", "de"},
        {"Français", "fr"},
        {"Italiano", "it"},
        {QString::fromUtf8("Português (Latin, Brasil)"), "pt_BR"},
    };
    EXPECT_EQ(service.available_languages(), expected);
    // Stops the test before the indexing below if warnings are missing. Their order is that of the
    // file names, broken_fr before nounderscore.
    ASSERT_GE(warnings.size(), 2);
    EXPECT_EQ(warnings[0],
              QString::fromUtf8(
                  "Error on loading translation file %1/broken_fr.qm for language Français (fr)")
                  .arg(folder));
    EXPECT_EQ(warnings[1], "Unrecognised translation file name pattern: nounderscore.qm");

    // The system language is served by its own code or the first of the same base.
    QString system = QLocale::system().name();
    QString system_base =
        system.left(system.lastIndexOf('_') == -1 ? system.size() : system.lastIndexOf('_'));
    // Stays empty when no catalogue fits. A system locale of de_AT, for example, has the base de
    // and is served by de.
    QString served;
    for ( QString code : {"de", "fr", "it", "pt_BR"} )
        if ( served.isEmpty() && (code == system || code.section('_', 0, 0) == system_base) )
            served = code;
    // The C locale and English locales read the source language, with no warning.
    bool c_locale = system == "C" || system_base == "en";
    EXPECT_EQ(service.current_language_code(), c_locale ? QString("en") : served);
    // The third warning is the one for a system language that has no catalogue, such as ja_JP.
    EXPECT_EQ(warnings.size(), served.isEmpty() && !c_locale ? 3 : 2);

    service.change_lang_code("de");
    EXPECT_EQ(service.current_language_code(), "de");
    EXPECT_EQ(service.current_language_name(), "Deutsch");
    EXPECT_EQ(cancel(), "Abbrechen");

    service.change_lang_code("it");
    EXPECT_EQ(cancel(), "Annulla") << "the German translator is removed";
    EXPECT_TRUE(service.translator()->language().startsWith("it"));

    // There is no pt_PT catalogue, but pt_BR shares the base pt and takes its place.
    service.change_lang_code("pt_PT");
    EXPECT_EQ(service.current_language_code(), "pt_BR");
    EXPECT_EQ(cancel(), "Cancelar");

    warnings.clear();
    // A language without a translator nor one of its base changes nothing.
    service.change_lang_code("ja");
    EXPECT_EQ(warnings, (QStringList{
                            QString::fromUtf8("There is no translation for language 日本語 (ja)"),
                        }));
    EXPECT_EQ(service.current_language_code(), "pt_BR");

    // The source language needs none: choosing it brings the source texts back.
    service.change_lang_code("en");
    // Still the one warning from the request for Japanese: going back to the source language logs
    // nothing.
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_EQ(service.current_language_code(), "en");
    EXPECT_EQ(service.current_language_name(), "American English");
    EXPECT_EQ(cancel(), "Cancel");
}

// With no translations folder among the data folders, catalogues in the current folder are no
// one's: none is listed, loaded or warned about.
TEST(TranslationFolder, NoneMeansNoCatalogueFromTheCurrentFolder)
{
    QTemporaryDir data, current;
    ASSERT_TRUE(data.isValid() && current.isValid());
    const QByteArray old_data = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const QString old_current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    // Read by mistake, the first file would list Svenska and the second would cause a warning
    // about its name.
    for ( const char* name : {"stray_sv.qm", "nounderscore.qm"} )
    {
        QFile file(current.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QStringList warnings;
    auto connection = QObject::connect(
        &log::Logger::instance(), &log::Logger::logged,
        [&warnings](const log::LogLine& line) { warnings.push_back(line.message); });

    auto& service = TranslationService::instance();
    service.initialize("en");
    QObject::disconnect(connection);
    // The old folder is restored before the temporary ones are deleted, so later tests do not run
    // in a directory that no longer exists.
    QDir::setCurrent(old_current);
    qputenv("XDG_DATA_HOME", old_data);

    // The service is one object for the whole process and may still list languages from an earlier
    // test, so only the stray one is checked.
    EXPECT_FALSE(service.available_languages().contains("Svenska"));
    // A warning about the system language is legitimate here, so only messages that name a
    // catalogue file count as failures.
    for ( const QString& warning : warnings )
        EXPECT_FALSE(warning.contains(".qm")) << warning.toStdString();
}

TEST(TranslationNames, NativeNamesWithScriptAndTerritory)
{
    auto& service = TranslationService::instance();
    EXPECT_EQ(service.language_name("it"), "Italiano");
    EXPECT_EQ(service.language_name("pt_BR"), QString::fromUtf8("Português (Latin, Brasil)"));
    // The empty name is what keeps a file such as qt_help_de.qm out of the language list.
    EXPECT_EQ(service.language_name("help_de"), "");
}
