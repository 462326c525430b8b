// A user's session with the real editor, from the start-up dialog to the last undo, on an
// X display of the test's own. Keys and drags go through xdotool as a user's would; what the
// window shows is read from screenshots, what the program wrote through its command line.
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "x_session.hpp"

using namespace kelvane::test;

namespace {

constexpr int kWait = 60000;

/// Whether two colours are within tolerance of each other on every channel.
bool near(QRgb a, QRgb b, int tolerance = 24)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

/// The share of the pixels of rect (inside image) that are near colour.
double share_near(const QImage& image, const QRect& rect, QRgb colour)
{
    int hits = 0, total = 0;
    QRect area = rect.intersected(image.rect());
    for ( int y = area.top(); y <= area.bottom(); y++ )
        for ( int x = area.left(); x <= area.right(); x++, total++ )
            hits += near(image.pixel(x, y), colour);
    return total ? double(hits) / total : 0;
}

/// The share of the pixels of rect that differ between two images of the same size.
double share_changed(const QImage& a, const QImage& b, const QRect& rect)
{
    int changed = 0, total = 0;
    QRect area = rect.intersected(a.rect()).intersected(b.rect());
    for ( int y = area.top(); y <= area.bottom(); y++ )
        for ( int x = area.left(); x <= area.right(); x++, total++ )
            changed += !near(a.pixel(x, y), b.pixel(x, y), 8);
    return total ? double(changed) / total : 0;
}

QJsonObject read_json(const QString& path)
{
    QFile file(path);
    if ( !file.open(QIODevice::ReadOnly) )
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

/// Every shape item of a Lottie document's layers, depth first, by its "ty".
void collect_shape_types(const QJsonArray& shapes, QStringList& types)
{
    for ( const auto& value : shapes )
    {
        QJsonObject shape = value.toObject();
        types.push_back(shape["ty"].toString());
        collect_shape_types(shape["it"].toArray(), types);
    }
}

QStringList lottie_shape_types(const QJsonObject& lottie)
{
    QStringList types;
    for ( const auto& layer : lottie["layers"].toArray() )
        collect_shape_types(layer.toObject()["shapes"].toArray(), types);
    return types;
}

class WindowSession : public ::testing::Test
{
protected:
    static inline std::unique_ptr<XDisplay> display;

    static void SetUpTestSuite()
    {
        if ( have_tool("Xvfb") && have_tool("xdotool") && have_tool("xwd") && have_tool("xwininfo") )
            display = std::make_unique<XDisplay>(QSize(1600, 1200));
    }
    static void TearDownTestSuite() { display.reset(); }

    void SetUp() override
    {
        if ( !display )
            GTEST_SKIP() << "Xvfb, xdotool, xwd or xwininfo is not installed";
        ASSERT_TRUE(display->running()) << "Xvfb did not start";
        ASSERT_TRUE(home.isValid());
    }

    QString file(const QString& name) const { return home.filePath(name); }

    /// The editor at a fixed size with the layout of a first start.
    std::unique_ptr<KelvaneProcess> start_editor(const QStringList& args = {})
    {
        auto editor = std::make_unique<KelvaneProcess>(*display, home.path());
        bool started = editor->start(QStringList{"--default-ui", "--window-size", "1400x1000"} + args, kWait);
        EXPECT_TRUE(started) << editor->error().toStdString() << "\n" << editor->output().toStdString();
        if ( !started )
            return {};
        focus(editor->window());
        return editor;
    }

    /// Keys go where the focus is: the pointer rests on the window and the window takes
    /// the focus, as no window manager gives it.
    void focus(quint64 window)
    {
        display->xdotool({"mousemove", "--window", QString::number(window), "3", "3"});
        display->xdotool({"windowfocus", "--sync", QString::number(window)});
    }

    void keys(const QStringList& keys)
    {
        ASSERT_TRUE(display->xdotool(QStringList{"key", "--clearmodifiers", "--delay", "60"} + keys).ok());
    }

    /// A drag with the first button between two points of the screen, in small steps so
    /// that the tools see the moves between press and release.
    void drag(const QPoint& from, const QPoint& to)
    {
        auto move = [this](const QPoint& p) {
            display->xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
        };
        move(from);
        display->xdotool({"mousedown", "1"});
        for ( int step = 1; step <= 8; step++ )
            move(from + (to - from) * step / 8);
        display->xdotool({"mouseup", "1"});
    }

    /// The first visible window of the display whose title is title, 0 when there is none.
    quint64 find_window(const QString& title)
    {
        ToolResult found = display->xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"});
        return found.ok() ? found.out.split('\n').value(0).trimmed().toULongLong() : 0;
    }
    quint64 wait_for_window(const QString& title)
    {
        quint64 window = 0;
        wait_until([&] { return (window = find_window(title)) != 0; }, kWait);
        return window;
    }

    /// A screenshot of the whole screen once two in a row agree: the window has painted
    /// everything the last input asked for.
    QImage settled_screen()
    {
        QImage last = display->screenshot();
        QImage shot;
        wait_until([&] {
            shot = display->screenshot();
            bool same = !shot.isNull() && shot == last;
            last = shot;
            return same;
        }, kWait);
        return shot;
    }

    bool wait_for_file(const QString& path)
    {
        return wait_until([&] { return QFileInfo(path).size() > 0; }, kWait);
    }

    /// The command line program on a file, without a display.
    ToolResult command_line(const QStringList& args)
    {
        return run_tool(kelvane_program(), args, kWait, private_environment(home.path()));
    }

    QTemporaryDir home;
};

TEST_F(WindowSession, StartsAndQuits)
{
    auto editor = start_editor();
    ASSERT_TRUE(editor);
    QImage shot = settled_screen();
    ASSERT_FALSE(shot.isNull());
    keys({"ctrl+q"});
    EXPECT_EQ(editor->wait_for_exit(kWait), 0) << editor->output().toStdString();
}

} // namespace
