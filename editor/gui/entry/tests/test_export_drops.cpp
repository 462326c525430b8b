// What each writer leaves out of a file, through the program's command line: an export keeps
// what its format holds, drawn as the document is once read back, and tells once what it
// cannot write, however often it occurs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <QDir>
#include <QFile>
#include <QImage>

#include "cli_fixture.hpp"

namespace kelvane::gui::test {

namespace {

/// A side × side Lottie animation of 30 frames at 30 fps: one layer centred on the page whose
/// group holds shapes (items of its "it" list, first on top) and a transform.
QByteArray lottie_of(const QByteArray& shapes, int side = 200)
{
    const QByteArray size = QByteArray::number(side);
    const QByteArray centre = QByteArray::number(side / 2);
    return R"({"v":"5.7.0","fr":30,"ip":0,"op":30,"w":)" + size + R"(,"h":)" + size +
           R"(,"layers":[{"ty":4,"ind":1,)"
           R"("ip":0,"op":30,"st":0,"sr":1,"ks":{"p":{"a":0,"k":[)" +
           centre + "," + centre +
           R"(,0]}},"shapes":[)"
           R"({"ty":"gr","it":[)" +
           shapes + R"(,{"ty":"tr","p":{"a":0,"k":[0,0]}}]}]}]})";
}

const QByteArray rect = R"({"ty":"rc","p":{"a":0,"k":[0,0]},"s":{"a":0,"k":[80,60]},)"
                        R"("r":{"a":0,"k":0}})";
const QByteArray red_fill = R"({"ty":"fl","c":{"a":0,"k":[1,0,0,1]},"o":{"a":0,"k":100},"r":1})";
const QByteArray star = R"({"ty":"sr","sy":1,"p":{"a":0,"k":[0,0]},"or":{"a":0,"k":60},)"
                        R"("ir":{"a":0,"k":15},"os":{"a":0,"k":0},"is":{"a":0,"k":0},)"
                        R"("r":{"a":0,"k":0},"pt":{"a":0,"k":5}})";

/// A star of a thousand points (two thousand vertices), and a repeater asking for a billion
/// copies of what is above it.
const QByteArray many_pointed_star =
    R"({"ty":"sr","sy":1,"p":{"a":0,"k":[0,0]},"or":{"a":0,"k":60},)"
    R"("ir":{"a":0,"k":15},"os":{"a":0,"k":0},"is":{"a":0,"k":0},)"
    R"("r":{"a":0,"k":0},"pt":{"a":0,"k":1000}})";
const QByteArray billion_copies =
    R"({"ty":"rp","c":{"a":0,"k":1000000000},"o":{"a":0,"k":0},"m":1,"tr":{"ty":"tr",)"
    R"("p":{"a":0,"k":[1,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},)"
    R"("r":{"a":0,"k":0},"so":{"a":0,"k":100},"eo":{"a":0,"k":100}}})";

/// A stroke joined by miters cut at limit times its width.
QByteArray mitred_stroke(int limit)
{
    return R"({"ty":"st","c":{"a":0,"k":[0,0,1,1]},"o":{"a":0,"k":100},"w":{"a":0,"k":8},)"
           R"("lc":2,"lj":1,"ml":)" +
           QByteArray::number(limit) + "}";
}

const QByteArray zig_zag = R"({"ty":"zz","r":{"a":0,"k":5},"s":{"a":0,"k":4},"pt":{"a":0,"k":1}})";

/// Keyframes of a property from start at frame 0 to end at frame 30, eased or held.
QByteArray keyed(const QByteArray& start, const QByteArray& end, bool hold = false)
{
    return R"({"a":1,"k":[{"t":0,"s":)" + start +
           R"(,"o":{"x":[0.4],"y":[0]},"i":{"x":[0.6],"y":[1]},"h":)" + (hold ? "1" : "0") +
           R"(},{"t":30,"s":)" + end + "}]}";
}

/// Mean difference of the grey levels, 0 (same) to 1, of two pictures of one size.
double grey_difference(const QImage& a, const QImage& b)
{
    if ( a.size() != b.size() || a.isNull() )
        return 1;
    double total = 0;
    for ( int y = 0; y < a.height(); y++ )
        for ( int x = 0; x < a.width(); x++ )
            total += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) / 255.;
    return total / (double(a.width()) * a.height());
}

/// The lines of a run's messages that are warnings.
QStringList warnings_of(const RunResult& run)
{
    return run.err.split(u'\n').filter(QStringLiteral("Warning: "));
}

struct Case
{
    const char* name;
    /// Writes the input, named input, into the sandbox.
    std::function<void(const Sandbox&, const QString&)> write;
    const char* input;
    const char* output;
    /// The warnings the export gives, one line each; it gives no other.
    QStringList told;
    /// The frame at which what is read back draws as the input, or -1 where the drawing
    /// loses what was told.
    int alike_at;
};

/// A Lottie animation with one pre-composition asset named Inner (holding a red rectangle);
/// shown says whether a layer of the main composition shows it.
QByteArray lottie_with_inner(bool shown)
{
    const QByteArray shape_layer =
        R"({"ty":4,"ind":1,"ip":0,"op":30,"st":0,"sr":1,"ks":{"p":{"a":0,"k":[100,100,0]}},)"
        R"("shapes":[{"ty":"gr","it":[)" +
        rect + "," + red_fill + R"(,{"ty":"tr","p":{"a":0,"k":[0,0]}}]}]})";
    const QByteArray precomp_layer =
        R"({"ty":0,"ind":1,"refId":"inner","w":200,"h":200,"ip":0,"op":30,"st":0,"sr":1,)"
        R"("ks":{}})";
    return R"({"v":"5.7.0","fr":30,"ip":0,"op":30,"w":200,"h":200,)"
           R"("assets":[{"id":"inner","nm":"Inner","layers":[)" +
           shape_layer + R"(]}],"layers":[)" + (shown ? precomp_layer : shape_layer) + "]}";
}

auto lottie_input(const QByteArray& shapes)
{
    return [shapes](const Sandbox& box, const QString& name) {
        ASSERT_TRUE(write_text_file(box.path(name), lottie_of(shapes)));
    };
}

} // namespace

