/*
 * Saves a small scene as an HTML preview page and checks the text, then plays the page in Chromium
 * where that is installed. The fixture builds one layer with a red rectangle; a test changes the
 * scene or the settings and then calls page(), which saves into memory and returns the page as the
 * scene stands at that moment. Two tests put markup into names and check that it comes out as
 * text.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

#include "editor/core/io/lottie/lottie_html_format.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "lottie_fixture.hpp"
#include "local_http_server.hpp"

using namespace kelvane;
using namespace kelvane::io::lottie;
using namespace kelvane::io::lottie::test;

namespace {

// Each piece leaves a trace to look for: extra script tags, a changed title, an element with the
// id "injected" and an open comment.
const char* const hostile =
    "</script><script>document.title='owned'</script><div id=\"injected\"></div><!--";

class LottieHtml : public ::testing::Test
{
protected:
    LottieHtml()
    {
        s.comp->name.set(QStringLiteral("Animation"));
        layer = s.add_layer(s.comp->shapes);
        s.add<model::Fill>(layer->shapes)->color.set(Qt::red);
        s.add<model::Rect>(layer->shapes)->size.set(QSizeF(50, 50));
    }

    QString page(const QVariantMap& settings = {})
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // A failed save is reported, yet whatever was written is still returned.
        EXPECT_TRUE(format.on_save(buffer, {}, s.comp, settings));
        return QString::fromUtf8(buffer.data());
    }

    SceneDocument s;
    model::Layer* layer;
    LottieHtmlFormat format;
};

TEST_F(LottieHtml, PageLayout)
{
    const QString html = page({{"renderer", "canvas"}});
    EXPECT_TRUE(
        html.startsWith("<!DOCTYPE html>\n<html>\n<head>\n    <meta charset=\"utf-8\" />\n"));
    EXPECT_TRUE(html.contains("    <title>Animation: Lottie HTML Preview</title>\n"));
    EXPECT_TRUE(html.contains("#animation { width: 200px; height: 200px; margin: auto;\n"));
    EXPECT_TRUE(html.contains("    <script "
                              "src='https://cdnjs.cloudflare.com/ajax/libs/bodymovin/5.7.1/"
                              "lottie.js'></script>\n</head>\n"));
    EXPECT_TRUE(html.contains("\n<body>\n<div id=\"animation\"></div>\n\n<script>\n    var "
                              "lottie_json = {\n\"v\": \"5.7.1\",\n"));
    EXPECT_TRUE(html.contains("            renderer: 'canvas',\n"));
    EXPECT_TRUE(html.endsWith("    reload();\n</script>\n</body></html>\n"));
}

TEST_F(LottieHtml, RendererIsOneOfThePlayers)
{
    struct Case
    {
        QVariant setting;
        const char* written;
    };
    // The match is exact, so "CANVAS" is dropped just as the setting with a quote in it is, and
    // the page gets an empty renderer.
    for ( const Case& c : {Case{{}, ""}, Case{"svg", "svg"}, Case{"html", "html"},
                           Case{"svg', x: alert(1), y: '", ""}, Case{"CANVAS", ""}} )
        EXPECT_TRUE(page({{"renderer", c.setting}})
                        .contains(QStringLiteral("renderer: '%1',\n").arg(c.written)))
            << c.setting.toString().toStdString();
}

TEST_F(LottieHtml, DocumentTextCannotLeaveTheScript)
{
    s.comp->name.set(QString::fromUtf8(hostile));
    layer->name.set(QString::fromUtf8(hostile));
    const QString html =
        page({{"player_url", "http://x.invalid/a.js'></script><script>alert(1)</script><x y='"}});
    // The player and the inline script are the page's own two; a third would come from a name or
    // the address.
    EXPECT_EQ(html.count("</script>"), 2);
    EXPECT_EQ(html.count("<script"), 2);
    // Inside a script element this opening changes where HTML looks for the closing tag.
    EXPECT_FALSE(html.contains("<!--"));
    EXPECT_TRUE(html.contains("<title>&lt;/script&gt;"));
    // The quote is escaped as well, because the attribute stands in single quotes.
    EXPECT_TRUE(html.contains("<script src='http://x.invalid/a.js&#39;&gt;&lt;/script&gt;"));
}

TEST_F(LottieHtml, LinkedImagesAreEmbedded)
{
    QTemporaryDir dir;
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(dir.filePath("blue.png")));
    auto bitmap =
        s.document.assets()->images()->values.insert(std::make_unique<model::Bitmap>(&s.document));
    bitmap->filename.set(dir.filePath("blue.png"));
    s.add<model::Image>(s.comp->shapes)->image.set(bitmap);
    const QString html = page();
    EXPECT_TRUE(html.contains("\"p\": \"data:image/png;base64,"));
    // Embedding happens in the written page alone; the bitmap in the document stays a link.
    EXPECT_FALSE(bitmap->embedded());
}

// The page plays in a real browser with the player served locally, and the hostile names
// end up as text, not as elements.
TEST_F(LottieHtml, PlaysInChromium)
{
    if ( chromium_path().isEmpty() )
        GTEST_SKIP() << "chromium is not installed (tools/packages/lottie.txt lists it)";
    ASSERT_TRUE(QFile::exists(lottie_peers_dir() + "/lottie.js"))
        << "run tools/setup to fetch the lottie-web player";
    s.comp->name.set(QString::fromUtf8(hostile));
    layer->name.set(QString::fromUtf8(hostile));

    QTemporaryDir dir;
    QFile::copy(lottie_peers_dir() + "/lottie.js", dir.filePath("lottie.js"));
    // Declared after the folder it serves, so it goes first at the end of the test.
    LocalHttpServer server(dir.path());
    QFile file(dir.filePath("preview.html"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(page({{"renderer", "svg"}, {"player_url", server.url("lottie.js")}}).toUtf8());
    // Closed before the browser asks for it, so that buffered text is on disk.
    file.close();

    const QString dom = chromium_dom(server.url("preview.html"));
    ASSERT_FALSE(dom.isEmpty());
    const qsizetype container = dom.indexOf("<div id=\"animation\"");
    ASSERT_GE(container, 0);
    // Searched from the container on, since a drawing there shows that the player ran; -1 for none
    // fails the check.
    EXPECT_GT(dom.indexOf("<svg", container), container) << dom.left(2000).toStdString();
    EXPECT_FALSE(dom.contains("<div id=\"injected\""));
    EXPECT_TRUE(dom.contains("<title>&lt;/script&gt;&lt;script&gt;document.title='owned'"));
}

} // namespace
