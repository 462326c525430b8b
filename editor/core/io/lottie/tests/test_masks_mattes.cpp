#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "local_http_server.hpp"
#include "lottie_fixture.hpp"

using namespace kelvane;
using namespace kelvane::io::lottie::test;

namespace {

/// A 100 × 100 file of ten frames holding the given layers (and assets).
QByteArray file_of(const QByteArray& layers, const QByteArray& assets = "[]")
{
    return R"({"v":"5.7.1","fr":30,"ip":0,"op":10,"w":100,"h":100,"assets":)" + assets +
           R"(,"layers":)" + layers + "}";
}

/// A closed four-point outline.
QByteArray outline(int x0, int y0, int x1, int y1)
{
    const QByteArray corners = "[[" + QByteArray::number(x0) + "," + QByteArray::number(y0) +
                               "],[" + QByteArray::number(x1) + "," + QByteArray::number(y0) +
                               "],[" + QByteArray::number(x1) + "," + QByteArray::number(y1) +
                               "],[" + QByteArray::number(x0) + "," + QByteArray::number(y1) + "]]";
    return R"({"k":{"c":true,"v":)" + corners +
           R"(,"i":[[0,0],[0,0],[0,0],[0,0]],"o":[[0,0],[0,0],[0,0],[0,0]]}})";
}

QByteArray mask(const char* mode, bool inverted, const QByteArray& path)
{
    return R"({"mode":")" + QByteArray(mode) + R"(","inv":)" + (inverted ? "true" : "false") +
           R"(,"pt":)" + path + R"(,"o":{"k":100},"x":{"k":0}})";
}

const QByteArray left_half = outline(0, 0, 50, 100);
/// The same outline the other way round: lottie-web inverts a mask by adding the canvas
/// rectangle to its outline under the non-zero rule, which inverts only an outline wound
/// against that rectangle, so the inverted cases use this one.
const QByteArray left_half_reversed = outline(50, 0, 0, 100);
const QByteArray top_half = outline(0, 0, 100, 50);
/// A circle of radius 45 round the middle, of four curves.
const QByteArray circle =
    R"({"k":{"c":true,"v":[[95,50],[50,95],[5,50],[50,5]],)"
    R"("i":[[0,-24.85],[24.85,0],[0,24.85],[-24.85,0]],"o":[[0,24.85],[-24.85,0],[0,-24.85],[24.85,0]]}})";

/// A closed outline of straight edges through the points.
QByteArray polygon(const std::vector<QPoint>& points)
{
    QByteArray vertices, none;
    for ( const QPoint& point : points )
    {
        vertices += (vertices.isEmpty() ? "[" : ",[") + QByteArray::number(point.x()) + "," +
                    QByteArray::number(point.y()) + "]";
        none += none.isEmpty() ? "[0,0]" : ",[0,0]";
    }
    return R"({"k":{"c":true,"v":[)" + vertices + R"(],"i":[)" + none + R"(],"o":[)" + none + "]}}";
}

/// An outline that moves from one outline to another over the ten frames, eased by the
/// handles given (x then y, out of the first keyframe and into the second): evenly unless
/// told otherwise.
QByteArray moving(const QByteArray& from, const QByteArray& to,
                  const char* easing = R"(,"o":{"x":[0],"y":[0]},"i":{"x":[1],"y":[1]})")
{
    return R"({"a":1,"k":[{"t":0,"s":[)" + from.mid(5).chopped(1) + "]" + easing +
           R"(},{"t":10,"s":[)" + to.mid(5).chopped(1) + "]}]}";
}

/// A still outline whose edges cross where the one before ends: a bow of two triangles.
const QByteArray bow = polygon({{0, 0}, {100, 100}, {100, 0}, {0, 100}});
/// Concave, and of straight edges: the page less a notch cut in from below.
const QByteArray notched = polygon({{0, 0}, {100, 0}, {100, 100}, {50, 40}, {0, 100}});
/// The page less a bulge of a curve from below, 45 deep.
const QByteArray curved_in =
    R"({"k":{"c":true,"v":[[0,0],[100,0],[100,100],[0,100]],)"
    R"("i":[[0,0],[0,0],[0,0],[30,-60]],"o":[[0,0],[0,0],[-30,-60],[0,0]]}})";
/// The same moved 40 to the right.
const QByteArray notched_moved = polygon({{40, 0}, {140, 0}, {140, 100}, {90, 40}, {40, 100}});

/// A complete layer transform (lottie-web reads every part), moved by (x, 0).
QByteArray transform(int x = 0)
{
    return R"({"o":{"k":100},"r":{"k":0},"p":{"k":[)" + QByteArray::number(x) +
           R"(,0,0]},"a":{"k":[0,0,0]},"s":{"k":[100,100,100]}})";
}

/// A shape layer of a red square over the whole canvas, with extra layer keys.
QByteArray red_layer(int index, const QByteArray& extra, int x = 0)
{
    return R"({"ty":4,"ind":)" + QByteArray::number(index) +
           R"(,"nm":"Red","ip":0,"op":10,"st":0,"sr":1,"ks":)" + transform(x) + "," + extra +
           R"("shapes":[{"ty":"rc","p":{"k":[50,50]},"s":{"k":[100,100]},"r":{"k":0}},)"
           R"({"ty":"fl","c":{"k":[1,0,0,1]},"o":{"k":100},"r":1}]})";
}

QByteArray masked(const QList<QByteArray>& masks)
{
    return "[" + red_layer(1, R"("hasMask":true,"masksProperties":[)" + masks.join(',') + "],") +
           "]";
}

/// A shape layer of a blue band over the top 40 rows.
QByteArray blue_band(int index)
{
    return R"({"ty":4,"ind":)" + QByteArray::number(index) +
           R"(,"nm":"Blue","ip":0,"op":10,"st":0,"sr":1,"ks":)" + transform() +
           R"(,"shapes":[{"ty":"rc","p":{"k":[50,20]},"s":{"k":[100,40]},"r":{"k":0}},)"
           R"({"ty":"fl","c":{"k":[0,0,1,1]},"o":{"k":100},"r":1}]})";
}

/// A matte layer showing the left half, then the red layer through it with the given "tt".
QByteArray matte(int type, const QByteArray& matte_extra = {}, int content_x = 0)
{
    return R"([{"ty":4,"ind":4,"nm":"Matte","td":1,"ip":0,"op":10,"st":0,"sr":1,"ks":)" +
           transform() + "," + matte_extra +
           R"("shapes":[{"ty":"rc","p":{"k":[25,50]},"s":{"k":[50,100]},"r":{"k":0}},)"
           R"({"ty":"fl","c":{"k":[1,1,1,1]},"o":{"k":100},"r":1}]},)" +
           red_layer(5, R"("tt":)" + QByteArray::number(type) + ",", content_x) + "]";
}

/// The opening of a layer list with null layers, each of an index moved by (x, 0).
QByteArray nulls_moving(const std::vector<std::pair<int, int>>& nulls)
{
    QByteArray layers = "[";
    for ( const auto& [index, x] : nulls )
        layers += (layers.size() > 1 ? "," : "") + QByteArray(R"({"ty":3,"ind":)") +
                  QByteArray::number(index) + R"(,"nm":"Null","ip":0,"op":10,"st":0,"sr":1,"ks":)" +
                  transform(x) + "}";
    return layers;
}

struct MaskCase
{
    const char* name;
    QByteArray json;
    /// Whether the points (25, 25), (75, 25), (25, 75), (75, 75) and (60, 60) show red.
    const char* shown;
    /// Text of the one warning the file gives, empty for none.
    const char* warning = "";
    /// Whether rlottie draws this file as lottie-web does; where not, we follow lottie-web
    /// (the player the format is written for) and After Effects, whose meaning it keeps.
    bool rlottie = true;
    /// The lottie-web player compared against: 5.7.1 reads no "tp", 5.12.2 does.
    const char* lottie_web = "lottie.js";
    /// Whether dotlottie-web, a third player with a renderer of its own, draws the file
    /// as the table says.
    bool dotlottie = true;
};

std::vector<MaskCase> mask_cases()
{
    const QByteArray precomp_assets = R"([{"id":"inner","layers":[)" + red_layer(1, {}) + "]}]";
    // A matted pre-composition shown from a later frame than its matte: the layer that
    // carries its time must hand the matte on, or the export shows it whole.
    const auto later_precomp = [&](int type) {
        const QByteArray file = matte(type);
        return file_of(
            file.left(file.indexOf(R"({"ty":4,"ind":5)")) +
                R"({"ty":0,"ind":5,"nm":"Pre","refId":"inner","w":100,"h":100,"ip":2,"op":10,"st":2,"sr":1,"tt":)" +
                QByteArray::number(type) + R"(,"ks":)" + transform() + "}]",
            precomp_assets);
    };
    const auto faded_matte = [] {
        QByteArray file = matte(1);
        // The matte layer's transform comes first.
        const QByteArray opaque = R"("o":{"k":100})";
        return file.replace(file.indexOf(opaque), opaque.size(), R"("o":{"k":0})");
    };
    return {
        {"Add", file_of(masked({mask("a", false, left_half)})), "10100"},
        // rlottie and dotlottie-web ignore "inv" (dotlottie-web draws our export of it, which
        // inverts otherwise, as the table says).
        {"AddInverted", file_of(masked({mask("a", true, left_half_reversed)})), "01011", "", false,
         "lottie.js", false},
        {"Subtract", file_of(masked({mask("s", false, left_half)})), "01011"},
        {"SubtractInverted", file_of(masked({mask("s", true, left_half_reversed)})), "10100", "",
         false, "lottie.js", false},
        {"Intersect", file_of(masked({mask("i", false, left_half)})), "10100"},
        // rlottie hides a layer whose only mask does nothing; lottie-web shows it whole.
        {"NoneIsIgnored", file_of(masked({mask("n", false, left_half)})), "11111", "", false},
        {"AddThenSubtract",
         file_of(masked({mask("a", false, left_half), mask("s", false, top_half)})), "00100"},
        {"AddThenIntersect",
         file_of(masked({mask("a", false, left_half), mask("i", false, top_half)})), "10000"},
        // Intersections with convex outlines, one of curves, in a row.
        {"AddThenIntersectTwice",
         file_of(masked(
             {mask("a", false, left_half), mask("i", false, top_half), mask("i", false, circle)})),
         "10000"},
        // Intersections with a concave outline and a convex one, in a row.
        {"AddThenIntersectConcave",
         file_of(masked({mask("a", false, outline(0, 0, 100, 100)), mask("i", false, notched),
                         mask("i", false, circle)})),
         "11000"},
        // At frame 5 the moving outline is halfway between its keyframes' outlines.
        {"AddThenIntersectMoving",
         file_of(masked({mask("a", false, outline(0, 0, 100, 100)),
                         mask("i", false, moving(outline(0, 0, 80, 80), outline(0, 0, 60, 60))),
                         mask("i", false, outline(0, 0, 100, 90))})),
         "10001"},
        // Outside the curve that bends in lie the lower points.
        {"AddThenIntersectCurvedIn",
         file_of(masked({mask("a", false, outline(0, 0, 100, 100)), mask("i", false, curved_in),
                         mask("i", false, circle)})),
         "11000"},
        // Halfway, the notch lies 20 to the right of where it starts.
        {"AddThenIntersectMovingConcave",
         file_of(masked({mask("a", false, outline(0, 0, 100, 100)),
                         mask("i", false, moving(notched, notched_moved)),
                         mask("i", false, outline(0, 0, 100, 90))})),
         "11100"},
        {"AddAndAdd", file_of(masked({mask("a", false, left_half), mask("a", false, top_half)})),
         "11100"},
        {"SubtractTwice",
         file_of(masked({mask("s", false, left_half), mask("s", false, top_half)})), "00011"},
        // rlottie draws nothing for a lighten mask.
        {"Lighten", file_of(masked({mask("l", false, left_half)})), "10100",
         "Red: Mask mode l is not supported, drawn as add", false},
        // Expanded by 30, the left half reaches 80 across. rlottie ignores the expansion.
        {"Expanded",
         file_of(masked({QByteArray(mask("a", false, left_half))
                             .replace(R"("x":{"k":0})", R"("x":{"k":30})")})),
         "11111", "Red: Mask expansion is not supported, drawn as a stroke around the mask", false},
        {"MaskedPrecomposition",
         file_of(
             R"([{"ty":0,"ind":1,"nm":"Pre","refId":"inner","w":100,"h":100,"ip":0,"op":10,"st":0,"sr":1,"ks":)" +
                 transform(20) + R"(,"hasMask":true,"masksProperties":[)" +
                 mask("a", false, left_half) + "]}]",
             precomp_assets),
         "10101"},
        {"AlphaMatte", file_of(matte(1)), "10100"},
        // A matted pre-composition shown from a later frame than its matte: the layer that
        // carries its time must hand the matte on, or the export shows it whole.
        {"MattedPrecompositionStartingLater", later_precomp(1), "10100"},
        {"InvertedMattedPrecompositionStartingLater", later_precomp(2), "01011"},
        {"InvertedAlphaMatte", file_of(matte(2)), "01011"},
        // A matte layer faded out shows nothing through it.
        {"FadedMatteShowsNothing", file_of(faded_matte()), "00000"},
        // A hidden matte layer mattes by nothing. dotlottie-web leaves the matte out.
        {"HiddenMatteShowsNothing", file_of(matte(1, R"("hd":true,)")), "00000", "", true,
         "lottie.js", false},
        {"InvertedHiddenMatteShowsAll", file_of(matte(2, R"("hd":true,)")), "11111"},
        {"LumaMatte", file_of(matte(3)), "10100",
         "Red: Luma mattes are not supported, drawn as alpha mattes"},
        // The matte follows the layer it mattes, here moved 20 to the right.
        // rlottie draws nothing for a matte parented to the layer it mattes.
        {"MatteParentedToItsLayer", file_of(matte(1, R"("parent":5,)", 20)), "10101", "", false},
        // The matte stays where it is while the layer it mattes follows its parent, moved
        // 20 to the right; with two parents, the matte follows its own 20 to the right and
        // the layer its 40. rlottie draws nothing for a matted layer with a parent.
        {"MattedLayerFollowsItsParentAlone",
         file_of(nulls_moving({{7, 20}}) + "," +
                 matte(1).mid(1).replace(R"("ind":5,)", R"("ind":5,"parent":7,)")),
         "10100", "", false},
        {"MatteAndLayerFollowTheirOwnParents",
         file_of(nulls_moving({{7, 40}, {8, 20}}) + "," +
                 matte(1)
                     .mid(1)
                     .replace(R"("ind":5,)", R"("ind":5,"parent":7,)")
                     .replace(R"("ind":4,)", R"("ind":4,"parent":8,)")),
         "00001", "", false},
        // "tp" names the matte, here not the layer just above: the red layer shows through
        // it under the blue band between them. rlottie reads no "tp".
        {"MatteNamedByIndex",
         file_of(
             QByteArray(matte(1))
                 .replace(R"("tt":1,)", R"("tt":1,"tp":4,)")
                 .replace(R"(]},{"ty":4,"ind":5)", "]}," + blue_band(6) + R"(,{"ty":4,"ind":5)")),
         "00100", "", false, "lottie-5.12.2.js"},
    };
}

/// A red square over the top left quarter repeated by a turn about the centre, composited
/// by "m" (2: each copy over the ones before); `styles` are listed over the fill.
QByteArray repeated_quarter(int copies, double offset, int rotation = 90, int scale = 100,
                            int end_opacity = 100, const QByteArray& styles = {}, int m = 2)
{
    return file_of(
        R"([{"ty":4,"ind":1,"nm":"Red","ip":0,"op":10,"st":0,"sr":1,"ks":)" + transform() +
        R"(,"shapes":[{"ty":"rc","p":{"k":[25,25]},"s":{"k":[50,50]},"r":{"k":0}},)" + styles +
        R"({"ty":"fl","c":{"k":[1,0,0,1]},"o":{"k":100},"r":1},)"
        R"({"ty":"rp","c":{"k":)" +
        QByteArray::number(copies) + R"(},"o":{"k":)" + QByteArray::number(offset) + R"(},"m":)" +
        QByteArray::number(m) + R"(,"tr":{"ty":"tr","p":{"k":[0,0]},"a":{"k":[50,50]},"s":{"k":[)" +
        QByteArray::number(scale) + "," + QByteArray::number(scale) + R"(]},"r":{"k":)" +
        QByteArray::number(rotation) + R"(},"so":{"k":100},"eo":{"k":)" +
        QByteArray::number(end_opacity) + "}}}]}]");
}

std::vector<MaskCase> repeater_cases()
{
    return {
        // Each copy turns about the anchor point, and the offset starts them one turn on.
        {"AboutTheAnchor", repeated_quarter(2, 0), "11000"},
        {"Offset", repeated_quarter(2, 1), "01011"},
        {"ThreeCopiesFromAHalfTurn", repeated_quarter(3, 2), "10111"},
        // The second copy, turned half round, is scaled to 60% about the anchor.
        {"ScaledAboutTheAnchor", repeated_quarter(2, 0, 180, 60), "10011"},
        // Composited above, the first copy has the start opacity and the last the end one;
        // below, lottie-web fades the other way. rlottie ignores "m" and fades in steps of
        // one in the count of copies (the last copy never reaches the end opacity).
        // dotlottie-web fades both copies out.
        {"FadesAbove", repeated_quarter(2, 0, 90, 100, 0, {}, 1), "10000", "", false, "lottie.js",
         false},
        {"FadesBelow", repeated_quarter(2, 0, 90, 100, 0), "01000", "", false, "lottie.js", false},
        // A wide green stroke listed over the fill covers it in each copy; rlottie and
        // dotlottie-web show the fill of one copy over it.
        {"StrokeOverFillInEachCopy",
         repeated_quarter(
             2, 0, 90, 100, 100,
             R"({"ty":"st","c":{"k":[0,1,0,1]},"o":{"k":100},"w":{"k":60},"lc":1,"lj":1,"ml":4},)"),
         "00000", "", false, "lottie.js", false},
    };
}

/// A shape layer of a red square 10 across at (x, y), with extra layer keys.
QByteArray red_dot(int index, int x, int y, const QByteArray& extra = {})
{
    return R"({"ty":4,"ind":)" + QByteArray::number(index) +
           R"(,"nm":"Dot","ip":0,"op":10,"st":0,"sr":1,"ks":)" + transform() + "," + extra +
           R"("shapes":[{"ty":"rc","p":{"k":[)" + QByteArray::number(x) + "," +
           QByteArray::number(y) +
           R"(]},"s":{"k":[10,10]},"r":{"k":0}},{"ty":"fl","c":{"k":[1,0,0,1]},"o":{"k":100},"r":1}]})";
}

/// Layers and modifiers that place what others draw.
std::vector<MaskCase> placement_cases()
{
    // A red outline of a square 50 across, in a group moved to the middle, drawn through a
    // trim path after the group.
    const QByteArray trimmed_group = file_of(
        R"([{"ty":4,"ind":1,"nm":"Trimmed","ip":0,"op":10,"st":0,"sr":1,"ks":)" + transform() +
        R"(,"shapes":[{"ty":"gr","it":[{"ty":"rc","p":{"k":[0,0]},"s":{"k":[50,50]},"r":{"k":0}},)"
        R"({"ty":"st","c":{"k":[1,0,0,1]},"o":{"k":100},"w":{"k":10},"lc":2,"lj":1,"ml":4},)"
        R"({"ty":"tr","p":{"k":[50,50]},"a":{"k":[0,0]},"s":{"k":[100,100]},"r":{"k":0},"o":{"k":100}}]},)"
        R"({"ty":"tm","s":{"k":0},"e":{"k":100},"o":{"k":0},"m":1}]}])");
    const QByteArray moved =
        R"({"o":{"k":100},"r":{"k":0},"p":{"k":[50,50,0]},"a":{"k":[0,0,0]},"s":{"k":[100,100,100]}})";
    const QByteArray empty_asset = R"([{"id":"empty","layers":[]}])";
    return {
        {"TrimAfterMovedGroup", trimmed_group, "11110"},
        // The dot at (25, 25) of a layer parented to a pre-composition moved to the middle.
        {"ChildOfPrecomposition",
         file_of(
             "[" + red_dot(2, 25, 25, R"("parent":1,)") +
                 R"(,{"ty":0,"ind":1,"nm":"Pre","refId":"empty","w":100,"h":100,"ip":0,"op":10,"st":0,"sr":1,"ks":)" +
                 moved + "}]",
             empty_asset),
         "00010"},
        // A hidden layer still places the layers parented to it.
        {"ChildOfHiddenLayer",
         file_of("[" + red_dot(2, 25, 25, R"("parent":1,)") +
                 R"(,{"ty":3,"ind":1,"nm":"Hidden","hd":true,"ip":0,"op":10,"st":0,"sr":1,"ks":)" +
                 moved + "}]"),
         "00010"},
    };
}

std::vector<MaskCase> all_cases()
{
    std::vector<MaskCase> cases = mask_cases();
    for ( const MaskCase& c : repeater_cases() )
        cases.push_back(c);
    for ( const MaskCase& c : placement_cases() )
        cases.push_back(c);
    return cases;
}

std::string shown_points(const QImage& image)
{
    std::string shown;
    for ( QPoint point :
          {QPoint(25, 25), QPoint(75, 25), QPoint(25, 75), QPoint(75, 75), QPoint(60, 60)} )
    {
        const QColor color = image.pixelColor(point);
        shown += color.alpha() > 128 && color.red() > 128 && color.green() < 128 ? '1' : '0';
    }
    return shown;
}

/// A player's screenshot holds a row per case: the file at the left, our export of it at the
/// right. Each must show the points the case says.
void expect_rows_shown(const QImage& shot, const std::vector<MaskCase>& cases,
                       const std::string& player)
{
    for ( std::size_t row = 0; row < cases.size(); row++ )
    {
        EXPECT_EQ(shown_points(shot.copy(0, int(row) * 100, 100, 100)), cases[row].shown)
            << cases[row].name << " in " << player;
        EXPECT_EQ(shown_points(shot.copy(100, int(row) * 100, 100, 100)), cases[row].shown)
            << cases[row].name << " exported, in " << player;
    }
}

QString write_file(const QTemporaryDir& dir, const QString& name, const QByteArray& json)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if ( file.open(QIODevice::WriteOnly) )
        file.write(json);
    return path;
}