TEST(CommandLine, ExportsKeepWhatTheirFormatHoldsAndTellOnceWhatTheyDrop)
{
    const QByteArray eased_offset =
        R"({"ty":"op","a":)" + keyed("[0]", "[12]") + R"(,"lj":1,"ml":{"a":0,"k":4}})";
    const QByteArray held_fill =
        R"({"ty":"fl","c":)" + keyed("[1,0,0,1]", "[0,1,0,1]", true) + R"(,"o":{"a":0,"k":100}})";
    const std::vector<Case> cases = {
        // Painted by a fill above it, the outline was eased from one keyframe's to the next.
        {"an eased offset path in SVG",
         lottie_input(red_fill + "," + eased_offset + "," + rect),
         "offset.json",
         "offset.svg",
         {},
         12},
        // Read back, a colour held to the last frame was eased into the next one.
        {"a held colour in SVG",
         lottie_input(rect + "," + held_fill),
         "held.json",
         "held.svg",
         {},
         20},
        {"two zig-zags in an Android drawable",
         lottie_input(star + "," + zig_zag + "," + zig_zag + "," + mitred_stroke(4)),
         "zig.json",
         "zig.xml",
         {QStringLiteral("Warning: Zig Zag are not supported")},
         -1},
        {"two zig-zags in Rive",
         lottie_input(star + "," + zig_zag + "," + zig_zag + "," + mitred_stroke(4)),
         "zig.json",
         "zig.riv",
         {QStringLiteral("Warning: Zig Zag is not exported to Rive")},
         -1},
        // The limit was dropped without a word.
        {"two miter limits Rive lacks and one it has",
         lottie_input(star + "," + mitred_stroke(12) + "," + mitred_stroke(1) + "," +
                      mitred_stroke(4)),
         "mitred.json",
         "mitred.riv",
         {QStringLiteral("Warning: Miter limits are not exported to Rive; miter joins are cut "
                         "at four times the stroke width")},
         -1},
        {"a miter limit in the native format",
         lottie_input(star + "," + mitred_stroke(12)),
         "mitred.json",
         "mitred.deru",
         {},
         0},
        // The text along a curve was written on a line at the top of the page.
        {"a text along a moving path in Lottie",
         [](const Sandbox& box, const QString& name) {
             box.write_text_document(name, 200, 200, 60);
         },
         "text.deru",
         "text.json",
         {QStringLiteral("Warning: Text along a path is written as it lies at the current "
                         "frame: its movement along the path is lost")},
         0},
        // A count of a few bytes asked the writer for a billion copies: hours, gigabytes.
        {"a repeater of a billion copies in SVG",
         lottie_input(many_pointed_star + "," + red_fill + "," + billion_copies), "rep.json",
         "rep.svg",
         {QStringLiteral("Warning: Layer 1: Repeater composite above is not supported, later "
                         "copies drawn on top"),
          QStringLiteral("Warning: Repeater: only 1000 of its 1000000000 copies are written, as "
                         "many as are drawn")},
         -1},
        // A file of one composition holds the compositions it shows; the others were gone
        // without a word.
        {"a composition shown by a layer in SVG",
         [](const Sandbox& box, const QString& name) {
             ASSERT_TRUE(write_text_file(box.path(name), lottie_with_inner(true)));
         },
         "shown.json", "shown.svg", {}, 10},
        {"a composition nothing shows in SVG",
         [](const Sandbox& box, const QString& name) {
             ASSERT_TRUE(write_text_file(box.path(name), lottie_with_inner(false)));
         },
         "unused.json", "unused.svg",
         {QStringLiteral("Warning: Compositions not written (a SVG file holds one composition "
                         "and those it shows): Inner")},
         10},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        Sandbox box;
        ASSERT_NO_FATAL_FAILURE(c.write(box, QString::fromLatin1(c.input)));
        const RunResult exported = box.run({c.input, "-o", c.output});
        ASSERT_EQ(exported.exit_code, 0) << exported.err.toStdString();
        EXPECT_EQ(warnings_of(exported), c.told) << exported.err.toStdString();
        if ( c.alike_at < 0 )
            continue;
        const QString frame = QString::number(c.alike_at);
        for ( const RunResult& run :
              box.run_all({{{}, {c.input, "-r", "input.png", "--frame", frame}},
                           {{}, {c.output, "-r", "output.png", "--frame", frame}}}) )
            ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
        EXPECT_LT(grey_difference(QImage(box.path("input.png")), QImage(box.path("output.png"))),
                  0.002);
    }
}

