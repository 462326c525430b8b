// Whole drawings opened through the registered format.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QDir>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "editor/core/io/io_registry.hpp"
#include "editor/core/io/svg/svg_parser.hpp"
#include "editor/core/io/svg/tests/embedded_pictures.hpp"
#include "editor/core/io/svg/tests/hostile_bodies.hpp"
#include "editor/core/utils/resource_limits.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/text/font.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "editor/core/utils/gzip.hpp"

#include "svg_fixture.hpp"
#include "tests/support/case_name.hpp"

// After the project headers: it defines a macro named like one of their functions.
#include <zlib.h>

using namespace kelvane;
using svg_test::import_svg;

namespace {

QByteArray svg(const char* body, const char* root_attributes = "width='100' height='100'")
{
    return QByteArray(
               "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
               "xmlns:inkscape='http://www.inkscape.org/namespaces/inkscape' ") +
           root_attributes + ">" + body + "</svg>";
}

template <class T>
T* find_first(const model::ShapeListProperty& shapes)
{
    for ( model::ShapeElement* shape : shapes )
    {
        if ( auto found = qobject_cast<T*>(shape) )
            return found;
        if ( auto group = qobject_cast<model::Group*>(shape) )
            if ( auto found = find_first<T>(group->shapes) )
                return found;
    }
    return nullptr;
}

model::Layer* top_layer(const svg_test::Imported& imported)
{
    return qobject_cast<model::Layer*>(imported.comp()->shapes[0]);
}

QColor pixel(const svg_test::Imported& imported, int x, int y)
{
    return imported.comp()->render_image(0, imported.comp()->size(), Qt::white).pixelColor(x, y);
}

/// A peer's picture laid over white, as ours is drawn.
QImage over_white(const QImage& image)
{
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, image);
    return out;
}

TEST(SvgFormat, IsRegisteredForBothExtensions)
{
    auto& registry = io::IoRegistry::instance();
    io::ImportExport* format = registry.from_slug(QStringLiteral("svg"));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->extensions(), (QStringList{QStringLiteral("svg"), QStringLiteral("svgz")}));
    EXPECT_EQ(registry.from_filename(QStringLiteral("a/b.svgz"), io::ImportExport::Import), format);
    EXPECT_TRUE(format->can_open());
}

TEST(SvgFormat, CompressionIsToldByContent)
{
    const QByteArray plain = svg("<rect width='10' height='20' fill='red'/>");
    QByteArray packed;
    QBuffer out(&packed);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(utils::gzip::compress(plain, out, {}));
    for ( const QString& name : {QStringLiteral("a.svg"), QStringLiteral("a.svgz")} )
    {
        for ( const QByteArray& data : {plain, packed} )
        {
            auto imported = import_svg(data, name);
            ASSERT_TRUE(imported.ok) << name.toStdString();
            ASSERT_NE(find_first<model::Rect>(top_layer(imported)->shapes), nullptr);
            EXPECT_TRUE(imported.messages.isEmpty()) << imported.messages.join(u'\n').toStdString();
        }
    }
}

TEST(SvgFormat, ProgressCountsEachShapeElementOnce)
{
    io::ImportExport* format = io::IoRegistry::instance().from_slug(QStringLiteral("svg"));
    ASSERT_NE(format, nullptr);
    int most = -1;
    auto connection = QObject::connect(format, &io::ImportExport::progress_max_changed,
                                       [&most](int max) { most = max; });
    // The root, two groups, two rectangles (one among definitions), a circle and a path.
    import_svg(svg("<g><rect width='1' height='1'/><g><circle r='1'/></g></g>"
                   "<defs><rect width='2' height='2'/></defs><title>t</title>"
                   "<path d='M 0 0 L 1 1'/>"));
    QObject::disconnect(connection);
    EXPECT_EQ(most, 7);
}

TEST(SvgFormat, MalformedXmlIsOneErrorAndNothingIsMade)
{
    auto imported = import_svg("<svg xmlns='http://www.w3.org/2000/svg'>\n<rect",
                               QStringLiteral("/tmp/broken.min.svg"));
    EXPECT_FALSE(imported.ok);
    ASSERT_EQ(imported.messages.size(), 1);
    EXPECT_TRUE(imported.messages[0].startsWith(QStringLiteral("E: broken:2:")))
        << imported.messages[0].toStdString();
    EXPECT_TRUE(imported.messages[0].contains(QStringLiteral("XML Parse Error")));
    EXPECT_EQ(imported.comp(), nullptr);
}

struct UnitCase
{
    const char* length;
    double user_units;
    const char* warning;
};

class Units : public ::testing::TestWithParam<UnitCase>
{};

TEST_P(Units, RectWidth)
{
    const UnitCase& c = GetParam();
    const QByteArray body = QByteArray("<rect height='1' width='") + c.length + "'/>";
    auto imported = import_svg(svg(body.constData(), "width='400' height='300'"));
    auto rect = find_first<model::Rect>(top_layer(imported)->shapes);
    // A width that does not read is no width: the rectangle is not drawn.
    if ( c.user_units == 0 )
    {
        EXPECT_EQ(rect, nullptr);
    }
    else
    {
        ASSERT_NE(rect, nullptr);
        EXPECT_NEAR(rect->size.get().width(), c.user_units, 1e-9) << c.length;
    }
    EXPECT_EQ(imported.messages.join(u'|').toStdString(), c.warning);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, Units,
    ::testing::Values(UnitCase{"10", 10, ""}, UnitCase{"10px", 10, ""}, UnitCase{"2in", 192, ""},
                      UnitCase{"1e2", 100, ""}, UnitCase{"1e2mm", 100 * 96 / 25.4, ""},
                      UnitCase{"3pt", 4, ""}, UnitCase{"1pc", 16, ""}, UnitCase{"2.54cm", 96, ""},
                      UnitCase{"5Q", 5, ""}, UnitCase{"50vw", 200, ""}, UnitCase{"10vmin", 30, ""},
                      UnitCase{"10vmax", 40, ""}, UnitCase{"50%", 200, ""},
                      UnitCase{"12em", 192, ""}, UnitCase{"2ex", 16, ""}, UnitCase{"2rem", 32, ""},
                      UnitCase{"+2", 2, ""}, UnitCase{".5", 0.5, ""}, UnitCase{"3.", 3, ""},
                      UnitCase{"1.5E1", 15, ""}, UnitCase{"2e+1px", 20, ""},
                      UnitCase{"1e", 0, "W: Unknown length value 1e"},
                      UnitCase{"wide", 0, "W: Unknown length value wide"}),
    [](const auto& info) { return kelvane::test::case_name(info.index, info.param.length); });

struct ViewBoxCase
{
    const char* root;
    QVariantMap settings;
    QSize size;
    QVector2D scale;
};

class ViewBox : public ::testing::TestWithParam<ViewBoxCase>
{};

TEST_P(ViewBox, SizeAndScale)
{
    auto imported =
        import_svg(svg("", GetParam().root), QStringLiteral("a.svg"), GetParam().settings);
    EXPECT_EQ(imported.comp()->size(), GetParam().size) << GetParam().root;
    EXPECT_EQ(top_layer(imported)->transform->scale.get(), GetParam().scale) << GetParam().root;
}

INSTANTIATE_TEST_SUITE_P(
    Roots, ViewBox,
    ::testing::Values(
        ViewBoxCase{"width='100' height='50' viewBox='0 0 200 100'", {}, {100, 50}, {0.5, 0.5}},
        // The whole view box shows, centred, unless preserveAspectRatio says otherwise.
        ViewBoxCase{"width='100' height='50' viewBox='0 0 100 100'", {}, {100, 50}, {0.5, 0.5}},
        ViewBoxCase{"width='100' height='50' viewBox='0 0 100 100' preserveAspectRatio='none'",
                    {},
                    {100, 50},
                    {1, 0.5}},
        ViewBoxCase{"width='100' height='50' viewBox='0 0 200 100'",
                    {{QStringLiteral("forced_size"), QSize(400, 100)}},
                    {400, 100},
                    {1, 1}},
        ViewBoxCase{"viewBox='0,0,30,20'", {}, {30, 20}, {1, 1}},
        ViewBoxCase{"width='100' height='50' viewBox='0 0 200'", {}, {100, 50}, {1, 1}},
        ViewBoxCase{"width='100' height='50' viewBox='0 0 0 10'", {}, {100, 50}, {1, 1}}),
    [](const auto& info) { return kelvane::test::case_name(info.index, info.param.root); });

TEST(SvgStyle, ContextPaintsOutsideMarkersPaintNothing)
{
    auto imported = import_svg(
        svg("<rect width='10' height='10' fill='context-fill' stroke='context-stroke'/>"));
    const auto& shapes = top_layer(imported)->shapes;
    ASSERT_EQ(shapes.size(), 1);
    auto group = qobject_cast<model::Group*>(shapes[0]);
    ASSERT_EQ(group->shapes.size(), 3);
    EXPECT_FALSE(group->shapes[0]->visible.get());
    EXPECT_FALSE(group->shapes[1]->visible.get());
    EXPECT_EQ(imported.messages.size(), 1) << imported.messages.join(u'\n').toStdString();
}

TEST(SvgStyle, PrecedenceAndDefaults)
{
    auto imported =
        import_svg(svg("<style>rect { fill: blue; stroke: red } #r { stroke-width: 3 }</style>"
                       "<rect id='r' width='10' height='10' "
                       "style='fill:green;stroke-linecap:round' fill='yellow'/>"
                       "<circle r='5' fill='none' stroke='none'/>"
                       "<ellipse rx='5' ry='5'/>"));
    const auto& shapes = top_layer(imported)->shapes;
    ASSERT_EQ(shapes.size(), 3);
    auto rect_group = qobject_cast<model::Group*>(shapes[0]);
    auto fill = qobject_cast<model::Fill*>(rect_group->shapes[0]);
    auto stroke = qobject_cast<model::Stroke*>(rect_group->shapes[1]);
    ASSERT_TRUE(fill && stroke);
    // Presentation attributes count least: the style sheet and the style attribute win.
    EXPECT_EQ(fill->color.get(), QColor(0, 128, 0));
    EXPECT_EQ(stroke->color.get(), QColor(255, 0, 0));
    EXPECT_EQ(stroke->width.get(), 3.f);
    EXPECT_EQ(stroke->cap.get(), model::Stroke::RoundCap);

    auto circle_group = qobject_cast<model::Group*>(shapes[1]);
    ASSERT_EQ(circle_group->shapes.size(), 2);
    EXPECT_FALSE(circle_group->shapes[0]->visible.get());

    auto plain = qobject_cast<model::Group*>(shapes[2]);
    ASSERT_EQ(plain->shapes.size(), 3);
    EXPECT_EQ(qobject_cast<model::Fill*>(plain->shapes[0])->color.get(), QColor(0, 0, 0));
    auto transparent = qobject_cast<model::Stroke*>(plain->shapes[1]);
    EXPECT_EQ(transparent->color.get().alpha(), 0);
    EXPECT_EQ(transparent->join.get(), model::Stroke::MiterJoin);
    EXPECT_EQ(transparent->miter_limit.get(), 4.f);
}

