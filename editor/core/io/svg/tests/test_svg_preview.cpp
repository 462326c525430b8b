// The HTML preview page and the SVG clipboard form.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>

#include "editor/core/io/tests/log_capture.hpp"
#include "editor/core/io/html/html_head.hpp"
#include "editor/core/io/io_registry.hpp"
#include "editor/core/io/svg/svg_html_format.hpp"
#include "editor/core/io/svg/svg_mime.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"

using namespace kelvane;
using namespace kelvane::model;

namespace {

// Shared scene for the tests: a 512 by 512 composition running to frame 60, with one layer that
// holds a fill and a moving rectangle. The raw pointers are only views of objects handed over to
// the document's tree, so they must not be deleted here or used after the Drawing is gone.
struct Drawing
{
    Drawing()
    {
        comp = document.assets()->add_comp_no_undo();
        comp->name.set(QStringLiteral("Dot"));
        comp->width.set(512);
        comp->height.set(512);
        comp->get_animation()->last_frame.set(60);
        layer = static_cast<Layer*>(comp->shapes.insert(std::make_unique<Layer>(&document), -1));
        layer->get_animation()->last_frame.set(60);
        fill = static_cast<Fill*>(layer->shapes.insert(std::make_unique<Fill>(&document), -1));
        fill->color.set(QColor(200, 30, 60));
        // Has to come after the layer is assigned, because add_rect inserts through that member.
        rect = add_rect({100, 100});
        // The two keyframes move x from 100 to 400 over 60 frames. Without them the preview test
        // would find no <animate, and the clipboard test's check that there is none would prove
        // nothing.
        rect->position.set_keyframe(0, QPointF(100, 100));
        rect->position.set_keyframe(60, QPointF(400, 100));
    }

    // Adds an 80 by 60 rectangle with a fixed position to the same layer, beside the shared fill.
    // The paste test compares against this size.
    Rect* add_rect(QPointF pos)
    {
        auto r = static_cast<Rect*>(layer->shapes.insert(std::make_unique<Rect>(&document), -1));
        r->position.set(pos);
        r->size.set(QSizeF(80, 60));
        return r;
    }

    Document document{QString()};
    Composition* comp;
    Layer* layer;
    Fill* fill;
    Rect* rect;
};

// Finds the serializer by its slug and returns the registry's own object, not a copy. The
// static_cast is unchecked, so it relies on the slug "svg" belonging to an SvgMime. A missing
// entry throws, which fails the calling test instead of handing it a null reference.
io::svg::SvgMime& registered_mime()
{
    for ( io::mime::MimeSerializer* serializer : io::IoRegistry::instance().serializers() )
        if ( serializer->slug() == QLatin1String("svg") )
            return *static_cast<io::svg::SvgMime*>(serializer);
    throw std::runtime_error("the SVG clipboard form is not registered");
}

} // namespace

TEST(SvgPreview, PageWrapsTheAnimatedDrawingInTheSharedHead)
{
    Drawing d;
    io::svg::SvgHtmlFormat format;
    QBuffer buffer;
    ASSERT_TRUE(format.save(buffer, QStringLiteral("preview.html"), d.comp, {}));
    const QByteArray page = buffer.data();

    const QByteArray head = io::html_head(&format, d.comp, {});
    // Fatal on a mismatch, since the body below is cut off at head.size() and would start at the
    // wrong byte.
    ASSERT_TRUE(page.startsWith(head));
    EXPECT_TRUE(head.contains("<title>Dot: SVG Preview</title>"));
    EXPECT_TRUE(head.contains("width: 512px; height: 512px;"));
    const QByteArray body = page.mid(head.size());
    // Either opening passes: the drawing may begin with an XML declaration or directly with its
    // svg element.
    EXPECT_TRUE(body.startsWith("<body><div id='animation'><?xml") ||
                body.startsWith("<body><div id='animation'><svg"))
        << body.left(80).constData();
    EXPECT_TRUE(body.endsWith("</div></body></html>"));
    EXPECT_TRUE(body.contains("<animate"));
    EXPECT_TRUE(body.contains("\n    ")) << "the drawing is indented";

    // Not a format of the registry: dialogs and the command line never offer it.
    for ( io::ImportExport* registered : io::IoRegistry::instance().exporters() )
        EXPECT_NE(registered->slug(), QLatin1String("svg_html"));
}

TEST(SvgPreview, DeviceThatRefusesBytesFailsThePreview)
{
    Drawing d;
    io::svg::SvgHtmlFormat format;
    QBuffer read_only;
    // A QBuffer opened read-only rejects every write, so on_save has to notice the failure and
    // return false.
    read_only.open(QIODevice::ReadOnly);
    EXPECT_FALSE(format.on_save(read_only, QString(), d.comp, {}));
}