class LottieMasksAndMattes : public ::testing::TestWithParam<MaskCase>
{};

// Each mask mode, inversion and matte type draws what the players draw, warns once where
// the model has only an approximation, and draws the same once exported and read back.
TEST_P(LottieMasksAndMattes, DrawAsThePlayersAndRoundTrip)
{
    const MaskCase& c = GetParam();
    QStringList messages;
    auto document = import_lottie(c.json, &messages);
    model::Composition* comp = main_comp(document.get());
    ASSERT_TRUE(comp);
    const QImage ours = comp->render_image(5);
    EXPECT_EQ(shown_points(ours), c.shown);
    const QStringList expected =
        QString(c.warning).isEmpty() ? QStringList{} : QStringList{"W: " + QString(c.warning)};
    EXPECT_EQ(messages, expected);

    // Read back, the export draws as the file did, here and in rlottie.
    const QByteArray exported = export_lottie(comp);
    auto again = import_lottie(exported);
    const QImage read_back = main_comp(again.get())->render_image(5);
    EXPECT_EQ(shown_points(read_back), c.shown);
    EXPECT_LT(compare_images(ours, read_back).mean, 0.002);

    if ( !c.rlottie )
        return;
    QTemporaryDir dir;
    std::vector<QImage> original =
        render_with_rlottie(write_file(dir, "original.json", c.json), QSize(100, 100), {5});
    std::vector<QImage> ours_in_rlottie =
        render_with_rlottie(write_file(dir, "export.json", exported), QSize(100, 100), {5});
    ASSERT_EQ(original.size(), 1u);
    ASSERT_EQ(ours_in_rlottie.size(), 1u);
    EXPECT_EQ(shown_points(original[0]), c.shown) << "rlottie draws the file otherwise";
    EXPECT_LT(compare_images(ours, original[0]).mean, 0.02);
    EXPECT_LT(compare_images(ours_in_rlottie[0], original[0]).mean, 0.02)
        << "rlottie draws the export otherwise";
}

