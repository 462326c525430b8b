// The application object: data roots, the settings file, the start-up sequence and event
// delivery that survives a standard exception.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>

#include "editor/app/log/logger.hpp"
#include "editor/app/settings/settings.hpp"
#include "test_application.hpp"

using namespace kelvane::app;

namespace {

/// Private user and system data folders for one test.
class DataFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        user = dir.filePath("user");
        system = dir.filePath("system");
        qputenv("XDG_DATA_HOME", user.toUtf8());
        qputenv("XDG_DATA_DIRS", system.toUtf8());
    }

    static void make(const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); }

    /// The settings store lives as long as the process and keeps every group registered in
    /// it: each run of a test registers a group of its own, named from `base`.
    static QString fresh_group(const QString& base)
    {
        static int runs = 0;
        return base + QString::number(++runs);
    }

    QTemporaryDir dir;
    QString user;
    QString system;
    Application* app = Application::instance();
};

class ThrowingWidget : public QWidget
{
public:
    std::function<void()> thrower;

protected:
    void mousePressEvent(QMouseEvent*) override { thrower(); }
};

} // namespace

TEST_F(DataFolders, UserFolderShadowsTheSystemOne)
{
    make(user + "/kelvane/kelvane/plugins");
    make(system + "/kelvane/kelvane/plugins");

    EXPECT_EQ(app->data_paths("plugins"), (QStringList{user + "/kelvane/kelvane/plugins",
                                                       system + "/kelvane/kelvane/plugins"}));
    EXPECT_EQ(app->data_paths("plugins/"), app->data_paths("plugins"));
    EXPECT_EQ(app->data_file("plugins"), user + "/kelvane/kelvane/plugins");
    EXPECT_TRUE(app->data_paths("themes").isEmpty());
    EXPECT_TRUE(app->data_file("themes").isNull());

    QString absolute = dir.filePath("elsewhere");
    make(absolute);
    EXPECT_EQ(app->data_paths(absolute + "/./"), QStringList{absolute});
}

TEST_F(DataFolders, RootsListUserSystemAndProgramFolders)
{
    QDir program(QCoreApplication::applicationDirPath());
    QString beside = QDir::cleanPath(program.filePath("share/kelvane/kelvane/nowhere"));
    program.cdUp();
    QString above = QDir::cleanPath(program.filePath("share/kelvane/kelvane/nowhere"));

    EXPECT_EQ(app->data_paths_unchecked("nowhere"),
              (QStringList{user + "/kelvane/kelvane/nowhere", system + "/kelvane/kelvane/nowhere",
                           beside, above}));
    EXPECT_EQ(app->data_roots().size(), 4);
    EXPECT_EQ(app->writable_data_path("settings.ini"), user + "/kelvane/kelvane/settings.ini");
    EXPECT_EQ(app->qsettings().fileName(), user + "/kelvane/kelvane/settings.ini");
    EXPECT_EQ(app->qsettings().format(), QSettings::IniFormat);
}

