// A user's session with the real editor, from the start-up dialog to the last undo, on an
// X display of the test's own. Keys and drags go through xdotool as a user's would; what the
// window shows is read from screenshots, what the program wrote through its command line.
#include <algorithm>
#include <functional>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "x_session.hpp"

using namespace kelvane::test;

namespace {

constexpr int kWait = 60000;

/// Whether two colours are within tolerance of each other on every channel.
bool near(QRgb a, QRgb b, int tolerance = 24)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

/// The share of the points of rect (inside area) for which hit(x, y) holds.
double share(const QRect& rect, const QRect& area, const std::function<bool(int, int)>& hit)
{
    int hits = 0, total = 0;
    QRect inside = rect.intersected(area);
    for ( int y = inside.top(); y <= inside.bottom(); y++ )
        for ( int x = inside.left(); x <= inside.right(); x++, total++ )
            hits += hit(x, y);
    return total ? double(hits) / total : 0;
}

/// The share of the pixels of rect that are near colour.
double share_near(const QImage& image, const QRect& rect, QRgb colour)
{
    return share(rect, image.rect(), [&](int x, int y) { return near(image.pixel(x, y), colour); });
}

/// The share of the pixels of rect that differ between two images.
double share_changed(const QImage& a, const QImage& b, const QRect& rect)
{
    return share(rect, a.rect().intersected(b.rect()),
                 [&](int x, int y) { return !near(a.pixel(x, y), b.pixel(x, y), 8); });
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

/// Whether a pixel is the strong red the fill colour is set to.
bool is_red(QRgb pixel)
{
    return qRed(pixel) > 150 && qGreen(pixel) < 70 && qBlue(pixel) < 70;
}

double share_red(const QImage& image, const QRect& rect)
{
    return share(rect, image.rect(), [&](int x, int y) { return is_red(image.pixel(x, y)); });
}

/// The part of a window screenshot where the canvas shows the document: the bounding box of
/// the rows and columns with many pixels of the grey of the transparency checkerboard.
QRect document_area(const QImage& window)
{
    const QRgb grey = qRgb(204, 204, 204);
    std::vector<int> rows(window.height()), columns(window.width());
    for ( int y = 0; y < window.height(); y++ )
        for ( int x = 0; x < window.width(); x++ )
            if ( window.pixel(x, y) == grey )
            {
                rows[y]++;
                columns[x]++;
            }
    // The first and last line with more than a few checkerboard pixels.
    auto span = [](const std::vector<int>& counts) {
        auto busy = [](int n) { return n > 100; };
        auto first = std::find_if(counts.begin(), counts.end(), busy);
        auto last = std::find_if(counts.rbegin(), counts.rend(), busy);
        return std::pair<int, int>(int(first - counts.begin()), int(counts.rend() - last) - 1);
    };
    auto [top, bottom] = span(rows);
    auto [left, right] = span(columns);
    if ( top > bottom || left > right )
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

/// Where to click in the fill dock for a strong red: the top right corner of the colour
/// square (pure red while the hue is 0), the topmost red pixels right of the canvas.
QPoint red_in_colour_square(const QImage& window, int right_of)
{
    for ( int y = 0; y < window.height(); y++ )
        for ( int x = window.width() - 1; x > right_of; x-- )
        {
            QRgb p = window.pixel(x, y);
            if ( qRed(p) > 235 && qGreen(p) < 25 && qBlue(p) < 25 )
                return QPoint(x - 4, y + 4);
        }
    return {-1, -1};
}

/// The record button of the timeline dock: the first red pixel below the canvas, in the left
/// part of the window (the colour swatches are on the right and in the status bar).
QPoint record_button(const QImage& window, int below)
{
    for ( int y = below; y < window.height() - 80; y++ )
        for ( int x = 0; x < window.width() * 6 / 10; x++ )
        {
            QRgb p = window.pixel(x, y);
            if ( qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90 )
                return QPoint(x + 3, y + 4);
        }
    return {-1, -1};
}

class WindowSession : public ::testing::Test
{
protected:
    static inline std::unique_ptr<XDisplay> display;

    static void SetUpTestSuite()
    {
        if ( have_tool("Xvfb") && have_tool("xdotool") && have_tool("xwd") &&
             have_tool("xwininfo") )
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
        bool started =
            editor->start(QStringList{"--default-ui", "--window-size", "1400x1000"} + args, kWait);
        EXPECT_TRUE(started) << editor->error().toStdString() << "\n"
                             << editor->output().toStdString();
        if ( !started )
            return {};
        main = editor->window();
        return editor;
    }

    /// Keys go where the focus is, and with no window manager nobody gives a window the
    /// focus back once a dialog closed: every input first puts pointer and focus on it.
    void focus(quint64 window)
    {
        display->xdotool({"windowfocus", "--sync", QString::number(window)});
    }

    /// Keys to a window, the main one for 0; keep_focus leaves the focus where it is (in
    /// an open menu).
    void keys(const QStringList& keys, quint64 window = 0, bool keep_focus = false)
    {
        if ( !keep_focus )
            focus(window ? window : main);
        EXPECT_TRUE(display->xdotool(QStringList{"key", "--delay", "80"} + keys).ok());
    }
    void type(const QString& text)
    {
        EXPECT_TRUE(display->xdotool({"type", "--delay", "20", text}).ok());
    }

    /// Moves the pointer to a point of a window.
    void move(quint64 window, const QPoint& p)
    {
        display->xdotool({"mousemove", "--window", QString::number(window), QString::number(p.x()),
                          QString::number(p.y())});
    }
    void click(quint64 window, const QPoint& p)
    {
        move(window, p);
        display->xdotool({"click", "1"});
    }

    /// A drag with the first button between two points of the main window, in steps so
    /// that the tools see the moves between press and release.
    void drag(const QPoint& from, const QPoint& to)
    {
        focus(main);
        move(main, from);
        display->xdotool({"mousedown", "1"});
        for ( int step = 1; step <= 10; step++ )
            move(main, from + (to - from) * step / 10);
        display->xdotool({"mouseup", "1"});
    }

    /// The shown window whose title starts with title, 0 after a minute without one.
    quint64 wait_for_window(const QString& title)
    {
        quint64 window = 0;
        wait_until(
            [&] {
                auto shown = display->shown_windows("^" + QRegularExpression::escape(title));
                window = shown.empty() ? 0 : shown.front();
                return window != 0;
            },
            kWait);
        return window;
    }

    /// The editor's windows other than the main one (dialogs).
    std::vector<quint64> dialogs()
    {
        std::vector<quint64> found;
        for ( quint64 window : display->shown_windows("Kelvane$") )
            if ( window != main )
                found.push_back(window);
        return found;
    }

    /// Runs open (a click or a key that opens a menu or a pop-up list) and waits until the
    /// pop-up is shown, so that the keys that follow reach it; the number of windows before.
    size_t with_popup(const std::function<void()>& open)
    {
        size_t before = display->shown_windows({}).size();
        open();
        EXPECT_TRUE(wait_until([&] { return display->shown_windows({}).size() > before; }, kWait))
            << "no menu or list opened";
        return before;
    }

    /// Accepts with Return the option dialogs that follow a file dialog until done() holds
    /// and no dialog has been left for a while; false when that does not come.
    bool accept_dialogs(const std::function<bool()>& done)
    {
        int quiet = 0;
        return wait_until(
            [&] {
                auto left = dialogs();
                if ( left.empty() )
                    return done() && ++quiet >= 5;
                quiet = 0;
                QThread::msleep(500);
                if ( dialogs() == left )
                    keys({"Return"}, left.front());
                return false;
            },
            kWait);
    }

    /// A screenshot of the main window once ready(shot) holds, or the last one after a
    /// minute; the checks that follow say what was wrong.
    QImage shot_when(const std::function<bool(const QImage&)>& ready)
    {
        QImage shot;
        wait_until(
            [&] {
                shot = display->screenshot(main);
                return !shot.isNull() && ready(shot);
            },
            kWait);
        // For a look at what the test saw: KV_SESSION_SHOTS names a folder for them.
        QString keep = qEnvironmentVariable("KV_SESSION_SHOTS");
        if ( !keep.isEmpty() )
            shot.save(QString("%1/shot-%2.png").arg(keep).arg(++shots, 2, 10, QChar('0')));
        return shot;
    }
    int shots = 0;

    /// A screenshot of the main window once two in a row agree: it has painted everything
    /// the inputs so far asked for.
    QImage settled()
    {
        QImage last;
        return shot_when([&last](const QImage& shot) {
            bool same = shot == last;
            last = shot;
            return same;
        });
    }

    /// Goes through the file dialog titled title: picks the file type whose name starts
    /// with filter (none: the dialog's own choice), types the full path and accepts; then
    /// accepts the option dialogs that follow until done() holds.
    void file_dialog(const QString& title, const QString& filter, const QString& path,
                     const std::function<bool()>& done)
    {
        quint64 dialog = wait_for_window(title);
        ASSERT_NE(dialog, 0u) << "no dialog " << title.toStdString();
        QRect geometry;
        ASSERT_TRUE(wait_until(
            [&] { return !(geometry = display->window_geometry(dialog)).isEmpty(); }, kWait));
        focus(dialog);
        // The two bottom rows of the file dialog: the file name, then the file type.
        if ( !filter.isEmpty() )
        {
            size_t before = with_popup(
                [&] { click(dialog, QPoint(geometry.width() / 2, geometry.height() - 24)); });
            type(filter);
            keys({"Return"}, 0, true);
            ASSERT_TRUE(
                wait_until([&] { return display->shown_windows({}).size() <= before; }, kWait));
        }
        click(dialog, QPoint(geometry.width() / 2, geometry.height() - 54));
        keys({"ctrl+a"}, dialog);
        type(path);
        keys({"Return"}, dialog);
        ASSERT_TRUE(accept_dialogs(done)) << "a dialog stayed open after " << title.toStdString();
    }

    /// Save As in the native format. It has no standard key outside a desktop session:
    /// through the File menu.
    void save_as(const QString& path)
    {
        with_popup([&] { keys({"alt+f"}); });
        keys({"a"}, 0, true);
        file_dialog("Save file", "Kelvane", path, [&] { return QFileInfo(path).size() > 0; });
    }

    /// The command line program, without a display.
    ToolResult command_line(const QStringList& args)
    {
        return run_tool(kelvane_program(), args, kWait, private_environment(home.path()));
    }

    /// A document read back as Lottie through the command line.
    QJsonObject as_lottie(const QString& document)
    {
        QFileInfo info(document);
        QString out = info.dir().filePath(info.completeBaseName() + "-read-back.json");
        ToolResult r = command_line({document, "--export", out, "--export-format", "lottie"});
        EXPECT_TRUE(r.ok()) << r.err.toStdString();
        return read_json(out);
    }

    QTemporaryDir home;
    quint64 main = 0;
};

/// An SVG file nobody here drew, from the icon theme the tests install.
QString icon_theme_svg()
{
    return QStringLiteral("/usr/share/icons/Adwaita/scalable/places/folder-symbolic.svg");
}

/// A Lottie animation made by another tool, shipped in an npm package the set-up fetches.
QString foreign_lottie()
{
    return QStringLiteral(KV_BINARY_DIR "/_deps/lottie-peers/pinjump.json");
}

/// The keyframe times of every animated position of a Lottie document's layers.
std::vector<std::vector<double>> position_keyframes(const QJsonObject& lottie)
{
    std::vector<std::vector<double>> found;
    for ( const auto& layer : lottie["layers"].toArray() )
    {
        QJsonObject position = layer.toObject()["ks"].toObject()["p"].toObject();
        if ( position["a"].toInt() != 1 )
            continue;
        std::vector<double> times;
        for ( const auto& keyframe : position["k"].toArray() )
            times.push_back(keyframe.toObject()["t"].toDouble());
        found.push_back(times);
    }
    return found;
}

/// Whether a Lottie document has a solid fill that is the strong red of the session.
bool has_red_fill(const QJsonArray& shapes)
{
    for ( const auto& value : shapes )
    {
        QJsonObject shape = value.toObject();
        QJsonArray colour = shape["c"].toObject()["k"].toArray();
        if ( shape["ty"].toString() == "fl" && colour.size() >= 3 && colour[0].toDouble() > 0.6 &&
             colour[1].toDouble() < 0.3 && colour[2].toDouble() < 0.3 )
            return true;
        if ( has_red_fill(shape["it"].toArray()) )
            return true;
    }
    return false;
}
bool has_red_fill(const QJsonObject& lottie)
{
    for ( const auto& layer : lottie["layers"].toArray() )
        if ( has_red_fill(layer.toObject()["shapes"].toArray()) )
            return true;
    return false;
}

// The session of the issue: a new document from the start-up dialog, a rectangle and a star
// drawn with the tools, a fill colour from the dock, keyframes recorded by moving the star,
// an SVG and a Lottie file imported, a save, exports to Lottie, SVG and video, every step
// undone back to the empty document, the editor closed and the saved file opened again.
TEST_F(WindowSession, FromStartupDialogToLastUndo)
{
    ASSERT_TRUE(QFileInfo::exists(icon_theme_svg())) << "adwaita-icon-theme is missing";
    ASSERT_TRUE(QFileInfo::exists(foreign_lottie()))
        << "run tools/setup: it fetches the Lottie test peers";

    auto editor = start_editor();
    ASSERT_TRUE(editor);

    // The start-up dialog comes first; Return creates the document it proposes.
    quint64 startup = wait_for_window("Startup");
    ASSERT_NE(startup, 0u) << editor->output().toStdString();
    keys({"Return"}, startup);
    ASSERT_TRUE(wait_until([&] { return dialogs().empty(); }, kWait));

    const QRgb white = qRgb(255, 255, 255);
    shot_when([](const QImage& shot) { return document_area(shot).width() > 200; });
    QImage empty = settled();
    QRect doc = document_area(empty);
    ASSERT_GT(doc.width(), 200) << "no document on the canvas";
    ASSERT_NEAR(doc.width(), doc.height(), 4) << "the new document is square";
    auto at = [&doc](double fx, double fy) {
        return doc.topLeft() + QPoint(int(doc.width() * fx), int(doc.height() * fy));
    };
    // Screen points to document points: the document is 512 units wide.
    auto to_document = [&doc](const QPoint& p) {
        return QPointF(p - doc.topLeft()) * 512.0 / doc.width();
    };

    // A rectangle with the rectangle tool: white fill, the default.
    keys({"F4"});
    drag(at(0.1, 0.1), at(0.45, 0.35));
    QRect rect_inside(at(0.15, 0.15), at(0.4, 0.3));
    QImage drawn =
        shot_when([&](const QImage& shot) { return share_near(shot, rect_inside, white) > 0.97; });
    EXPECT_LT(share_near(empty, rect_inside, white), 0.8) << "the checkerboard shows before";
    EXPECT_GT(share_near(drawn, rect_inside, white), 0.97) << "the rectangle is filled white";

    // A red fill colour from the dock's colour square: the rectangle, still selected, takes it,
    // and so does the star drawn next.
    QPoint red = red_in_colour_square(drawn, doc.right() + 20);
    ASSERT_GE(red.x(), 0) << "no colour square right of the canvas";
    click(main, red);
    QImage recoloured =
        shot_when([&](const QImage& shot) { return share_red(shot, rect_inside) > 0.97; });
    EXPECT_GT(share_red(recoloured, rect_inside), 0.97)
        << "the dock's colour fills the selected rectangle";
    keys({"asterisk"});
    const int radius = int(doc.width() * 0.15);
    const QPoint centre = at(0.65, 0.7);
    drag(centre, centre + QPoint(radius, radius) * 0.7);
    QRect star_core(centre - QPoint(radius, radius) / 5, QSize(radius, radius) * 2 / 5);
    QImage starred =
        shot_when([&](const QImage& shot) { return share_red(shot, star_core) > 0.6; });
    EXPECT_GT(share_red(starred, star_core), 0.6) << "the star is filled red";
    EXPECT_GT(share_red(starred, rect_inside), 0.97) << "the rectangle stays red";

    // Keyframes: recording on, ten frames on, the star dragged by its body up and left.
    // A selected shape carries the handles of its transform: some of its pixels are theirs.
    QPoint record = record_button(starred, doc.bottom() + 20);
    ASSERT_GE(record.x(), 0) << "no record button below the canvas";
    click(main, record);
    keys({"F1"});
    move(main, doc.center());
    QStringList ten_right, ten_left;
    for ( int i = 0; i < 10; i++ )
    {
        ten_right << "Right";
        ten_left << "Left";
    }
    keys(ten_right);
    const QPoint grab = centre + QPoint(-radius * 3 / 10, radius / 5);
    const QPoint shift(-int(doc.width() * 0.2), -int(doc.height() * 0.15));
    drag(grab, grab + shift);
    QImage moved = shot_when(
        [&](const QImage& shot) { return share_red(shot, star_core.translated(shift)) > 0.6; });
    EXPECT_GT(share_red(moved, star_core.translated(shift)), 0.6) << "the star moved at frame 10";
    EXPECT_LT(share_red(moved, star_core), 0.1);
    click(main, record);
    keys(ten_left);
    QImage first_frame =
        shot_when([&](const QImage& shot) { return share_red(shot, star_core) > 0.6; });
    EXPECT_GT(share_red(first_frame, star_core), 0.6)
        << "at frame 0 the star is where it was drawn";
    EXPECT_LT(share_red(first_frame, star_core.translated(shift)), 0.1);

    // Imports of files nobody here wrote: each adds to the canvas.
    keys({"ctrl+shift+i"});
    ASSERT_NO_FATAL_FAILURE(file_dialog("Open file", {}, icon_theme_svg(), [&] {
        return share_changed(first_frame, display->screenshot(main), doc) > 0.002;
    }));
    QImage with_svg = settled();
    EXPECT_GT(share_changed(first_frame, with_svg, doc), 0.002) << "the icon shows on the canvas";
    keys({"ctrl+shift+i"});
    ASSERT_NO_FATAL_FAILURE(file_dialog("Open file", {}, foreign_lottie(), [&] {
        return share_changed(with_svg, display->screenshot(main), doc) > 0.002;
    }));
    QImage with_lottie = settled();
    EXPECT_GT(share_changed(with_svg, with_lottie, doc), 0.002)
        << "the animation shows on the canvas";

    // Save in the native format, then three exports.
    const QString saved = file("session.deru");
    keys({"ctrl+s"});
    ASSERT_NO_FATAL_FAILURE(
        file_dialog("Save file", "Kelvane", saved, [&] { return QFileInfo(saved).size() > 0; }));
    const QStringList exports{file("export.json"), file("export.svg"), file("export.mp4")};
    const QStringList filters{"Lottie", "SVG", "Video"};
    for ( int i = 0; i < exports.size(); i++ )
    {
        keys({"ctrl+shift+e"});
        const QString& target = exports[i];
        ASSERT_NO_FATAL_FAILURE(file_dialog("Save file", filters[i], target, [&] {
            return QFileInfo(target).size() > 0;
        })) << target.toStdString();
    }

    // Every step undone: the canvas shows the empty document again; saved under a new name.
    QStringList undo_all;
    for ( int i = 0; i < 40; i++ )
        undo_all << "ctrl+z";
    keys(undo_all);
    QImage undone =
        shot_when([&](const QImage& shot) { return share_changed(empty, shot, doc) < 0.03; });
    EXPECT_LT(share_changed(empty, undone, doc), 0.03)
        << "the canvas is back to the empty document";
    const QString emptied = file("undone.deru");
    ASSERT_NO_FATAL_FAILURE(save_as(emptied));

    keys({"ctrl+q"});
    EXPECT_EQ(editor->wait_for_exit(kWait), 0) << editor->output().toStdString();

    // The saved document, read back through the command line.
    QJsonObject document = as_lottie(saved);
    QStringList types = lottie_shape_types(document);
    EXPECT_TRUE(types.contains("rc")) << types.join(' ').toStdString();
    EXPECT_TRUE(types.contains("sr")) << types.join(' ').toStdString();
    EXPECT_TRUE(has_red_fill(document));
    bool keyframes_0_10 = false;
    for ( const auto& times : position_keyframes(document) )
        keyframes_0_10 |= times == std::vector<double>{0, 10};
    EXPECT_TRUE(keyframes_0_10) << "the star's position has keyframes at frames 0 and 10";

    // Its frames rendered: the star at its two places.
    for ( int frame : {0, 10} )
    {
        QString png = file(QString("frame%1.png").arg(frame));
        ToolResult r = command_line({saved, "--render", png, "--frame", QString::number(frame)});
        ASSERT_TRUE(r.ok()) << r.err.toStdString();
        QImage image(png);
        ASSERT_FALSE(image.isNull());
        QPointF star = to_document(frame == 0 ? centre : centre + shift);
        EXPECT_TRUE(is_red(image.pixel(star.toPoint()))) << "frame " << frame;
        EXPECT_TRUE(is_red(image.pixel(to_document(rect_inside.center()).toPoint())))
            << "frame " << frame;
    }

    // The undone document has no shape left.
    QStringList left = lottie_shape_types(as_lottie(emptied));
    EXPECT_FALSE(left.contains("rc") || left.contains("sr")) << left.join(' ').toStdString();

    // The exports: a Lottie file with the star, an SVG our own reader draws, a video.
    QJsonObject exported = read_json(exports[0]);
    EXPECT_TRUE(lottie_shape_types(exported).contains("sr"));
    EXPECT_EQ(exported["w"].toInt(), 512);
    QString svg_png = file("export-svg.png");
    ToolResult svg = command_line({exports[1], "--render", svg_png});
    ASSERT_TRUE(svg.ok()) << svg.err.toStdString();
    QImage svg_image(svg_png);
    ASSERT_FALSE(svg_image.isNull());
    EXPECT_TRUE(is_red(svg_image.pixel(to_document(centre).toPoint())));
    if ( have_tool("mediainfo") )
    {
        ToolResult info = run_tool("mediainfo", {"--Inform=Video;%Width%x%Height%", exports[2]});
        EXPECT_EQ(info.out.trimmed().toStdString(), "512x512");
    }

    // The saved file opened again shows both shapes at their pixels.
    auto reopened = start_editor({saved});
    ASSERT_TRUE(reopened);
    shot_when([](const QImage& shot) { return document_area(shot).width() > 200; });
    QImage again = settled();
    // The canvas fits the view to the window as it is now: the same document, maybe at
    // another zoom.
    QRect doc_again = document_area(again);
    auto remap = [&](const QRect& r) {
        double scale = double(doc_again.width()) / doc.width();
        return QRect(doc_again.topLeft() + (r.topLeft() - doc.topLeft()) * scale, r.size() * scale);
    };
    EXPECT_NEAR(doc_again.width(), doc_again.height(), 4);
    // The imported animation shows over part of the rectangle.
    EXPECT_GT(share_red(again, remap(rect_inside)), 0.85);
    EXPECT_GT(share_red(again, remap(star_core)), 0.6);

    // What the window opened is what was saved: saved again, it reads back the same.
    const QString resaved = file("resaved.deru");
    ASSERT_NO_FATAL_FAILURE(save_as(resaved));
    keys({"ctrl+q"});
    EXPECT_EQ(reopened->wait_for_exit(kWait), 0) << reopened->output().toStdString();
    EXPECT_EQ(as_lottie(resaved)["layers"], document["layers"]);
}

// A text exported to Lottie turns into paths; making them once emptied the window right
// after the file was written.
TEST_F(WindowSession, TextExportedToLottieThroughTheMenuKeepsTheWindow)
{
    const QString svg = file("text.svg");
    QFile text(svg);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">)"
               R"(<text x="10" y="50" font-size="30">Hi</text></svg>)");
    text.close();

    auto editor = start_editor({svg});
    ASSERT_TRUE(editor);
    shot_when([](const QImage& shot) { return document_area(shot).width() > 100; });
    settled();

    // File > Export As, the Lottie type, the file name, then the format's options; the
    // window goes on after the write and after what the write queued on it. A few times over:
    // what the write left behind is not reached at every run.
    for ( int i = 0; i < 3; i++ )
    {
        const QString target = file(QString("text%1.json").arg(i));
        with_popup([&] { keys({"alt+f"}); });
        keys({"x"}, 0, true);
        ASSERT_NO_FATAL_FAILURE(file_dialog("Save file", "Lottie", target,
                                            [&] { return QFileInfo(target).size() > 0; }));
        settled();
        ASSERT_TRUE(editor->running()) << editor->output().toStdString();
        EXPECT_FALSE(display->window_geometry(main).isEmpty());
        QStringList types = lottie_shape_types(read_json(target));
        EXPECT_TRUE(types.contains("sh")) << types.join(' ').toStdString();
    }

    keys({"ctrl+q"});
    EXPECT_EQ(editor->wait_for_exit(kWait), 0) << editor->output().toStdString();
}

} // namespace