TEST(SvgStyle, GroupOpacityAndCurrentColourAndRendering)
{
    auto imported = import_svg(
        svg("<g opacity='0.5' color='blue'><rect width='50' height='100' fill='currentColor'/></g>"
            "<rect x='50' width='50' height='100' fill='#ff0000'/>"));
    auto group = qobject_cast<model::Group*>(top_layer(imported)->shapes[0]);
    EXPECT_FLOAT_EQ(group->opacity.get(), 0.5f);
    auto inner = qobject_cast<model::Group*>(group->shapes[0]);
    EXPECT_FLOAT_EQ(inner->opacity.get(), 1.f);
    const QColor left = pixel(imported, 25, 50);
    EXPECT_NEAR(left.blue(), 255, 2);
    EXPECT_NEAR(left.red(), 128, 3);
    EXPECT_EQ(pixel(imported, 75, 50), QColor(255, 0, 0));
}

TEST(SvgTransform, RotationAboutACentreAndViewBoxOrigin)
{
    auto imported = import_svg(svg("<g transform='rotate(90, 50, 50)'><rect x='40' y='0' "
                                   "width='20' height='10' fill='red'/></g>"));
    auto group = qobject_cast<model::Group*>(top_layer(imported)->shapes[0]);
    EXPECT_FLOAT_EQ(group->transform->rotation.get(), 90.f);
    EXPECT_EQ(group->transform->anchor_point.get(), QPointF(50, 50));
    EXPECT_EQ(pixel(imported, 95, 50), QColor(255, 0, 0));
    EXPECT_EQ(pixel(imported, 50, 5), QColor(255, 255, 255));

    auto shifted = import_svg(svg("<rect x='10' y='10' width='10' height='10' fill='red'/>",
                                  "width='20' height='20' viewBox='10 10 10 10'"));
    EXPECT_EQ(pixel(shifted, 2, 2), QColor(255, 0, 0));
}

TEST(SvgTransform, Warnings)
{
    auto imported = import_svg(
        svg("<rect width='1' height='1' transform='matrix(1 0 0 1 5) Rotate(10) rotate()'/>"));
    EXPECT_EQ(imported.messages,
              (QStringList{QStringLiteral("W: Wrong translation matrix"),
                           QStringLiteral("W: Unknown transformation Rotate"),
                           QStringLiteral("W: Missing transformation parameters")}));
}

// A linear gradient whose line has no length paints the colour of its last stop, in box
// units and in user space alike.
TEST(SvgGradients, LineOfNoLengthPaintsTheLastStop)
{
    auto imported = import_svg(
        svg("<linearGradient id='a' x1='0.5' x2='0.5'><stop stop-color='blue'/>"
            "<stop offset='1' stop-color='#00ff00'/></linearGradient>"
            "<linearGradient id='b' xlink:href='#a' gradientUnits='userSpaceOnUse' x1='30' "
            "x2='30' y1='5' y2='5'/>"
            "<rect width='50' height='100' fill='url(#a)'/>"
            "<rect x='50' width='50' height='100' fill='url(#b)'/>"));
    for ( int x : {5, 45, 55, 95} )
        EXPECT_EQ(pixel(imported, x, 50), QColor(0, 255, 0)) << x;
}

TEST(SvgGradients, LinkedAndSingleStop)
{
    auto imported =
        import_svg(svg("<defs><linearGradient id='a'><stop offset='0' stop-color='red'/><stop "
                       "offset='1' stop-color='blue'/></linearGradient>"
                       "<linearGradient id='b' xlink:href='#a' x1='0' y1='0' x2='100' y2='0' "
                       "gradientUnits='userSpaceOnUse'/>"
                       "<linearGradient id='box' xlink:href='#a'/>"
                       "<linearGradient id='one'><stop offset='0' "
                       "style='stop-color:#00ff00;stop-opacity:0.5'/></linearGradient></defs>"
                       "<rect width='100' height='50' fill='url(#b)'/><rect y='50' width='100' "
                       "height='50' fill='url(#one)'/>"
                       "<circle r='1' fill='url(#missing)'/>"
                       "<rect x='10' y='20' width='30' height='40' fill='url(#box)'/>"));
    const auto& shapes = top_layer(imported)->shapes;
    auto fill = qobject_cast<model::Fill*>(qobject_cast<model::Group*>(shapes[0])->shapes[0]);
    auto gradient = qobject_cast<model::Gradient*>(fill->use.get());
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->name.get(), QStringLiteral("b"));
    EXPECT_EQ(gradient->end_point.get(), QPointF(100, 0));
    auto single = qobject_cast<model::Fill*>(qobject_cast<model::Group*>(shapes[1])->shapes[0]);
    auto named = qobject_cast<model::NamedColor*>(single->use.get());
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->color.get().alpha(), 128);
    EXPECT_EQ(
        qobject_cast<model::Fill*>(qobject_cast<model::Group*>(shapes[2])->shapes[0])->use.get(),
        nullptr);
    // Without gradientUnits the coordinates are fractions of the painted box, x2 defaulting to all of it.
    auto boxed = qobject_cast<model::Gradient*>(
        qobject_cast<model::Fill*>(qobject_cast<model::Group*>(shapes[3])->shapes[0])->use.get());
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(boxed->start_point.get(), QPointF(10, 20));
    EXPECT_EQ(boxed->end_point.get(), QPointF(40, 20));
    const QColor left = pixel(imported, 2, 25);
    const QColor right = pixel(imported, 97, 25);
    EXPECT_GT(left.red(), 230);
    EXPECT_GT(right.blue(), 230);
}

TEST(SvgReferences, UseCopiesAndCutsCycles)
{
    auto imported = import_svg(svg("<defs><rect id='r' width='10' height='10' fill='red'/>"
                                   "<g id='loop'><use xlink:href='#loop'/></g></defs>"
                                   "<use xlink:href='#r' x='50' y='50'/><use "
                                   "xlink:href='#loop'/><use xlink:href='#nothing'/>"));
    EXPECT_EQ(pixel(imported, 55, 55), QColor(255, 0, 0));
    EXPECT_EQ(pixel(imported, 5, 5), QColor(255, 255, 255));
    EXPECT_TRUE(imported.messages.contains(QStringLiteral("W: `use` cycle through #loop was cut")))
        << imported.messages.join(u'\n').toStdString();
    EXPECT_TRUE(imported.messages.contains(QStringLiteral("W: Missing reference #nothing")));
}

// What has been read leaves the tree as the file is read, unless a reference may name it.
TEST(SvgReferences, ElementsReadBeforeTheirReferenceAreStillThere)
{
    struct Case
    {
        const char* body;
        QColor at_55;
    };
    const Case cases[] = {
        // The unnamed content of a named group.
        {"<g id='a'><g><rect width='10' height='10' fill='red'/></g></g>"
         "<use xlink:href='#a' x='50' y='50'/>",
         QColor(255, 0, 0)},
        // A named element deep inside unnamed groups.
        {"<g><g><rect id='r' width='10' height='10' fill='lime'/></g></g>"
         "<use xlink:href='#r' x='50' y='50'/>",
         QColor(0, 255, 0)},
        // A reference to a reference, both read before it.
        {"<g><rect id='b' width='10' height='10' fill='blue'/><use id='u' xlink:href='#b' "
         "x='20' y='20'/></g><use xlink:href='#u' x='30' y='30'/>",
         QColor(0, 0, 255)},
    };
    for ( const Case& c : cases )
    {
        auto imported = import_svg(svg(c.body));
        EXPECT_EQ(pixel(imported, 55, 55), c.at_55) << c.body;
        EXPECT_TRUE(imported.messages.isEmpty()) << imported.messages.join(u'\n').toStdString();
    }
}

// One element read through several references takes the style of each, and a shape's own
// style is not given to the next one read.
TEST(SvgReferences, EachReferenceGivesItsOwnStyle)
{
    auto imported = import_svg(
        svg("<defs><rect id='r' width='10' height='10'/></defs>"
            "<g fill='red'><use xlink:href='#r' x='50' y='50'/></g>"
            "<g fill='lime'><use xlink:href='#r' x='70' y='70'/><use xlink:href='#r' x='20' "
            "y='20' fill='blue'/></g><rect x='90' y='20' width='10' height='10'/>"));
    EXPECT_EQ(pixel(imported, 55, 55), QColor(255, 0, 0));
    EXPECT_EQ(pixel(imported, 75, 75), QColor(0, 255, 0));
    EXPECT_EQ(pixel(imported, 25, 25), QColor(0, 0, 255));
    EXPECT_EQ(pixel(imported, 95, 25), QColor(0, 0, 0));
    EXPECT_TRUE(imported.messages.isEmpty()) << imported.messages.join(u'\n').toStdString();
}

/// Peak memory of this process so far, in bytes.
qint64 peak_memory()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

constexpr qint64 hostile_memory = qint64(1) << 30;

TEST(SvgHostile, DeepNestingIsRefusedBeforeTheTreeIsBuilt)
{
    // Building a tree this deep takes time that grows with the square of the depth.
    auto nested = import_svg(svg(io::svg::test::deeply_nested_body(100000).constData()));
    EXPECT_LT(peak_memory(), hostile_memory);
    EXPECT_FALSE(nested.ok);
    ASSERT_EQ(nested.messages.size(), 1);
    EXPECT_TRUE(nested.messages[0].startsWith(QStringLiteral("E: ")));
    EXPECT_TRUE(nested.messages[0].contains(
        QStringLiteral("Elements nested deeper than 256 levels were left out")))
        << nested.messages[0].toStdString();

    // At the limit the drawing still opens.
    auto fine = import_svg(svg(io::svg::test::deeply_nested_body(250).constData()));
    EXPECT_TRUE(fine.ok);
    EXPECT_TRUE(fine.messages.isEmpty()) << fine.messages.join(u'\n').toStdString();
}

