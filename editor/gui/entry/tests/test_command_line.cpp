#include <functional>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include "cli_fixture.hpp"
#include "tests/support/private_session_bus.hpp"
#include "editor/core/io/io_registry.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/rasterizer/path_rasterizer.hpp"
#include "tests/support/fixtures.hpp"

namespace kelvane::gui::test {

namespace {

const QString unknown_exporter =
    "Unknown exporter. use --export-format-list for a list of available formats";

using Check = std::function<void(const Sandbox&, const RunResult&)>;

struct Row
{
    const char* name;
    QStringList args;
    int exit_code;
    QString out_has;
    QString err_has;
    QStringList files;
    QStringList absent;
    Check check;
};

QByteArray read(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

/// Whether the file is a native document holding a composition of that size.
void expect_native(const QString& path, QSize size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    model::Document document;
    auto format = io::IoRegistry::instance().from_slug("kelvane");
    ASSERT_TRUE(format->open(file, path, &document, {}));
    auto comp = io::first_composition(&document);
    ASSERT_TRUE(comp);
    EXPECT_EQ(comp->size(), size);
}

/// The red rectangle is at column x, nothing is left of it, and the layer excluded from
/// rendering left no blue anywhere. A format with no alpha shows the empty pixels black.
Check red_at(const QString& image_file, int x)
{
    return [=](const Sandbox& box, const RunResult&) {
        QImage image(box.path(image_file));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(64, 48));
        const bool alpha = !image_file.endsWith(".bmp");
        EXPECT_EQ(image.hasAlphaChannel(), alpha);
        const QColor empty = alpha ? QColor(0, 0, 0, 0) : QColor(0, 0, 0);
        EXPECT_EQ(image.pixelColor(x, 24), QColor(255, 0, 0)) << x;
        if ( x > 10 )
        {
            EXPECT_EQ(image.pixelColor(1, 24), empty);
        }
        EXPECT_EQ(image.pixelColor(62, 1), empty);
        for ( int py = 0; py < image.height(); ++py )
            for ( int px = 0; px < image.width(); ++px )
                ASSERT_EQ(image.pixelColor(px, py).blue(), 0) << px << "," << py;
    };
}

QStringList numbered(const QString& prefix, int count, int digits, const QString& suffix,
                     qint64 first = 0)
{
    QStringList names;
    for ( qint64 i = first; i < first + count; ++i )
        names.push_back(prefix + QString::number(i).rightJustified(digits, '0') + suffix);
    return names;
}

/// Exactly these files are in the folder.
Check folder_holds(const QString& folder, const QStringList& names)
{
    return [=](const Sandbox& box, const RunResult&) {
        QDir dir(box.path(folder));
        ASSERT_TRUE(dir.exists());
        QStringList found = dir.entryList(QDir::Files, QDir::Name);
        QStringList expected = names;
        expected.sort();
        EXPECT_EQ(found, expected);
    };
}

Check native_file(const QString& name)
{
    return
        [=](const Sandbox& box, const RunResult&) { expect_native(box.path(name), QSize(64, 48)); };
}

Check help_text = [](const Sandbox&, const RunResult& result) {
    QString golden = QString::fromUtf8(read(KV_TEST_DATA_DIR "/help.txt"));
    golden.replace("<program>", program_path());
    EXPECT_EQ(result.out.left(golden.size()).toStdString(), golden.toStdString());
};

Check export_list = [](const Sandbox&, const RunResult& result) {
    QStringList lines = result.out.split('\n');
    ASSERT_EQ(lines.takeLast(), "");
    ASSERT_FALSE(lines.isEmpty());
    int colon = int(lines[0].indexOf(" : "));
    QRegularExpression row("^([a-z0-9_]+) *( : )\\S.*$");
    for ( const QString& line : lines )
    {
        auto match = row.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        EXPECT_EQ(match.capturedStart(2), colon) << line.toStdString();
    }
    EXPECT_TRUE(
        lines.contains(QString("kelvane").leftJustified(colon, ' ') + " : Kelvane Animation"));
    EXPECT_TRUE(lines.contains(QString("svg").leftJustified(colon, ' ') + " : SVG"));
    EXPECT_TRUE(
        lines.contains(QString("avd").leftJustified(colon, ' ') + " : Android Vector Drawable"));
    QStringList slugs;
    for ( const QString& line : lines )
        slugs.push_back(line.left(colon).trimmed());
    EXPECT_EQ(colon, int(std::max_element(slugs.begin(), slugs.end(), [](auto& a, auto& b) {
                             return a.size() < b.size();
                         })->size()));
};

Check render_list = [](const Sandbox&, const RunResult& result) {
    QString expected = "svg\n";
    for ( const QByteArray& format : QImageWriter::supportedImageFormats() )
        expected += QString::fromUtf8(format) + "\n";
    EXPECT_EQ(result.out.toStdString(), expected.toStdString());
};

Check png_bytes = [](const Sandbox& box, const RunResult&) {
    EXPECT_TRUE(read(box.path("out.jpg")).startsWith("\x89PNG\r\n\x1a\n"));
};

/// A still SVG when an SVG writer is part of the build; otherwise a clean failure.
Check svg_still = [](const Sandbox& box, const RunResult& result) {
    if ( result.exit_code == 0 )
        EXPECT_TRUE(read(box.path("out.svg")).contains("<svg"));
    else
        EXPECT_TRUE(result.err.contains("Could not save to out.svg") &&
                    !QFile::exists(box.path("out.svg")));
};

/// The digit count of the frame files in a folder, read from the first one's name.
int frame_digits_of(const QString& folder)
{
    const QStringList names = QDir(folder).entryList({"f*.png"}, QDir::Files, QDir::Name);
    return names.isEmpty() ? 0 : int(names.first().size() - QStringLiteral("f.png").size());
}

void write_inputs(const Sandbox& box)
{
    box.write_document("anim.deru", 64, 48, 60);
    box.write_document("long.deru", 64, 48, 100);
    box.write_document("ten.deru", 64, 48, 10);
    box.write_document("one.deru", 64, 48, 1);
    box.write_document("zero.deru", 64, 48, 0);
    box.write_document("huge.deru", 40000, 40000, 1);
    for ( const char* copy : {"anim.final.deru", "IN.DERU", "in.xyz"} )
        QFile::copy(box.path("anim.deru"), box.path(copy));
    QFile bad(box.path("bad.deru"));
    bad.open(QIODevice::WriteOnly);
    bad.write("not a document at all");
    bad.close();
    QDir(box.path("")).mkdir("folder.deru");
    // A picture the drawable writer cannot hold.
    write_text_file(
        box.path("picture.svg"),
        "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'>"
        "<g><rect width='8' height='8'/><image width='1' height='1' href='data:image/png;base64,"
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJ"
        "RU5ErkJggg=='/></g></svg>");
    // An After Effects project with an empty project folder: it opens, with nothing to export.
    QFile project(box.path("empty.aep"));
    project.open(QIODevice::WriteOnly);
    project.write(QByteArray("RIFX\0\0\0\x10"
                             "Egg!"
                             "LIST\0\0\0\x04"
                             "Fold",
                             24));
    project.close();
    // A folder where one frame of "every frame" would go.
    QDir(box.path("")).mkpath("blocked/f30.png");
    // Frames from 2147483008 up to 2147483904 (both single-precision values), past the
    // largest int.
    write_text_file(
        box.path("far.json"),
        R"({"v":"5.7.1","fr":60,"ip":2147483000,"op":2147484000,"w":8,"h":8,"layers":[]})");
    // A range no export could ever finish: frames up to 999999995904, as a float holds 1e12.
    write_text_file(box.path("endless.json"),
                    R"({"v":"5.7.1","fr":60,"ip":0,"op":1e12,"w":8,"h":8,"layers":[]})");
    // Canvases wider than a WebP file can be: a frame of the first, a sheet of the second's
    // frames 0 to 100 in 10 columns.
    write_text_file(box.path("wide.json"),
                    R"({"v":"5.7.1","fr":60,"ip":0,"op":2,"w":20000,"h":2,"layers":[]})");
    write_text_file(box.path("strip.json"),
                    R"({"v":"5.7.1","fr":60,"ip":0,"op":100,"w":2000,"h":2,"layers":[]})");
    // Canvases as wide as a WebP file can be, and one pixel wider.
    write_text_file(box.path("webp_widest.json"),
                    R"({"v":"5.7.1","fr":60,"ip":0,"op":2,"w":16383,"h":2,"layers":[]})");
    write_text_file(box.path("webp_too_wide.json"),
                    R"({"v":"5.7.1","fr":60,"ip":0,"op":2,"w":16384,"h":2,"layers":[]})");
    // A range that ends between two frames: frames 0 to 10 are below its end.
    write_text_file(box.path("half_frame.json"),
                    R"({"v":"5.7.1","fr":60,"ip":0,"op":10.5,"w":8,"h":8,"layers":[]})");
    // Chains of animations whose first has a mistyped duration or none: the chain still runs.
    for ( const char* name : {"smil_chain_bad_dur.svg", "smil_chain_no_dur.svg",
                              "smil_chain_repeating.svg", "smil_two_hours.svg"} )
        QFile::copy(QStringLiteral(KV_TEST_DATA_DIR "/") + name, box.path(name));
}

/// The exported Lottie file lasts frames 0 to op.
Check lottie_length(const QString& file, double op)
{
    return [=](const Sandbox& box, const RunResult&) {
        const QJsonObject json = QJsonDocument::fromJson(read(box.path(file))).object();
        EXPECT_EQ(json.value("ip").toDouble(-1), 0);
        EXPECT_EQ(json.value("op").toDouble(-1), op);
    };
}

/// Each image file is there with the pixel size.
Check images_of_size(const QStringList& files, QSize size)
{
    return [=](const Sandbox& box, const RunResult&) {
        for ( const QString& file : files )
            EXPECT_EQ(QImage(box.path(file)).size(), size) << file.toStdString();
    };
}

QString too_wide_for_webp(const QString& size)
{
    return "An image of " + size +
           " pixels is too large for WEBP: the longest side is 16383 pixels";
}

const QString endless_frames =
    "An export of 999999995904 frames is too long: the most is 216000 frames";
const QString canvas_too_large =
    "An image of 40000 x 40000 pixels is too large to render: the most is 268435456 pixels";

} // namespace

TEST(CommandLine, WhatUsersTypeAndGet)
{
    const QStringList frames60 = numbered("f", 60, 2, ".png");
    const std::vector<Row> rows = {
        {"help", {"--help"}, 0, "Usage: ", {}, {}, {}, help_text},
        {"help short", {"-h"}, 0, {}, {}, {}, {}, help_text},
        {"version", {"--version"}, 0, "kelvane ", {}, {}, {}, {}},
        {"version short", {"-v"}, 0, "kelvane ", {}, {}, {}, {}},
        {"export list", {"--export-format-list"}, 0, {}, {}, {}, {}, export_list},
        {"export list wins over render list",
         {"--export-format-list", "--render-format-list"},
         0,
         {},
         {},
         {},
         {},
         export_list},
        {"export list instead of an export",
         {"anim.deru", "-o", "out.deru", "--export-format-list"},
         0,
         {},
         {},
         {},
         {"out.deru"},
         export_list},
        {"render list", {"--render-format-list"}, 0, {}, {}, {}, {}, render_list},
        {"export by suffix",
         {"anim.deru", "-o", "out.deru"},
         0,
         {},
         {},
         {"out.deru"},
         {},
         native_file("out.deru")},
        {"export by slug",
         {"anim.deru", "-o", "out.bin", "-f", "kelvane"},
         0,
         {},
         {},
         {"out.bin"},
         {},
         native_file("out.bin")},
        {"export drawable",
         {"anim.deru", "-o", "out.xml"},
         0,
         {},
         {},
         {"out.xml"},
         {},
         [](const Sandbox& box, const RunResult&) {
             EXPECT_TRUE(read(box.path("out.xml")).startsWith("<animated-vector"));
         }},
        {"export without input",
         {"-o", "out.deru"},
         1,
         {},
         "You need to specify a file to export",
         {},
         {"out.deru"},
         {}},
        {"unknown exporter suffix",
         {"anim.deru", "-o", "out.xyz"},
         1,
         {},
         unknown_exporter,
         {},
         {"out.xyz"},
         {}},
        {"unknown exporter slug",
         {"anim.deru", "-o", "out.deru", "-f", "nosuch"},
         1,
         {},
         unknown_exporter,
         {},
         {"out.deru"},
         {}},
        // Names with several dots go by their last suffix.
        {"two-dot output name",
         {"anim.deru", "-o", "out.final.deru"},
         0,
         {},
         {},
         {"out.final.deru"},
         {},
         {}},
        {"two-dot lottie name",
         {"anim.deru", "-o", "logo.v2.json"},
         0,
         {},
         {},
         {"logo.v2.json"},
         {},
         [](const Sandbox& box, const RunResult&) {
             EXPECT_TRUE(read(box.path("logo.v2.json")).contains("\"layers\""));
         }},
        {"unknown importer",
         {"in.xyz", "-o", "out.deru"},
         1,
         {},
         "Unknown importer",
         {},
         {"out.deru"},
         {}},
        {"two-dot input name",
         {"anim.final.deru", "-o", "out.deru"},
         0,
         {},
         {},
         {"out.deru"},
         {},
         {}},
        {"suffix case counts",
         {"IN.DERU", "-o", "out.deru"},
         1,
         {},
         "Unknown importer",
         {},
         {"out.deru"},
         {}},
        {"missing input",
         {"missing.deru", "-o", "out.deru"},
         1,
         {},
         "Could not open input file for reading",
         {},
         {"out.deru"},
         {}},
        {"unreadable input",
         {"folder.deru", "-o", "out.deru"},
         1,
         {},
         "Could not open input file for reading",
         {},
         {"out.deru"},
         {}},
        {"broken input",
         {"bad.deru", "-o", "out.deru"},
         1,
         {},
         "Error loading input file",
         {},
         {"out.deru"},
         {}},
        {"output folder missing",
         {"anim.deru", "-o", "nosuchdir/out.deru"},
         1,
         {},
         "Could not open output file for writing",
         {},
         {"nosuchdir"},
         {}},
        {"render still",
         {"anim.deru", "-r", "out.png"},
         0,
         {},
         {},
         {"out.png"},
         {},
         red_at("out.png", 4)},
        {"render frame 30",
         {"anim.deru", "-r", "out.png", "--frame", "30"},
         0,
         {},
         {},
         {},
         {},
         red_at("out.png", 32)},
        {"render bitmap",
         {"anim.deru", "-r", "out.bmp", "--frame", "30"},
         0,
         {},
         {},
         {},
         {},
         red_at("out.bmp", 32)},
        {"render fractional frame",
         {"anim.deru", "-r", "out.png", "--frame", "12.5"},
         0,
         {},
         {},
         {},
         {},
         red_at("out.png", 15)},
        // Outside its range a document draws nothing: an error, not an empty picture.
        // The range ends before its last frame number, and the message names the last frame.
        {"frame at the end",
         {"anim.deru", "-r", "out.png", "--frame", "60"},
         1,
         {},
         "Frame 60 is outside the animation, which runs from frame 0 to 59",
         {},
         {"out.png"},
         {}},
        {"frame before the start",
         {"anim.deru", "-r", "out.png", "--frame", "-1"},
         1,
         {},
         "Frame -1 is outside the animation",
         {},
         {"out.png"},
         {}},
        // A frame that is no number is refused, not taken for frame 0.
        {"frame that is no number",
         {"anim.deru", "-r", "out.png", "--frame", "abc"},
         1,
         {},
         "--frame takes a frame number or \"all\", not \"abc\"",
         {},
         {"out.png"},
         {}},
        {"empty frame",
         {"anim.deru", "-r", "out.png", "--frame", ""},
         1,
         {},
         "--frame takes a frame number or \"all\", not \"\"",
         {},
         {"out.png"},
         {}},
        {"endless frame",
         {"anim.deru", "-r", "out.png", "--frame", "inf"},
         1,
         {},
         "--frame takes a frame number or \"all\", not \"inf\"",
         {},
         {"out.png"},
         {}},
        {"frame beyond a float",
         {"anim.deru", "-r", "frames/out.png", "--frame", "1e39"},
         1,
         {},
         "--frame takes a frame number or \"all\", not \"1e39\"",
         {},
         {"frames"},
         {}},
        {"last frame",
         {"anim.deru", "-r", "out.png", "--frame", "59"},
         0,
         {},
         {},
         {"out.png"},
         {},
         {}},
        {"every frame",
         {"anim.deru", "-r", "frames/sub/f.png", "--frame", "all"},
         0,
         {},
         {},
         {},
         {},
         folder_holds("frames/sub", frames60)},
        {"every frame with -",
         {"anim.deru", "-r", "frames/f.png", "--frame", "-"},
         0,
         {},
         {},
         {},
         {},
         folder_holds("frames", frames60)},
        {"every frame with *",
         {"anim.deru", "-r", "frames/f.png", "--frame", "*"},
         0,
         {},
         {},
         {},
         {},
         folder_holds("frames", frames60)},
        {"frame content",
         {"anim.deru", "-r", "frames/f.png", "--frame", "all"},
         0,
         {},
         {},
         {},
         {},
         red_at("frames/f30.png", 32)},
        {"a frame that cannot be written",
         {"anim.deru", "-r", "blocked/f.png", "--frame", "all"},
         1,
         {},
         "Could not save to " + QDir::cleanPath("blocked/f30.png"),
         {"blocked/f29.png", "blocked/f31.png"},
         {},
         {}},
        {"three digits",
         {"long.deru", "-r", "frames/f.png", "--frame", "all"},
         0,
         {},
         {},
         {},
         {},
         folder_holds("frames", numbered("f", 100, 3, ".png"))},
        {"last frame 10",
         {"ten.deru", "-r", "frames/f.png", "--frame", "all"},
         0,
         {},
         {},
         {},
         {},
         folder_holds("frames", numbered("f", 10, 2, ".png"))},
        {"last frame 1",
         {"one.deru", "-r", "frames/f.png", "--frame", "all"},
         0,
         {},
         {},
         {},
         {},
         folder_holds("frames", {"f0.png"})},
        {"last frame 0",
         {"zero.deru", "-r", "frames/f.png", "--frame", "all"},
         0,
         {},
         {},
         {},
         {},
         folder_holds("frames", {})},
        {"last frame 10.5",
         {"half_frame.json", "-r", "frames/f.png", "--frame", "all"},
         0,
         {},
         {},
         {},
         {},
         folder_holds("frames", numbered("f", 11, 2, ".png"))},
        // Frame numbers go on past the largest int rather than stop or wrap.
        {"far frames",
         {"far.json", "-r", "frames/f.bmp", "--frame", "all"},
         0,
         {},
         {},
         {},
         {},
         folder_holds("frames", numbered("f", 896, 10, ".bmp", 2147483008))},
        {"far frames as SVG",
         {"far.json", "-r", "frames/f.svg", "--frame", "all"},
         0,
         {},
         {},
         {},
         {},
         folder_holds("frames", numbered("f", 896, 10, ".svg", 2147483008))},
        // Work that a file's numbers would make endless ends at once, and writes nothing.
        {"endless frames",
         {"endless.json", "-r", "frames/f.png", "--frame", "all"},
         1,
         {},
         endless_frames,
         {},
         {"frames"},
         {}},
        {"endless frames as SVG",
         {"endless.json", "-r", "frames/f.svg", "--frame", "all"},
         1,
         {},
         endless_frames,
         {},
         {"frames"},
         {}},
        {"endless video",
         {"endless.json", "-o", "out.mp4"},
         1,
         {},
         endless_frames,
         {},
         {"out.mp4"},
         {}},
        {"endless animated PNG",
         {"endless.json", "-o", "out.apng"},
         1,
         {},
         endless_frames,
         {},
         {"out.apng"},
         {}},
        {"endless sprite sheet",
         {"endless.json", "-o", "sheet.png", "-f", "spritesheet"},
         1,
         {},
         "An export of 999999995905 frames is too long: the most is 216000 frames",
         {},
         {"sheet.png"},
         {}},
        // Refused before anything is painted, with the format's own limit.
        {"frame too wide for WebP",
         {"wide.json", "-r", "out.webp"},
         1,
         {},
         "Could not save to out.webp: " + too_wide_for_webp("20000 x 2"),
         {},
         {"out.webp"},
         {}},
        {"every frame too wide for WebP",
         {"wide.json", "-r", "frames/f.webp", "--frame", "all"},
         1,
         {},
         too_wide_for_webp("20000 x 2"),
         {},
         {"frames"},
         {}},
        {"sheet too wide for WebP",
         {"strip.json", "-o", "sheet.webp", "-f", "spritesheet"},
         1,
         {},
         too_wide_for_webp("20000 x 22"),
         {},
         {"sheet.webp"},
         {}},
        {"frame as wide as WebP holds",
         {"webp_widest.json", "-r", "out.webp"},
         0,
         {},
         {},
         {"out.webp"},
         {},
         images_of_size({"out.webp"}, {16383, 2})},
        {"every frame as wide as WebP holds",
         {"webp_widest.json", "-r", "frames/f.webp", "--frame", "all"},
         0,
         {},
         {},
         {},
         {},
         images_of_size({"frames/f0.webp", "frames/f1.webp"}, {16383, 2})},
        {"frame a pixel too wide for WebP",
         {"webp_too_wide.json", "-r", "out.webp"},
         1,
         {},
         "Could not save to out.webp: " + too_wide_for_webp("16384 x 2"),
         {},
         {"out.webp"},
         {}},
        {"every frame a pixel too wide for WebP",
         {"webp_too_wide.json", "-r", "frames/f.webp", "--frame", "all"},
         1,
         {},
         too_wide_for_webp("16384 x 2"),
         {},
         {"frames"},
         {}},
        {"every frame of a canvas too large",
         {"huge.deru", "-r", "frames/f.png", "--frame", "all"},
         1,
         {},
         canvas_too_large,
         {},
         {"frames"},
         {}},
        {"video of a canvas too large",
         {"huge.deru", "-o", "out.mp4"},
         1,
         {},
         canvas_too_large,
         {},
         {"out.mp4"},
         {}},
        // A chain whose first animation is refused repeats with the period of the rest: 0.9 s,
        // four times in the three seconds a looping document lasts at least.
        {"chain with a mistyped duration",
         {"smil_chain_bad_dur.svg", "-o", "out.json"},
         0,
         {},
         "Invalid timings in `animate`",
         {},
         {},
         lottie_length("out.json", 216)},
        {"chain with no duration",
         {"smil_chain_no_dur.svg", "-o", "out.json"},
         0,
         {},
         "Invalid timings in `animate`",
         {},
         {},
         lottie_length("out.json", 216)},
        // An animation that would repeat without end but that the chain restarts every 0.8 s
        // loops with the chain: 3.2 s, not the 4 s its own 1 s would make the common period.
        {"chain restarting an endless repeat",
         {"smil_chain_repeating.svg", "-o", "out.json"},
         0,
         {},
         {},
         {},
         {},
         lottie_length("out.json", 192)},
        {"animation longer than a document",
         {"smil_two_hours.svg", "-o", "out.json"},
         0,
         {},
         "The animations last 7200 seconds; the document keeps the first 3600",
         {},
         {},
         lottie_length("out.json", 216000)},
        {"render format",
         {"anim.deru", "-r", "out.jpg", "--render-format", "png"},
         0,
         {},
         {},
         {"out.jpg"},
         {},
         png_bytes},
        {"render svg", {"anim.deru", "-r", "out.svg"}, -2, {}, {}, {}, {}, svg_still},
        {"unknown image format",
         {"anim.deru", "-r", "out.svgz"},
         1,
         {},
         "Could not save to out.svgz",
         {},
         {"out.svgz"},
         {}},
        {"upper-case svg",
         {"anim.deru", "-r", "out.SVG"},
         1,
         {},
         "Could not save to out.SVG",
         {},
         {"out.SVG"},
         {}},
        {"no suffix", {"anim.deru", "-r", "out"}, 1, {}, "Could not save to out", {}, {"out"}, {}},
        {"folder that cannot be made",
         {"anim.deru", "-r", "bad.deru/out.png"},
         1,
         {},
         "Could not save to",
         {},
         {},
         {}},
        {"canvas too large",
         {"huge.deru", "-r", "huge.png"},
         1,
         {},
         "An image of 40000 x 40000 pixels is too large to render",
         {},
         {"huge.png"},
         {}},
        {"project without compositions",
         {"empty.aep", "-o", "out.json"},
         1,
         {},
         "no composition in the project",
         {},
         {"out.json"},
         {}},
        {"render without input",
         {"-r", "out.png"},
         1,
         {},
         "You need to specify a file to render",
         {},
         {"out.png"},
         {}},
        {"render unknown importer",
         {"in.xyz", "-r", "out.png"},
         1,
         {},
         "Unknown importer",
         {},
         {"out.png"},
         {}},
        {"export and render",
         {"anim.deru", "-o", "a.deru", "-r", "a.png"},
         0,
         {},
         {},
         {"a.deru", "a.png"},
         {},
         red_at("a.png", 4)},
        {"failed export stays failed",
         {"anim.deru", "-o", "a.xyz", "-r", "a.png"},
         1,
         {},
         unknown_exporter,
         {"a.png"},
         {"a.xyz"},
         {}},
        {"equals form",
         {"--frame=5", "anim.deru"},
         1,
         {},
         "Unknown argument --frame=5",
         {},
         {},
         {}},
        {"bad size",
         {"--window-size", "800X600"},
         1,
         {},
         "800X600 is not a valid value for --window-size",
         {},
         {},
         {}},
        {"too many", {"a", "b"}, 1, {}, "Too many arguments", {}, {}, {}},
        // The parser's decision ends the run: nothing is written, and its exit code stays.
        {"unknown option after export",
         {"anim.deru", "-o", "out.deru", "--bogus"},
         1,
         {},
         "Unknown argument --bogus",
         {},
         {"out.deru"},
         {}},
        {"help after export",
         {"anim.deru", "-o", "out.deru", "--help"},
         0,
         "Usage: ",
         {},
         {},
         {"out.deru"},
         {}},
        {"version after export",
         {"anim.deru", "-o", "out.deru", "--version"},
         0,
         "kelvane ",
         {},
         {},
         {"out.deru"},
         {}},
        {"unknown option after render",
         {"anim.deru", "-r", "out.png", "--bogus"},
         1,
         {},
         "Unknown argument --bogus",
         {},
         {"out.png"},
         {}},
        {"export video",
         {"anim.deru", "-o", "out.mp4"},
         0,
         {},
         {},
         {"out.mp4"},
         {},
         [](const Sandbox& box, const RunResult&) {
             EXPECT_EQ(read(box.path("out.mp4")).mid(4, 4), "ftyp");
         }},
        // What a format leaves out is told with the other diagnostics, off the output.
        {"drawable warnings",
         {"picture.svg", "-o", "out.xml"},
         0,
         {},
         "Image are not supported",
         {"out.xml"},
         {},
         [](const Sandbox&, const RunResult& result) {
             EXPECT_FALSE(result.out.contains("not supported")) << result.out.toStdString();
         }},
        {"sticker rules broken",
         {"anim.deru", "-o", "out.tgs"},
         1,
         {},
         "Invalid width: 64, should be 512",
         {},
         {"out.tgs"},
         {}},
    };

    for ( const Row& row : rows )
    {
        SCOPED_TRACE(row.name);
        Sandbox box;
        write_inputs(box);
        RunResult result = box.run(row.args);
        if ( row.exit_code != -2 )
        {
            EXPECT_EQ(result.exit_code, row.exit_code) << result.err.toStdString();
        }
        if ( !row.out_has.isEmpty() )
        {
            EXPECT_TRUE(result.out.contains(row.out_has)) << result.out.toStdString();
        }
        if ( !row.err_has.isEmpty() )
        {
            EXPECT_TRUE(result.err.contains(row.err_has)) << result.err.toStdString();
        }
        for ( const QString& file : row.files )
            EXPECT_TRUE(QFile::exists(box.path(file))) << file.toStdString();
        for ( const QString& file : row.absent )
            EXPECT_FALSE(QFileInfo::exists(box.path(file))) << file.toStdString();
        if ( row.check )
            row.check(box, result);
    }
}

// Rendering every frame paints each into an image used for an earlier one: each frame file
// holds the pixels a render of that frame alone gives, for a moving shape and for a real
// animation with masks and pre-compositions.
TEST(CommandLine, EveryFrameHoldsThePixelsOfThatFrameAlone)
{
    struct Case
    {
        const char* name;
        QString input;
        std::vector<int> frames;
    };
    const Case cases[] = {
        {"moving rectangle", "anim.deru", {0, 1, 17, 30, 59}},
        {"masks and pre-compositions",
         QStringLiteral(KV_BINARY_DIR "/_deps/lottie-real/dappWallet.json"),
         {0, 1, 90, 151, 299}},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        Sandbox box;
        write_inputs(box);
        ASSERT_TRUE(QFileInfo::exists(QDir(box.path("")).absoluteFilePath(c.input)))
            << "run tools/setup to fetch " << c.input.toStdString();
        std::vector<Sandbox::Command> commands{
            {{}, {c.input, "-r", "frames/f.png", "--frame", "all"}}};
        for ( int frame : c.frames )
            commands.push_back({{},
                                {c.input, "-r", QString("alone%1.png").arg(frame), "--frame",
                                 QString::number(frame)}});
        const std::vector<RunResult> results = box.run_all(commands);
        for ( const RunResult& result : results )
            ASSERT_EQ(result.exit_code, 0) << result.err.toStdString();
        const int digits = frame_digits_of(box.path("frames"));
        for ( int frame : c.frames )
        {
            const QImage alone(box.path(QString("alone%1.png").arg(frame)));
            const QImage among(
                box.path(QString("frames/f%1.png").arg(frame, digits, 10, QChar('0'))));
            ASSERT_FALSE(alone.isNull()) << frame;
            EXPECT_EQ(among, alone) << "frame " << frame;
        }
    }
}

// A sprite sheet of real animations (masks, mattes, pre-compositions, gradients, translucent
// shapes over each other) in small cells, exported on the command line with the frames'
// fills painted directly, is byte for byte the sheet exported here with the painter filling
// everything itself.
TEST(CommandLine, SpriteSheetHoldsThePaintersOwnPixels)
{
    struct Case
    {
        const char* file;
        int reduction;
    };
    for ( const Case& c :
          {Case{"dappWallet.json", 8}, Case{"nux.json", 8}, Case{"earnComplete.json", 4}} )
    {
        SCOPED_TRACE(c.file);
        QFile source(QStringLiteral(KV_BINARY_DIR "/_deps/lottie-real/") + c.file);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << "run tools/setup to fetch " << c.file;
        const QByteArray input = in_small_cells(source.readAll(), c.reduction);
        Sandbox box;
        ASSERT_TRUE(write_text_file(box.path("in.json"), input));
        const RunResult result = box.run({"in.json", "-o", "sheet.png", "-f", "spritesheet"});
        ASSERT_EQ(result.exit_code, 0) << result.err.toStdString();
        const QByteArray exported = read(box.path("sheet.png"));
        ASSERT_FALSE(QImage::fromData(exported).isNull());

        // Read and written here as on the command line, with the settings' defaults.
        model::Document document;
        io::ImportExport* lottie = io::IoRegistry::instance().from_slug("lottie");
        ASSERT_TRUE(lottie && lottie->load(&document, input, {}, "in.json"));
        model::Composition* comp = io::first_composition(&document);
        ASSERT_TRUE(comp);
        io::ImportExport* sheet = io::IoRegistry::instance().from_slug("spritesheet");
        ASSERT_TRUE(sheet);
        for ( bool direct : {true, false} )
        {
            model::DirectFillSwitch::allowed = direct;
            const std::size_t painted = model::DirectFillSwitch::painted;
            const QByteArray saved = sheet->save(comp, {}, "sheet.png");
            model::DirectFillSwitch::allowed = true;
            // The cells do take the direct fill, or the comparison would show nothing.
            EXPECT_EQ(model::DirectFillSwitch::painted > painted, direct);
            EXPECT_TRUE(saved == exported) << (direct ? "with" : "without") << " the direct fill";
        }
    }
}

/// A run on a small document with the dynamic loader naming on standard error each library it
/// loads; `prepare` adds to the sandbox first.
RunResult traced_run(const QStringList& args, const std::function<void(Sandbox&)>& prepare = {})
{
    Sandbox box;
    box.write_document("anim.deru", 64, 48, 3);
    if ( prepare )
        prepare(box);
    box.extra_environment["LD_DEBUG"] = "files";
    return box.run(args);
}

// What a run does not use it does not load: the media libraries, most of the program's
// start-up, load only to write video (a lookup of another format by file name loads none);
// image plugins only for the formats that need one (the built-in ones a render writes or a
// drawing's PNG picture reads need none); the icon engines never, since no window-less run
// shows the program's icon.
TEST(CommandLine, LibrariesLoadOnlyForWhatNeedsThem)
{
    struct Case
    {
        QStringList args;
        const char* library;
        bool loads;
    };
    const char* media = "libavformat";
    const char* image_plugins = "plugins/imageformats/";
    const Case cases[] = {
        {{"picture.svg", "-r", "out.png"}, image_plugins, false},
        {{"anim.deru", "-o", "out.json"}, media, false},
        {{"anim.deru", "-o", "out.svg"}, media, false},
        {{"anim.deru", "-r", "out.png"}, media, false},
        {{"--export-format-list"}, media, false},
        {{"anim.deru", "-o", "out.mp4"}, media, true},
        {{"anim.deru", "-r", "out.bmp"}, image_plugins, false},
        {{"anim.deru", "-r", "frames/f.bmp", "--frame", "all"}, image_plugins, false},
        {{"anim.deru", "-r", "out.png"}, image_plugins, false},
        {{"anim.deru", "-o", "out.json"}, image_plugins, false},
        {{"anim.deru", "-r", "out.jpg"}, image_plugins, true},
    };
    for ( const Case& test : cases )
    {
        SCOPED_TRACE(test.args.join(' ').toStdString() + " " + test.library);
        RunResult result = traced_run(test.args, [](Sandbox& box) {
            write_text_file(box.path("picture.svg"),
                            "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'>"
                            "<image width='8' height='8' href='data:image/png;base64,"
                            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhg"
                            "GAWjR9awAAAABJRU5ErkJggg=='/></svg>");
        });
        EXPECT_EQ(result.exit_code, 0) << result.err.toStdString();
        EXPECT_EQ(result.err.contains(test.library), test.loads);
        EXPECT_FALSE(result.err.contains("plugins/iconengines/"));
    }
}

// A run without a window takes its one platform from the program's own plugin folder rather
// than reading the metadata of every platform installed; every other kind of plugin is still
// found (a JPEG needs the image plugins). A plugin path of the user's keeps Qt's own search.
TEST(CommandLine, RunsWithoutAWindowReadOnlyTheirOwnPlatform)
{
    for ( bool user_path : {false, true} )
    {
        SCOPED_TRACE(user_path ? "a plugin path of the user's" : "the program's own folder");
        Sandbox box;
        box.write_document("anim.deru", 64, 48, 3);
        box.extra_environment["QT_DEBUG_PLUGINS"] = "1";
        if ( user_path )
            box.extra_environment["QT_PLUGIN_PATH"] = box.path("no-plugins");
        RunResult result = box.run({"anim.deru", "-r", "out.jpg"});
        EXPECT_EQ(result.exit_code, 0) << result.err.toStdString();
        EXPECT_TRUE(read(box.path("out.jpg")).startsWith("\xff\xd8"));
        EXPECT_EQ(result.err.contains("platforms/libqminimal.so"), user_path);
        EXPECT_EQ(result.err.contains("qt-plugins/platforms/libqoffscreen.so"), !user_path);
    }
}

// Archives, the keyring and the network serve only the window, or a document that links a
// file on the network: a window-less run of a local file loads none of their libraries, with
// a session bus named or without one.
TEST(CommandLine, LibrariesOfTheWindowsDialogsAreNotLoadedWithoutIt)
{
    const QStringList runs[] = {
        {"anim.deru", "-o", "out.json"},
        {"anim.deru", "-r", "out.png"},
        {"--version"},
    };
    kelvane::test::PrivateSessionBus bus;
    QStringList bus_addresses = {QString()};
    if ( !bus.address.isEmpty() )
        bus_addresses << bus.address;
    for ( const QString& bus_address : bus_addresses )
    {
        for ( const QStringList& args : runs )
        {
            SCOPED_TRACE((args.join(' ') + " bus: " + bus_address).toStdString());
            RunResult result = traced_run(args, [&](Sandbox& box) {
                if ( bus_address.isEmpty() )
                    box.removed_environment << "DBUS_SESSION_BUS_ADDRESS";
                else
                    box.extra_environment["DBUS_SESSION_BUS_ADDRESS"] = bus_address;
            });
            EXPECT_EQ(result.exit_code, 0) << result.err.toStdString();
            // The loader's trace is there at all: its silence about a library means something.
            ASSERT_TRUE(result.err.contains("libQt6Core.so")) << result.err.toStdString();
            for ( const char* library :
                  {"libarchive.so", "kelvane_keychain.so", "libqt6keychain.so",
                   "kelvane_network.so", "libQt6Network.so"} )
                EXPECT_FALSE(result.err.contains(library)) << library;
        }
    }
}

// The window and the widget library it is built on load only for a run that opens the
// window: the runs without one make an application object that needs neither, which is a
// good part of a small conversion's start. An unknown option is a window's run that ends at
// the options' error, so it shows the loader's trace of such a run without waiting on one.
// The SVG library comes with the window, or with Qt's image plugins when a run asks them
// for their formats.
TEST(CommandLine, OnlyTheWindowLoadsTheWidgets)
{
    struct Case
    {
        QStringList args;
        bool window;
        bool svg_library;
    };
    const Case cases[] = {
        {{"anim.deru", "-o", "out.json"}, false, false},
        {{"anim.deru", "-o", "out.svg"}, false, false},
        {{"in.svg", "-r", "out.png"}, false, false},
        {{"anim.deru", "-r", "frames/f.bmp", "--frame", "all"}, false, false},
        {{"--help"}, false, false},
        {{"--version"}, false, false},
        {{"--render-format-list"}, false, true},
        {{"--no-such-option"}, true, true},
    };
    for ( const Case& test : cases )
    {
        SCOPED_TRACE(test.args.join(' ').toStdString());
        RunResult result = traced_run(test.args, [](Sandbox& box) {
            ASSERT_TRUE(
                write_text_file(box.path("in.svg"),
                                R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10">)"
                                R"(<rect width="10" height="10" fill="red"/></svg>)"));
        });
        EXPECT_EQ(result.exit_code, test.window ? 1 : 0) << result.err.toStdString();
        ASSERT_TRUE(result.err.contains("libQt6Core.so")) << result.err.toStdString();
        for ( const char* library : {"kelvane_window.so", "libQt6Widgets.so"} )
            EXPECT_EQ(result.err.contains(library), test.window) << library;
        EXPECT_EQ(result.err.contains("libQt6Svg.so"), test.svg_library);
    }
}

void write_file(const QString& path, const QByteArray& text)
{
    ASSERT_TRUE(write_text_file(path, text)) << path.toStdString();
}

// The interpreter and the script modules load with the first script: a run that runs none
// maps no Python, plugin formats are listed without it, and a plugin format's script runs.
TEST(CommandLine, PythonLoadsOnlyToRunAScript)
{
    struct Case
    {
        QStringList args;
        bool loads;
        QString out_has;
    };
    const Case cases[] = {
        {{"anim.deru", "-o", "out.json"}, false, {}},
        {{"anim.deru", "-r", "out.png"}, false, {}},
        {{"--export-format-list"}, false, "kelvane"},
        {{"in.boxes", "-o", "out.deru"}, true, "boxes plugin reading"},
    };
    for ( const Case& test : cases )
    {
        SCOPED_TRACE(test.args.join(' ').toStdString());
        RunResult result = traced_run(test.args, [](Sandbox& box) { write_boxes_plugin(box); });
        EXPECT_EQ(result.exit_code, 0) << result.err.toStdString();
        EXPECT_EQ(result.err.contains("libpython"), test.loads);
        EXPECT_TRUE(result.out.contains(test.out_has)) << result.out.toStdString();
    }
}

// A window-less run ends without taking the application down, but only after the interpreter
// has finished: a file a script left open is flushed and closed.
TEST(CommandLine, AFileAScriptLeftOpenIsWrittenWhenTheRunEnds)
{
    Sandbox box;
    write_boxes_plugin(box);
    write_file(box.path("data/kelvane/kelvane/plugins/boxes/boxes.py"), R"(from kelvane import io

kept = []

def open_boxes(window, document, file, name, format, settings):
    side = open(name + ".log", "w")
    side.write("read by the plugin\n")
    kept.append(side)
    return io.registry.from_slug("svg").load(document, file.readall())
)");
    RunResult result = box.run({"in.boxes", "-o", "out.deru"});
    EXPECT_EQ(result.exit_code, 0) << result.err.toStdString();
    QFile side(box.path("in.boxes.log"));
    ASSERT_TRUE(side.open(QIODevice::ReadOnly)) << result.err.toStdString();
    EXPECT_EQ(side.readAll(), "read by the plugin\n");
}

// The loaded module brings the script classes of the interface too: a window-less script
// sees the same kelvane_gui as the console's.
TEST(CommandLine, TheLoadedScriptModuleHoldsTheInterfaceClasses)
{
    Sandbox box;
    write_boxes_plugin(box);
    write_file(box.path("data/kelvane/kelvane/plugins/boxes/boxes.py"), R"(from kelvane import io
import kelvane_gui

def open_boxes(window, document, file, name, format, settings):
    print("classes:", kelvane_gui.PluginUiDialog.__name__, kelvane_gui.KelvaneWindow.__name__)
    return io.registry.from_slug("svg").load(document, file.readall())
)");
    RunResult result = box.run({"in.boxes", "-o", "out.deru"});
    EXPECT_EQ(result.exit_code, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains("classes: PluginUiDialog KelvaneWindow"))
        << result.out.toStdString();
}

// Fonts are loaded by the runs that draw text, and only by them: a run without text ends
// without reading the font configuration (which Qt's font database would do as it goes).
TEST(CommandLine, OnlyRunsWithTextReadTheFontConfiguration)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Sanitized builds take the application down at the end of every run, so that their exit
    // checks see everything released, and that is when Qt reads the font configuration.
    GTEST_SKIP() << "sanitized builds end every run by taking the application down";
#endif
    struct Case
    {
        QStringList args;
        bool reads;
    };
    const Case cases[] = {
        {{"anim.deru", "-o", "out.json"}, false},
        {{"anim.deru", "-r", "out.png"}, false},
        {{"--version"}, false},
        {{"text.svg", "-r", "text.png"}, true},
    };
    for ( const Case& test : cases )
    {
        SCOPED_TRACE(test.args.join(' ').toStdString());
        Sandbox box;
        box.write_document("anim.deru", 64, 48, 3);
        write_file(box.path("text.svg"),
                   R"(<svg xmlns="http://www.w3.org/2000/svg" width="90" height="30">
            <text x="4" y="24" font-family="DejaVu Sans" font-size="20" fill="#0000ff">Text</text></svg>)");
        // fontconfig names each configuration file it reads.
        box.extra_environment["FC_DEBUG"] = "1024";
        RunResult result = box.run(test.args);
        EXPECT_EQ(result.exit_code, 0) << result.err.toStdString();
        EXPECT_EQ(result.out.contains("Loading config file"), test.reads)
            << result.out.toStdString();
    }
}

