// The window steps of start-up through the real program: the window id printed, the window
// size and the file given on the command line, and the host link, on a private Xvfb display
// where the X server itself tells the window's id, size and title.
#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

#include "small_lottie_file.hpp"
#include "tests/support/xvfb_display.hpp"

namespace {

using kelvane::test::XvfbDisplay;

/// One run of the editor with a home, configuration and data of its own.
class Editor
{
public:
    explicit Editor(const QString& platform, const QString& display = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("XDG_CACHE_HOME", home.filePath("cache"));
        env.insert("XDG_RUNTIME_DIR", home.path());
        env.insert("QT_QPA_PLATFORM", platform);
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        if ( !display.isEmpty() )
            env.insert("DISPLAY", display);
        process.setProcessEnvironment(env);
    }

    ~Editor()
    {
        if ( process.state() != QProcess::NotRunning )
        {
            process.kill();
            process.waitForFinished(10000);
        }
    }

    void start(const QStringList& arguments)
    {
        process.start(KELVANE_BINARY, arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    /// The first line the editor writes on standard output, empty when none comes.
    QString first_line()
    {
        while ( !process.canReadLine() && process.state() == QProcess::Running )
            process.waitForReadyRead(1000);
        return QString::fromUtf8(process.readLine());
    }

    QTemporaryDir home;
    QProcess process;
};

/// What the X server says of a window: its size and its title.
struct WindowInfo
{
    int width = 0;
    int height = 0;
    QString title;
};

WindowInfo x_window_info(const QString& display, const QString& id)
{
    QProcess info;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    info.setProcessEnvironment(env);
    info.start("xwininfo", {"-id", "0x" + id});
    info.waitForFinished(10000);
    QString text = QString::fromUtf8(info.readAllStandardOutput());

    WindowInfo result;
    auto width = QRegularExpression(R"(Width: (\d+))").match(text);
    auto height = QRegularExpression(R"(Height: (\d+))").match(text);
    auto title = QRegularExpression(R"re(Window id: 0x[0-9a-f]+ "(.*)")re").match(text);
    result.width = width.captured(1).toInt();
    result.height = height.captured(1).toInt();
    result.title = title.captured(1);
    return result;
}

/// Polls the X server until the window's title names `file`, or a generous time has passed.
WindowInfo wait_for_title(const QString& display, const QString& id, const QString& file)
{
    WindowInfo info;
    for ( int i = 0; i < 100; i++ )
    {
        info = x_window_info(display, id);
        if ( info.title.contains(file) )
            break;
        QThread::msleep(100);
    }
    return info;
}

const QRegularExpression hex_id(R"(^[0-9a-f]+\n$)");

class WindowStartupTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { xvfb = new XvfbDisplay(); }
    static void TearDownTestSuite()
    {
        delete xvfb;
        xvfb = nullptr;
    }

    void SetUp() override
    {
        if ( xvfb->display.isEmpty() || QStandardPaths::findExecutable("xwininfo").isEmpty() )
            GTEST_SKIP() << "Xvfb or xwininfo is missing (packages xvfb, x11-utils)";
    }

    static XvfbDisplay* xvfb;
};

XvfbDisplay* WindowStartupTest::xvfb = nullptr;

/// The titles of the top-level windows on the display.
QStringList top_level_titles(const QString& display)
{
    QProcess tree;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    tree.setProcessEnvironment(env);
    tree.start("xwininfo", {"-root", "-children"});
    tree.waitForFinished(10000);
    QStringList titles;
    auto matches = QRegularExpression(R"re(0x[0-9a-f]+ "([^"]*)")re")
                       .globalMatch(QString::fromUtf8(tree.readAllStandardOutput()));
    while ( matches.hasNext() )
        titles.push_back(matches.next().captured(1));
    return titles;
}

TEST_F(WindowStartupTest, TheIdSizeAndFileOfTheCommandLineReachTheWindow)
{
    QTemporaryDir files;
    QString path = files.filePath("from the command line.json");
    ASSERT_TRUE(kelvane::test::write_small_lottie(path));

    Editor editor("xcb", xvfb->display);
    QProcessEnvironment env = editor.process.processEnvironment();
    env.insert("LC_ALL", "C");
    editor.process.setProcessEnvironment(env);
    editor.start({"--window-id", "--window-size", "1700x1000", path});
    QString line = editor.first_line();
    ASSERT_TRUE(hex_id.match(line).hasMatch()) << line.toStdString();

    WindowInfo info = wait_for_title(xvfb->display, line.trimmed(), path);
    EXPECT_TRUE(info.title.contains(path)) << info.title.toStdString();
    EXPECT_EQ(info.width, 1700);
    EXPECT_EQ(info.height, 1000);
    // With a file there is no start-up dialog.
    for ( const auto& title : top_level_titles(xvfb->display) )
        EXPECT_FALSE(title.startsWith("Startup")) << title.toStdString();
    // A start that changes nothing is quiet on standard error, the window's too.
    EXPECT_EQ(QString::fromUtf8(editor.process.readAllStandardError()).toStdString(), "");
}

TEST_F(WindowStartupTest, WithoutAFileTheStartupDialogShows)
{
    Editor editor("xcb", xvfb->display);
    editor.start({"--window-id"});
    ASSERT_TRUE(hex_id.match(editor.first_line()).hasMatch());

    bool shown = false;
    for ( int i = 0; i < 100 && !shown; i++ )
    {
        for ( const auto& title : top_level_titles(xvfb->display) )
            shown = shown || title.startsWith("Startup");
        if ( !shown )
            QThread::msleep(100);
    }
    EXPECT_TRUE(shown) << top_level_titles(xvfb->display).join(", ").toStdString();
}

TEST(WindowStartupOffscreen, TheWindowIdIsPrintedAloneAndTheHostIsGreeted)
{
    // The host side of the link, in the test.
    QLocalServer server;
    QString name = "kelvane-startup-test-" + QUuid::createUuid().toString(QUuid::Id128);
    ASSERT_TRUE(server.listen(name));

    Editor editor("offscreen");
    editor.start({"--window-id", "--ipc", name});
    QString line = editor.first_line();
    EXPECT_TRUE(hex_id.match(line).hasMatch()) << line.toStdString();

    ASSERT_TRUE(server.waitForNewConnection(30000));
    QLocalSocket* socket = server.nextPendingConnection();
    QDataStream stream(socket);
    stream.setVersion(19);
    stream << QString("hello");
    socket->flush();

    QString answer;
    double time = -1;
    for ( int i = 0; i < 300; i++ )
    {
        stream.startTransaction();
        stream >> answer >> time;
        if ( stream.commitTransaction() )
            break;
        socket->waitForReadyRead(100);
    }
    EXPECT_EQ(answer, "version 1");
    EXPECT_EQ(time, 0);
}

} // namespace