TEST_F(DataFolders, InitializeRunsTheHooksThenLoadsSettingsAndSaveWritesThem)
{
    make(user + "/kelvane/kelvane");
    const QString hooks = fresh_group("hooks");
    QFile file(app->writable_data_path("settings.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[" + hooks.toUtf8() + "]\nlevel=7\nchoice=2\nother=kept\n[foreign]\nkey=1\n");
    file.close();

    auto* test_app = TestApplication::instance();
    test_app->calls.clear();
    int read_in_hook = -1;
    test_app->settings_hook = [&] {
        settings::Settings::instance().add_group(
            hooks, "Hooks", "",
            {
                settings::Setting("level", "Level", "", 1, 0, 10),
                settings::Setting("choice", "Choice", "", settings::Setting::Int, 0,
                                  QVariantMap{{"a", 1}, {"b", 2}}),
            });
        read_in_hook = settings::get<int>(hooks, "level");
    };
    test_app->initialize();

    EXPECT_EQ(test_app->calls,
              (std::vector<std::string>{"initialize", "translations", "settings"}));
    EXPECT_EQ(read_in_hook, 1) << "settings load after the hooks";
    // A number read back from the file is a number again.
    EXPECT_EQ(settings::Settings::instance().get_value(hooks, "level"), QVariant(7));
    EXPECT_EQ(settings::Settings::instance().get_value(hooks, "choice"), QVariant(2));

    EXPECT_TRUE(settings::set<int>(hooks, "level", 9));
    settings::Settings::instance().save();
    QSettings saved = app->qsettings();
    EXPECT_EQ(saved.value(hooks + "/level").toInt(), 9);
    EXPECT_EQ(saved.value(hooks + "/other").toString(), "kept");
    EXPECT_EQ(saved.value("foreign/key").toInt(), 1);
}

// Two runs of the editor share the file: the one that exits last writes every value, but a value
// it did not change keeps what the other run saved in the meantime.
TEST_F(DataFolders, ASaveKeepsWhatAnotherRunChangedSinceTheLoad)
{
    make(user + "/kelvane/kelvane");
    const QString name = app->writable_data_path("settings.ini");
    const QString runs = fresh_group("runs");
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[" + runs.toUtf8() + "]\nmine=1\ntheirs=1\nboth=1\ngone=1\n");
    }
    auto& settings = settings::Settings::instance();
    settings.add_group(runs, "Runs", "",
                       {
                           settings::Setting("mine", "Mine", "", 0, 0, 10),
                           settings::Setting("theirs", "Theirs", "", 0, 0, 10),
                           settings::Setting("both", "Both", "", 0, 0, 10),
                       });
    settings.load();

    {
        // The other run saves while this one is still open.
        QSettings other(name, QSettings::IniFormat);
        other.setValue(runs + "/theirs", 2);
        other.setValue(runs + "/both", 2);
        other.remove(runs + "/gone");
        other.setValue(runs + "/new", 2);
    }
    EXPECT_TRUE(settings::set<int>(runs, "mine", 3));
    EXPECT_TRUE(settings::set<int>(runs, "both", 3));
    settings.save();

    QSettings saved = app->qsettings();
    saved.sync();
    EXPECT_EQ(saved.value(runs + "/mine").toInt(), 3);
    EXPECT_EQ(saved.value(runs + "/theirs").toInt(), 2);
    EXPECT_EQ(saved.value(runs + "/both").toInt(), 3);
    EXPECT_FALSE(saved.contains(runs + "/gone"));
    EXPECT_EQ(saved.value(runs + "/new").toInt(), 2);
}

// A settings file that does not read is neither replaced by the defaults nor let go without
// a word: a broken one is copied aside before the save writes what could be read, and one
// that cannot be read at all is left alone.
TEST_F(DataFolders, ASettingsFileThatDoesNotReadIsKeptAndTold)
{
    make(user + "/kelvane/kelvane");
    const QString name = app->writable_data_path("settings.ini");
    const QByteArray broken = "[open_save]\nrecent_files=/a.deru\n[ui\nkey=1\nno value\n";
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(broken);
    }
    std::vector<log::LogLine> lines;
    auto connection =
        QObject::connect(&log::Logger::instance(), &log::Logger::logged,
                         [&lines](const log::LogLine& line) { lines.push_back(line); });
    auto& settings = settings::Settings::instance();

    settings.load();
    settings.save();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].source, "Settings");
    EXPECT_EQ(lines[0].severity, log::Warning);
    EXPECT_TRUE(lines[0].message.contains(name + ".broken")) << lines[0].message.toStdString();
    QFile copy(name + ".broken");
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), broken);

    // Unreadable: a folder where the file should be.
    ASSERT_TRUE(QFile::remove(name));
    make(name);
    lines.clear();
    settings.load();
    settings.save();
    QObject::disconnect(connection);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].message.startsWith("Could not read the settings file " + name))
        << lines[0].message.toStdString();
    EXPECT_TRUE(QFileInfo(name).isDir());

    // Readable again, the next save writes.
    ASSERT_TRUE(QDir(name).removeRecursively());
    settings.load();
}

TEST(ApplicationEvents, StandardExceptionIsLoggedAndTheEventNotHandled)
{
#if defined(__SANITIZE_ADDRESS__)
    // Qt's event delivery is not exception-safe: what it holds while an exception passes
    // through it (a guard pointer, a few strings) is never freed. That is the library's
    // leak, left out of the leak check for this test alone.
    __lsan::ScopedDisabler qt_leaks_on_unwinding;
#endif
    std::vector<log::LogLine> lines;
    auto connection =
        QObject::connect(&log::Logger::instance(), &log::Logger::logged,
                         [&lines](const log::LogLine& line) { lines.push_back(line); });
    ThrowingWidget widget;
    widget.thrower = [] { throw std::runtime_error("pressed too hard"); };
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);

    EXPECT_FALSE(QApplication::sendEvent(&widget, &press));
    QObject::disconnect(connection);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].severity, log::Error);
    EXPECT_EQ(lines[0].source, "Event");
    EXPECT_EQ(lines[0].source_detail, "MouseButtonPress");
    EXPECT_EQ(lines[0].message, "Exception: pressed too hard");

    widget.thrower = [] { throw 42; };
    EXPECT_THROW(QApplication::sendEvent(&widget, &press), int);
}