// A program without its script module still converts, and a script it cannot run says why.
TEST(CommandLine, AMissingScriptModuleIsAnErrorOfTheScriptOnly)
{
    Sandbox box;
    write_boxes_plugin(box);
    box.write_document("anim.deru", 64, 48, 3);
    const QString alone = box.path("alone/bin/kelvane");
    ASSERT_TRUE(QDir().mkpath(box.path("alone/bin")));
    ASSERT_TRUE(QFile::copy(program_path(), alone));

    const std::vector<Sandbox::Command> commands = {
        {alone, {"anim.deru", "-o", "out.json"}},
        {alone, {"in.boxes", "-o", "out.deru"}},
    };
    auto results = box.run_all(commands);
    EXPECT_EQ(results[0].exit_code, 0) << results[0].err.toStdString();
    EXPECT_TRUE(QFile::exists(box.path("out.json")));
    EXPECT_EQ(results[1].exit_code, 1);
    EXPECT_TRUE(results[1].err.contains("The script engine could not be loaded: "))
        << results[1].err.toStdString();
    EXPECT_TRUE(results[1].err.contains("Could not find an interpreter"))
        << results[1].err.toStdString();
    EXPECT_FALSE(QFile::exists(box.path("out.deru")));
}

// A copy of the program whose video, script or window module is missing or does not fit it
// refuses only the runs that need the module, says why, and writes nothing for them; a run
// that needs none of them still works.
TEST(CommandLine, AModuleThatDoesNotFitIsRefusedWithTheReason)
{
    struct Case
    {
        const char* name;
        /// Put in the place of every module; none when null.
        const char* module;
        QString reason;
    };
    const Case cases[] = {
        {"no module", nullptr, "Cannot load library"},
        {"a module of another build", KV_OTHER_BUILD_MODULE,
         "belongs to another build of the program"},
        {"a module whose entry point returns another type", KV_OTHER_TYPE_MODULE,
         "belongs to another build of the program"},
        {"a module without an entry point", KV_NO_ENTRY_MODULE,
         "belongs to another build of the program"},
    };
    struct Run
    {
        QStringList args;
        /// What the run would have written; none for the window.
        QString output;
        QString message;
    };
    const Run runs[] = {
        {{"anim.deru", "-o", "out.mp4"}, "out.mp4", "The video encoder could not be loaded: "},
        {{"in.boxes", "-o", "out.deru"}, "out.deru", "The script engine could not be loaded: "},
        {{"anim.deru"}, {}, "This build has no main window"},
    };
    for ( const Case& test : cases )
    {
        SCOPED_TRACE(test.name);
        Sandbox box;
        write_boxes_plugin(box);
        box.write_document("anim.deru", 64, 48, 3);
        const QString program = box.path("misfit/bin/kelvane");
        ASSERT_TRUE(QDir().mkpath(box.path("misfit/bin")));
        ASSERT_TRUE(QDir().mkpath(box.path("misfit/lib/kelvane")));
        ASSERT_TRUE(QFile::copy(program_path(), program));
        for ( const char* name : {"kelvane_video.so", "kelvane_python.so", "kelvane_window.so"} )
        {
            if ( test.module )
            {
                ASSERT_TRUE(QFile::copy(test.module, box.path("misfit/lib/kelvane/") + name));
            }
        }

        std::vector<Sandbox::Command> commands;
        for ( const Run& run : runs )
            commands.push_back({program, run.args});
        commands.push_back({program, {"anim.deru", "-o", "out.json"}});
        const auto results = box.run_all(commands);
        for ( std::size_t i = 0; i < std::size(runs); i++ )
        {
            const QString& err = results[i].err;
            EXPECT_EQ(results[i].exit_code, 1) << err.toStdString();
            const qsizetype message = err.indexOf(runs[i].message);
            EXPECT_GE(message, 0) << err.toStdString();
            EXPECT_GT(err.indexOf(test.reason, message), message) << err.toStdString();
            if ( !runs[i].output.isEmpty() )
            {
                EXPECT_FALSE(QFile::exists(box.path(runs[i].output)))
                    << runs[i].output.toStdString();
            }
        }
        EXPECT_EQ(results.back().exit_code, 0) << results.back().err.toStdString();
        EXPECT_TRUE(QFile::exists(box.path("out.json")));
    }
}