// The depth counts however the markup around the groups is written: tags inside a comment,
// character data or an instruction open and close nothing, nor do tag ends in quoted values.
TEST(SvgHostile, DeepNestingIsRefusedHoweverItIsWritten)
{
    const struct
    {
        const char* name;
        QByteArray open;
        QByteArray close;
        int depth;
    } cases[] = {
        {"one level past the limit", "<g>", "</g>", 255},
        {"tags in comments", "<g><!-- </g> -->", "<!-- <g> --></g>", 300},
        {"tags in character data", "<g><![CDATA[</g>]]>", "<![CDATA[<g>]]></g>", 300},
        {"tags in instructions", "<g><?note </g>?>", "<?note <g>?></g>", 300},
        {"tag ends in values", "<g id = \"a/>\">", "<g class='b>'/></g>", 300},
    };
    for ( const auto& test : cases )
    {
        SCOPED_TRACE(test.name);
        auto nested = import_svg(svg(
            (test.open.repeated(test.depth) + "<rect width='1'/>" + test.close.repeated(test.depth))
                .constData()));
        EXPECT_FALSE(nested.ok);
        ASSERT_EQ(nested.messages.size(), 1);
        EXPECT_TRUE(nested.messages[0].startsWith(QStringLiteral("E: ")));
        EXPECT_TRUE(nested.messages[0].contains(QStringLiteral("nested deeper than 256 levels")))
            << nested.messages[0].toStdString();
    }
}

TEST(SvgHostile, ReferenceFanOutIsBoundedByWhatItExpandsTo)
{
    // Thirty levels of ten references each would make 10^30 shapes.
    auto wide = import_svg(svg(io::svg::test::reference_fan_body(30).constData()));
    EXPECT_LT(peak_memory(), hostile_memory);
    ASSERT_TRUE(wide.ok);
    EXPECT_EQ(
        wide.messages,
        QStringList{QStringLiteral("W: More than %1 elements: the rest of the drawing was left out")
                        .arg(io::svg::SvgParser::max_expanded_elements)});
}

TEST(SvgHostile, CompressedBombStopsInflatingAtTheLimit)
{
    // 512 MiB of spaces inside an svg, deflated in pieces so the test itself stays small.
    QByteArray bomb;
    z_stream stream{};
    ASSERT_EQ(deflateInit2(&stream, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    auto feed = [&](QByteArray chunk, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(chunk.data());
        stream.avail_in = uInt(chunk.size());
        char out[1 << 16];
        do
        {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = sizeof(out);
            deflate(&stream, flush);
            bomb.append(out, qsizetype(sizeof(out) - stream.avail_out));
        } while ( stream.avail_out == 0 );
    };
    feed("<svg xmlns='http://www.w3.org/2000/svg'>", Z_NO_FLUSH);
    const QByteArray spaces(1 << 20, ' ');
    for ( int i = 0; i < 512; i++ )
        feed(spaces, Z_NO_FLUSH);
    feed("</svg>", Z_FINISH);
    deflateEnd(&stream);

    auto opened = import_svg(bomb, QStringLiteral("bomb.svgz"));
    EXPECT_LT(peak_memory(), hostile_memory);
    EXPECT_FALSE(opened.ok);
    EXPECT_EQ(opened.messages,
              QStringList{QStringLiteral("E: Gzip data inflates to more than %1 bytes")
                              .arg(utils::limits::max_inflated_bytes)});
}

/// A document whose internal entity holds markup with a namespace prefix, referenced count
/// times inside a translated group.
QByteArray markup_entity(int count, const QByteArray& padding = {})
{
    return "<!DOCTYPE svg [<!ENTITY Rect \"<rect id='r' width='10' height='10' fill='green'/>"
           "<use xlink:href='#r' y='50'/>" +
           padding + "\">]>" +
           svg(("<g transform='translate(20 20)'>" + QByteArray("&Rect;").repeated(count) + "</g>")
                   .constData());
}

TEST(SvgReferences, EntitiesHoldingPrefixedMarkupAreRead)
{
    auto imported = import_svg(markup_entity(1));
    ASSERT_TRUE(imported.ok) << imported.messages.join(u'\n').toStdString();
    EXPECT_EQ(pixel(imported, 25, 25), QColor(0, 128, 0));
    EXPECT_EQ(pixel(imported, 25, 75), QColor(0, 128, 0));
    EXPECT_EQ(pixel(imported, 5, 5), QColor(255, 255, 255));
}

TEST(SvgHostile, EntityExpansionStopsAtTheLimit)
{
    // 100 000 references to 1 KiB of markup would make 100 MiB of text.
    auto opened = import_svg(markup_entity(100000, QByteArray(1024, ' ')));
    EXPECT_LT(peak_memory(), hostile_memory);
    EXPECT_FALSE(opened.ok);
    ASSERT_EQ(opened.messages.size(), 1);
    EXPECT_TRUE(opened.messages[0].startsWith(QStringLiteral("E: ")));
    EXPECT_TRUE(opened.messages[0].contains(QStringLiteral("Entities expand to more than %1 bytes")
                                                .arg(utils::limits::max_inflated_bytes)))
        << opened.messages[0].toStdString();
}

TEST(SvgReferences, StarsAndClipPaths)
{
    auto imported = import_svg(svg(
        "<path sodipodi:type='star' sodipodi:sides='5' sodipodi:cx='50' sodipodi:cy='50' "
        "sodipodi:r1='10' "
        "sodipodi:r2='5' sodipodi:arg1='0' d='M 0 0 L 1 1'/>"
        "<path sodipodi:type='star' sodipodi:sides='6' inkscape:flatsided='true' d='M 0 0 L 1 1'/>"
        "<path sodipodi:type='star' inkscape:rounded='0.2' d='M 0 0 L 1 1'/>"
        "<clipPath id='clip'><circle cx='50' cy='50' r='20'/></clipPath>"
        "<rect width='100' height='100' fill='red' clip-path='url(#clip)'/>",
        "width='100' height='100' "
        "xmlns:sodipodi='http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd'"));
    const auto& shapes = top_layer(imported)->shapes;
    ASSERT_EQ(shapes.size(), 4);
    auto star = find_first<model::PolyStar>(qobject_cast<model::Group*>(shapes[0])->shapes);
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->type.get(), model::PolyStar::Star);
    EXPECT_FLOAT_EQ(star->angle.get(), 90);
    EXPECT_EQ(star->points.get(), 5);
    EXPECT_EQ(
        find_first<model::PolyStar>(qobject_cast<model::Group*>(shapes[1])->shapes)->type.get(),
        model::PolyStar::Polygon);
    EXPECT_EQ(find_first<model::PolyStar>(qobject_cast<model::Group*>(shapes[2])->shapes), nullptr);
    auto masked = qobject_cast<model::Layer*>(shapes[3]);
    ASSERT_NE(masked, nullptr);
    EXPECT_EQ(masked->mask->mask.get(), model::MaskSettings::Alpha);
    EXPECT_EQ(pixel(imported, 50, 50), QColor(255, 0, 0));
    EXPECT_EQ(pixel(imported, 10, 10), QColor(255, 255, 255));
}

TEST(SvgReferences, ClipsLaidOnTheElementsBox)
{
    // A green square from 20 to 80, with a navy stroke 20 wide where asked: its stroke box
    // runs from 10 to 90. Basic shapes say their box; box units count against the geometry.
    struct Case
    {
        const char* clip;
        bool stroked;
        QPoint drawn;
        QPoint empty; // (-1, -1): nothing is cut away
    };
    const Case cases[] = {
        {"circle()", false, {50, 50}, {22, 22}},
        {"circle(10px at left top)", false, {24, 24}, {50, 50}},
        {"ellipse(50% 10% at 50% 50%)", false, {75, 50}, {50, 40}},
        {"inset(10px 20px)", false, {50, 35}, {35, 50}},
        {"polygon(0 0, 100% 0, 0 100%)", false, {25, 25}, {75, 75}},
        {"circle() view-box", false, {22, 22}, {-1, -1}},
        {"circle() stroke-box", true, {50, 88}, {12, 12}},
        {"fill-box circle()", true, {50, 50}, {50, 88}},
        // Arguments that make no shape leave the element as it is.
        {"circle(1px 2px)", false, {22, 22}, {-1, -1}},
        {"url(#top-half)", true, {50, 45}, {50, 15}},
    };
    for ( const Case& c : cases )
    {
        auto imported = import_svg(svg(
            (QByteArray("<clipPath id='top-half' clipPathUnits='objectBoundingBox'><rect "
                        "width='1' height='0.5'/></clipPath><rect x='20' y='20' width='60' "
                        "height='60' fill='green' ") +
             (c.stroked ? "stroke='navy' stroke-width='20' " : "") + "clip-path='" + c.clip + "'/>")
                .constData()));
        ASSERT_TRUE(imported.ok) << c.clip;
        EXPECT_NE(pixel(imported, c.drawn.x(), c.drawn.y()), QColor(255, 255, 255)) << c.clip;
        if ( c.empty.x() >= 0 )
            EXPECT_EQ(pixel(imported, c.empty.x(), c.empty.y()), QColor(255, 255, 255)) << c.clip;
        else
            EXPECT_NE(pixel(imported, 21, 21), QColor(255, 255, 255)) << c.clip;
    }
}

TEST(SvgReferences, ClipPathsClippingClipPathChildrenFillByNonZero)
{
    // A square in a clip path, clipped by a pentagram: by the non-zero rule, the default clip
    // rule, the pentagram's middle clips as well as its points. A clip path that reaches back
    // to itself through a child is cut there, and the rest still clips.
    const QByteArray star = "d='M 50 5 L 76 85 L 8 35 L 92 35 L 24 85 Z'";
    for ( const QByteArray& inner :
          {"<path " + star + "/>", "<path " + star + " clip-path='url(#outer)'/>"} )
    {
        auto imported =
            import_svg(svg(("<clipPath id='star'>" + inner +
                            "</clipPath><clipPath id='outer'><rect width='100' height='100' "
                            "clip-path='url(#star)'/></clipPath>"
                            "<rect width='100' height='100' fill='green' clip-path='url(#outer)'/>")
                               .constData()));
        ASSERT_TRUE(imported.ok) << inner.constData();
        EXPECT_EQ(pixel(imported, 50, 50), QColor(0, 128, 0)) << inner.constData();
        EXPECT_EQ(pixel(imported, 50, 10), QColor(0, 128, 0)) << inner.constData();
        EXPECT_EQ(pixel(imported, 5, 5), QColor(255, 255, 255)) << inner.constData();
    }
}

TEST(SvgResources, NothingOutsideTheFolderIsRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkdir(QStringLiteral("art"));
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir.filePath(QStringLiteral("outside.png"))));
    ASSERT_TRUE(red.save(dir.filePath(QStringLiteral("art/inside.png"))));
    auto imported = import_svg(
        svg("<link rel='stylesheet' href='https://example.invalid/s.css'/>"
            "<image href='inside.png' width='50' height='50'/>"
            "<image xlink:href='../outside.png' width='10' height='10'/>"
            "<image xlink:href='https://example.invalid/x.png' width='10' height='10'/>"),
        dir.filePath(QStringLiteral("art/drawing.svg")));
    ASSERT_TRUE(imported.ok);
    EXPECT_EQ(imported.document->pending_assets().size(), 3u);
    EXPECT_EQ(imported.messages.size(), 2) << imported.messages.join(u'\n').toStdString();
    EXPECT_EQ(pixel(imported, 25, 25), QColor(255, 0, 0));

    // Embedded data needs no file at all.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    const QByteArray body =
        "<image x='10' y='10' width='20' height='20' href='data:image/png;base64," +
        png.toBase64() + "'/>";
    auto embedded = import_svg(svg(body.constData()));
    EXPECT_TRUE(embedded.messages.isEmpty()) << embedded.messages.join(u'\n').toStdString();
    EXPECT_EQ(pixel(embedded, 20, 20), QColor(255, 0, 0));
    EXPECT_EQ(pixel(embedded, 35, 35), QColor(255, 255, 255));
}

