// Text of characters its font lacks, drawn through the program's command line beside
// rsvg-convert's picture of the same file.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include "cli_fixture.hpp"

namespace kelvane::gui::test {

namespace {

constexpr int cell_width = 60;
constexpr int page_height = 80;

/// One character in a face of its own.
struct Cell
{
    QString character;
    QString family;
    QString weight = QStringLiteral("normal");
    QString style = QStringLiteral("normal");
};

/// One character a cell, each placed by its own x, so that a difference in advances does not
/// move the cells after it.
QByteArray cells_svg(const std::vector<Cell>& cells)
{
    QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='" +
                     QByteArray::number(int(cells.size()) * cell_width + 20) + "' height='" +
                     QByteArray::number(page_height) +
                     "'><rect width='100%' height='100%' fill='white'/>";
    for ( std::size_t i = 0; i < cells.size(); i++ )
        svg += "<text x='" + QByteArray::number(10 + cell_width * int(i)) +
               "' y='60' font-family='" + cells[i].family.toUtf8() + "' font-weight='" +
               cells[i].weight.toUtf8() + "' font-style='" + cells[i].style.toUtf8() +
               "' font-size='44'>" + cells[i].character.toUtf8() + "</text>";
    return svg + "</svg>";
}

QByteArray cells_svg(const QString& characters, const QString& family)
{
    std::vector<Cell> cells;
    for ( const QChar character : characters )
        cells.push_back({QString(character), family});
    return cells_svg(cells);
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

/// Each cell of ours is drawn as the peer draws it; labels name the cells.
void expect_cells_as_peers(const QString& ours_png, const QString& theirs_png,
                           const QStringList& labels)
{
    const QImage ours(ours_png);
    const QImage theirs(theirs_png);
    ASSERT_FALSE(ours.isNull()) << ours_png.toStdString();
    ASSERT_EQ(ours.size(), theirs.size());
    for ( int i = 0; i < labels.size(); i++ )
    {
        SCOPED_TRACE(labels[i].toStdString());
        const auto [differ, ink] = cell_difference(ours, theirs, i);
        ASSERT_GT(ink, 0.02);
        EXPECT_LT(differ, ink / 4);
    }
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

/// Runs the commands in the sandbox, each of which must end well.
void run_all_well(const Sandbox& box, const std::vector<Sandbox::Command>& commands)
{
    for ( const RunResult& run : box.run_all(commands) )
        ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
}

/// rsvg-convert where it and Quicksand are installed; else what is missing.
std::pair<QString, QString> peer_with_quicksand()
{
    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if ( rsvg.isEmpty() )
        return {{}, QStringLiteral("rsvg-convert (librsvg2-bin) is not installed")};
    if ( !QFontDatabase::families().contains(QStringLiteral("Quicksand")) )
        return {{},
                QStringLiteral("Quicksand is not installed (tools/packages/text.txt lists it)")};
    return {rsvg, {}};
}

} // namespace

// Greek, Cyrillic and an arrow in a face of Latin letters (Quicksand): each falls back on a
// face that has it (DejaVu Sans here, from fontconfig, where librsvg and Chromium take it too;
// resvg falls back on another face and is not followed). The glyphs were outlined from
// Quicksand by the other face's glyph numbers, which drew nothing or a wrong letter.
TEST(CommandLine, CharactersTheFontLacksDrawAsLibrsvgDrawsThem)
{
    const auto [rsvg, missing] = peer_with_quicksand();
    if ( !missing.isEmpty() )
        GTEST_SKIP() << missing.toStdString();

    const QString characters = QString::fromUtf8("A\u03b1\u2192\u0416\u03b2\u2211\u0434\u03a9");
    Sandbox box;
    ASSERT_TRUE(write_text_file(box.path("cells.svg"), cells_svg(characters, "Quicksand")));
    const RunResult run = box.run({"cells.svg", "-r", "ours.png"});
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    ASSERT_TRUE(run_peer(box, rsvg, "cells.svg", "theirs.png"));
    QStringList labels;
    for ( const QChar character : characters )
        labels.push_back(character);
    expect_cells_as_peers(box.path("ours.png"), box.path("theirs.png"), labels);
}

// A slant the family has no face for (Quicksand has Regular and Bold only) is drawn from the
// upright face slanted, as librsvg draws it (fontconfig shears it by a fifth; Chromium's
// quarter is not followed); a family with the face keeps it (DejaVu Serif's italic, DejaVu
// Sans's oblique for an italic), as does the family drawn for one that is not found. The text
// was drawn upright. Saved as SVG or in the native
// format, the text still asks for the slant, not for the face it is drawn from.
TEST(CommandLine, ASlantTheFamilyLacksIsDrawnAsLibrsvgDrawsIt)
{
    const auto [rsvg, missing] = peer_with_quicksand();
    if ( !missing.isEmpty() )
        GTEST_SKIP() << missing.toStdString();

    const std::vector<Cell> cells = {
        {"H", "Quicksand", "normal", "italic"},
        {"l", "Quicksand", "bold", "italic"},
        {"d", "Quicksand", "normal", "oblique"},
        {"H", "DejaVu Serif", "normal", "italic"},
        {"H", "DejaVu Sans", "normal", "italic"},
        {"H", "Quicksand"},
        {"H", "Kelvane Missing Family", "normal", "italic"},
        {"H", "Kelvane Missing Family", "bold", "italic"},
    };
    QStringList labels;
    for ( const Cell& cell : cells )
        labels.push_back(cell.character + " " + cell.family + " " + cell.weight + " " + cell.style);
    Sandbox box;
    ASSERT_TRUE(write_text_file(box.path("cells.svg"), cells_svg(cells)));
    ASSERT_NO_FATAL_FAILURE(run_all_well(box, {
                                                  {{}, {"cells.svg", "-r", "ours.png"}},
                                                  {{}, {"cells.svg", "-o", "saved.svg"}},
                                                  {{}, {"cells.svg", "-o", "saved.deru"}},
                                                  {rsvg, {"-o", "theirs.png", "cells.svg"}},
                                              }));
    expect_cells_as_peers(box.path("ours.png"), box.path("theirs.png"), labels);

    ASSERT_NO_FATAL_FAILURE(run_all_well(box, {
                                                  {{}, {"saved.deru", "-r", "reopened.png"}},
                                                  {rsvg, {"-o", "saved.png", "saved.svg"}},
                                              }));
    expect_cells_as_peers(box.path("reopened.png"), box.path("theirs.png"), labels);
    expect_cells_as_peers(box.path("saved.png"), box.path("theirs.png"), labels);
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

// A font entry's "fWeight" gives the weight of its face over the one the style's name spells,
// as lottie-web asks for it (the face of an SVG text of that weight and of the style's slant,
// drawn by librsvg, is the reference); an empty "fWeight" leaves the style's. It was not read.
// The slant of a family that is not found is kept: the text was drawn upright.
TEST(CommandLine, LottieFontWeightChoosesTheFace)
{
    const auto [rsvg, missing] = peer_with_quicksand();
    if ( !missing.isEmpty() )
        GTEST_SKIP() << missing.toStdString();

    struct Case
    {
        const char* entry;
        Cell drawn;
    };
    const std::vector<Case> cases = {
        {R"("fFamily":"DejaVu Sans","fStyle":"Book","fWeight":"700")", {"H", "DejaVu Sans", "700"}},
        {R"("fFamily":"DejaVu Sans","fStyle":"Book","fWeight":700)", {"e", "DejaVu Sans", "700"}},
        {R"("fFamily":"DejaVu Serif","fStyle":"Regular","fWeight":"700")",
         {"e", "DejaVu Serif", "700"}},
        {R"("fFamily":"DejaVu Sans","fStyle":"Bold","fWeight":"")", {"H", "DejaVu Sans", "700"}},
        {R"("fFamily":"DejaVu Sans","fStyle":"Bold","fWeight":"400")", {"H", "DejaVu Sans", "400"}},
        {R"("fFamily":"DejaVu Serif","fStyle":"Italic","fWeight":"bold")",
         {"H", "DejaVu Serif", "700", "italic"}},
        {R"("fFamily":"Quicksand","fStyle":"Italic","fWeight":"700")",
         {"l", "Quicksand", "700", "italic"}},
        {R"("fFamily":"Kelvane Missing Family","fStyle":"Italic")",
         {"H", "Kelvane Missing Family", "400", "italic"}},
    };
    const int width = int(cases.size()) * cell_width + 20;
    QJsonArray fonts;
    QJsonArray layers;
    std::vector<Cell> cells;
    QStringList labels;
    for ( std::size_t i = 0; i < cases.size(); i++ )
    {
        const QString name = QStringLiteral("F%1").arg(i);
        const Cell& cell = cases[i].drawn;
        QJsonObject font = QJsonDocument::fromJson("{" + QByteArray(cases[i].entry) + "}").object();
        font["fName"] = name;
        fonts.push_back(font);
        const QJsonObject document{
            {"t", cell.character}, {"s", 44}, {"f", name}, {"fc", QJsonArray{0, 0, 0}}, {"j", 0}};
        layers.push_back(QJsonObject{
            {"ty", 5},
            {"ind", int(i) + 1},
            {"ip", 0},
            {"op", 30},
            {"st", 0},
            {"ks",
             QJsonObject{
                 {"p", QJsonObject{{"a", 0}, {"k", QJsonArray{10 + cell_width * int(i), 60}}}}}},
            {"t", QJsonObject{{"d", QJsonObject{{"k", QJsonArray{QJsonObject{{"t", 0},
                                                                             {"s", document}}}}}}}},
        });
        cells.push_back(cell);
        labels.push_back(QString::fromUtf8(cases[i].entry));
    }
    layers.push_back(QJsonObject{{"ty", 1},
                                 {"ind", 99},
                                 {"ip", 0},
                                 {"op", 30},
                                 {"st", 0},
                                 {"sw", width},
                                 {"sh", page_height},
                                 {"sc", "#ffffff"},
                                 {"ks", QJsonObject{}}});
    const QJsonObject lottie{{"v", "5.7.0"},
                             {"fr", 30},
                             {"ip", 0},
                             {"op", 30},
                             {"w", width},
                             {"h", page_height},
                             {"fonts", QJsonObject{{"list", fonts}}},
                             {"layers", layers}};
    Sandbox box;
    ASSERT_TRUE(write_text_file(box.path("text.json"), QJsonDocument(lottie).toJson()));
    ASSERT_TRUE(write_text_file(box.path("cells.svg"), cells_svg(cells)));
    ASSERT_NO_FATAL_FAILURE(run_all_well(box, {
                                                  {{}, {"text.json", "-r", "ours.png"}},
                                                  {rsvg, {"-o", "theirs.png", "cells.svg"}},
                                              }));
    expect_cells_as_peers(box.path("ours.png"), box.path("theirs.png"), labels);
}

} // namespace kelvane::gui::test
