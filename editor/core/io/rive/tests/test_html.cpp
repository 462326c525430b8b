// The preview page: its exact text, and the page playing in Chromium with the Rive runtime
// served locally, drawn like our own renderer draws the composition.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "editor/core/io/rive/rive_html_format.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "lottie_fixture.hpp"
#include "local_http_server.hpp"

using namespace kelvane;
using namespace kelvane::io;
using namespace kelvane::io::lottie::test;

namespace {

// Exercises the HTML export in two ways: by comparing fragments of the generated text, and by
// drawing small scenes in a browser and measuring them against the model's own rendering. Both
// tests get their HTML from one helper that saves a composition into memory, and the scenes come
// from a table of builder functions that each fill a fresh document. The browser test rewrites the
// exported page before serving it, and those rewrites search for exact strings that the text test
// also pins, so a change in the page's wording touches both. The browser test needs Chromium and a
// fetched copy of the runtime; the text test needs neither.
QString rive_peer_dir()
{
    return QStringLiteral(KV_BINARY_DIR "/_deps/rive-peer");
}

// Uses EXPECT rather than ASSERT because gtest's fatal assertions can only return from void
// functions. A failed save is therefore recorded, and the caller still gets whatever was written.
QString page(model::Composition* comp, const QVariantMap& settings = {})
{
    rive::RiveHtmlFormat format;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(format.save(buffer, QStringLiteral("preview.html"), comp, settings));
    return QString::fromUtf8(buffer.data());
}

// The list takes ownership through the unique_ptr, so the returned pointer is only borrowed. The
// downcast holds because the inserted object was just created as a T.
template <class T>
T* add(model::Document& document, model::ObjectListProperty<model::ShapeElement>& list)
{
    return static_cast<T*>(list.insert(std::make_unique<T>(&document), -1));
}

// Builders are plain function pointers, so the lambdas in the table can't capture anything and
// must take all they need from the two arguments.
struct PreviewScene
{
    // Also becomes the page's file name, with spaces turned into underscores, so it should stay
    // unique among the scenes.
    const char* name;
    void (*build)(model::Document&, model::Composition*);
};

const std::vector<PreviewScene> preview_scenes = {
    // Rive draws paths and paints only inside a Shape, which is what groups become.
    {"rectangle",
     [](model::Document& d, model::Composition* c) {
         auto group = add<model::Group>(d, c->shapes);
         add<model::Fill>(d, group->shapes)->color.set(QColor(220, 30, 30));
         auto rect = add<model::Rect>(d, group->shapes);
         rect->position.set(QPointF(90, 110));
         rect->size.set(QSizeF(120, 80));
     }},
    {"rotated group",
     [](model::Document& d, model::Composition* c) {
         auto group = add<model::Group>(d, c->shapes);
         // Anchor and position are equal, so the group turns about (100, 100) without being
         // shifted.
         group->transform->anchor_point.set(QPointF(100, 100));
         group->transform->position.set(QPointF(100, 100));
         group->transform->rotation.set(30);
         add<model::Fill>(d, group->shapes)->color.set(QColor(30, 160, 60));
         auto rect = add<model::Rect>(d, group->shapes);
         rect->position.set(QPointF(100, 100));
         rect->size.set(QSizeF(100, 60));
     }},
    {"stroked ellipse",
     [](model::Document& d, model::Composition* c) {
         auto group = add<model::Group>(d, c->shapes);
         group->transform->position.set(QPointF(20, 10));
         add<model::Fill>(d, group->shapes)->color.set(QColor(40, 60, 220));
         auto stroke = add<model::Stroke>(d, group->shapes);
         stroke->color.set(QColor(0, 0, 0));
         stroke->width.set(8);
         auto ellipse = add<model::Ellipse>(d, group->shapes);
         ellipse->position.set(QPointF(80, 90));
         ellipse->size.set(QSizeF(140, 90));
     }},
    {"curved path and star",
     [](model::Document& d, model::Composition* c) {
         auto group = add<model::Group>(d, c->shapes);
         add<model::Fill>(d, group->shapes)->color.set(QColor(200, 120, 20));
         auto path = add<model::Path>(d, group->shapes);
         math::bezier::Point a(QPointF(20, 180)), b(QPointF(100, 20)), e(QPointF(180, 180));
         // Tangents are absolute coordinates, not offsets: 60 and 140 lie 40 either side of the
         // point's x of 100, at the same y, which gives a level, smooth top.
         b.tan_in = QPointF(60, 20);
         b.tan_out = QPointF(140, 20);
         b.type = math::bezier::Smooth;
         path->shape.set(math::bezier::Bezier({a, b, e}, true));
         path->closed.set(true);
         auto stars = add<model::Group>(d, c->shapes);
         add<model::Fill>(d, stars->shapes)->color.set(QColor(20, 20, 120));
         auto star = add<model::PolyStar>(d, stars->shapes);
         star->position.set(QPointF(100, 130));
         star->outer_radius.set(40);
         star->inner_radius.set(18);
     }},
    {"linear gradient",
     [](model::Document& d, model::Composition* c) {
         // The fill refers to the gradient and the gradient to its colours, so both are first
         // added to the document's assets, which own them.
         auto* colors = d.assets()->gradient_colors()->values.insert(
             std::make_unique<model::GradientColors>(&d), -1);
         colors->colors.set(QGradientStops{{0, QColor(230, 40, 40)}, {1, QColor(40, 40, 230)}});
         auto* gradient =
             d.assets()->gradients()->values.insert(std::make_unique<model::Gradient>(&d), -1);
         gradient->colors.set(colors);
         // The gradient runs from x 20 to x 180, a span of 160 that matches the width of the
         // rectangle below.
         gradient->start_point.set(QPointF(20, 100));
         gradient->end_point.set(QPointF(180, 100));
         auto group = add<model::Group>(d, c->shapes);
         add<model::Fill>(d, group->shapes)->use.set(gradient);
         auto rect = add<model::Rect>(d, group->shapes);
         rect->position.set(QPointF(100, 100));
         rect->size.set(QSizeF(160, 120));
     }},
};

} // namespace