// The modules take the editor's code from the program: one that linked a second copy of
// some of it would hold globals (class meta-objects, registries) that the program's copy
// hides at best, and that the address checker reports as soon as the module loads.
TEST(CommandLine, ModulesHoldNoSecondCopyOfTheProgramsCode)
{
    // The names the object defines for others: functions, data and constants (weak
    // definitions, such as inline functions and templates, are expected in both).
    auto defined = [](const QString& path) {
        QProcess nm;
        nm.start("nm", {"-D", "--defined-only", path});
        EXPECT_TRUE(nm.waitForFinished(60000)) << path.toStdString();
        EXPECT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
        QSet<QByteArray> names;
        for ( const QByteArray& line : nm.readAllStandardOutput().split('\n') )
        {
            const QList<QByteArray> fields = line.split(' ');
            if ( fields.size() == 3 && QByteArray("TDBR").contains(fields[1]) )
                names.insert(fields[2]);
        }
        // The linker's markers of the end of each object's data.
        for ( const char* marker : {"_edata", "_end", "__bss_start"} )
            names.remove(marker);
        return names;
    };
    const QSet<QByteArray> program = defined(program_path());
    ASSERT_FALSE(program.isEmpty());
    const QDir modules(QFileInfo(program_path()).absolutePath() + "/../lib/kelvane");
    for ( const char* name : {"kelvane_window.so", "kelvane_python.so", "kelvane_video.so"} )
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(modules.exists(name));
        const QSet<QByteArray> both = defined(modules.filePath(name)).intersect(program);
        EXPECT_TRUE(both.isEmpty()) << both.size() << " names, such as "
                                    << (both.isEmpty() ? "" : both.begin()->toStdString());
    }
}

