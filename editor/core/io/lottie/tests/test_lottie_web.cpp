#include <gtest/gtest.h>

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

/// A page that shows every scene at each of its frames, one row per scene, each cell a
/// paused lottie-web player, so one browser run covers every comparison.
QByteArray grid_page(const std::vector<std::pair<const Scene*, QByteArray>>& exports)
{
    QByteArray page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
                      "html, body { margin: 0; padding: 0; background: white; overflow: hidden; }"
                      "div { position: absolute; width: 200px; height: 200px; }"
                      "</style><script src=\"/lottie.js\"></script></head><body><script>\n";
    for ( std::size_t row = 0; row < exports.size(); row++ )
    {
        page += "var data" + QByteArray::number(row) + " = " +
                QByteArray(exports[row].second).replace('<', "\\u003c") + ";\n";
        const auto& frames = exports[row].first->frames;
        for ( std::size_t col = 0; col < frames.size(); col++ )
        {
            page += "(function() { var div = document.createElement('div'); div.style.left = '" +
                    QByteArray::number(int(col) * cell) + "px'; div.style.top = '" +
                    QByteArray::number(int(row) * cell) +
                    "px'; document.body.appendChild(div); var anim = "
                    "lottie.loadAnimation({container: div, "
                    "renderer: 'svg', loop: false, autoplay: false, animationData: "
                    "JSON.parse(JSON.stringify(data" +
                    QByteArray::number(row) + "))}); anim.goToAndStop(" +
                    QByteArray::number(frames[col]) + ", true); })();\n";
        }
    }
    return page + "</script></body></html>\n";
}

// lottie-web, the player the format is written for, draws our exports as we draw the
// documents: mean channel difference below 1.5%, fewer than 3% of the pixels further apart
// than a quarter of the range (edges are antialiased differently).
TEST(LottieWeb, AgreesWithOurRendering)
{
    if ( chromium_path().isEmpty() )
        GTEST_SKIP() << "chromium is not installed (tools/packages/lottie.txt lists it)";
    ASSERT_TRUE(QFile::exists(lottie_peers_dir() + "/lottie.js"))
        << "run tools/setup to fetch the lottie-web player";

    QTemporaryDir dir;
    QFile::copy(lottie_peers_dir() + "/lottie.js", dir.filePath("lottie.js"));
    std::vector<std::unique_ptr<SceneDocument>> documents;
    std::vector<std::pair<const Scene*, QByteArray>> exports;
    std::size_t columns = 0;
    for ( const Scene& scene : scenes() )
    {
        documents.push_back(std::make_unique<SceneDocument>());
        scene.build(*documents.back());
        exports.emplace_back(&scene, export_lottie(documents.back()->comp));
        columns = std::max(columns, scene.frames.size());
    }
    QFile page(dir.filePath("grid.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(grid_page(exports));
    page.close();

    LocalHttpServer server(dir.path());
    const QSize window(int(columns) * cell, int(exports.size()) * cell);
    QImage shot = chromium_screenshot(server.url("grid.html"), window);
    ASSERT_FALSE(shot.isNull());
    ASSERT_EQ(shot.size(), window);

    for ( std::size_t row = 0; row < exports.size(); row++ )
    {
        const Scene& scene = *exports[row].first;
        for ( std::size_t col = 0; col < scene.frames.size(); col++ )
        {
            QImage theirs = shot.copy(int(col) * cell, int(row) * cell, cell, cell);
            QImage ours = documents[row]->comp->render_image(scene.frames[col]);
            ImageDifference diff = compare_images(ours, theirs);
            if ( qEnvironmentVariableIsSet("KV_SAVE_RENDERS") )
                theirs.save(QStringLiteral("/tmp/%1_%2_web.png")
                                .arg(scene.name.c_str())
                                .arg(scene.frames[col]));
            EXPECT_LT(diff.mean, 0.015) << scene.name << " frame " << scene.frames[col];
            EXPECT_LT(diff.far_pixels, 0.03) << scene.name << " frame " << scene.frames[col];
        }
    }
}

} // namespace