TEST(RiveHtml, PageText)
{
    model::Document document;
    model::Composition* comp = document.assets()->add_comp_no_undo();
    comp->width.set(512);
    comp->height.set(512);
    const QString html = page(comp);
    EXPECT_TRUE(html.contains("<title>"));
    EXPECT_TRUE(html.contains("<script src='https://unpkg.com/@rive-app/canvas@1.0.79'></script>"));
    // 82, 73, 86, 69 are the ASCII codes of "RIVE", the signature that opens the data.
    EXPECT_TRUE(html.contains(
        "\n<body>\n<canvas id=\"animation\" width=\"512\" height=\"512\"></canvas>\n\n<script>\n"
        "    var rive_data = new Uint8Array([82,73,86,69,7,0,0,0,"));
    // The byte list ends in a comma, which JavaScript allows in an array literal without adding an
    // element.
    EXPECT_TRUE(html.endsWith(
        ",]);\n\n    var anim = new rive.Rive({\n        buffer: rive_data,\n"
        "        canvas: document.getElementById(\"animation\"),\n        autoplay: true\n"
        "    });\n</script>\n</body></html>\n"));

    // Bytes past 127 are written as signed numbers: the artboard's float width 512 is 00 00 00 44,
    // and a name with é brings in C3 A9.
    comp->name.set(QString::fromUtf8("\xc3\xa9"));
    // 0xC3 is 195 and 195 - 256 = -61; 0xA9 is 169 and gives -87. Uint8Array wraps values modulo
    // 256, so the player reads the original bytes back.
    EXPECT_TRUE(page(comp).contains(",-61,-87,"));
    // The setting replaces the default script address. Nothing is loaded here, so the address need
    // not answer.
    EXPECT_TRUE(page(comp, {{"player_url", "http://127.0.0.1:1/rive.js"}})
                    .contains("<script src='http://127.0.0.1:1/rive.js'>"));
}