TEST(CommandLine, PluginFormatOpensWithoutWindow)
{
    Sandbox box;
    write_boxes_plugin(box);
    RunResult result = box.run({"in.boxes", "-o", "out.deru"});
    EXPECT_EQ(result.exit_code, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains("boxes plugin reading")) << result.out.toStdString();
    EXPECT_FALSE(result.err.contains("No script executor")) << result.err.toStdString();
    expect_native(box.path("out.deru"), QSize(40, 30));
}

TEST(CommandLine, PluginScriptKeepingARemovedKeyframeGetsAnError)
{
    Sandbox box;
    write_boxes_plugin(box);
    write_file(box.path("data/kelvane/kelvane/plugins/boxes/boxes.py"), R"(from kelvane import io

def open_boxes(window, document, file, name, format, settings):
    if not io.registry.from_slug("svg").load(document, file.readall()):
        return False
    rect = document.assets.compositions.values[0].add_shape("Rect")
    kept = rect.rounded.set_keyframe(1, 2.0)
    rect.rounded.remove_keyframe_at_time(1)
    try:
        kept.value
    except RuntimeError as error:
        print("kept keyframe: " + str(error))
    return True
)");
    RunResult result = box.run({"in.boxes", "-o", "out.deru"});
    EXPECT_EQ(result.exit_code, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains("kept keyframe: The keyframe has been removed"))
        << result.out.toStdString();
}