TEST(SvgClipboard, CopiedNodesAreStillSvgAtTheCurrentTime)
{
    Drawing d;
    io::svg::SvgMime& mime = registered_mime();
    EXPECT_EQ(mime.mime_types(), QStringList{QStringLiteral("image/svg+xml")});

    // The rectangle is animated, yet its copy must hold a still. A lone shape also carries no
    // viewBox, title or indentation, unlike the composition copied below.
    const QString one = QString::fromUtf8(mime.serialize({d.rect}));
    EXPECT_TRUE(one.contains(QLatin1String("<rect")));
    EXPECT_FALSE(one.contains(QLatin1String("<animate")));
    EXPECT_FALSE(one.contains(QLatin1String("viewBox")));
    EXPECT_FALSE(one.contains(QLatin1String("<title")));
    EXPECT_FALSE(one.contains(QLatin1String("\n ")));

    const QString comp = QString::fromUtf8(mime.serialize({d.comp}));
    EXPECT_TRUE(comp.contains(QLatin1String("viewBox=\"0 0 512 512\"")));
    EXPECT_TRUE(comp.contains(QLatin1String("<title>Dot</title>")));
    EXPECT_FALSE(comp.contains(QLatin1String("<animate")));

    Rect* second = d.add_rect({300, 300});
    // Two selected shapes must share one SVG document: two <rect but a single <defs, not two
    // drawings joined end to end.
    const QString two = QString::fromUtf8(mime.serialize({d.rect, second}));
    EXPECT_EQ(two.count(QLatin1String("<rect")), 2);
    EXPECT_EQ(two.count(QLatin1String("<defs")), 1);

    QMimeData data;
    mime.to_mime_data(data, {d.rect});
    // The text in one was taken before the second rectangle joined the layer, so equality also
    // shows that an unselected sibling leaves the copy unchanged.
    EXPECT_EQ(data.data(QStringLiteral("image/svg+xml")), one.toUtf8());
}

TEST(SvgClipboard, PastedSvgBecomesObjectsAndBrokenTextOneWarning)
{
    io::svg::SvgMime& mime = registered_mime();
    {
        Drawing d;
        io::mime::DeserializedData pasted = mime.deserialize(mime.serialize({d.comp}));
        ASSERT_FALSE(pasted.empty());
        EXPECT_EQ(pasted.main->width.get(), 512);
        std::vector<Rect*> rects;
        // A std::function, because the lambda calls itself by name through the reference capture.
        // It descends into groups at any depth, so the test does not depend on how the import
        // nests the rectangle; shapes that are neither Rect nor Group, such as fills, are skipped.
        std::function<void(ObjectListProperty<ShapeElement>&)> walk =
            [&](ObjectListProperty<ShapeElement>& list) {
                for ( ShapeElement* shape : list )
                {
                    if ( auto rect = qobject_cast<Rect*>(shape) )
                        rects.push_back(rect);
                    else if ( auto group = qobject_cast<Group*>(shape) )
                        walk(group->shapes);
                }
            };
        walk(pasted.main->shapes);
        // Fatal, because rects[0] is read next.
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_EQ(rects[0]->size.get(), QSizeF(80, 60));
    }
    {
        // Must exist before the paste so that the warning lands in its lines.
        io::test::LogCapture log;
        io::mime::DeserializedData pasted = mime.deserialize("<svg");
        EXPECT_TRUE(pasted.empty());
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines[0].startsWith(QLatin1String("svg: Clipboard:1:")))
            << log.lines[0].toStdString();
        EXPECT_TRUE(log.lines[0].contains(QLatin1String(": XML Parse Error: ")));
    }
    {
        io::mime::DeserializedData pasted = mime.deserialize(
            "<svg xmlns='http://www.w3.org/2000/svg' "
            "xmlns:inkscape='http://www.inkscape.org/namespaces/inkscape'"
            " width='50' height='50'><g inkscape:groupmode='layer' inkscape:label='Top'>"
            "<rect width='10' height='10'/></g></svg>");
        ASSERT_FALSE(pasted.empty());
        ASSERT_EQ(pasted.main->shapes.size(), 1);
        // qobject_cast gives null for a plain group, so this passes only if the groupmode
        // attribute turned the g element into a Layer.
        EXPECT_TRUE(qobject_cast<Layer*>(pasted.main->shapes[0]));
    }
}

TEST(SvgClipboard, PastedSvgReadsNoFileFromTheWorkingFolder)
{
    // Pasted text has no folder of its own: a picture it names by a relative path or an
    // absolute one stays unread, wherever the editor runs.
    QTemporaryDir dir;
    // A real, readable image, so an empty asset list cannot be explained by a missing or broken
    // file.
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("here.png"))));
    const QString old = QDir::currentPath();
    // Makes the bare name here.png resolve to the picture for any code that looks in the working
    // folder.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QByteArray svg =
        QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8">)"
                       R"(<image href="here.png" width="4" height="4"/>)"
                       R"(<image href="%1" width="4" height="4"/></svg>)")
            .arg(dir.filePath(QStringLiteral("here.png")))
            .toUtf8();
    io::mime::DeserializedData pasted = registered_mime().deserialize(svg);
    // Restored before the assertions: a fatal one returns at once and would leave later tests in a
    // folder that QTemporaryDir removes.
    QDir::setCurrent(old);
    // The paste itself must succeed; only the two pictures are left out, so the count below is 0
    // rather than 2.
    ASSERT_FALSE(pasted.empty());
    EXPECT_EQ(pasted.document->assets()->images()->values.size(), 0);
}