TEST(CommandLine, RendersToPicturesWithoutTransparencyTellItOnce)
{
    // A rectangle as large as a page of side pixels, filled at an opacity going from opaque.
    const auto page = [](int side, const QByteArray& opacity) {
        const QByteArray size = QByteArray::number(side);
        return lottie_of(R"({"ty":"rc","p":{"a":0,"k":[0,0]},"s":{"a":0,"k":[)" + size + "," +
                             size +
                             R"(]},"r":{"a":0,"k":0}},{"ty":"fl","c":{"a":0,"k":[1,0,0,1]},)"
                             R"("o":)" +
                             opacity + "}",
                         side);
    };
    const QByteArray transparent = lottie_of(rect + "," + red_fill);
    const QByteArray opaque = page(200, R"({"a":0,"k":100})");
    // Large frames, which go to the workers once the first has taken its time: only those
    // after the first are transparent.
    const QByteArray fading = page(800, keyed("[100]", "[50]"));
    const auto told = [](const char* format) {
        return QStringList{QStringLiteral("Warning: %1 keeps no transparency: the output is "
                                          "black where the animation is transparent")
                               .arg(QLatin1String(format))};
    };
    struct Render
    {
        const char* name;
        const QByteArray& input;
        QStringList arguments;
        QStringList told;
        /// The files written, frames of "out" or the one picture asked for.
        int files;
    };
    const std::vector<Render> cases = {
        {"one frame in JPEG", transparent, {"-r", "out.jpg"}, told("JPG"), 1},
        {"every frame in JPEG", transparent, {"-r", "out.jpg", "--frame", "all"}, told("JPG"), 30},
        {"every frame in BMP", transparent, {"-r", "out.bmp", "--frame", "all"}, told("BMP"), 30},
        {"one frame in PPM",
         transparent,
         {"-r", "out.img", "--render-format", "ppm"},
         told("PPM"),
         1},
        {"every frame in PNG", transparent, {"-r", "out.png", "--frame", "all"}, {}, 30},
        {"opaque frames in JPEG", opaque, {"-r", "out.jpg", "--frame", "all"}, {}, 30},
        {"frames turning transparent in JPEG",
         fading,
         {"-r", "out.jpg", "--frame", "all"},
         told("JPG"),
         30},
    };
    for ( const Render& c : cases )
    {
        SCOPED_TRACE(c.name);
        Sandbox box;
        ASSERT_TRUE(write_text_file(box.path("in.json"), c.input));
        const RunResult run = box.run(QStringList{"in.json"} + c.arguments);
        ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
        EXPECT_EQ(warnings_of(run), c.told) << run.err.toStdString();
        EXPECT_EQ(QDir(box.path(".")).entryList({"out*"}, QDir::Files).size(), c.files);
    }
}