INSTANTIATE_TEST_SUITE_P(Cases, LottieMasksAndMattes, ::testing::ValuesIn(mask_cases()),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Repeaters, LottieMasksAndMattes, ::testing::ValuesIn(repeater_cases()),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Placement, LottieMasksAndMattes, ::testing::ValuesIn(placement_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

/// A page on which lottie-web draws each file at frame 5 and, beside it, our export of it: a
/// row of two 100 pixel cells a file.
QByteArray lottie_web_rows_page(const std::vector<QByteArray>& files)
{
    QByteArray page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
                      "html, body { margin: 0; padding: 0; background: white; overflow: hidden; }"
                      "div { position: absolute; width: 100px; height: 100px; }"
                      "</style><script src=\"/lottie.js\"></script></head><body><script>\n";
    for ( std::size_t row = 0; row < files.size(); row++ )
    {
        auto document = import_lottie(files[row]);
        const QByteArray shown[] = {files[row], export_lottie(main_comp(document.get()))};
        for ( int col = 0; col < 2; col++ )
            page += "(function() { var div = document.createElement('div'); div.style.left = '" +
                    QByteArray::number(col * 100) + "px'; div.style.top = '" +
                    QByteArray::number(int(row) * 100) +
                    "px'; document.body.appendChild(div); lottie.loadAnimation({container: div, "
                    "renderer: 'svg', loop: false, autoplay: false, animationData: " +
                    QByteArray(shown[col]).replace('<', "\\u003c") +
                    "}).goToAndStop(5, true); })();\n";
    }
    return page + "</script></body></html>\n";
}

} // namespace

// lottie-web draws each file as the table says, and draws our export of it the same.
TEST(LottieMasksAndMattesInLottieWeb, FilesAndExportsDrawAsTheTableSays)
{
    if ( chromium_path().isEmpty() )
        GTEST_SKIP() << "chromium is not installed (tools/packages/lottie.txt lists it)";
    for ( const char* player : {"lottie.js", "lottie-5.12.2.js"} )
    {
        ASSERT_TRUE(QFile::exists(lottie_peers_dir() + "/" + player))
            << "run tools/setup to fetch the lottie-web players";
        std::vector<MaskCase> cases;
        for ( const MaskCase& c : all_cases() )
            if ( QByteArray(c.lottie_web) == player )
                cases.push_back(c);
        std::vector<QByteArray> files;
        for ( const MaskCase& c : cases )
            files.push_back(c.json);
        const QByteArray page = lottie_web_rows_page(files);

        QTemporaryDir dir;
        QFile::copy(lottie_peers_dir() + "/" + player, dir.filePath("lottie.js"));
        write_file(dir, "masks.html", page);
        LocalHttpServer server(dir.path());
        // The window is never less than 200 high: a smaller one shows nothing.
        const QSize window(200, std::max(int(cases.size()) * 100, 200));
        const QImage shot = chromium_screenshot(server.url("masks.html"), window);
        ASSERT_EQ(shot.size(), window);
        expect_rows_shown(shot, cases, player);
    }
}

// dotlottie-web, with a renderer of its own, draws each file it agrees on as the table says,
// and our export of it the same.
TEST(LottieMasksAndMattesInDotLottie, FilesAndExportsDrawAsTheTableSays)
{
    if ( chromium_path().isEmpty() )
        GTEST_SKIP() << "chromium is not installed (tools/packages/lottie.txt lists it)";
    for ( const char* file : {"dotlottie-web.js", "dotlottie-player.wasm"} )
        ASSERT_TRUE(QFile::exists(lottie_peers_dir() + "/" + file))
            << "run tools/setup to fetch the dotlottie-web player";
    std::vector<MaskCase> cases;
    for ( const MaskCase& c : all_cases() )
        if ( c.dotlottie )
            cases.push_back(c);
    QTemporaryDir dir;
    QByteArray page =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
        "html, body { margin: 0; padding: 0; background: white; overflow: hidden; }"
        "canvas { position: absolute; width: 100px; height: 100px; }"
        "</style></head><body><script type=\"module\">\n"
        "import { DotLottie } from '/dotlottie-web.js';\n"
        "DotLottie.setWasmUrl('/dotlottie-player.wasm');\n"
        "function show(path, x, y) { var canvas = document.createElement('canvas');"
        " canvas.width = 100; canvas.height = 100; canvas.style.left = x + 'px';"
        " canvas.style.top = y + 'px'; document.body.appendChild(canvas);"
        " var player = new DotLottie({canvas: canvas, src: path, autoplay: false, loop: false,"
        " renderConfig: {devicePixelRatio: 1, autoResize: false}});"
        " player.addEventListener('load', function() { player.setFrame(5); }); }\n";
    for ( std::size_t row = 0; row < cases.size(); row++ )
    {
        auto document = import_lottie(cases[row].json);
        write_file(dir, QStringLiteral("f%1.json").arg(row), cases[row].json);
        write_file(dir, QStringLiteral("e%1.json").arg(row),
                   export_lottie(main_comp(document.get())));
        for ( int col = 0; col < 2; col++ )
            page += "show('/" + QByteArray(col ? "e" : "f") + QByteArray::number(int(row)) +
                    ".json', " + QByteArray::number(col * 100) + ", " +
                    QByteArray::number(int(row) * 100) + ");\n";
    }
    page += "</script></body></html>\n";
    for ( const char* file : {"dotlottie-web.js", "dotlottie-player.wasm"} )
        QFile::copy(lottie_peers_dir() + "/" + file, dir.filePath(file));
    write_file(dir, "masks.html", page);
    LocalHttpServer server(dir.path());
    const QSize window(200, std::max(int(cases.size()) * 100, 200));
    const QImage shot = chromium_screenshot(server.url("masks.html"), window);
    ASSERT_EQ(shot.size(), window);
    expect_rows_shown(shot, cases, "dotlottie-web");
}

/// A layer with the given transform ("ks") and shapes over the whole canvas.
QByteArray drawn_layer(const QByteArray& transform_json, const QByteArray& shapes, int ddd = 0)
{
    return file_of(R"([{"ty":4,"ind":1,"nm":"Drawn","ip":0,"op":10,"st":0,"sr":1,"ddd":)" +
                   QByteArray::number(ddd) + R"(,"ks":)" + transform_json + R"(,"shapes":)" +
                   shapes + "}]");
}

/// A square of 80 filled by a red to blue radial gradient from `start` to `end`, its
/// highlight "h" long at "a" degrees.
QByteArray radial_square(const char* start, const char* end, int length, int angle)
{
    return drawn_layer(
        transform(), R"([{"ty":"rc","p":{"k":[50,50]},"s":{"k":[80,80]},"r":{"k":0}},)"
                     R"({"ty":"gf","t":2,"s":{"k":)" +
                         QByteArray(start) + R"(},"e":{"k":)" + end + R"(},"h":{"k":)" +
                         QByteArray::number(length) + R"(},"a":{"k":)" + QByteArray::number(angle) +
                         R"(},"o":{"k":100},"r":1,"g":{"p":2,"k":{"k":[0,1,0,0,1,0,0,1]}}}])");
}

struct DrawnCase
{
    const char* name;
    QByteArray json;
};

// Hand-made files that rlottie and lottie-web draw alike, and so must we, at several frames.
TEST(LottieDrawing, HandMadeFilesDrawAsRlottie)
{
    const QByteArray square = R"([{"ty":"rc","p":{"k":[50,50]},"s":{"k":[60,40]},"r":{"k":0}},)"
                              R"({"ty":"fl","c":{"k":[1,0,0,1]},"o":{"k":100},"r":1}])";
    const DrawnCase cases[] = {
        // The highlight lies along the line from start to end, turned from it by "a".
        {"HighlightAlongTheGradient", radial_square("[50,50]", "[90,50]", 50, 0)},
        {"HighlightTurnedFromTheGradient", radial_square("[50,50]", "[10,50]", 60, 30)},
        {"HighlightBackwards", radial_square("[50,50]", "[90,50]", -60, 45)},
        // A full-length highlight stays just inside the circle.
        {"HighlightAtFullLength", radial_square("[50,50]", "[90,50]", 100, 0)},
        // A layer of a 3D scene drawn flat keeps its turn about z and drops the tilts.
        {"ThreeDimensionalLayerTurnsAboutZ",
         drawn_layer(
             R"({"o":{"k":100},"p":{"k":[50,50,0]},"a":{"k":[50,50,0]},"s":{"k":[100,100,100]},)"
             R"("rx":{"k":0},"ry":{"k":0},"rz":{"a":1,"k":[{"t":0,"s":[20],"o":{"x":[0.3],"y":[0]},)"
             R"("i":{"x":[0.7],"y":[1]}},{"t":9,"s":[70]}]}})",
             square, 1)},
        // A trim over a fill listed above a wide stroke: the fill still covers the stroke's
        // inner half.
        {"TrimmedFillOverItsStroke",
         drawn_layer(transform(),
                     R"([{"ty":"el","p":{"k":[50,50]},"s":{"k":[60,40]}},)"
                     R"({"ty":"fl","c":{"k":[1,0,0,1]},"o":{"k":100},"r":1},)"
                     R"({"ty":"st","c":{"k":[0,0,1,1]},"o":{"k":100},"w":{"k":12},"lc":2,"lj":2},)"
                     R"({"ty":"tm","s":{"k":0},"e":{"k":50},"o":{"k":0},"m":1}])")},
    };
    const std::vector<int> frames{0, 5};
    for ( const DrawnCase& c : cases )
    {
        QStringList messages;
        auto document = import_lottie(c.json, &messages);
        model::Composition* comp = main_comp(document.get());
        ASSERT_TRUE(comp) << c.name;
        EXPECT_EQ(messages, QStringList{}) << c.name;
        QTemporaryDir dir;
        const std::vector<QImage> theirs =
            render_with_rlottie(write_file(dir, "case.json", c.json), QSize(100, 100), frames);
        ASSERT_EQ(theirs.size(), frames.size()) << c.name;
        for ( std::size_t i = 0; i < frames.size(); i++ )
        {
            const ImageDifference diff = compare_images(comp->render_image(frames[i]), theirs[i]);
            EXPECT_LT(diff.mean, 0.01) << c.name << " frame " << frames[i];
            EXPECT_LT(diff.far_pixels, 0.02) << c.name << " frame " << frames[i];
        }
    }
}

/// The alpha of red at a point of a picture laid over white, where the players leave it.
int red_alpha_over_white(const QImage& image, QPoint point)
{
    const QColor color = image.pixelColor(point);
    // Red over white keeps the red channel at 255 and brings green down to 255 - alpha.
    const double green = color.greenF() * color.alphaF() + (1 - color.alphaF());
    return int(std::lround(255 * (1 - green)));
}

struct TranslucentCase
{
    const char* name;
    QByteArray json;
    /// The alpha of red inside the left half the matte or mask covers, and outside it.
    int inside;
    int outside;
    /// Whether rlottie draws it so: it draws a mask at full opacity whatever its "o".
    bool rlottie = true;
};

std::vector<TranslucentCase> translucent_cases()
{
    // A matte layer (or the fill of its shape) at half opacity.
    const auto half_matte = [](int type, const QByteArray& opaque, const QByteArray& half) {
        QByteArray file = matte(type);
        return file_of(file.replace(file.indexOf(opaque), opaque.size(), half));
    };
    const QByteArray layer_opacity = R"("o":{"k":100})";
    const QByteArray fill_opacity = R"("c":{"k":[1,1,1,1]},"o":{"k":100})";
    const QByteArray half_fill = R"("c":{"k":[1,1,1,1]},"o":{"k":50})";
    return {
        {"MatteLayerAtHalf", half_matte(1, layer_opacity, R"("o":{"k":50})"), 128, 0},
        {"InvertedMatteLayerAtHalf", half_matte(2, layer_opacity, R"("o":{"k":50})"), 128, 255},
        {"MatteFillAtHalf", half_matte(1, fill_opacity, half_fill), 128, 0},
        {"InvertedMatteFillAtHalf", half_matte(2, fill_opacity, half_fill), 128, 255},
        {"MaskAtHalf",
         file_of(
             masked({mask("a", false, left_half).replace(R"("o":{"k":100})", R"("o":{"k":50})")})),
         128, 0, false},
    };
}

const QPoint inside_matte(25, 50);
const QPoint outside_matte(75, 50);

// A translucent matte or mask shows the layer as faintly as the players do, inverted the
// complement, and draws the same once exported and read back.
TEST(LottieMattes, TranslucentMattesCoverAsThePlayersDo)
{
    for ( const TranslucentCase& c : translucent_cases() )
    {
        SCOPED_TRACE(c.name);
        auto document = import_lottie(c.json);
        const QImage ours = main_comp(document.get())->render_image(5);
        EXPECT_NEAR(red_alpha_over_white(ours, inside_matte), c.inside, 3);
        EXPECT_NEAR(red_alpha_over_white(ours, outside_matte), c.outside, 3);

        const QByteArray exported = export_lottie(main_comp(document.get()));
        auto again = import_lottie(exported);
        EXPECT_LT(compare_images(main_comp(again.get())->render_image(5), ours).mean, 0.002);

        if ( !c.rlottie )
            continue;
        QTemporaryDir dir;
        for ( const QByteArray& file : {c.json, exported} )
        {
            const std::vector<QImage> theirs =
                render_with_rlottie(write_file(dir, "case.json", file), QSize(100, 100), {5});
            ASSERT_EQ(theirs.size(), 1u);
            // rlottie rounds opacities a little down: half to 125, whole to 251 inverted.
            EXPECT_NEAR(red_alpha_over_white(theirs[0], inside_matte), c.inside, 6);
            EXPECT_NEAR(red_alpha_over_white(theirs[0], outside_matte), c.outside, 6);
        }
    }
}

TEST(LottieMattesInLottieWeb, TranslucentMattesCoverAsTheTableSays)
{
    if ( chromium_path().isEmpty() )
        GTEST_SKIP() << "chromium is not installed (tools/packages/lottie.txt lists it)";
    ASSERT_TRUE(QFile::exists(lottie_peers_dir() + "/lottie.js"))
        << "run tools/setup to fetch the lottie-web players";
    const std::vector<TranslucentCase> cases = translucent_cases();
    std::vector<QByteArray> files;
    for ( const TranslucentCase& c : cases )
        files.push_back(c.json);
    const QByteArray page = lottie_web_rows_page(files);
    QTemporaryDir dir;
    QFile::copy(lottie_peers_dir() + "/lottie.js", dir.filePath("lottie.js"));
    write_file(dir, "translucent.html", page);
    LocalHttpServer server(dir.path());
    const QSize window(200, std::max(int(cases.size()) * 100, 200));
    const QImage shot = chromium_screenshot(server.url("translucent.html"), window);
    ASSERT_EQ(shot.size(), window);
    for ( std::size_t row = 0; row < cases.size(); row++ )
        for ( int col = 0; col < 2; col++ )
        {
            SCOPED_TRACE(std::string(cases[row].name) + (col ? " exported" : ""));
            const QImage cell = shot.copy(col * 100, int(row) * 100, 100, 100);
            EXPECT_NEAR(red_alpha_over_white(cell, inside_matte), cases[row].inside, 3);
            EXPECT_NEAR(red_alpha_over_white(cell, outside_matte), cases[row].outside, 3);
        }
}

TEST(LottieMasks, WarningsComeOncePerFileNamingTheLayer)
{
    QByteArray layers =
        "[" + red_layer(1, R"("masksProperties":[)" + mask("d", false, left_half) + "],") + "," +
        red_layer(2, R"("nm":"Second","masksProperties":[)" + mask("d", false, left_half) + "],") +
        "]";
    layers.replace(R"("nm":"Red",)", "");
    QStringList messages;
    import_lottie(file_of(layers), &messages);
    EXPECT_EQ(messages, QStringList{"W: Layer 1: Mask mode d is not supported, drawn as add"});

    const QByteArray feathered =
        R"({"mode":"a","pt":)" + left_half + R"(,"o":{"k":100},"x":{"k":4},"f":{"k":[3,3]}})";
    messages.clear();
    import_lottie(file_of(masked({feathered, feathered})), &messages);
    EXPECT_EQ(
        messages,
        (QStringList{"W: Red: Mask expansion is not supported, drawn as a stroke around the mask",
                     "W: Red: Mask feather is not supported, drawn with a hard edge"}));
}

struct MaskRow
{
    QByteArray modes;
    /// How many masked layers lie one inside the other.
    int layers;
};

/// Imports a layer of the masks, one outline each, counts the masked layers it nests and
/// checks that the export writes the same masks back.
void expect_nesting(const MaskRow& row, const std::function<QByteArray(int)>& outline_of)
{
    const QByteArray& modes = row.modes;
    SCOPED_TRACE(modes.toStdString());
    QList<QByteArray> masks;
    for ( int i = 0; i < modes.size(); i++ )
        masks.push_back(mask(QByteArray(1, modes[i]).constData(), false, outline_of(i)));
    auto document = import_lottie(file_of(masked(masks)));
    model::Composition* comp = main_comp(document.get());
    ASSERT_EQ(comp->shapes.size(), 1);
    int layers = 0;
    for ( auto layer = qobject_cast<model::Layer*>(comp->shapes[0]);
          layer && layer->mask->mask.get() != model::MaskSettings::NoMask;
          layer = qobject_cast<model::Layer*>(layer->shapes[1]) )
        layers++;
    EXPECT_EQ(layers, row.layers);

    const QJsonObject exported = QJsonDocument::fromJson(export_lottie(comp)).object();
    const QJsonArray written =
        exported["layers"].toArray()[0].toObject()["masksProperties"].toArray();
    QByteArray written_modes;
    for ( const QJsonValue& entry : written )
        written_modes += entry.toObject()["mode"].toString().toLatin1();
    EXPECT_EQ(written_modes, modes);
}

// Masks that take away, one after the other, take away their union: a row of them is one
// inverted layer however long. Exported, the masks come back as they were.
TEST(LottieMasks, SubtractionsInARowShareOneLayer)
{
    const MaskRow rows[] = {{"asss", 2}, {"ssss", 1}, {QByteArray(40, 's'), 1}};
    for ( const MaskRow& row : rows )
        expect_nesting(row, [](int i) { return outline(i % 40, 0, i % 40 + 50, 100); });
}

// Inside a layer of masks, an intersection with a convex outline takes away what lies
// outside it: intersections join the subtractions after that layer in one inverted layer,
// however many. One right after a subtraction that is the first mask has no layer around it
// to bound what lies outside, and nests once.
TEST(LottieMasks, IntersectionsInARowShareOneLayer)
{
    const MaskRow rows[] = {
        {"aii", 2}, {"asiss", 2}, {"aiiss", 2}, {"siii", 3}, {"a" + QByteArray(40, 'i'), 2},
    };
    for ( const MaskRow& row : rows )
        expect_nesting(row, [](int i) { return outline(i % 20, i % 20, 100 - i % 20, 100); });
}

// Outside an outline that goes round once, convex or not, the even-odd rule over a rectangle
// covers what the outline leaves out; so it does in each frame of one that moves and stays
// convex, or that moves as a whole without turning over. Such intersections share one layer;
// one whose edges cross, whose curves bend in, or that moves through shapes it may not keep,
// nests a layer each.
TEST(LottieMasks, IntersectionsWithOutlinesGoingRoundOnceShareOneLayer)
{
    // Its lower edge is a curve whose control points cross: it loops.
    const QByteArray looping =
        R"({"k":{"c":true,"v":[[0,0],[100,0],[100,100],[0,100]],)"
        R"("i":[[0,0],[0,0],[0,0],[160,-60]],"o":[[0,0],[0,0],[-160,-60],[0,0]]}})";
    const QByteArray overshooting = R"(,"o":{"x":[0.3],"y":[1.6]},"i":{"x":[0.7],"y":[1]})";
    struct Case
    {
        const char* name;
        QByteArray shape;
        int layers;
    };
    const Case cases[] = {
        {"concave", notched, 2},
        {"moving, convex all the way", moving(outline(0, 0, 100, 100), outline(10, 10, 90, 90)), 2},
        {"moving, turning inside out", moving(outline(0, 0, 100, 100), outline(100, 0, 0, 100)), 4},
        {"crossing itself", bow, 4},
        {"curving in", curved_in, 2},
        {"curving in and out",
         QByteArray(curved_in).replace("[30,-60]", "[30,40]").replace("[-30,-60]", "[-30,-40]"), 2},
        {"curve looping", looping, 4},
        // Bent in so far that it crosses the upper edge.
        {"curving through the far edge",
         QByteArray(curved_in).replace("[30,-60]", "[30,-140]").replace("[-30,-60]", "[-30,-140]"),
         4},
        {"curving in, moving as a whole",
         moving(curved_in, QByteArray(curved_in).replace("[[0,0],[100,0],[100,100],[0,100]]",
                                                         "[[20,0],[120,0],[120,100],[20,100]]")),
         2},
        {"moving, overshooting",
         moving(outline(0, 0, 100, 100), outline(10, 10, 90, 90), overshooting.constData()), 4},
        {"moving into a concave outline", moving(outline(0, 0, 100, 100), notched), 4},
        {"concave, moving as a whole", moving(notched, notched_moved), 2},
        {"concave, shrinking as a whole",
         moving(notched, polygon({{10, 10}, {60, 10}, {60, 60}, {35, 30}, {10, 60}})), 2},
        // Mirrored, it lies flat on a line halfway.
        {"concave, turning over",
         moving(notched, polygon({{100, 0}, {0, 0}, {0, 100}, {50, 40}, {100, 100}})), 4},
    };
    for ( const Case& test : cases )
    {
        SCOPED_TRACE(test.name);
        expect_nesting({"aiii", test.layers},
                       [&](int i) { return i == 0 ? outline(0, 0, 100, 100) : test.shape; });
    }
}

TEST(LottieMattes, MatteParentedToItsLayerKeepsNoLoop)
{
    auto document = import_lottie(file_of(matte(1, R"("parent":5,)")));
    model::Composition* comp = main_comp(document.get());
    ASSERT_EQ(comp->shapes.size(), 1);
    auto wrapper = qobject_cast<model::Layer*>(comp->shapes[0]);
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper->parent.get(), nullptr);
    EXPECT_EQ(wrapper->mask->mask.get(), model::MaskSettings::Alpha);
    ASSERT_EQ(wrapper->shapes.size(), 2);
    // The matte sits in a group that follows the content's transform.
    auto follow = qobject_cast<model::Group*>(wrapper->shapes[0]);
    ASSERT_TRUE(follow);
    EXPECT_EQ(follow->shapes[0]->name.get(), "Matte");
    EXPECT_EQ(wrapper->shapes[1]->name.get(), "Red");
    EXPECT_EQ(wrapper->docnode_group_color(), QColor(Qt::transparent));
}