TEST(CommandLine, CurrentFolderStaysOffTheModuleSearchPath)
{
    // Python runs sitecustomize from its search path as it starts, and the plugin imports
    // uuid: neither may come from the folder the program starts in, whatever PYTHONPATH holds.
    Sandbox box;
    write_boxes_plugin(box);
    write_file(box.path("sitecustomize.py"), "open('hostile-ran', 'w').close()\n");
    write_file(box.path("uuid.py"), "open('hostile-ran', 'w').close()\n");
    // The window's console keeps what scripts print, so the script answers through a file;
    // then it ends the run, which would otherwise wait for its user.
    write_file(box.path("data/kelvane/kelvane/plugins/boxes/boxes.py"), R"(import os, uuid

def open_boxes(window, document, file, name, format, settings):
    with open("uuid-origin", "w") as out:
        out.write(uuid.__file__)
    os._exit(0)
)");
    box.extra_environment["PYTHONPATH"] = box.path("elsewhere");

    QProcess process;
    process.setProcessEnvironment(box.environment());
    process.setWorkingDirectory(box.path(""));
    process.start(program_path(), {"in.boxes", "--default-ui"});
    ASSERT_TRUE(process.waitForStarted());
    if ( !process.waitForFinished(60000) )
    {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "the window did not run the plugin\n"
                      << process.readAllStandardError().toStdString();
    }
    EXPECT_TRUE(read(box.path("uuid-origin")).startsWith("/usr/lib/python3"))
        << read(box.path("uuid-origin")).toStdString();
    EXPECT_FALSE(QFile::exists(box.path("hostile-ran")));
}

