// Text of characters its font lacks, drawn through the program's command line beside
// rsvg-convert's picture of the same file.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include "cli_fixture.hpp"

namespace kelvane::gui::test {

namespace {

constexpr int cell_width = 60;
constexpr int page_height = 80;

/// One character a cell, each placed by its own x, so that a difference in advances does not
/// move the cells after it.
QByteArray cells_svg(const QString& characters, const QString& family)
{
    QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='" +
                     QByteArray::number(int(characters.size()) * cell_width + 20) + "' height='" +
                     QByteArray::number(page_height) +
                     "'><rect width='100%' height='100%' fill='white'/>";
    for ( int i = 0; i < characters.size(); i++ )
        svg += "<text x='" + QByteArray::number(10 + cell_width * i) + "' y='60' font-family='" +
               family.toUtf8() + "' font-size='44'>" + QString(characters[i]).toUtf8() + "</text>";
    return svg + "</svg>";
}

/// Mean difference of the grey levels of the cell, 0 (same) to 1, and the ink of the peer's.
std::pair<double, double> cell_difference(const QImage& ours, const QImage& theirs, int cell)
{
    double differ = 0;
    double ink = 0;
    int count = 0;
    for ( int y = 0; y < page_height; y++ )
        for ( int x = 10 + cell * cell_width; x < 10 + (cell + 1) * cell_width; x++ )
        {
            const int mine = qGray(ours.pixel(x, y));
            const int peer = qGray(theirs.pixel(x, y));
            differ += std::abs(mine - peer) / 255.;
            ink += (255 - peer) / 255.;
            count++;
        }
    return {differ / count, ink / count};
}

/// The box of the pixels darker than mid grey, on a white page.
QRect ink_box(const QImage& image)
{
    QRect box;
    for ( int y = 0; y < image.height(); y++ )
        for ( int x = 0; x < image.width(); x++ )
            if ( qGray(image.pixel(x, y)) < 128 )
                box |= QRect(x, y, 1, 1);
    return box;
}

/// Draws the sandbox's svg into png with rsvg-convert; false when it does not end well.
bool run_peer(const Sandbox& box, const QString& rsvg, const QString& svg, const QString& png)
{
    QProcess peer;
    peer.setWorkingDirectory(box.dir.path());
    peer.start(rsvg, {QStringLiteral("-o"), png, svg});
    return peer.waitForFinished(60000) && peer.exitCode() == 0;
}

} // namespace

// Greek, Cyrillic and an arrow in a face of Latin letters (Quicksand): each falls back on a
// face that has it (DejaVu Sans here, from fontconfig, where librsvg and Chromium take it too;
// resvg falls back on another face and is not followed). The glyphs were outlined from
// Quicksand by the other face's glyph numbers, which drew nothing or a wrong letter.
TEST(CommandLine, CharactersTheFontLacksDrawAsLibrsvgDrawsThem)
{
    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if ( rsvg.isEmpty() )
        GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    if ( !QFontDatabase::families().contains(QStringLiteral("Quicksand")) )
        GTEST_SKIP() << "Quicksand is not installed (tools/packages/text.txt lists it)";

    const QString characters = QString::fromUtf8("A\u03b1\u2192\u0416\u03b2\u2211\u0434\u03a9");
    Sandbox box;
    ASSERT_TRUE(write_text_file(box.path("cells.svg"), cells_svg(characters, "Quicksand")));
    const RunResult run = box.run({"cells.svg", "-r", "ours.png"});
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    ASSERT_TRUE(run_peer(box, rsvg, "cells.svg", "theirs.png"));
    const QImage ours(box.path("ours.png"));
    const QImage theirs(box.path("theirs.png"));
    ASSERT_FALSE(ours.isNull());
    ASSERT_EQ(ours.size(), theirs.size());

    for ( int i = 0; i < characters.size(); i++ )
    {
        SCOPED_TRACE(QString(characters[i]).toStdString());
        const auto [differ, ink] = cell_difference(ours, theirs, i);
        ASSERT_GT(ink, 0.02);
        EXPECT_LT(differ, ink / 4);
    }
}

// A Lottie text document gives its size in pixels, as lottie-web draws it (an SVG text of the
// same pixel size, as librsvg draws it, is the reference); it was taken as points, a third
// larger.
TEST(CommandLine, LottieTextSizeIsInPixels)
{
    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if ( rsvg.isEmpty() )
        GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";

    Sandbox box;
    ASSERT_TRUE(write_text_file(box.path("text.json"),
                                R"({"v":"5.7.0","fr":30,"ip":0,"op":30,"w":400,"h":200,
        "fonts":{"list":[{"fName":"Sans","fFamily":"DejaVu Sans","fStyle":"Book"}]},
        "layers":[{"ty":5,"ind":1,"ip":0,"op":30,"st":0,"ks":{"p":{"a":0,"k":[10,150]}},
        "t":{"d":{"k":[{"t":0,"s":{"t":"HHHH","s":100,"f":"Sans","fc":[0,0,0],"j":0}}]}}},
        {"ty":1,"ind":2,"ip":0,"op":30,"st":0,"sw":400,"sh":200,"sc":"#ffffff","ks":{}}]})"));
    ASSERT_TRUE(write_text_file(
        box.path("text.svg"), "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='200'>"
                              "<rect width='100%' height='100%' fill='white'/><text x='10' y='150' "
                              "font-family='DejaVu Sans' font-size='100'>HHHH</text></svg>"));
    const RunResult run = box.run({"text.json", "-r", "ours.png"});
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    ASSERT_TRUE(run_peer(box, rsvg, "text.svg", "theirs.png"));
    const QRect ours = ink_box(QImage(box.path("ours.png")));
    const QRect theirs = ink_box(QImage(box.path("theirs.png")));
    ASSERT_FALSE(theirs.isEmpty());
    for ( const auto& [mine, peers] : {std::pair{ours.left(), theirs.left()},
                                       {ours.top(), theirs.top()},
                                       {ours.right(), theirs.right()},
                                       {ours.bottom(), theirs.bottom()}} )
        EXPECT_NEAR(mine, peers, 1)
            << "ours " << ours.x() << "," << ours.y() << " " << ours.width() << "x" << ours.height()
            << ", theirs " << theirs.x() << "," << theirs.y() << " " << theirs.width() << "x"
            << theirs.height();
}

} // namespace kelvane::gui::test