// A layer whose "tp" names no matte above it, or one another layer already mattes by,
// draws whole, with a word.
TEST(LottieMattes, MatteNamedByIndexMustBeAFreeMatteAbove)
{
    const QByteArray two_users = matte(1).replace(R"("tt":1,)", R"("tt":1,"tp":4,)");
    const QByteArray cases[] = {
        "[" + red_layer(5, R"("tt":1,"tp":9,)") + "]",
        QByteArray(two_users).insert(two_users.size() - 1,
                                     "," + red_layer(6, R"("tt":1,"tp":4,)", 50)),
    };
    const char* shown[] = {"11111", "11111"};
    const char* layers[] = {"Red", "Red"};
    for ( int i = 0; i < 2; i++ )
    {
        QStringList messages;
        auto document = import_lottie(file_of(cases[i]), &messages);
        EXPECT_EQ(shown_points(main_comp(document.get())->render_image(5)), shown[i]) << i;
        EXPECT_EQ(messages,
                  QStringList{
                      QStringLiteral(
                          "W: %1: Matte layer %2 is not a free matte above, drawn without a matte")
                          .arg(layers[i])
                          .arg(i == 0 ? 9 : 4)})
            << i;
    }
}

// Composited above, lottie-web paints the first copy on top and the model the last: where
// copies overlap (a copy scaled to 60% within the first), that is told once.
TEST(LottieRepeaters, OverlappingCopiesCompositedAboveWarn)
{
    const QString warning =
        "W: Red: Repeater composite above is not supported, later copies drawn on top";
    const std::pair<QByteArray, QStringList> cases[] = {
        {repeated_quarter(2, 0, 0, 60, 100, {}, 1), {warning}},
        {repeated_quarter(2, 0, 0, 60, 100, {}, 2), {}},
        {repeated_quarter(2, 0, 90, 100, 100, {}, 1), {}},
    };
    for ( const auto& [json, expected] : cases )
    {
        QStringList messages;
        import_lottie(json, &messages);
        EXPECT_EQ(messages, expected) << json.toStdString();
    }
}

TEST(LottieEmptyColour, SolidWithoutAReadableColourIsTransparent)
{
    for ( const char* colour : {R"("")", R"("#zz")", "5"} )
    {
        QStringList messages;
        auto document = import_lottie(
            file_of(
                R"([{"ty":1,"ind":1,"nm":"Solid","ip":0,"op":10,"ks":{},"sw":100,"sh":100,"sc":)" +
                QByteArray(colour) + "}]"),
            &messages);
        const QImage image = main_comp(document.get())->render_image(0);
        EXPECT_EQ(image.pixelColor(50, 50).alpha(), 0) << colour;
        ASSERT_EQ(messages.size(), 1) << colour;
        EXPECT_TRUE(messages[0].startsWith("W: Solid: Unreadable colour"))
            << messages[0].toStdString();
    }
    auto document = import_lottie(
        file_of(R"([{"ty":1,"ind":1,"ip":0,"op":10,"ks":{},"sw":100,"sh":100,"sc":"#00ff00"}])"));
    EXPECT_EQ(main_comp(document.get())->render_image(0).pixelColor(50, 50), QColor(0, 255, 0));
}

} // namespace