/// The image elements of a drawing, in the order they were read, and whether each is drawn
/// in sharp blocks.
std::vector<std::pair<model::Bitmap*, bool>> images_of(const svg_test::Imported& imported)
{
    std::vector<model::Image*> found;
    imported.comp()->docnode_find_impl<model::Image>(QString(), found);
    std::vector<std::pair<model::Bitmap*, bool>> out;
    for ( model::Image* image : found )
        out.emplace_back(image->image.get(), image->pixelated());
    return out;
}

TEST(SvgImages, SameDataUrlsShareOneBitmapThatKeepsTheirBytes)
{
    using namespace io::svg::test;
    const QByteArray png = png_bytes(noise_picture(8));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(QImageWriter(&buffer, "jpeg").write(noise_picture(16)));
    const auto image = [](const QByteArray& mime, const QByteArray& bytes, const char* rendering) {
        return "<image width='16' height='16' " + QByteArray(rendering) + " href='data:" + mime +
               ";base64," + bytes.toBase64() + "'/>";
    };
    const QByteArray drawing =
        "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>" +
        image("image/png", png, "image-rendering='pixelated'") + image("image/png", png, "") +
        "<g style='image-rendering: optimizeSpeed'>" + image("image/png", png, "") + "</g>" +
        image("image/jpeg", jpeg, "image-rendering='auto'") + "</svg>";
    auto imported = import_svg(drawing);
    ASSERT_TRUE(imported.ok);
    EXPECT_TRUE(imported.messages.isEmpty()) << imported.messages.join(u'\n').toStdString();

    // Each distinct payload is one bitmap, holding the bytes and the format it came in.
    const auto& bitmaps = imported.document->assets()->images()->values;
    ASSERT_EQ(bitmaps.size(), 2);
    EXPECT_EQ(bitmaps[0]->data.get(), png);
    EXPECT_EQ(bitmaps[0]->format.get(), QStringLiteral("png"));
    EXPECT_EQ(bitmaps[0]->size(), QSize(8, 8));
    EXPECT_EQ(bitmaps[1]->data.get(), jpeg);
    EXPECT_EQ(bitmaps[1]->format.get(), QStringLiteral("jpeg"));
    // How each element is drawn is the element's own, inherited like any style.
    const std::vector<std::pair<model::Bitmap*, bool>> expected = {
        {bitmaps[0], true}, {bitmaps[0], false}, {bitmaps[0], true}, {bitmaps[1], false}};
    EXPECT_EQ(images_of(imported), expected);

    // Written out and read back, the elements are drawn as before and share their bitmap again.
    QByteArray saved;
    QBuffer out(&saved);
    out.open(QIODevice::WriteOnly);
    io::ImportExport* format = io::IoRegistry::instance().from_slug(QStringLiteral("svg"));
    ASSERT_TRUE(format && format->save(out, QStringLiteral("out.svg"), imported.comp(), {}));
    EXPECT_EQ(saved.count("image-rendering=\"pixelated\""), 2) << saved.constData();
    auto back = import_svg(saved);
    ASSERT_TRUE(back.ok);
    const auto& read_back = back.document->assets()->images()->values;
    ASSERT_EQ(read_back.size(), 2);
    EXPECT_EQ(read_back[0]->data.get(), png);
    EXPECT_EQ(read_back[1]->data.get(), jpeg);
    const std::vector<std::pair<model::Bitmap*, bool>> expected_back = {
        {read_back[0], true}, {read_back[0], false}, {read_back[0], true}, {read_back[1], false}};
    EXPECT_EQ(images_of(back), expected_back);
}

TEST(SvgAnimation, AttributesBecomeKeyframesAndSetTheRange)
{
    auto imported =
        import_svg(svg("<circle id='c' cy='20' r='5'><animate attributeName='cx' values='0;50;100' "
                       "begin='0.5s' dur='1s'/></circle>"
                       "<rect width='10' height='10'><animateTransform attributeName='transform' "
                       "type='rotate' values='0 5 5;360 5 5' dur='2s'/></rect>"
                       "<g><animate attributeName='display' values='none;inline;none' "
                       "dur='1s'/><rect width='1' height='1'/></g>"));
    auto comp = imported.comp();
    comp->fps.get();
    const double fps = comp->fps.get();
    auto ellipse = find_first<model::Ellipse>(top_layer(imported)->shapes);
    // Its own place before the begin and after the end, the three values between.
    ASSERT_EQ(ellipse->position.keyframe_count(), 5);
    EXPECT_EQ(ellipse->position.get_at(fps), QPointF(50, 20));
    EXPECT_EQ(ellipse->position.get_at(1.75 * fps), QPointF(0, 20));
    auto rect_group = qobject_cast<model::Group*>(top_layer(imported)->shapes[1]);
    EXPECT_EQ(rect_group->transform->rotation.keyframe_count(), 2);
    auto display = qobject_cast<model::Group*>(top_layer(imported)->shapes[2]);
    // A display keyword switches at thirds and lets go at the end.
    ASSERT_EQ(display->opacity.keyframe_count(), 4);
    EXPECT_FLOAT_EQ(display->opacity.get_at(0.5 * fps), 1);
    EXPECT_FLOAT_EQ(display->opacity.get_at(0.9 * fps), 0);
    EXPECT_FLOAT_EQ(display->opacity.get_at(1.5 * fps), 1);
    EXPECT_TRUE(display->visible.get());
    EXPECT_FLOAT_EQ(comp->animation->first_frame.get(), 0);
    EXPECT_FLOAT_EQ(comp->animation->last_frame.get(), float(qRound(2 * fps)));
    EXPECT_TRUE(imported.messages.isEmpty()) << imported.messages.join(u'\n').toStdString();

    auto still = import_svg(svg("<rect width='1' height='1'/>"));
    EXPECT_FLOAT_EQ(still.comp()->animation->last_frame.get(), 180);
    EXPECT_EQ(still.document->undo_stack().count(), 0);
}

// The editor states the frame rate and range of what it writes; a statement no document can
// have is passed over for what the animations give, and a composition the drawing goes into
// keeps its frame rate, the range timed in seconds.
TEST(SvgAnimation, StatedTimingSetsTheRange)
{
    const char* loop = "<rect width='10' height='10'><animate attributeName='x' values='0;5' "
                       "dur='0.5s' repeatCount='indefinite'/></rect>";
    auto root = [](const char* timing) {
        return "width='100' height='100' xmlns:kelvane='https://kelvane.org/svg' " +
               std::string(timing);
    };
    struct Case
    {
        const char* timing;
        float fps, first, last;
    };
    for ( const Case& c : {
              Case{"kelvane:fps='25' kelvane:first_frame='5' kelvane:last_frame='30'", 25, 5, 30},
              // What the loop gives at the default frame rate: whole periods, at least 180 frames.
              Case{"kelvane:fps='0' kelvane:first_frame='0' kelvane:last_frame='30'", 60, 0, 180},
              Case{"kelvane:fps='25' kelvane:first_frame='30' kelvane:last_frame='30'", 60, 0, 180},
              Case{"kelvane:fps='nan' kelvane:first_frame='0' kelvane:last_frame='30'", 60, 0, 180},
              Case{"kelvane:fps='25' kelvane:last_frame='30'", 60, 0, 180},
              Case{"kelvane:fps='1e-300' kelvane:first_frame='0' kelvane:last_frame='30'", 60, 0,
                   180},
          } )
    {
        SCOPED_TRACE(c.timing);
        auto imported = import_svg(svg(loop, root(c.timing).c_str()));
        ASSERT_TRUE(imported.ok);
        EXPECT_FLOAT_EQ(imported.comp()->fps.get(), c.fps);
        EXPECT_FLOAT_EQ(imported.comp()->animation->first_frame.get(), c.first);
        EXPECT_FLOAT_EQ(imported.comp()->animation->last_frame.get(), c.last);
    }

    model::Document document;
    auto open = document.assets()->add_comp_no_undo();
    open->fps.set(50);
    const QByteArray data =
        svg(loop, root("kelvane:fps='25' kelvane:first_frame='5' kelvane:last_frame='30'").c_str());
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    io::ImportExport* format = io::IoRegistry::instance().from_slug(QStringLiteral("svg"));
    ASSERT_TRUE(format && format->open(buffer, QStringLiteral("drawing.svg"), &document, {}));
    EXPECT_FLOAT_EQ(open->fps.get(), 50);
    EXPECT_FLOAT_EQ(open->animation->first_frame.get(), 10);
    EXPECT_FLOAT_EQ(open->animation->last_frame.get(), 60);
}

template <class T>
std::vector<T*> find_all(const model::ShapeListProperty& shapes)
{
    std::vector<T*> out;
    for ( model::ShapeElement* shape : shapes )
    {
        if ( auto found = qobject_cast<T*>(shape) )
            out.push_back(found);
        else if ( auto group = qobject_cast<model::Group*>(shape) )
            for ( T* inner : find_all<T>(group->shapes) )
                out.push_back(inner);
    }
    return out;
}

TEST(SvgText, RunsPositionsAndFonts)
{
    auto imported =
        import_svg(svg("<text x='10' y='20'>Hello</text>"
                       "<text>\n   two\n   lines \n</text>"
                       "<text xml:space='preserve'> a\n b</text>"
                       "<text font-size='larger' font-weight='bold' font-style='italic'><tspan "
                       "x='1' y='2'>A</tspan>"
                       "<tspan x='3' y='4' font-size='larger' font-weight='bolder'>B</tspan></text>"
                       "<text font-size='2em'>E</text>"
                       "<g font-size='12'><text font-size='2em'>F</text></g>"));
    const auto texts = find_all<model::TextShape>(top_layer(imported)->shapes);
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[0]->text.get(), QStringLiteral("Hello"));
    EXPECT_EQ(texts[0]->position.get(), QPointF(10, 20));
    EXPECT_EQ(texts[0]->font->family.get(), QStringLiteral("sans-serif"));
    // Browsers' default size, 16 pixels, in points.
    EXPECT_FLOAT_EQ(texts[0]->font->size.get(), 12);
    EXPECT_EQ(texts[1]->text.get(), QStringLiteral("two lines "));
    EXPECT_EQ(texts[2]->text.get(), QStringLiteral(" a\n b"));
    EXPECT_EQ(texts[3]->position.get(), QPointF(1, 2));
    // A relative size is worked out once, where it is written, and its result is inherited:
    // "larger" is a step of a fifth over the parent's size.
    EXPECT_FLOAT_EQ(texts[3]->font->size.get(), 14.4f);
    EXPECT_EQ(texts[4]->position.get(), QPointF(3, 4));
    EXPECT_FLOAT_EQ(texts[4]->font->size.get(), 17.28f);
    EXPECT_TRUE(texts[3]->font->style.get().contains(QStringLiteral("Italic")))
        << texts[3]->font->style.get().toStdString();
    // An em size counts against the size the text inherits.
    EXPECT_FLOAT_EQ(texts[5]->font->size.get(), 24);
    // Of the parent's size: 24 pixels in a group of 12.
    EXPECT_FLOAT_EQ(texts[6]->font->size.get(), 18);
    EXPECT_TRUE(imported.messages.isEmpty()) << imported.messages.join(u'\n').toStdString();
}

