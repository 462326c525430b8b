#include <gtest/gtest.h>

#include <optional>

#include <QBuffer>
#include <QFile>

#include "editor/core/io/lottie/lottie_html_format.hpp"
#include "lottie_fixture.hpp"
#include "local_http_server.hpp"

using namespace kelvane;
using namespace kelvane::io::lottie;
using namespace kelvane::io::lottie::test;

namespace {

constexpr int cell = 200;

/// One paused lottie-web player on the grid page: which animation, at which frame, where.
struct Cell
{
    std::size_t animation;
    int frame;
    int column;
    int row;
};

/// A page that shows every cell as a paused lottie-web player, so one browser run covers
/// every comparison.
QByteArray grid_page(const std::vector<QByteArray>& animations, const std::vector<Cell>& cells)
{
    QByteArray page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
                      "html, body { margin: 0; padding: 0; background: white; overflow: hidden; }"
                      "div { position: absolute; width: 200px; height: 200px; }"
                      "</style><script src=\"/lottie.js\"></script></head><body><script>\n";
    for ( std::size_t i = 0; i < animations.size(); i++ )
        page += "var data" + QByteArray::number(i) + " = " +
                QByteArray(animations[i]).replace('<', "\\u003c") + ";\n";
    for ( const Cell& c : cells )
    {
        page += "(function() { var div = document.createElement('div'); div.style.left = '" +
                QByteArray::number(c.column * cell) + "px'; div.style.top = '" +
                QByteArray::number(c.row * cell) +
                "px'; document.body.appendChild(div); var anim = "
                "lottie.loadAnimation({container: div, "
                "renderer: 'svg', loop: false, autoplay: false, animationData: "
                "JSON.parse(JSON.stringify(data" +
                QByteArray::number(qulonglong(c.animation)) + "))}); anim.goToAndStop(" +
                QByteArray::number(c.frame) + ", true); })();\n";
    }
    return page + "</script></body></html>\n";
}

/// lottie-web's drawing of the cells, served from a folder of its own on 127.0.0.1: one
/// picture of columns × rows cells, null when the browser failed.
QImage lottie_web_grid(const std::vector<QByteArray>& animations, const std::vector<Cell>& cells,
                       int columns, int rows, const char* player = "lottie.js")
{
    QTemporaryDir dir;
    QFile::copy(lottie_peers_dir() + "/" + player, dir.filePath("lottie.js"));
    QFile page(dir.filePath("grid.html"));
    if ( !page.open(QIODevice::WriteOnly) )
        return {};
    page.write(grid_page(animations, cells));
    page.close();
    LocalHttpServer server(dir.path());
    const QSize window(columns * cell, rows * cell);
    QImage shot = chromium_screenshot(server.url("grid.html"), window);
    return shot.size() == window ? shot : QImage();
}

QImage cell_of(const QImage& shot, const Cell& c)
{
    return shot.copy(c.column * cell, c.row * cell, cell, cell);
}

/// The skip message when the browser or the player is missing, else empty.
std::string missing_lottie_web(const char* player = "lottie.js")
{
    if ( chromium_path().isEmpty() )
        return "chromium is not installed (tools/packages/lottie.txt lists it)";
    if ( !QFile::exists(lottie_peers_dir() + "/" + player) )
        return "run tools/setup to fetch the lottie-web player";
    return {};
}

// lottie-web, the player the format is written for, draws our exports as we draw the
// documents: mean channel difference below 1.5%, fewer than 3% of the pixels further apart
// than a quarter of the range (edges are antialiased differently).
TEST(LottieWeb, AgreesWithOurRendering)
{
    if ( const std::string missing = missing_lottie_web(); !missing.empty() )
        GTEST_SKIP() << missing;

    std::vector<std::unique_ptr<SceneDocument>> documents;
    std::vector<QByteArray> exports;
    std::vector<Cell> cells;
    int columns = 0;
    for ( const Scene& scene : scenes() )
    {
        documents.push_back(std::make_unique<SceneDocument>());
        scene.build(*documents.back());
        exports.push_back(export_lottie(documents.back()->comp));
        for ( std::size_t col = 0; col < scene.frames.size(); col++ )
            cells.push_back(
                {exports.size() - 1, scene.frames[col], int(col), int(exports.size() - 1)});
        columns = std::max(columns, int(scene.frames.size()));
    }
    QImage shot = lottie_web_grid(exports, cells, columns, int(exports.size()));
    ASSERT_FALSE(shot.isNull());

    for ( const Cell& c : cells )
    {
        const Scene& scene = scenes()[c.animation];
        QImage theirs = cell_of(shot, c);
        QImage ours = documents[c.animation]->comp->render_image(c.frame);
        ImageDifference diff = compare_images(ours, theirs);
        if ( qEnvironmentVariableIsSet("KV_SAVE_RENDERS") )
            theirs.save(QStringLiteral("/tmp/%1_%2_web.png").arg(scene.name.c_str()).arg(c.frame));
        EXPECT_LT(diff.mean, 0.015) << scene.name << " frame " << c.frame;
        EXPECT_LT(diff.far_pixels, 0.03) << scene.name << " frame " << c.frame;
    }
}

/// A polystar of a Lottie file, centred on a 200 × 200 canvas: filled black, or stroked and
/// trimmed to its first 30% where the start and direction of its outline matter.
struct StarCase
{
    const char* name;
    int type;
    double points;
    double outer_roundness;
    double inner_roundness = 0;
    double rotation = 0;
    int direction = 1;
    bool trimmed = false;
    /// Whether rlottie draws it as lottie-web does.
    bool rlottie = true;
    /// Where set, the points are keyed from points at frame 0 to this at frame 10, eased
    /// from the given handles, and the star is drawn at frame.
    std::optional<double> points_end = {};
    double ease_out = 0;
    double ease_in = 1;
    int frame = 0;
};

QByteArray still(double value)
{
    return "{\"a\":0,\"k\":" + QByteArray::number(value) + "}";
}

QByteArray keyed(double start, double end, double ease_out, double ease_in)
{
    const auto handle = [](double x, double y) {
        return "{\"x\":[" + QByteArray::number(x) + "],\"y\":[" + QByteArray::number(y) + "]}";
    };
    return "{\"a\":1,\"k\":[{\"t\":0,\"s\":[" + QByteArray::number(start) +
           "],\"o\":" + handle(ease_out, 0) + ",\"i\":" + handle(ease_in, 1) +
           "},{\"t\":10,\"s\":[" + QByteArray::number(end) + "]}]}";
}

QByteArray still_array(const char* value)
{
    return "{\"a\":0,\"k\":" + QByteArray(value) + "}";
}

/// The text of the file, written out by hand: rlottie reads the type of a shape only when it
/// comes first, as the exporters write it.
QByteArray star_file(const StarCase& c)
{
    QByteArray star = "{\"ty\":\"sr\",\"sy\":" + QByteArray::number(c.type) +
                      ",\"d\":" + QByteArray::number(c.direction) +
                      ",\"p\":" + still_array("[100,100]") + ",\"or\":" + still(80) +
                      ",\"os\":" + still(c.outer_roundness) + ",\"r\":" + still(c.rotation) +
                      ",\"pt\":" +
                      (c.points_end ? keyed(c.points, *c.points_end, c.ease_out, c.ease_in)
                                    : still(c.points));
    if ( c.type == 1 )
        star += ",\"ir\":" + still(35) + ",\"is\":" + still(c.inner_roundness);
    const QByteArray black = still_array("[0,0,0,1]");
    const QByteArray style =
        c.trimmed
            ? "{\"ty\":\"tm\",\"s\":" + still(0) + ",\"e\":" + still(30) + ",\"o\":" + still(0) +
                  ",\"m\":1},{\"ty\":\"st\",\"c\":" + black + ",\"o\":" + still(100) +
                  ",\"w\":" + still(8) + ",\"lc\":1,\"lj\":1,\"ml\":4}"
            : "{\"ty\":\"fl\",\"c\":" + black + ",\"o\":" + still(100) + ",\"r\":1}";
    const QByteArray group_transform =
        "{\"ty\":\"tr\",\"p\":" + still_array("[0,0]") + ",\"a\":" + still_array("[0,0]") +
        ",\"s\":" + still_array("[100,100]") + ",\"r\":" + still(0) + ",\"o\":" + still(100) + "}";
    const QByteArray layer_transform =
        "{\"o\":" + still(100) + ",\"r\":" + still(0) + ",\"p\":" + still_array("[0,0,0]") +
        ",\"a\":" + still_array("[0,0,0]") + ",\"s\":" + still_array("[100,100,100]") + "}";
    return "{\"v\":\"5.7.0\",\"fr\":30,\"ip\":0,\"op\":10,\"w\":200,\"h\":200,"
           "\"layers\":[{\"ty\":4,\"ind\":1,\"ip\":0,\"op\":10,\"st\":0,\"sr\":1,\"ks\":" +
           layer_transform + ",\"shapes\":[{\"ty\":\"gr\",\"it\":[" + star + "}," + style + "," +
           group_transform + "]}]}]}";
}

constexpr int star = 1, polygon = 2;
// rlottie parts from lottie-web on four counts, where we draw as lottie-web does: its handles
// are about a tenth longer, which shows on outer corners from half roundness on; it turns the
// outline by twice the rotation; it keeps the fraction of a star's points as one partly grown
// point where lottie-web drops it; and it draws its polygons a little askew.
const StarCase star_cases[] = {
    {.name = "star_sharp", .type = star, .points = 5, .outer_roundness = 0},
    {.name = "star_outer_25", .type = star, .points = 5, .outer_roundness = 25},
    {.name = "star_outer_50", .type = star, .points = 5, .outer_roundness = 50, .rlottie = false},
    {.name = "star_outer_100", .type = star, .points = 5, .outer_roundness = 100, .rlottie = false},
    {.name = "star_outer_negative",
     .type = star,
     .points = 5,
     .outer_roundness = -50,
     .rlottie = false},
    {.name = "star_inner_25",
     .type = star,
     .points = 5,
     .outer_roundness = 0,
     .inner_roundness = 25},
    {.name = "star_inner_50",
     .type = star,
     .points = 5,
     .outer_roundness = 0,
     .inner_roundness = 50},
    {.name = "star_inner_100",
     .type = star,
     .points = 5,
     .outer_roundness = 0,
     .inner_roundness = 100},
    {.name = "star_inner_negative",
     .type = star,
     .points = 5,
     .outer_roundness = 0,
     .inner_roundness = -50},
    {.name = "star_both_50",
     .type = star,
     .points = 5,
     .outer_roundness = 50,
     .inner_roundness = 50},
    {.name = "star_3_points_round",
     .type = star,
     .points = 3,
     .outer_roundness = 100,
     .inner_roundness = 100,
     .rlottie = false},
    {.name = "star_fractional_points",
     .type = star,
     .points = 7.5,
     .outer_roundness = 50,
     .rlottie = false},
    {.name = "star_rotated",
     .type = star,
     .points = 5,
     .outer_roundness = 50,
     .rotation = 30,
     .rlottie = false},
    {.name = "star_start_and_direction",
     .type = star,
     .points = 5,
     .outer_roundness = 0,
     .trimmed = true},
    {.name = "star_reversed",
     .type = star,
     .points = 5,
     .outer_roundness = 0,
     .direction = 3,
     .trimmed = true},
    {.name = "polygon_sharp", .type = polygon, .points = 5, .outer_roundness = 0, .rlottie = false},
    {.name = "polygon_25", .type = polygon, .points = 5, .outer_roundness = 25, .rlottie = false},
    {.name = "polygon_100", .type = polygon, .points = 5, .outer_roundness = 100, .rlottie = false},
    {.name = "polygon_negative",
     .type = polygon,
     .points = 5,
     .outer_roundness = -50,
     .rlottie = false},
    {.name = "polygon_3_points",
     .type = polygon,
     .points = 3,
     .outer_roundness = 50,
     .rlottie = false},
    {.name = "polygon_fractional_points",
     .type = polygon,
     .points = 7.5,
     .outer_roundness = 50,
     .rlottie = false},
    {.name = "polygon_keyed_fractional_points",
     .type = polygon,
     .points = 3.5,
     .outer_roundness = 0,
     .rlottie = false,
     .points_end = 8.5,
     .frame = 5},
    {.name = "star_keyed_fractional_points_eased",
     .type = star,
     .points = 9.5,
     .outer_roundness = 0,
     .rlottie = false,
     .points_end = 2.25,
     .ease_out = 0.6,
     .ease_in = 0.2,
     .frame = 3},
    {.name = "polygon_rotated",
     .type = polygon,
     .points = 5,
     .outer_roundness = 50,
     .rotation = 30,
     .rlottie = false},
    {.name = "polygon_start_and_direction",
     .type = polygon,
     .points = 5,
     .outer_roundness = 0,
     .trimmed = true,
     .rlottie = false},
    {.name = "polygon_reversed",
     .type = polygon,
     .points = 5,
     .outer_roundness = 0,
     .direction = 3,
     .trimmed = true,
     .rlottie = false},
};

// Stars and polygons of Lottie files draw as the players draw them, and our export of what we
// read draws the same again in lottie-web.
TEST(LottieWeb, PolyStarsDrawAsThePlayers)
{
    if ( const std::string missing = missing_lottie_web(); !missing.empty() )
        GTEST_SKIP() << missing;

    constexpr int columns = 8;
    QTemporaryDir dir;
    std::vector<std::unique_ptr<model::Document>> documents;
    std::vector<QByteArray> animations;
    std::vector<Cell> cells;
    for ( const StarCase& c : star_cases )
    {
        animations.push_back(star_file(c));
        documents.push_back(import_lottie(animations.back()));
        animations.push_back(export_lottie(main_comp(documents.back().get())));
        for ( std::size_t i : {animations.size() - 2, animations.size() - 1} )
            cells.push_back({i, c.frame, int(i) % columns, int(i) / columns});
    }
    const int rows = (int(cells.size()) + columns - 1) / columns;
    QImage shot = lottie_web_grid(animations, cells, columns, rows);
    ASSERT_FALSE(shot.isNull());

    for ( std::size_t i = 0; i < std::size(star_cases); i++ )
    {
        const StarCase& c = star_cases[i];
        QImage ours = main_comp(documents[i].get())->render_image(c.frame);
        const QImage web = cell_of(shot, cells[2 * i]);
        const QImage exported = cell_of(shot, cells[2 * i + 1]);
        const QString file = dir.filePath(QString::fromLatin1(c.name) + ".json");
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(animations[2 * i]);
        out.close();
        const std::vector<QImage> rlottie = render_with_rlottie(file, ours.size(), {c.frame});
        ASSERT_EQ(rlottie.size(), 1u);
        if ( qEnvironmentVariableIsSet("KV_SAVE_RENDERS") )
        {
            ours.save(QStringLiteral("/tmp/%1_ours.png").arg(c.name));
            web.save(QStringLiteral("/tmp/%1_web.png").arg(c.name));
            rlottie[0].save(QStringLiteral("/tmp/%1_rlottie.png").arg(c.name));
        }
        EXPECT_LT(compare_images(ours, web).mean, 0.005) << c.name;
        EXPECT_LT(compare_images(ours, exported).mean, 0.005) << c.name << " exported";
        if ( c.rlottie )
        {
            EXPECT_LT(compare_images(ours, rlottie[0]).mean, 0.005) << c.name << " in rlottie";
        }
    }
}

/// Whether some red shows in the picture, over white or over nothing.
bool shows_red(const QImage& image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    for ( int y = 0; y < pixels.height(); y++ )
        for ( int x = 0; x < pixels.width(); x++ )
            if ( const QRgb p = pixels.pixel(x, y); qAlpha(p) > 128 && qGreen(p) < 128 )
                return true;
    return false;
}

/// A layer of red text in DejaVu Sans; glyphs and font_keys are put in as they stand.
QByteArray text_file(const QByteArray& glyphs, const QByteArray& font_keys)
{
    return R"({"v":"5.7.0","fr":30,"ip":0,"op":10,"w":200,"h":200,)" + glyphs +
           R"("fonts":{"list":[{"fName":"DejaVuSans","fFamily":"DejaVu Sans","fStyle":"Book",)"
           R"("ascent":70)" +
           font_keys +
           R"(}]},"layers":[{"ty":5,"ind":1,"ip":0,"op":10,"st":0,"sr":1,"ks":{"o":{"k":100},)"
           R"("r":{"k":0},"p":{"k":[20,120,0]},"a":{"k":[0,0,0]},"s":{"k":[100,100,100]}},)"
           R"("t":{"d":{"k":[{"t":0,"s":{"t":"AB","f":"DejaVuSans","s":60,"fc":[1,0,0],"j":0,)"
           R"("tr":0,"lh":72,"ls":0}}]},"p":{},"m":{"g":1,"a":{"k":[0,0]}},"a":[]}}]})";
}

// A file that lists glyph shapes but none at all draws no text in lottie-web, whatever the
// origin of its font; neither does our drawing of it or our export. Without the list the text
// is drawn in its font. The empty list's text was drawn in the font.
TEST(LottieWeb, TextOfAnEmptyGlyphListDrawsNothing)
{
    if ( const std::string missing = missing_lottie_web("lottie-5.12.2.js"); !missing.empty() )
        GTEST_SKIP() << missing;
    struct Case
    {
        const char* name;
        QByteArray file;
        bool drawn;
    };
    const Case cases[] = {
        {"no glyph list", text_file({}, {}), true},
        {"empty glyph list", text_file(R"("chars":[],)", {}), false},
        {"empty glyph list, local font", text_file(R"("chars":[],)", R"(,"origin":0)"), false},
        {"empty glyph list, font by name", text_file(R"("chars":[],)", R"(,"fOrigin":"n")"), false},
        {"glyph list of no entries", text_file(R"("chars":{},)", {}), false},
    };
    std::vector<std::unique_ptr<model::Document>> documents;
    std::vector<QByteArray> animations;
    std::vector<Cell> cells;
    for ( const Case& c : cases )
    {
        animations.push_back(c.file);
        documents.push_back(import_lottie(c.file));
        animations.push_back(export_lottie(main_comp(documents.back().get())));
        for ( int column : {0, 1} )
            cells.push_back({animations.size() - 2 + column, 0, column, int(cells.size() / 2)});
    }
    const QImage shot =
        lottie_web_grid(animations, cells, 2, int(std::size(cases)), "lottie-5.12.2.js");
    ASSERT_FALSE(shot.isNull());
    for ( std::size_t i = 0; i < std::size(cases); i++ )
    {
        const Case& c = cases[i];
        EXPECT_EQ(shows_red(cell_of(shot, cells[2 * i])), c.drawn) << c.name << " in lottie-web";
        EXPECT_EQ(shows_red(cell_of(shot, cells[2 * i + 1])), c.drawn) << c.name << " exported";
        EXPECT_EQ(shows_red(main_comp(documents[i].get())->render_image(0)), c.drawn) << c.name;
    }
}

} // namespace