TEST(RiveHtml, PlaysInChromium)
{
    // A missing browser skips the test, while a missing runtime script below fails it.
    if ( chromium_path().isEmpty() )
        GTEST_SKIP() << "chromium is not installed (tools/packages/lottie.txt lists it)";
    ASSERT_TRUE(QFile::exists(rive_peer_dir() + "/rive.js"))
        << "run tools/setup to fetch the Rive runtime";

    // Declared before the server so that it is destroyed after it, and the served files outlast
    // the serving.
    QTemporaryDir dir;
    QFile::copy(rive_peer_dir() + "/rive.js", dir.filePath("rive.js"));
    QFile::copy(rive_peer_dir() + "/rive.wasm", dir.filePath("rive.wasm"));
    LocalHttpServer server(dir.path());

    for ( const PreviewScene& scene : preview_scenes )
    {
        SCOPED_TRACE(scene.name);
        model::Document document;
        model::Composition* comp = document.assets()->add_comp_no_undo();
        comp->width.set(200);
        comp->height.set(200);
        comp->animation->last_frame.set(60);
        scene.build(document, comp);

        // The wasm address has to be set after the runtime script has loaded and before the Rive
        // object is created, so the extra script goes straight after the first tag. The pattern
        // includes the quote that ends the src attribute, so the inline script's closing tag
        // doesn't match.
        QString html = page(comp, {{"player_url", server.url("rive.js")}});
        // The runtime would fetch its engine from the network; the test serves it, puts the
        // canvas in the corner and paints it over white so the shot lines up with ours.
        html.replace(
            "'></script>",
            QStringLiteral(
                "'></script>\n<script>rive.RuntimeLoader.setWasmUrl('%1');</script>\n"
                "<style>body { margin: 0; } #animation { position: absolute; left: 0; top: 0;"
                " margin: 0; background: #fff; }</style>")
                .arg(server.url("rive.wasm")));
        // QString::replace does nothing when the text isn't found, so this string must follow the
        // exported page exactly.
        html.replace("var anim = new rive.Rive({",
                     "var anim = new rive.Rive({\n        onLoadError: function() { document.title "
                     "= 'load error'; },");
        const QString file_name =
            QStringLiteral("%1.html").arg(QString::fromLatin1(scene.name).replace(' ', '_'));
        QFile file(dir.filePath(file_name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(html.toUtf8());
        // Closing flushes the page to disk before the browser asks for it.
        file.close();

        QImage shot = chromium_screenshot(server.url(file_name), QSize(300, 300));
        ASSERT_FALSE(shot.isNull());
        // The window is larger than the canvas, which sits at the top left, so this crop keeps
        // exactly the 200 by 200 composition.
        shot = shot.copy(0, 0, 200, 200);
        // No scene has keyframes, so frame 0 matches the autoplaying page whenever the shot is
        // taken.
        QImage ours = comp->render_image(0, QSize(200, 200), Qt::white);
        ImageDifference diff = compare_images(shot, ours);
        std::printf("%s: mean %.4f far %.4f\n", scene.name, diff.mean, diff.far_pixels);
        // Antialiasing differs along edges only.
        EXPECT_LT(diff.mean, 0.02) << diff.far_pixels;
        EXPECT_LT(diff.far_pixels, 0.02) << diff.mean;
        // Not blank: the shapes' colours are there.
        int coloured = 0;
        // Sampling every fourth pixel gives 50 by 50 = 2500 points. A fully visible 120 by 80
        // rectangle covers about 30 by 20 = 600 of them, well over the limit of 100.
        for ( int y = 0; y < 200; y += 4 )
            for ( int x = 0; x < 200; x += 4 )
                if ( QColor(shot.pixel(x, y)) != QColor(Qt::white) )
                    ++coloured;
        EXPECT_GT(coloured, 100);
        // HasFailure covers the whole test so far, so once one scene fails, the images of later
        // scenes are saved too.
        if ( HasFailure() )
        {
            // Written to the system's temporary directory because the test's own one is deleted at
            // the end. The page name keeps its extension, as in rive-rotated_group.html.png.
            shot.save(QDir::temp().filePath(QStringLiteral("rive-%1.png").arg(file_name)));
            ours.save(QDir::temp().filePath(QStringLiteral("rive-ours-%1.png").arg(file_name)));
        }
    }
}