TEST(SvgText, FacesFollowWeightSlantAndStretch)
{
    // DejaVu Sans has ExtraLight, Book, Oblique, Bold and Condensed faces, and no face named
    // "Normal" or "Italic": each text must land on the face nearest to what its style asks.
    struct Case
    {
        const char* attributes;
        const char* face;
    };
    const Case cases[] = {
        {"", "Book"},
        {"font-weight='normal'", "Book"},
        {"font-weight='bold'", "Bold"},
        {"font-weight='200'", "ExtraLight"},
        {"font-weight='100'", "ExtraLight"},
        {"font-weight='300'", "ExtraLight"},
        {"font-weight='500'", "Book"},
        {"font-weight='900'", "Bold"},
        {"font-style='italic'", "Oblique"},
        {"font-style='oblique'", "Oblique"},
        {"font-style='italic' font-weight='bold'", "Bold Oblique"},
        {"font-stretch='condensed'", "Condensed"},
        {"font-stretch='75%' font-weight='bold'", "Condensed Bold"},
    };
    for ( const Case& c : cases )
    {
        auto imported = import_svg(svg((QByteArray("<text font-family='DejaVu Sans' "
                                                   "font-size='48' ") +
                                        c.attributes + ">Text</text>")
                                           .constData()));
        const auto texts = find_all<model::TextShape>(top_layer(imported)->shapes);
        ASSERT_EQ(texts.size(), 1u) << c.attributes;
        EXPECT_EQ(texts[0]->font->style.get(), QString::fromLatin1(c.face)) << c.attributes;
        EXPECT_EQ(texts[0]->font->raw_font().styleName(), QString::fromLatin1(c.face))
            << c.attributes;
    }
}

TEST(SvgText, RunsNotDisplayedTakeNoRoom)
{
    auto imported = import_svg(svg("<text x='10' y='20' font-family='DejaVu Sans'>A<tspan "
                                   "display='none'>WWW</tspan>B</text>"));
    // B follows A where it would without the hidden run, in the same run of text.
    const auto runs = find_all<model::TextShape>(top_layer(imported)->shapes);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]->text.get(), QStringLiteral("AB"));
}

TEST(SvgText, AnchorsAndPaintsOnTheWholeText)
{
    // The same two runs at each anchor: the text starts at, centres on or ends at its x.
    for ( const auto& [anchor, share] : {std::pair{"start", 0.0}, {"middle", 0.5}, {"end", 1.0}} )
    {
        auto imported = import_svg(svg(("<text x='50' y='60' font-size='20' text-anchor='" +
                                        QByteArray(anchor) + "'>Te<tspan>xt</tspan></text>")
                                           .constData()));
        const auto runs = find_all<model::TextShape>(top_layer(imported)->shapes);
        ASSERT_EQ(runs.size(), 2u) << anchor;
        const double advance =
            runs[0]->offset_to_next_character().x() + runs[1]->offset_to_next_character().x();
        ASSERT_GT(advance, 0) << anchor;
        EXPECT_NEAR(runs[0]->position.get().x(), 50 - advance * share, 1e-6) << anchor;
        EXPECT_NEAR(runs[1]->position.get().x(),
                    runs[0]->position.get().x() + runs[0]->offset_to_next_character().x(), 1e-6)
            << anchor;
    }

    // A gradient in the box of what it paints takes the box of the laid out text: black on
    // its left, white on its right.
    auto painted = import_svg(
        svg("<linearGradient id='g'><stop offset='0.4' stop-color='black'/>"
            "<stop offset='0.6' stop-color='white'/></linearGradient>"
            "<rect width='100' height='100' fill='red'/>"
            "<text x='50' y='70' font-size='60' text-anchor='middle' fill='url(#g)'>HH</text>"));
    const QImage image = painted.comp()->render_image(0, painted.comp()->size(), Qt::transparent);
    int darkest_left = 255;
    int brightest_right = 0;
    for ( int x = 0; x < 100; x++ )
    {
        const QColor c = image.pixelColor(x, 50);
        // Grey is the text; the square behind it is red.
        if ( c.green() != c.red() )
            continue;
        if ( x < 50 )
            darkest_left = std::min(darkest_left, c.red());
        else
            brightest_right = std::max(brightest_right, c.red());
    }
    EXPECT_LT(darkest_left, 40);
    EXPECT_GT(brightest_right, 215);
}

// Inputs the fuzz target found: each opens or fails cleanly and renders.
TEST(SvgFuzzFindings, OpenAndRender)
{
    const QDir data(QStringLiteral(KV_TEST_DATA_DIR "/fuzz"));
    const QStringList files = data.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for ( const QString& name : files )
    {
        QFile file(data.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        auto imported = import_svg(file.readAll(), file.fileName());
        if ( imported.ok )
        {
            EXPECT_FALSE(imported.comp()->render_image(0, QSize(16, 16)).isNull())
                << name.toStdString();
        }
    }
}

TEST(SvgFuzzFindings, OutOfRangeCanvasAndTimes)
{
    // A clock value of 10^300 seconds: clock values have no exponent.
    const std::string rect =
        "<rect width='1' height='1'><animate attributeName='x' values='0;1' dur='1" +
        std::string(300, '0') + "s'/></rect>";
    auto imported = import_svg(svg(rect.c_str(), "width='1e300' height='5e9' viewBox='0 0 10 10'"));
    ASSERT_TRUE(imported.ok);
    EXPECT_EQ(imported.comp()->size(), QSize(512, 512));
    // The animation is cut to the longest document, and says so.
    ASSERT_EQ(imported.messages.size(), 3) << imported.messages.join(u'\n').toStdString();
    EXPECT_EQ(imported.messages[0],
              "W: The animations last 1e+300 seconds; the document keeps the first 3600");
    EXPECT_TRUE(imported.messages[1].startsWith(QStringLiteral("W: Canvas size")));
    EXPECT_EQ(imported.comp()->animation->last_frame.get(), 3600 * 60);
}

// What of the animations the document has no place for is told once per kind, however often
// it occurs; animations it reads, and adding or accumulating where nothing is added to, tell
// nothing.
TEST(SvgAnimation, LeftOutIsToldOncePerKind)
{
    struct Case
    {
        const char* name;
        const char* animation;
        /// The element animated twice, before and after the animation.
        const char* open;
        const char* close;
        QStringList warnings;
    };
    const char* rect = "<rect width='10' height='10' x='2'>";
    const std::vector<Case> cases{
        {"set",
         "<set attributeName='fill' to='blue' begin='1s' dur='1s'/>",
         rect,
         "</rect>",
         {"W: `set` is not supported: it was left out of the drawing"}},
        {"skew",
         "<animateTransform attributeName='transform' type='skewX' from='0' to='30' dur='1s'/>",
         rect,
         "</rect>",
         {"W: Animations of `transform` of type `skewX` are not imported"}},
        {"an attribute no element animates",
         "<animate attributeName='stroke-dashoffset' from='0' to='9' dur='1s'/>",
         rect,
         "</rect>",
         {"W: Animations of `stroke-dashoffset` are not imported"}},
        {"the paint of a group",
         "<animate attributeName='fill' values='red;blue' dur='1s'/>",
         "<g><rect width='10' height='10'/>",
         "</g>",
         {"W: Animations of `fill` are not imported"}},
        {"added to the element's own",
         "<animate attributeName='x' from='0' to='9' dur='1s' additive='sum'/>",
         rect,
         "</rect>",
         {"W: `additive` is not supported: it was left out of the drawing"}},
        {"accumulated over repeats",
         "<animate attributeName='x' from='0' to='9' dur='1s' repeatCount='3' "
         "accumulate='sum'/>",
         rect,
         "</rect>",
         {"W: `accumulate` is not supported: it was left out of the drawing"}},
        {"read",
         "<animate attributeName='x' from='0' to='9' dur='1s' additive='replace'/>",
         rect,
         "</rect>",
         {}},
        {"added to nothing",
         "<animateTransform attributeName='transform' type='rotate' from='0' to='30' dur='1s' "
         "additive='sum' accumulate='sum'/>",
         rect,
         "</rect>",
         {}},
        {"the older name for colours",
         "<animateColor attributeName='fill' values='red;blue' "
         "dur='1s'/>",
         rect,
         "</rect>",
         {}},
    };
    for ( const Case& c : cases )
    {
        const std::string body =
            std::string(c.open) + c.animation + c.close + c.open + c.animation + c.close;
        auto imported = import_svg(svg(body.c_str()));
        ASSERT_TRUE(imported.ok) << c.name;
        EXPECT_EQ(imported.messages, c.warnings) << c.name;
    }
}

// What the layout of text and the colours of gradients hold that the document does not is
// told once per kind; their defaults tell nothing.
TEST(SvgImport, TextAndGradientsLeftOutAreToldOnce)
{
    struct Case
    {
        const char* name;
        const char* body;
        QStringList warnings;
    };
    auto unsupported = [](const char* feature) {
        return QStringLiteral("W: `%1` is not supported: it was left out of the drawing")
            .arg(QLatin1String(feature));
    };
    const char* gradient = "<linearGradient id='g'><stop offset='0' stop-color='red'>"
                           "<animate attributeName='stop-color' values='red;blue' dur='1s'/>"
                           "</stop><stop offset='1' stop-color='blue'/>"
                           "<animateTransform attributeName='gradientTransform' type='rotate' "
                           "from='0' to='90' dur='1s'/></linearGradient>";
    const std::vector<Case> cases{
        {"spacing, decoration, direction and variants",
         "<g letter-spacing='2' text-decoration='underline'><text x='5' y='20' "
         "writing-mode='tb' font-variant='small-caps'>A <tspan word-spacing='4' "
         "baseline-shift='super'>B</tspan></text><text y='40'>C</text></g>",
         {unsupported("letter-spacing"), unsupported("text-decoration"),
          unsupported("font-variant"), unsupported("writing-mode"), unsupported("word-spacing"),
          unsupported("baseline-shift")}},
        {"glyphs turned and stretched",
         "<text y='20' rotate='30' textLength='80'>AB</text><text y='40' rotate='10'>C</text>",
         {unsupported("rotate"), unsupported("textLength")}},
        {"text laid out as the document does",
         "<text y='20' letter-spacing='normal' word-spacing='0' text-decoration='none' "
         "baseline-shift='baseline' writing-mode='horizontal-tb' font-variant='normal'>A</text>",
         {}},
        {"animated stops and gradient transform",
         gradient,
         {"W: Animations of the stops of a gradient with several stops are not imported",
          "W: Animations of `gradientTransform` are not imported"}},
    };
    for ( const Case& c : cases )
    {
        const std::string body = std::string(c.body) +
                                 "<rect width='10' height='10' fill='url(#g)'/>"
                                 "<rect width='10' height='10' fill='url(#g)'/>";
        auto imported = import_svg(svg(body.c_str()));
        ASSERT_TRUE(imported.ok) << c.name;
        EXPECT_EQ(imported.messages, c.warnings) << c.name;
    }
}

// An attribute the file leaves out is animated with the value the element is drawn with: a
// place of 0, a radius as the other one; a colour animation under its older name is read.
TEST(SvgAnimation, AttributesLeftOutTakeTheValueDrawn)
{
    auto imported = import_svg(
        svg("<rect width='10' height='10'><animate attributeName='x' values='0;20' dur='1s'/>"
            "<animate attributeName='rx' values='0;4' dur='1s'/>"
            "<animateColor attributeName='fill' values='red;blue' dur='1s'/></rect>"
            "<circle r='5'><animate attributeName='cx' values='0;50' dur='1s'/></circle>"));
    ASSERT_TRUE(imported.ok);
    EXPECT_TRUE(imported.messages.isEmpty()) << imported.messages.join(u'\n').toStdString();
    auto rect = find_first<model::Rect>(top_layer(imported)->shapes);
    ASSERT_NE(rect, nullptr);
    const double end = imported.comp()->fps.get();
    EXPECT_EQ(rect->position.get_at(end), QPointF(25, 5));
    EXPECT_FLOAT_EQ(rect->rounded.get_at(end), 4);
    auto fill = find_first<model::Fill>(top_layer(imported)->shapes);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->color.keyframe_count(), 2);
    auto circle = find_first<model::Ellipse>(top_layer(imported)->shapes);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->position.get_at(end), QPointF(50, 0));
}