TEST(CommandLine, LottieImportTellsOnceWhatItDrawsOtherwise)
{
    // The animation of lottie_of with members added to its layer and to the animation itself.
    const auto with = [](const QByteArray& layer, const QByteArray& animation = {},
                         const QByteArray& shapes = rect + "," + red_fill) {
        QByteArray lottie = lottie_of(shapes);
        lottie.replace(R"("ind":1,)", R"("ind":1,)" + layer);
        return lottie.replace(R"({"v":"5.7.0",)", R"({"v":"5.7.0",)" + animation);
    };
    const auto told = [](const char* message) {
        return QStringLiteral("Warning: Layer 1: ") + QLatin1String(message);
    };
    const QByteArray multiplied_rect =
        QByteArray(rect).replace(R"({"ty":"rc",)", R"({"ty":"rc","bm":1,)");
    const QByteArray rect_by_expression =
        QByteArray(rect).replace(R"("k":[80,60]})", R"("k":[80,60],"x":"value"})");
    const QByteArray dashed_stroke =
        QByteArray(mitred_stroke(4))
            .replace(R"("lc":2,)", R"("lc":2,"d":[{"n":"d","v":{"a":0,"k":6}}],)");
    // A glyph of the letter A of the font of text_animation: a square.
    const QByteArray glyph =
        R"({"ch":"A","size":60,"style":"Book","w":80,"fFamily":"DejaVu Sans","data":{"shapes":[)"
        R"({"ty":"gr","it":[{"ty":"sh","ks":{"a":0,"k":{"i":[[0,0],[0,0],[0,0],[0,0]],)"
        R"("o":[[0,0],[0,0],[0,0],[0,0]],"v":[[0,0],[0,-70],[70,-70],[70,0]],"c":true}}}]}]}})";
    // A text layer of "AA", grouped by words and anchored off its letters, in an animation
    // with members added.
    const auto text_animation = [](const QByteArray& animation) {
        return R"({"v":"5.7.0","fr":30,"ip":0,"op":30,"w":200,"h":200,)" + animation +
               R"("fonts":{"list":[{"fName":"Sans","fFamily":"DejaVu Sans","fStyle":"Book"}]},)"
               R"("layers":[{"ty":5,"ind":1,"ip":0,"op":30,"st":0,"sr":1,)"
               R"("ks":{"p":{"a":0,"k":[20,120,0]}},"t":{"d":{"k":[{"t":0,"s":{"t":"AA",)"
               R"("s":60,"f":"Sans","fc":[0,0,0]}}]},"p":{},"m":{"g":2,"a":{"a":0,"k":[50,-50]}},)"
               R"("a":[]}}]})";
    };
    // The rotations of a 3D layer: tilted about x, oriented about x, turned in the plane.
    const auto turned_3d = [](int tilt, int orientation) {
        return R"("rx":{"a":0,"k":)" + QByteArray::number(tilt) +
               R"(},"ry":{"a":0,"k":0},"rz":{"a":0,"k":30},"or":{"a":0,"k":[)" +
               QByteArray::number(orientation) + ",0,0]}";
    };
    // A layer of a 3D animation, with members added to the layer and to the animation.
    const auto layer_3d = [&](int tilt, int orientation, const QByteArray& layer = {},
                              const QByteArray& animation = {}) {
        return with(R"("ddd":1,)" + layer, R"("ddd":1,)" + animation)
            .replace(R"("ks":{"p":)", R"("ks":{)" + turned_3d(tilt, orientation) + R"(,"p":)");
    };
    struct Import
    {
        const char* name;
        QByteArray input;
        QStringList told;
    };
    const std::vector<Import> cases = {
        {"values that mean the default", with(R"("bm":0,"ef":[],)", R"("markers":[],)"), {}},
        {"a hidden layer's blend mode", with(R"("bm":2,"hd":true,)"), {}},
        {"a blend mode of the layer and of a shape",
         with(R"("bm":1,)", {}, multiplied_rect + "," + red_fill),
         {told("Blend mode multiply is not supported, drawn as normal")}},
        {"effects, of which one draws",
         with(R"("ef":[{"ty":25,"nm":"Drop Shadow","en":1},{"ty":5,"nm":"Slider","en":1},)"
              R"({"ty":29,"nm":"Blur","en":0},{"ty":20,"nm":"Tint","en":false}],)"),
         {told("Effect Drop Shadow is not supported, drawn without it")}},
        {"an expression",
         with({}, {}, rect_by_expression + "," + red_fill),
         {told("Expressions are not supported, drawn without them")}},
        {"a skew",
         with({}).replace(R"("ks":{"p":)", R"("ks":{"sk":{"a":0,"k":15},"p":)"),
         {told("Skew is not supported, drawn without it")}},
        {"a dashed stroke",
         with({}, {}, rect + "," + dashed_stroke),
         {told("Dashed strokes are not supported, drawn solid")}},
        {"markers",
         with({}, R"("markers":[{"tm":0,"cm":"start","dr":0}],)"),
         {QStringLiteral("Warning: Markers are not supported, left out")}},
        {"a text of the file's own glyphs",
         text_animation(R"("chars":[)" + glyph + "],"),
         {told("The file's own glyph shapes are not used, text is drawn in the font it names")}},
        // Grouping and anchors serve only text animators.
        {"a text grouped and anchored, without glyphs", text_animation({}), {}},
        {"glyphs and no text", with({}, R"("chars":[)" + glyph + "],"), {}},
        {"a 3D layer tilted", layer_3d(60, 0), {told("3D rotation is not supported, drawn flat")}},
        {"a 3D layer tilted by its orientation",
         layer_3d(0, 60),
         {told("3D rotation is not supported, drawn flat")}},
        // Drawn flat, the players show neither depth nor motion blur, nor fill slots.
        {"a 3D layer turned in its plane, deep, blurred by motion and with slots",
         layer_3d(0, 0, R"("mb":true,)",
                  R"("motion_blur":{"sfr":4,"sa":0,"sp":180,"asl":1},)"
                  R"("slots":{"o":{"p":{"a":0,"k":20}}},)")
             .replace(R"(,0]}},"shapes")", R"(,-500]}},"shapes")")
             .replace(R"("o":{"a":0,"k":100},"r":1})", R"("o":{"a":0,"k":100,"sid":"o"},"r":1})"),
         {}},
    };
    const auto convert = [](const Sandbox& box, const QString& input) {
        const RunResult run = box.run({input, "-o", "out.json"});
        EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
        EXPECT_TRUE(QFile::exists(box.path("out.json")));
        return run;
    };
    for ( const Import& c : cases )
    {
        SCOPED_TRACE(c.name);
        Sandbox box;
        ASSERT_TRUE(write_text_file(box.path("in.json"), c.input));
        const RunResult run = convert(box, "in.json");
        EXPECT_EQ(warnings_of(run), c.told) << run.err.toStdString();
    }

    // Files made by designers: one that holds nothing the model draws otherwise, one that does.
    const std::vector<std::pair<const char*, QStringList>> real = {
        {"gift.json", {}},
        {"earnTask.json",
         {QStringLiteral("Warning: Markers are not supported, left out"),
          QStringLiteral(
              "Warning: Circle: Effect Drop Shadow is not supported, drawn without it")}},
    };
    for ( const auto& [name, expected] : real )
    {
        SCOPED_TRACE(name);
        Sandbox box;
        const QString path = QStringLiteral(KV_LOTTIE_REAL_DIR "/") + QLatin1String(name);
        ASSERT_TRUE(QFile::exists(path)) << "run tools/setup to fetch " << path.toStdString();
        EXPECT_EQ(warnings_of(convert(box, path)), expected);
    }
}

} // namespace kelvane::gui::test