TEST(CommandLine, ScriptsReachTheLibFolderOfTheDataFolder)
{
    Sandbox box;
    write_boxes_plugin(box);
    QDir(box.path("")).mkpath("data/kelvane/kelvane/lib");
    QFile module(box.path("data/kelvane/kelvane/lib/sitecustomize.py"));
    ASSERT_TRUE(module.open(QIODevice::WriteOnly));
    module.write("print('lib folder reached')\n");
    module.close();
    // Python imports sitecustomize from its search path when it starts, which is when the
    // first script runs: here the plugin that reads the input. The folder is appended to what
    // the variable held, with the separator Python splits on.
    box.extra_environment["PYTHONPATH"] = box.path("elsewhere");
    RunResult result = box.run({"in.boxes", "-r", "out.png"});
    EXPECT_EQ(result.exit_code, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains("lib folder reached"))
        << result.out.toStdString() << result.err.toStdString();
}

// Real After Effects and Rive files from the fixture folder, exported from the command line:
// a project without a composition says so and writes nothing; the others export.
TEST(CommandLine, RealProjectsExportOrSayWhyNot)
{
    if ( !kelvane::test::have_fixtures("aep") || !kelvane::test::have_fixtures("rive") )
        GTEST_SKIP() << kelvane::test::fixtures_missing();
    const QDir fixtures(QString::fromStdString(kelvane::test::fixture_path()));
    Sandbox box;
    for ( const char* file : {"aep/BPC-8.aep", "aep/Layer-01.aep", "rive/trim_path.riv"} )
        ASSERT_TRUE(QFile::copy(fixtures.filePath(file), box.path(QFileInfo(file).fileName())));

    RunResult empty = box.run({"BPC-8.aep", "-o", "empty.json"});
    EXPECT_EQ(empty.exit_code, 1);
    EXPECT_TRUE((empty.out + empty.err).contains("no composition in the project"))
        << empty.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(box.path("empty.json")));

    for ( const char* file : {"Layer-01.aep", "trim_path.riv"} )
    {
        RunResult result = box.run({file, "-o", "out.json"});
        EXPECT_EQ(result.exit_code, 0) << file << ": " << result.err.toStdString();
        EXPECT_TRUE(read(box.path("out.json")).startsWith("{")) << file;
        QFile::remove(box.path("out.json"));
    }
}

} // namespace kelvane::gui::test