TEST(SvgAnimation, EachProblemIsReportedOnce)
{
    auto imported = import_svg(
        svg("<rect width='1' height='1'><animate attributeName='x' values='0;1' begin='2s'/></rect>"
            "<g><animate attributeName='opacity' values='1'  dur='1s'/></g>"));
    EXPECT_EQ(imported.messages,
              (QStringList{QStringLiteral("W: Invalid timings in `animate`"),
                           QStringLiteral("W: Not enough values in `animate`")}));
}

TEST(SvgMetadata, RdfWorkAndAnimationsInDefinitions)
{
    auto imported = import_svg(svg(
        "<metadata><rdf:RDF><cc:Work><dc:creator><cc:Agent><dc:title>A</dc:title></cc:Agent></"
        "dc:creator>"
        "<dc:description>D</dc:description><dc:subject><rdf:Bag><rdf:li>k1</rdf:li><rdf:li>k2</"
        "rdf:li></rdf:Bag>"
        "</dc:subject></cc:Work></rdf:RDF></metadata>"
        "<defs><animate xlink:href='#box' attributeName='width' values='1;5' dur='1s'/>"
        "<animate href='#box' attributeName='height' values='1;5' dur='1s'/></defs>"
        "<rect id='box' width='1' height='1'/>",
        "width='10' height='10' xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
        "xmlns:cc='http://creativecommons.org/ns#' xmlns:dc='http://purl.org/dc/elements/1.1/'"));
    const auto& info = imported.document->info();
    EXPECT_EQ(info.author, QStringLiteral("A"));
    EXPECT_EQ(info.description, QStringLiteral("D"));
    EXPECT_EQ(info.keywords, (QStringList{QStringLiteral("k1"), QStringLiteral("k2")}));
    auto rect = find_first<model::Rect>(top_layer(imported)->shapes);
    // The width animation reaches the rect through its id; the height one names it without
    // the link namespace and is not read, so the height keeps its static value.
    ASSERT_EQ(rect->size.keyframe_count(), 2);
    EXPECT_EQ(rect->size.get_at(imported.comp()->fps.get()), QSizeF(5, 1));
    // Position joins x and y, which the rect does not have: they are 0, so the rect grows
    // from its corner and its centre moves with the width.
    ASSERT_EQ(rect->position.keyframe_count(), 2);
    EXPECT_EQ(rect->position.get_at(imported.comp()->fps.get()), QPointF(2.5, 0.5));
}

TEST(SvgMetadata, NamesAndLayers)
{
    auto imported = import_svg(svg("<g inkscape:groupmode='layer' inkscape:label='Sky'><g "
                                   "inkscape:groupmode='layer' id='inner'/></g>"
                                   "<g><g inkscape:groupmode='layer'/></g>",
                                   "width='10' height='10' id='svg8'"));
    auto top = top_layer(imported);
    EXPECT_EQ(top->name.get(), QStringLiteral("svg8"));
    auto sky = qobject_cast<model::Layer*>(top->shapes[0]);
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->name.get(), QStringLiteral("Sky"));
    EXPECT_NE(qobject_cast<model::Layer*>(sky->shapes[0]), nullptr);
    auto plain = qobject_cast<model::Group*>(top->shapes[1]);
    EXPECT_EQ(qobject_cast<model::Layer*>(plain), nullptr);
    EXPECT_EQ(qobject_cast<model::Layer*>(plain->shapes[0]), nullptr);
}

// A label in the editor namespace names the shape wherever and however the file declares the
// namespace, and only then.
TEST(SvgMetadata, LabelsByTheirNamespace)
{
    const QByteArray space = "http://www.inkscape.org/namespaces/inkscape";
    const struct
    {
        QByteArray file;
        const char* name;
    } cases[] = {
        {"<svg xmlns='http://www.w3.org/2000/svg' xmlns:inkscape='" + space +
             "'><rect width='4' height='4' inkscape:label='Root'/></svg>",
         "Root"},
        {"<svg xmlns='http://www.w3.org/2000/svg'><rect xmlns:ink='" + space +
             "' width='4' height='4' ink:label='Own'/></svg>",
         "Own"},
        {"<!DOCTYPE svg [<!ENTITY space '" + space +
             "'>]><svg xmlns='http://www.w3.org/2000/svg' xmlns:i='&space;'><rect width='4' "
             "height='4' i:label='Entity'/></svg>",
         "Entity"},
        {"\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?><!-- <svg xmlns:i='x'> -->"
         "<svg xmlns='http://www.w3.org/2000/svg' xmlns:i = \"" +
             space + "\"><rect width='4' height='4' i:label='Spaced'/></svg>",
         "Spaced"},
        {"<?xml version='1.0' encoding='ISO-8859-1'?><svg xmlns='http://www.w3.org/2000/svg' "
         "xmlns:i='" +
             space + "'><rect width='4' height='4' i:label='Latin'/></svg>",
         "Latin"},
        {"<svg xmlns='http://www.w3.org/2000/svg' xmlns:inkscape='http://example.com/other'><rect "
         "width='4' height='4' id='plain' inkscape:label='Other'/></svg>",
         "plain"},
    };
    for ( const auto& test : cases )
    {
        SCOPED_TRACE(test.name);
        auto imported = import_svg(test.file);
        ASSERT_TRUE(imported.ok);
        auto group = qobject_cast<model::Group*>(top_layer(imported)->shapes[0]);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->name.get(), QString::fromLatin1(test.name));
    }
}

