// The program as a newcomer meets it: a fresh home, no display, plain locale, and an
// installed copy that finds its data on its own.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include "cli_fixture.hpp"
#include "tests/support/xvfb_display.hpp"

namespace kelvane::gui::test {

namespace {

const char* small_svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="48">
  <rect x="4" y="4" width="20" height="20" fill="#ff0000"/>
</svg>
)";

void write(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

/// The C locale, as a fresh account or a service often has.
void plain_locale(Sandbox& box)
{
    box.extra_environment["LC_ALL"] = "C";
    box.removed_environment << "LANG"
                            << "LANGUAGE";
}

} // namespace

TEST(FirstRun, RunsThatChangeNothingAreQuietOnStandardError)
{
    Sandbox box;
    plain_locale(box);
    write(box.path("in.svg"), small_svg);
    const std::vector<Sandbox::Command> commands = {
        {{}, {"in.svg", "-o", "out.json"}},
        {{}, {"in.svg", "-r", "frame.png"}},
        {{}, {"--version"}},
        {{}, {"--export-format-list"}},
    };
    auto results = box.run_all(commands);
    for ( std::size_t i = 0; i < commands.size(); ++i )
    {
        SCOPED_TRACE(commands[i].arguments.join(' ').toStdString());
        EXPECT_EQ(results[i].exit_code, 0);
        EXPECT_EQ(results[i].err, "");
    }
}

TEST(FirstRun, WindowLessModesNeedNoDisplay)
{
    Sandbox box;
    box.removed_environment << "DISPLAY"
                            << "WAYLAND_DISPLAY"
                            << "QT_QPA_PLATFORM";
    write(box.path("in.svg"), small_svg);
    const std::vector<Sandbox::Command> commands = {
        {{}, {"in.svg", "-o", "out.json"}},
        {{}, {"in.svg", "--render", "frame.png"}},
        {{}, {"--help"}},
        {{}, {"-v"}},
        {{}, {"--render-format-list"}},
    };
    auto results = box.run_all(commands);
    for ( std::size_t i = 0; i < commands.size(); ++i )
    {
        SCOPED_TRACE(commands[i].arguments.join(' ').toStdString());
        EXPECT_EQ(results[i].exit_code, 0) << results[i].err.toStdString();
    }
    EXPECT_TRUE(QFile::exists(box.path("out.json")));
    EXPECT_TRUE(QFile::exists(box.path("frame.png")));

    // The window does need one, and says so in one line instead of aborting.
    RunResult window = box.run({"in.svg"});
    EXPECT_EQ(window.exit_code, 1);
    EXPECT_EQ(window.err.count('\n'), 1) << window.err.toStdString();
    EXPECT_TRUE(window.err.contains("display")) << window.err.toStdString();
}

// Window-less runs draw only into images: a display that is named but gone (a closed remote
// session, say) stops none of them.
TEST(FirstRun, WindowLessModesLeaveTheDisplayAlone)
{
    Sandbox box;
    box.removed_environment << "QT_QPA_PLATFORM"
                            << "WAYLAND_DISPLAY";
    box.extra_environment["DISPLAY"] = ":64999";
    write(box.path("in.svg"), small_svg);
    const std::vector<Sandbox::Command> commands = {
        {{}, {"in.svg", "-o", "out.json"}},
        {{}, {"in.svg", "-r", "frame.png"}},
        {{}, {"--version"}},
    };
    auto results = box.run_all(commands);
    for ( std::size_t i = 0; i < commands.size(); ++i )
    {
        SCOPED_TRACE(commands[i].arguments.join(' ').toStdString());
        EXPECT_EQ(results[i].exit_code, 0) << results[i].err.toStdString();
        EXPECT_EQ(results[i].err, "");
    }
    EXPECT_TRUE(QFile::exists(box.path("out.json")));
    EXPECT_EQ(QImage(box.path("frame.png")).size(), QSize(64, 48));
}

// Nor does a live one load its graphics drivers: the offscreen platform would open it for the
// shared OpenGL context, which takes longer than the rest of a small conversion.
TEST(FirstRun, WindowLessModesLoadNoGraphicsDriverForALiveDisplay)
{
    kelvane::test::XvfbDisplay xvfb;
    if ( xvfb.display.isEmpty() )
        GTEST_SKIP() << "Xvfb is missing (package xvfb)";
    Sandbox box;
    write(box.path("in.svg"), small_svg);
    box.extra_environment["DISPLAY"] = xvfb.display;
    box.extra_environment["LD_DEBUG"] = "files";
    for ( const char* platform : {"offscreen", ""} )
    {
        SCOPED_TRACE(platform);
        if ( *platform )
            box.extra_environment["QT_QPA_PLATFORM"] = platform;
        else
            box.removed_environment << "QT_QPA_PLATFORM";
        RunResult result = box.run({"in.svg", "-o", "out.json"});
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_FALSE(result.err.contains("libGLX_mesa")) << result.err.toStdString();
        EXPECT_FALSE(result.err.contains("libqxcb")) << result.err.toStdString();
    }
}

TEST(FirstRun, FailedWritesSayWhyOnStandardError)
{
    Sandbox box;
    write(box.path("in.svg"), small_svg);
    // A folder that is not there refuses the file to any user.
    RunResult exported = box.run({"in.svg", "-o", "missing/out.json"});
    EXPECT_EQ(exported.exit_code, 1);
    EXPECT_TRUE(exported.err.startsWith("Could not open output file for writing: "))
        << exported.err.toStdString();
    EXPECT_GT(exported.err.trimmed().size(),
              QString("Could not open output file for writing: ").size());

    // A frame whose image type is unknown names the image writer's reason.
    RunResult rendered = box.run({"in.svg", "-r", "frame.png", "--render-format", "nosuchtype"});
    EXPECT_TRUE(rendered.err.startsWith("Could not save to frame.png: "))
        << rendered.err.toStdString();
    EXPECT_FALSE(QFile::exists(box.path("frame.png")));
}

TEST(FirstRun, TheFirstRunsLogIsKept)
{
    Sandbox box;
    // A gradient past the device's reach is left out with a warning, which the log keeps.
    write(box.path("in.svg"), R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="48">
  <radialGradient id="g" r="1e300"><stop offset="0" stop-color="red"/><stop offset="1" stop-color="blue"/></radialGradient>
  <rect width="20" height="20" fill="url(#g)"/>
</svg>
)svg");
    ASSERT_TRUE(QDir(box.path("data")).isEmpty());
    RunResult rendered = box.run({"in.svg", "-r", "frame.png"});
    EXPECT_EQ(rendered.exit_code, 0) << rendered.err.toStdString();
    QDirIterator found(box.path("data"), {"log.txt"}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(found.hasNext()) << "no log file under " << box.path("data").toStdString();
    QFile log(found.next());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("A gradient lies beyond the reach of the device"));
}

TEST(FirstRun, AnInstalledCopyFindsItsData)
{
    QString cmake = QStandardPaths::findExecutable("cmake");
    if ( cmake.isEmpty() )
        GTEST_SKIP() << "cmake is not on the path";
    Sandbox box;
    QString prefix = box.path("prefix");
    QProcess install;
    install.start(cmake, {"--install", KV_BINARY_DIR, "--prefix", prefix});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    QString data = prefix + "/share/kelvane/kelvane/";
    for ( const char* file :
          {"AUTHORS.md", "emoji/sets.json", "images/logo.svg", "icons/icons/index.theme",
           "icons/icons/COPYING", "icons/icons-dark/index.theme", "icons/icons-dark/COPYING"} )
        EXPECT_TRUE(QFile::exists(data + file)) << file;
    EXPECT_GE(QDir(data + "templates").entryList(QDir::Files).size(), 4);

    // The installed program takes that folder as a data root: scripts (here the plugin that
    // reads the input) reach its lib folder.
    ASSERT_TRUE(QDir().mkpath(data + "lib"));
    write(data + "lib/sitecustomize.py", "print('installed lib folder reached')\n");
    write_boxes_plugin(box);
    QProcess run;
    run.setProcessEnvironment(box.environment());
    run.setWorkingDirectory(box.path(""));
    run.start(prefix + "/bin/kelvane", {"in.boxes", "-o", "out.json"});
    ASSERT_TRUE(run.waitForFinished(120000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    EXPECT_TRUE(
        QString::fromUtf8(run.readAllStandardOutput()).contains("installed lib folder reached"));

    // It finds the video module it loads to write video beside it.
    write(box.path("in.svg"), small_svg);
    run.start(prefix + "/bin/kelvane", {"in.svg", "-o", "out.mp4"});
    ASSERT_TRUE(run.waitForFinished(120000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    QFile video(box.path("out.mp4"));
    ASSERT_TRUE(video.open(QIODevice::ReadOnly));
    EXPECT_EQ(video.read(8).mid(4), "ftyp");
}

} // namespace kelvane::gui::test