// Drawing rules as browsers follow them, each a drawing on a 200 pixel canvas and the colour
// one pixel of our picture of it must have.
TEST(SvgDrawing, RulesAsBrowsersFollowThem)
{
    struct Case
    {
        const char* name;
        const char* body;
        const char* root;
        QPoint at;
        QColor expected;
        /// Both outside renderers draw the pixel so too (not all draw every rule alike).
        bool peers_agree = false;
    };
    const char* square = "width='200' height='200'";
    const char* scaled = "width='200' height='200' viewBox='0 0 100 100'";
    const Case cases[] = {
        // Where the circles of a translucent group overlap, the top one hides the other.
        {"group opacity",
         "<g opacity='0.5'><circle cx='80' cy='100' r='50' fill='blue'/>"
         "<circle cx='120' cy='100' r='50' fill='blue'/></g>",
         square,
         {100, 100},
         QColor(127, 127, 255)},
        {"element opacity over fill and stroke",
         "<rect x='50' y='50' width='100' height='100' "
         "fill='blue' stroke='blue' stroke-width='20' opacity='0.5'/>",
         square,
         {52, 100},
         QColor(127, 127, 255)},
        // A round corner is a quarter circle: its middle reaches the circle.
        {"rounded corner",
         "<rect width='200' height='200' rx='100' fill='black'/>",
         square,
         {30, 30},
         QColor(0, 0, 0)},
        // User space percentages are of the view box, not of the canvas it is shown on.
        {"gradient end",
         "<linearGradient id='g' gradientUnits='userSpaceOnUse'>"
         "<stop offset='0' stop-color='black'/><stop offset='1' stop-color='white'/>"
         "</linearGradient><rect width='100' height='100' fill='url(#g)'/>",
         scaled,
         {100, 100},
         QColor(128, 128, 128)},
        {"clip shape on the view box",
         "<rect width='100' height='100' fill='green' "
         "clip-path='circle(50% at 50% 50%) view-box'/>",
         scaled,
         {20, 100},
         QColor(0, 128, 0)},
        // A focal circle larger than the circle: the stops run inwards from it.
        {"focal circle outside, centre",
         "<radialGradient id='g' fr='0.5' r='0.2'><stop offset='0' stop-color='black'/>"
         "<stop offset='1' stop-color='white'/></radialGradient>"
         "<rect width='200' height='200' fill='url(#g)'/>",
         square,
         {100, 100},
         QColor(255, 255, 255)},
        {"focal circle outside, corner",
         "<radialGradient id='g' fr='0.5' r='0.2'><stop offset='0' stop-color='black'/>"
         "<stop offset='1' stop-color='white'/></radialGradient>"
         "<rect width='200' height='200' fill='url(#g)'/>",
         square,
         {3, 3},
         QColor(0, 0, 0)},
        // An id given twice names the first element that has it.
        {"first id",
         "<defs><rect id='r' width='200' height='200' fill='green'/>"
         "<rect id='r' width='200' height='200' fill='red'/></defs><use xlink:href='#r'/>",
         square,
         {100, 100},
         QColor(0, 128, 0)},
        {"first gradient id",
         "<linearGradient id='g'><stop stop-color='green'/></linearGradient>"
         "<linearGradient id='g'><stop stop-color='red'/></linearGradient>"
         "<rect width='200' height='200' fill='url(#g)'/>",
         square,
         {100, 100},
         QColor(0, 128, 0)},
        // A miter limit takes no unit: with one it is invalid, and the default bevels here.
        {"miter limit with a unit",
         "<path d='M 40 80 L 160 100 L 40 120' fill='none' "
         "stroke='black' stroke-width='6' stroke-miterlimit='5mm'/>",
         square,
         {172, 100},
         QColor(255, 255, 255)},
        // A clip path takes the geometry of its children: a mask on one of them does nothing.
        {"mask in a clip path",
         "<mask id='m'><rect width='50' height='50' fill='white'/></mask>"
         "<clipPath id='c'><rect width='200' height='200' mask='url(#m)'/></clipPath>"
         "<rect width='200' height='200' fill='green' clip-path='url(#c)'/>",
         square,
         {150, 150},
         QColor(0, 128, 0)},
        // A mask covers by the alpha it paints: half where its fill is half opaque, graded
        // along a gradient, half on a pixel its edge halves.
        {"translucent alpha mask",
         "<mask id='m' mask-type='alpha'><rect x='20' y='20' width='160' height='160' "
         "fill-opacity='0.5'/></mask>"
         "<rect width='200' height='200' fill='green' mask='url(#m)'/>",
         square,
         {100, 100},
         QColor(127, 191, 127),
         true},
        {"gradient alpha mask",
         "<linearGradient id='g'><stop offset='0' stop-opacity='0'/><stop offset='1'/>"
         "</linearGradient><mask id='m' mask-type='alpha'><rect width='200' height='200' "
         "fill='url(#g)'/></mask><rect width='200' height='200' fill='green' mask='url(#m)'/>",
         square,
         {50, 100},
         QColor(191, 223, 191),
         true},
        {"antialiased mask edge",
         "<mask id='m' mask-type='alpha'><rect x='100.5' width='99.5' height='200'/></mask>"
         "<rect width='200' height='200' fill='green' mask='url(#m)'/>",
         square,
         {100, 100},
         QColor(127, 191, 127),
         true},
        // A mask covers by luminance unless it says otherwise: of the sRGB values, times alpha.
        {"luminance mask",
         "<mask id='m'><rect width='200' height='200' fill='#00ff00'/></mask>"
         "<rect width='200' height='200' fill='green' mask='url(#m)'/>",
         square,
         {100, 100},
         QColor(73, 164, 73),
         true},
        {"luminance gradient mask",
         "<linearGradient id='g'><stop offset='0' stop-color='white' stop-opacity='0'/>"
         "<stop offset='1' stop-color='black'/></linearGradient>"
         "<mask id='m'><rect width='200' height='200' fill='url(#g)'/></mask>"
         "<rect width='200' height='200' fill='green' mask='url(#m)'/>",
         square,
         {100, 100},
         QColor(191, 223, 191),
         true},
        // A grey square over a white page covers by its own luminance, not the page's.
        {"luminance mask with a shape over another",
         "<mask id='m'><rect width='200' height='200' fill='white'/>"
         "<rect x='50' y='50' width='100' height='100' fill='rgb(128,128,128)'/></mask>"
         "<rect width='200' height='200' fill='green' mask='url(#m)'/>",
         square,
         {100, 100},
         QColor(127, 191, 127),
         true},
        // A mask shows nothing outside the region it gives.
        {"mask region",
         "<mask id='m' maskUnits='userSpaceOnUse' x='0' width='50%'><rect width='200' "
         "height='200' fill='white'/></mask>"
         "<rect width='200' height='200' fill='green' mask='url(#m)'/>",
         square,
         {150, 100},
         QColor(255, 255, 255),
         true},
        // A mask masked itself paints through that mask.
        {"masked mask",
         "<mask id='a' mask-type='alpha'><rect width='100' height='200'/></mask>"
         "<mask id='m' mask='url(#a)'><rect width='200' height='200' fill='white'/></mask>"
         "<rect width='200' height='200' fill='green' mask='url(#m)'/>",
         square,
         {150, 100},
         QColor(255, 255, 255),
         true},
        // A skewed masked element keeps its mask, which skews with it.
        {"skewed masked element",
         "<mask id='m'><rect x='50' width='100' height='200' fill='white'/></mask>"
         "<rect width='200' height='200' fill='green' mask='url(#m)' transform='skewX(30)'/>",
         square,
         {160, 100},
         QColor(0, 128, 0),
         true},
        // An inverted mask as written here: its content, blackened, over a white page.
        {"inverted mask",
         "<mask id='m' mask-type='luminance'><filter id='b'><feColorMatrix type='matrix' "
         "values='0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0'/></filter><rect x='-100000' "
         "y='-100000' width='200000' height='200000' fill='#ffffff'/><g filter='url(#b)' "
         "class='inverted'><rect x='50' y='50' width='100' height='100' fill='white' "
         "fill-opacity='0.5'/></g></mask>"
         "<rect width='200' height='200' fill='green' mask='url(#m)'/>",
         square,
         {100, 100},
         QColor(127, 191, 127),
         true},
        // A clip far larger than the canvas clips nothing of it.
        {"huge clip",
         "<clipPath id='c'><rect x='-1e34' y='-1e34' width='2e34' "
         "height='2e34'/></clipPath><rect width='200' height='200' fill='green' "
         "clip-path='url(#c)'/>",
         square,
         {100, 100},
         QColor(0, 128, 0)},
        // Colour components past their range are clamped, each on its own.
        {"colour alpha above one",
         "<rect width='200' height='200' fill='rgba(0,127,0,2)'/>",
         square,
         {100, 100},
         QColor(0, 127, 0),
         true},
        {"colour percentages out of range",
         "<rect width='200' height='200' fill='rgb(-10%,50%,120%)'/>",
         square,
         {100, 100},
         QColor(0, 128, 255),
         true},
        // Fractions round to the nearest step; resvg refuses them (and paints black), librsvg
        // reads them as browsers do.
        {"colour with fractions",
         "<rect width='200' height='200' fill='rgb(0.4,127.6,300)'/>",
         square,
         {100, 100},
         QColor(0, 128, 255)},
        // Font sizes, each shown by a full block glyph at (10, 100) that covers about 0.8 of
        // its size across and 0.96 above the baseline: a pixel inside the block at the size
        // browsers give, and one beyond it that the block would reach at the size of a wrong
        // rule. Browsers draw text of no size at 16 pixels; both peers draw it at 12, which
        // the two pixels tell apart from neither.
        {"text of no size",
         "<text x='10' y='100' fill='green'>\u2588</text>",
         square,
         {15, 95},
         QColor(0, 128, 0),
         true},
        {"text of no size, beyond",
         "<text x='10' y='100' fill='green'>\u2588</text>",
         square,
         {40, 70},
         QColor(255, 255, 255),
         true},
        {"font size in em of the parent's",
         "<g font-size='12'><text x='10' y='100' font-size='4em' fill='green'>\u2588</text></g>",
         square,
         {30, 80},
         QColor(0, 128, 0),
         true},
        {"font size in em of the parent's, beyond",
         "<g font-size='12'><text x='10' y='100' font-size='4em' fill='green'>\u2588</text></g>",
         square,
         {60, 80},
         QColor(255, 255, 255),
         true},
        {"font size in percent of the parent's, beyond",
         "<g font-size='12'><text x='10' y='100' font-size='400%' fill='green'>\u2588</text></g>",
         square,
         {60, 80},
         QColor(255, 255, 255),
         true},
        // The keywords are sizes of their own, medium the default: librsvg draws medium at
        // 16 pixels as browsers do; resvg gives the parent's size.
        {"font size medium",
         "<g font-size='40'><text x='10' y='100' font-size='medium' fill='green'>\u2588</text></g>",
         square,
         {40, 70},
         QColor(255, 255, 255)},
        // Browsers give 32 pixels; librsvg about 28 and resvg about 21, which the pixel does
        // not tell apart.
        {"font size xx-large",
         "<text x='10' y='100' font-size='xx-large' fill='green'>\u2588</text>",
         square,
         {50, 60},
         QColor(255, 255, 255),
         true},
        // A step of a fifth from the parent's size.
        {"font size smaller",
         "<text x='10' y='100' font-size='smaller' fill='green'>\u2588</text>",
         square,
         {24, 85},
         QColor(255, 255, 255),
         true},
        {"font size larger",
         "<g font-size='40'><text x='10' y='100' font-size='larger' fill='green'>\u2588</text></g>",
         square,
         {55, 60},
         QColor(255, 255, 255),
         true},
        // A transform in the style attribute counts, as one in a style sheet does.
        {"transform in the style attribute",
         "<rect x='10' y='10' width='80' height='80' fill='green' style='transform:scale(2)'/>",
         square,
         {150, 150},
         QColor(0, 128, 0),
         true},
        // There it is CSS, whose numbers carry units: librsvg reads them as browsers do,
        // resvg draws nothing.
        {"transform with units in the style attribute",
         "<rect x='0' y='-10' width='200' height='20' fill='green' "
         "style='transform: translate(100px, 100px) rotate(90deg)'/>",
         square,
         {100, 180},
         QColor(0, 128, 0)},
        // A reference in a clip path must show a shape or a text: one of a symbol is an error,
        // and the clip path clips everything away.
        {"clip path with a use of a symbol",
         "<rect width='200' height='200' fill='green'/><symbol id='s'><rect width='200' "
         "height='200'/></symbol><clipPath id='c'><use xlink:href='#s'/></clipPath>"
         "<rect width='200' height='200' fill='red' clip-path='url(#c)'/>",
         square,
         {100, 100},
         QColor(0, 128, 0),
         true},
        // What is not displayed has no box; what is hidden keeps it.
        {"box clip without what is not displayed",
         "<rect width='200' height='200' fill='green'/><clipPath id='c' "
         "clipPathUnits='objectBoundingBox'><rect width='0.5' height='1'/></clipPath>"
         "<g clip-path='url(#c)'><rect width='100' height='200' fill='red'/>"
         "<rect x='100' width='100' height='200' fill='red' display='none'/></g>",
         square,
         {75, 100},
         QColor(0, 128, 0),
         true},
        {"box clip with what is hidden",
         "<rect width='200' height='200' fill='green'/><clipPath id='c' "
         "clipPathUnits='objectBoundingBox'><rect width='0.5' height='1'/></clipPath>"
         "<g clip-path='url(#c)'><rect width='100' height='200' fill='blue'/>"
         "<rect x='100' width='100' height='200' fill='red' visibility='hidden'/></g>",
         square,
         {75, 100},
         QColor(0, 0, 255),
         true},
        // A text inside a text is not drawn.
        {"text in a text",
         "<rect width='200' height='200' fill='green'/><text x='10' y='150'>"
         "<text font-size='100' fill='red'>\u2588</text></text>",
         square,
         {40, 120},
         QColor(0, 128, 0),
         true},
        // A tspan has no transform of its own.
        {"transform on a tspan",
         "<text x='10' y='150' font-size='100' fill='green'>"
         "<tspan transform='translate(100,0)'>\u2588</tspan></text>",
         square,
         {40, 120},
         QColor(0, 128, 0),
         true},
    };
    // The outside renderers draw the rows that say so as they say, where they are installed.
    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("row.svg"));
    const auto expect_near = [](const QColor& got, const QColor& expected, const char* who) {
        EXPECT_NEAR(got.red(), expected.red(), 3) << who << ' ' << got.name().toStdString();
        EXPECT_NEAR(got.green(), expected.green(), 3) << who << ' ' << got.name().toStdString();
        EXPECT_NEAR(got.blue(), expected.blue(), 3) << who << ' ' << got.name().toStdString();
    };
    for ( const Case& test : cases )
    {
        SCOPED_TRACE(test.name);
        const QByteArray text = svg(test.body, test.root);
        auto imported = import_svg(text);
        ASSERT_TRUE(imported.ok);
        expect_near(pixel(imported, test.at.x(), test.at.y()), test.expected, "ours");
        if ( !test.peers_agree )
            continue;

        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text);
        out.close();
        const QImage theirs[] = {
            rsvg.isEmpty() ? QImage()
                           : svg_test::render_with_rsvg(rsvg, 200, file, file + ".rsvg.png"),
            svg_test::render_with_resvg(QStringLiteral(KV_BINARY_DIR), file, file + ".resvg.png")};
        const char* names[] = {"rsvg-convert", "resvg"};
        for ( int peer = 0; peer < 2; peer++ )
            if ( !theirs[peer].isNull() )
                expect_near(over_white(theirs[peer]).pixelColor(test.at), test.expected,
                            names[peer]);
    }
}

// A luminance mask of fills and gradients reads without a word, and leaves the colours of
// what else uses its gradient; one holding an image still warns, which an alpha mask does not.
TEST(SvgMasks, LuminanceOfFillsAndGradientsReadsWithoutAWord)
{
    const char* pixel_png = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJ"
                            "AAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";
    const QString warning =
        QStringLiteral("W: `mask` is not supported: it was left out of the drawing");
    struct Case
    {
        std::string mask;
        QStringList messages;
    };
    const Case cases[] = {
        {"<mask id='m'><rect width='100' height='100' fill='url(#g)'/>"
         "<circle cx='150' cy='100' r='40' fill='white' stroke='#808080'/></mask>",
         {}},
        {"<mask id='m'><image width='100' height='100' href='" + std::string(pixel_png) +
             "'/></mask>",
         {warning}},
        {"<mask id='m' mask-type='alpha'><image width='100' height='100' href='" +
             std::string(pixel_png) + "'/></mask>",
         {}},
    };
    for ( const Case& test : cases )
    {
        SCOPED_TRACE(test.mask);
        const std::string body = "<linearGradient id='g'><stop stop-color='red'/>"
                                 "<stop offset='1' stop-color='blue'/></linearGradient>" +
                                 test.mask +
                                 "<rect width='200' height='100' fill='green' mask='url(#m)'/>"
                                 "<rect y='100' width='200' height='100' fill='url(#g)'/>";
        auto imported = import_svg(svg(body.c_str(), "width='200' height='200'"));
        ASSERT_TRUE(imported.ok);
        EXPECT_EQ(imported.messages, test.messages) << imported.messages.join(u'\n').toStdString();
        const QColor start = pixel(imported, 2, 150);
        EXPECT_GT(start.red(), 240) << start.name().toStdString();
        EXPECT_LT(start.green(), 15) << start.name().toStdString();
    }
}

/// The layers cut out under opaque shapes of a luminance mask, at any depth.
int cut_out_layers(const model::ShapeListProperty& shapes)
{
    int count = 0;
    for ( model::ShapeElement* shape : shapes )
    {
        if ( auto layer = qobject_cast<model::Layer*>(shape) )
            count += layer->mask->inverted.get();
        if ( auto group = qobject_cast<model::Group*>(shape) )
            count += cut_out_layers(group->shapes);
    }
    return count;
}

/// How many cut-out layers lie one inside the other, at most.
int cut_out_depth(const model::ShapeListProperty& shapes)
{
    int depth = 0;
    for ( model::ShapeElement* shape : shapes )
        if ( auto group = qobject_cast<model::Group*>(shape) )
        {
            auto layer = qobject_cast<model::Layer*>(group);
            depth = std::max(depth, int(layer && layer->mask->inverted.get()) +
                                        cut_out_depth(group->shapes));
        }
    return depth;
}

// Black shapes in a row over a white page cut out what is under them together, in one
// layer, however many they are: its inverted mask holds them all. A grey one covers by its
// own luminance, so the shapes over it cut it out in a layer of their own.
TEST(SvgMasks, BlackShapesInARowShareOneCutOut)
{
    struct Case
    {
        const char* name;
        QString colours; ///< One letter a shape: b black, g grey
        int layers;
    };
    const Case cases[] = {
        {"three black", "bbb", 1},    {"sixty black", QString(60, u'b'), 1},
        {"grey between", "bbgbb", 2}, {"grey ends each run", "bgbgbg", 3},
        {"grey alone", "ggg", 3},
    };
    for ( const Case& test : cases )
    {
        SCOPED_TRACE(test.name);
        std::string body = "<mask id='m'><rect width='200' height='200' fill='white'/>";
        for ( int i = 0; i < test.colours.size(); i++ )
            body += "<rect x='" + std::to_string(i * 3) + "' width='2' height='200' fill='" +
                    (test.colours[i] == u'b' ? "black" : "#808080") + "'/>";
        body += "</mask><rect width='200' height='200' fill='green' mask='url(#m)'/>";
        auto imported = import_svg(svg(body.c_str(), "width='200' height='200'"));
        ASSERT_TRUE(imported.ok);
        EXPECT_EQ(cut_out_layers(top_layer(imported)->shapes), test.layers);
        // The page shows between the shapes, and nothing under the black ones.
        EXPECT_EQ(pixel(imported, 197, 150), QColor(0, 128, 0));
        if ( test.colours[0] == u'b' )
        {
            EXPECT_EQ(pixel(imported, 1, 100), QColor(Qt::white));
        }
    }
}

// A grey shape joins the row of dark ones that cut out together while nothing after it in
// the row touches it: shapes apart from each other share one layer however many are grey,
// and cover as they do one layer each. Greys that later ones lie over are cut out by those
// in layers beside the row's, a few for the row however many greys lie over each other.
TEST(SvgMasks, GreyShapesApartShareTheBlackOnesCutOut)
{
    struct Case
    {
        const char* name;
        QString colours; ///< One letter a shape: b black, g grey
        /// Whether each shape lies over the one before it rather than apart from it.
        QString over;
        int layers;
        /// How many of them lie one inside the other.
        int depth;
    };
    const Case cases[] = {
        {"grey between", "bbgbb", "-----", 1, 1},
        {"sixty, every other grey", QString("bg").repeated(30), QString(60, u'-'), 1, 1},
        {"greys alone", "ggg", "---", 1, 1},
        {"black over grey", "bgbb", "--o-", 2, 1},
        {"grey over grey", "bggb", "--o-", 2, 1},
        {"grey over black", "bgb", "-o-", 1, 1},
        // As many layers as greys lie within reach of one: two hundred take no more than sixty.
        {"sixty greys, each over the one before", QString(60, u'g'), "-" + QString(59, u'o'), 8, 1},
        {"two hundred greys, each over the one before", QString(200, u'g'),
         "-" + QString(199, u'o'), 8, 1},
        {"sixty, each over the one before, every other grey", QString("bg").repeated(30),
         "-" + QString(59, u'o'), 5, 1},
        {"runs of greys over each other, apart", QString("ggggb").repeated(12),
         QString("-ooo-").repeated(12), 4, 1},
    };
    for ( const Case& test : cases )
    {
        SCOPED_TRACE(test.name);
        std::string body = "<mask id='m'><rect width='800' height='200' fill='white'/>";
        int x = 0;
        std::vector<int> lefts;
        for ( int i = 0; i < test.colours.size(); i++ )
        {
            x += test.over[i] == u'o' ? 2 : 12;
            lefts.push_back(x);
            body += "<rect x='" + std::to_string(x) + "' width='4' height='200' fill='" +
                    (test.colours[i] == u'b' ? "black" : "#808080") + "'/>";
        }
        body += "</mask><rect width='800' height='200' fill='green' mask='url(#m)'/>";
        auto imported = import_svg(svg(body.c_str(), "width='800' height='200'"));
        ASSERT_TRUE(imported.ok);
        EXPECT_EQ(cut_out_layers(top_layer(imported)->shapes), test.layers);
        EXPECT_EQ(cut_out_depth(top_layer(imported)->shapes), test.depth);
        // Each shape shows its own colour where no later one lies over it, the page between.
        const QColor grey_page = pixel(import_svg(svg("<mask id='m'><rect width='10' height='10' "
                                                      "fill='#808080'/></mask><rect width='10' "
                                                      "height='10' fill='green' mask='url(#m)'/>",
                                                      "width='10' height='10'")),
                                       5, 5);
        const QImage image = imported.comp()->render_image(0, imported.comp()->size(), Qt::white);
        EXPECT_EQ(image.pixelColor(797, 100), QColor(0, 128, 0));
        // The next shape starts two pixels in at the nearest: the second is its own.
        for ( int i = 0; i < test.colours.size(); i++ )
            EXPECT_EQ(image.pixelColor(lefts[i] + 1, 100),
                      test.colours[i] == u'b' ? QColor(Qt::white) : grey_page)
                << i;
    }
}

TEST(SvgText, BlanksBetweenElementsCollapseToOne)
{
    auto imported = import_svg(svg("<text><tspan>Text</tspan> <tspan>Text</tspan></text>"
                                   "<text>A <tspan> B</tspan>  <tspan>C</tspan></text>"));
    ASSERT_TRUE(imported.ok) << imported.messages.join(u'\n').toStdString();
    QString joined;
    for ( model::TextShape* run : find_all<model::TextShape>(top_layer(imported)->shapes) )
        joined += run->text.get() + u'|';
    EXPECT_EQ(joined, QStringLiteral("Text| |Text|A |B| |C|"));
}

} // namespace
