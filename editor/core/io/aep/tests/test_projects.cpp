// Whole projects written by the fixture generator in all three forms, loaded through the
// registered formats, checked in the document and rendered.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include <QBuffer>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "aep_fixture.hpp"
#include "editor/core/io/io_registry.hpp"
#include "editor/core/io/native/kelvane_format.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/modifiers/repeater.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"

namespace fx = aep_fixture;
using namespace kelvane;

namespace {

// Builds small projects in memory as trees of fixture nodes, writes them out as bytes, opens those
// bytes through the format registered for them, then checks the resulting model and the pixels of
// rendered frames. The small builders nest into the project functions; load() turns such a tree
// into a Loaded, which owns the document and the messages given while opening; clean(),
// canonical() and expect_color() judge it. The tests depend on two conventions: the reader
// reverses the order of layers and shapes, and the probed pixels are worked out by hand from the
// coordinates in the builders.
constexpr fx::Form forms[] = {fx::Form::Rifx, fx::Form::Riff, fx::Form::Aepx};

// Labels failures inside the loops over forms, where the same check runs three times and the line
// alone would not tell which form broke. Anything that is neither Rifx nor Riff reads as AEPX.
const char* form_name(fx::Form form)
{
    return form == fx::Form::Rifx ? "RIFX" : form == fx::Form::Riff ? "RIFF" : "AEPX";
}

// The result of one load. It owns the document, so the pointers handed out by comp() and layer()
// are good only while this object lives; the tests keep it in a local for that reason.
struct Loaded
{
    std::unique_ptr<model::Document> document = std::make_unique<model::Document>();
    bool ok = false;
    QStringList messages; ///< warnings and errors
    QStringList infos;

    // The index is not checked here, so a test that needs more than the first composition asserts
    // the size of the list first. In assets_project() Main is 0 and Inner, which sits in a folder,
    // is 1.
    model::Composition* comp(int index = 0) const
    {
        return document->assets()->compositions()->values[index];
    }
    // Indices follow the document's order, the reverse of the file's: with three layers written, 0
    // is the last of them and 2 the first. The result is null when the shape at that index is not
    // a layer.
    model::Layer* layer(int index, int comp_index = 0) const
    {
        return qobject_cast<model::Layer*>(comp(comp_index)->shapes[index]);
    }
};

// Opens bytes as the given form. Both binary forms go through the same "aep" slug and the form
// itself is not passed on, so the reader has to tell them apart from the bytes. The content comes
// from the buffer alone; filename only says where the project is supposed to lie, and the default
// names a folder that does not exist, so no footage can turn up beside it.
Loaded load(const QByteArray& bytes, fx::Form form,
            const QString& filename = QStringLiteral("/nonexistent/p.aep"))
{
    Loaded loaded;
    io::ImportExport* format = io::IoRegistry::instance().from_slug(
        form == fx::Form::Aepx ? QStringLiteral("aepx") : QStringLiteral("aep"));
    EXPECT_NE(format, nullptr);
    // Splits what the format reports while opening: Info goes to infos, every other severity to
    // messages, which is what clean() looks at. The lambda holds a reference to the local result,
    // so the connection must not outlive this call.
    QObject::connect(format, &io::ImportExport::message, format,
                     [&loaded](const QString& text, app::log::Severity severity) {
                         (severity == app::log::Info ? loaded.infos : loaded.messages) << text;
                     });
    // QBuffer wants a pointer to a byte array it may change, and bytes is const, so it gets a
    // local copy that lives as long as the buffer does.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    loaded.ok = format->open(buffer, filename, loaded.document.get(), {});
    // The format belongs to the registry and is used again by the next load. Left connected, it
    // would then write into a Loaded that is gone. Passing the format as the receiver matches the
    // context object given to connect() above.
    format->disconnect(format, &io::ImportExport::message, format, nullptr);
    return loaded;
}

// Writes the tree and reads it back in the same form, so that the writer and the slug cannot
// disagree.
Loaded load(const fx::Node& project, fx::Form form,
            const QString& filename = QStringLiteral("/nonexistent/p.aep"))
{
    return load(fx::write(project, form), form, filename);
}

/// Opened without warnings or errors.
::testing::AssertionResult clean(const Loaded& loaded)
{
    // Infos do not count against a load; a test that wants none of those either checks them
    // itself, as ShapeLayer does. The prefix in the failure text tells a failed open from one that
    // succeeded with warnings.
    if ( !loaded.ok || !loaded.messages.isEmpty() )
        return ::testing::AssertionFailure()
               << (loaded.ok ? "" : "open failed: ")
               << loaded.messages.join(QLatin1Char('\n')).toStdString();
    return ::testing::AssertionSuccess();
}

/// The document as native JSON with object ids replaced by their order of appearance, so
/// documents loaded separately compare equal.
QString canonical(model::Document* document)
{
    // Ids are numbered by first appearance, so the links between objects survive: text holding ids
    // A, B, A becomes id0, id1, id0, and a document whose third place pointed to B would still
    // differ. The pattern takes lower-case hex with or without braces, and the braces count as
    // part of the id.
    QString json = QString::fromUtf8(io::kelvane::KelvaneFormat::to_json(document).toJson());
    static const QRegularExpression uuid(
        QStringLiteral("\\{?[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}?"));
    QStringList seen;
    QString out;
    int last = 0;
    for ( auto it = uuid.globalMatch(json); it.hasNext(); )
    {
        auto match = it.next();
        if ( !seen.contains(match.captured()) )
            seen << match.captured();
        // Copies the text between the previous id and this one, then the replacement; last always
        // stands just past the id handled before.
        out += json.mid(last, match.capturedStart() - last) +
               QStringLiteral("id%1").arg(seen.indexOf(match.captured()));
        last = match.capturedEnd();
    }
    // The tail after the last id, or the whole text when there was none, since last is then still
    // 0.
    return out + json.mid(last);
}

fx::Entry entry(const char* match_name, fx::Node property)
{
    return {QString::fromLatin1(match_name), std::move(property)};
}

// An entry whose property is itself a group. The order of entries is kept, which matters inside
// shape groups, where a fill, merge or repeater acts on what was written before it.
fx::Entry group(const char* match_name, std::vector<fx::Entry> entries, bool visible = true)
{
    return {QString::fromLatin1(match_name), fx::group(std::move(entries), visible)};
}

// A pair marked as a position. Sizes and scales are pairs too, but they are written with plain
// fx::value and its default kind.
fx::Node point(double x, double y)
{
    return fx::value({x, y}, fx::Kind::Position);
}

// Colors are stored as four numbers from 0 to 255, with a constant 255 ahead of red, green and
// blue: pure red is 255, 255, 0, 0.
fx::Node color(int r, int g, int b)
{
    return fx::value({255, double(r), double(g), double(b)}, fx::Kind::Color);
}

/// A layer transform with the anchor as a fraction of the source (or in pixels without
/// one) and the position in pixels.
fx::Entry layer_transform(QPointF anchor, QPointF position, std::vector<fx::Entry> more = {})
{
    // With a source the anchor scales with its size: {0.5, 0.5} on the 40 x 20 solid loads as (20,
    // 10), the middle. Further entries follow anchor and position in the order given.
    std::vector<fx::Entry> entries;
    entries.push_back(entry("ADBE Anchor Point", point(anchor.x(), anchor.y())));
    entries.push_back(entry("ADBE Position", point(position.x(), position.y())));
    for ( auto& e : more )
        entries.push_back(std::move(e));
    return group("ADBE Transform Group", std::move(entries));
}

// Scale and opacity are percentages in the file, so the defaults of 100 load as 1. The group's
// anchor stays at the origin, so position simply shifts the contents: a 20 x 20 rectangle around
// (0, 0) in a group at (25, 25) covers 15 to 35 on both axes.
fx::Entry shape_group(std::vector<fx::Entry> contents, QPointF position = {}, double scale = 100,
                      double opacity = 100)
{
    return group("ADBE Vector Group",
                 {group("ADBE Vector Transform Group",
                        {entry("ADBE Vector Anchor", point(0, 0)),
                         entry("ADBE Vector Position", point(position.x(), position.y())),
                         entry("ADBE Vector Scale", fx::value({scale, scale})),
                         entry("ADBE Vector Group Opacity", fx::value({opacity}))}),
                  group("ADBE Vectors Group", std::move(contents))});
}

// The position is the rectangle's center, not its corner: {45, 95} with size {4, 4} covers x 43 to
// 47 and y 93 to 97.
fx::Entry rect(QPointF center, QSizeF size)
{
    return group("ADBE Vector Shape - Rect",
                 {entry("ADBE Vector Rect Position", point(center.x(), center.y())),
                  entry("ADBE Vector Rect Size", fx::value({size.width(), size.height()}))});
}

fx::Entry fill(int r, int g, int b)
{
    return group("ADBE Vector Graphic - Fill", {entry("ADBE Vector Fill Color", color(r, g, b))});
}

fx::Bezier box_path(QRectF rect)
{
    // Points are stored as fractions of the box from minimum to maximum, so the same corners serve
    // a box of any size: with a box from (0, 0) to (50, 100), the corner {1, 1} stands for (50,
    // 100).
    fx::Bezier bezier;
    bezier.minimum = rect.topLeft();
    bezier.maximum = rect.bottomRight();
    // Each vertex, its out handle and the next vertex's in handle: sharp corners.
    const QPointF corners[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Three points per vertex make twelve in all. The modulo lets the last vertex lead back to the
    // first, whose in handle therefore closes the list.
    for ( int i = 0; i < 4; i++ )
        bezier.points.insert(bezier.points.end(), {corners[i], corners[i], corners[(i + 1) % 4]});
    return bezier;
}

QColor pixel(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

// Each channel may be off by up to 7, which leaves room for rounding and smoothing in the
// renderer. Alpha is compared as well, so QColor(0, 0, 0, 0) demands an empty pixel and opaque
// black does not pass for it. The last argument is only a label and may also be the name of a
// case.
void expect_color(const QImage& image, int x, int y, QColor expected, const char* form)
{
    QColor actual = pixel(image, x, y);
    EXPECT_TRUE(std::abs(actual.red() - expected.red()) < 8 &&
                std::abs(actual.green() - expected.green()) < 8 &&
                std::abs(actual.blue() - expected.blue()) < 8 &&
                std::abs(actual.alpha() - expected.alpha()) < 8)
        << form << " at " << x << "," << y << ": " << actual.name(QColor::HexArgb).toStdString()
        << " instead of " << expected.name(QColor::HexArgb).toStdString();
}

// Solid, footage and pre-composition layers.
fx::Node assets_project(const QString& footage_path)
{
    // Compositions, solids and footage share one range of ids, and a layer's source may name any
    // of them: 2 is a composition, 10 and 12 are solids, 11 is footage. Layer ids are counted
    // within their own composition, so id 1 appears in both.
    fx::CompHeader main;
    main.id = 1;
    main.name = QStringLiteral("Main");
    // The label ends up as the composition's group color, which SolidFootageAndPrecomp compares
    // with 0xffabcbc8.
    main.label = 3;
    fx::CompHeader inner;
    inner.id = 2;
    inner.name = QStringLiteral("Inner");
    inner.width = 50;
    inner.height = 50;

    // Without a name of its own a layer takes that of its source, here "Red"; the image layer
    // below has a name and keeps it.
    fx::LayerHeader solid{.id = 1, .source = 10};
    fx::LayerHeader image{.id = 2, .name = QStringLiteral("Picture"), .source = 11, .parent = 1};
    // A start at frame 5 leaves the layer empty at frame 0 and visible at frame 10. The stretch of
    // 2 over 0 is there to make the reader cope with a zero denominator.
    fx::LayerHeader precomp{.id = 3, .source = 2, .start = 5, .stretch_num = 2, .stretch_den = 0};
    fx::LayerHeader inner_solid{.id = 1, .source = 12};
    // Main comes first and refers to a composition and sources that only follow later, inside a
    // folder, so references have to be resolved across folders and regardless of order. On the
    // canvas the solid covers x 0 to 40 and y 0 to 20, the picture x 50 to 70 and y 0 to 10, and
    // the pre-composition x 25 to 75 and y 50 to 100.
    return fx::project({
        fx::comp_item(main, {fx::layer(solid, {layer_transform({0.5, 0.5}, {20, 10})}),
                             fx::layer(image, {layer_transform({0.5, 0.5}, {60, 5})}),
                             fx::layer(precomp, {layer_transform({0.5, 0.5}, {50, 75})})}),
        fx::folder_item(
            5, QStringLiteral("Sources"),
            {
                fx::comp_item(inner,
                              {fx::layer(inner_solid, {layer_transform({0.5, 0.5}, {25, 25})})}),
                fx::solid_item(10, QStringLiteral("Red"), 40, 20, QColor(255, 0, 0)),
                fx::footage_item(11, QStringLiteral("pic.png"), 20, 10, footage_path),
                fx::solid_item(12, QStringLiteral("Green"), 50, 50, QColor(0, 255, 0)),
            }),
    });
}

// One composition holding one shape layer. Anchor and position are both (0, 0) by default, so
// coordinates in contents are also pixels of the frame. The position is a parameter so that
// keyframes_project() can write it differently.
fx::Node shape_layer_project(std::vector<fx::Entry> contents,
                             std::vector<fx::Entry> more_transform = {},
                             fx::Entry position = entry("ADBE Position", point(0, 0)))
{
    std::vector<fx::Entry> transform;
    transform.push_back(entry("ADBE Anchor Point", point(0, 0)));
    transform.push_back(std::move(position));
    for ( auto& e : more_transform )
        transform.push_back(std::move(e));
    return fx::project(
        {fx::comp_item({}, {fx::layer(fx::LayerHeader{.name = QStringLiteral("Shapes")},
                                      {group("ADBE Transform Group", std::move(transform)),
                                       group("ADBE Root Vectors Group", std::move(contents))})})});
}

fx::Node shapes_project()
{
    // Three points per vertex, as in box_path(): the vertex, its out handle and the next vertex's
    // in handle. Scaled into the box from 60 to 90 the vertices are (60, 90), (75, 60) and (90,
    // 90).
    fx::Bezier triangle;
    triangle.minimum = QPointF(60, 60);
    triangle.maximum = QPointF(90, 90);
    triangle.points = {{0, 1}, {0, 1}, {0.5, 0}, {0.5, 0}, {0.5, 0},
                       {1, 1}, {1, 1}, {1, 1},   {0, 1}};
    // Both stops are yellow, so a pixel inside the star reads (255, 255, 0) wherever it falls
    // along the gradient.
    QString gradient = fx::gradient_xml({{0, 0.5, 1, 1, 0}, {1, 0.5, 1, 1, 0}}, {});
    // The five groups are kept apart so that one pixel tells about one group: rectangle top left,
    // ellipse top right, star bottom left, triangle bottom right, repeated squares along the
    // bottom edge. The 100 x 100 box before the merge is the exception: it would cover the whole
    // frame if it were drawn.
    return shape_layer_project({
        shape_group({rect({0, 0}, {20, 20}), fill(255, 0, 0)}, {25, 25}),
        shape_group({group("ADBE Vector Shape - Ellipse",
                           {entry("ADBE Vector Ellipse Position", point(75, 25)),
                            entry("ADBE Vector Ellipse Size", fx::value({20, 20}))}),
                     group("ADBE Vector Graphic - Stroke",
                           {entry("ADBE Vector Stroke Color", color(0, 0, 0)),
                            entry("ADBE Vector Stroke Width", fx::value({1.5})),
                            entry("ADBE Vector Stroke Dashes", fx::group({}))}),
                     fill(0, 0, 255)}),
        shape_group({group("ADBE Vector Shape - Star",
                           {entry("ADBE Vector Star Position", point(25, 75)),
                            entry("ADBE Vector Star Type", fx::value({2})),
                            entry("ADBE Vector Star Points", fx::value({6})),
                            entry("ADBE Vector Star Outer Radius", fx::value({12}))}),
                     group("ADBE Vector Graphic - G-Fill",
                           {entry("ADBE Vector Grad Start Pt", point(0, 0)),
                            entry("ADBE Vector Grad Colors", fx::gradient(gradient)),
                            entry("ADBE Vector Grad HiLite Length", fx::value({50}))})}),
        shape_group(
            {entry("ADBE Vector Shape - Group",
                   fx::group({entry("ADBE Vector Shape", fx::shape(box_path({0, 0, 100, 100})))})),
             group("ADBE Vector Filter - Merge", {entry("ADBE Vector Merge Type", fx::value({4}))}),
             entry("ADBE Vector Shape - Group",
                   fx::group({entry("ADBE Vector Shape", fx::shape(triangle))})),
             fill(255, 0, 255)}),
        shape_group({rect({45, 95}, {4, 4}), fill(0, 128, 0),
                     group("ADBE Vector Filter - Repeater",
                           {group("ADBE Vector Repeater Transform",
                                  {entry("ADBE Vector Repeater Position", point(10, 0)),
                                   entry("ADBE Vector Repeater Scale", fx::value({100, 100}))}),
                            entry("ADBE Vector Repeater Copies", fx::value({3}))})}),
    });
}

fx::Node keyframes_project()
{
    // The position is split: x runs from 20 to 80 over ten frames while y stays at 50. The unsplit
    // position is still written, as (0, 0), and the test shows that the two single components win
    // over it.
    fx::Key x0{.time = 0, .value = {20}};
    fx::Key x1{.time = 10, .value = {80}};
    // Transition 3 on the first key is expected to load as a hold, so the value stays put until
    // the next key instead of gliding there.
    fx::Key o0{.time = 0, .value = {100}, .transition = 3};
    fx::Key o1{.time = 20, .value = {50}};
    return shape_layer_project(
        {shape_group({rect({0, 0}, {10, 10}), fill(255, 0, 0)})},
        {entry("ADBE Position_0", fx::keyframes({x0, x1}, 1)),
         entry("ADBE Position_1", fx::value({50}, fx::Kind::Numeric, false, true)),
         entry("ADBE Opacity", fx::keyframes({o0, o1}, 1))},
        entry("ADBE Position", fx::value({0, 0}, fx::Kind::Position, true)));
}

fx::Node mask_project()
{
    // The blue solid fills the whole frame and the mask is a box over x 0 to 50, so the left half
    // must stay blue and the right half must be empty.
    fx::CompHeader comp;
    return fx::project(
        {fx::comp_item(
             comp,
             {fx::layer(fx::LayerHeader{.source = 10},
                        {layer_transform({0.5, 0.5}, {50, 50}),
                         entry("ADBE Mask Parade",
                               fx::mask_parade(
                                   {{entry("ADBE Mask Shape", fx::shape(box_path({0, 0, 50, 100}))),
                                     entry("ADBE Mask Opacity", fx::value({100})),
                                     entry("ADBE Mask Offset", fx::value({0}))}}))})}),
         fx::solid_item(10, QStringLiteral("Blue"), 100, 100, QColor(0, 0, 255))});
}

fx::Node text_project()
{
    // The document carries a font name and the text "Hello", so there is real content for the
    // import to leave out, and an empty layer is not just the result of an empty source.
    QByteArray cos = "/0 << /1 [[[[[(Arial)]]]]] >> /1 << /1 [[[(Hello) 0 0 0 0 [[]] [[]]]]] >>";
    return fx::project({fx::comp_item(
        {}, {fx::layer(fx::LayerHeader{.name = QStringLiteral("Title"), .type = 3},
                       {layer_transform({0, 0}, {0, 0}),
                        group("ADBE Text Properties",
                              {entry("ADBE Text Document", fx::text_document(cos))})})})});
}

} // namespace

TEST(AepProjects, AllFormsLoadIntoTheSameDocument)
{
    // No picture is written to this folder, so the footage in the first project cannot be found
    // and its load gives a message. That is why the loop asks only for ok and not for clean().
    QTemporaryDir dir;
    for ( const fx::Node& project :
          {assets_project(QStringLiteral("C:\\x\\pic.png")), shapes_project(), keyframes_project(),
           mask_project(), text_project()} )
    {
        QString expected;
        for ( fx::Form form : forms )
        {
            Loaded loaded = load(project, form, dir.filePath(QStringLiteral("p.aep")));
            ASSERT_TRUE(loaded.ok)
                << form_name(form) << loaded.messages.join(QLatin1Char('\n')).toStdString();
            QString json = canonical(loaded.document.get());
            // The first form, RIFX, sets the expectation for this project and the other two are
            // held against it. The variable is declared inside the outer loop, so each project
            // starts afresh.
            if ( expected.isEmpty() )
                expected = json;
            else
                EXPECT_EQ(json, expected) << form_name(form);
        }
    }
}

TEST(AepProjects, SolidFootageAndPrecomp)
{
    QTemporaryDir dir;
    QImage picture(20, 10, QImage::Format_ARGB32);
    picture.fill(QColor(0, 0, 255));
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("pic.png"))));
    for ( fx::Form form : forms )
    {
        // The footage was recorded on another machine; it is found by name next to the project.
        Loaded loaded = load(assets_project(QStringLiteral("D:\\Footage\\pic.png")), form,
                             dir.filePath(QStringLiteral("p.aep")));
        ASSERT_TRUE(clean(loaded)) << form_name(form);
        auto* assets = loaded.document->assets();
        // Inner is counted although it lies in a folder.
        ASSERT_EQ(assets->compositions()->values.size(), 2);
        model::Composition* main = loaded.comp(0);
        EXPECT_EQ(main->name.get(), QStringLiteral("Main"));
        EXPECT_EQ(main->fps.get(), 30);
        EXPECT_EQ(main->group_color.get(), QColor::fromRgba(0xffabcbc8));
        // Each of the two solids adds a named color, while the footage adds an image instead.
        ASSERT_EQ(assets->colors()->values.size(), 2);
        EXPECT_EQ(assets->colors()->values[0]->name.get(), QStringLiteral("Red"));
        ASSERT_EQ(assets->images()->values.size(), 1);
        // The recorded D: path is gone and the image now points to the file beside the project.
        EXPECT_EQ(assets->images()->values[0]->filename.get(),
                  dir.filePath(QStringLiteral("pic.png")));

        // Layers come out in reverse order.
        ASSERT_EQ(main->shapes.size(), 3);
        model::Layer* precomp_layer = loaded.layer(0);
        model::Layer* image_layer = loaded.layer(1);
        model::Layer* solid_layer = loaded.layer(2);
        EXPECT_EQ(solid_layer->name.get(), QStringLiteral("Red"));
        EXPECT_EQ(image_layer->name.get(), QStringLiteral("Picture"));
        EXPECT_EQ(precomp_layer->name.get(), QStringLiteral("Inner"));
        // The parent was written as layer id 1 and has to arrive as a link to the loaded layer
        // itself.
        EXPECT_EQ(image_layer->parent.get(), solid_layer);
        // Half of 40 and half of 20: the fraction from the file turned into pixels of the source.
        EXPECT_EQ(solid_layer->transform->anchor_point.get(), QPointF(20, 10));
        auto* rect = qobject_cast<model::Rect*>(solid_layer->shapes[1]);
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->size.get(), QSizeF(40, 20));
        auto* precomp = qobject_cast<model::PreCompLayer*>(precomp_layer->shapes[0]);
        ASSERT_NE(precomp, nullptr);
        EXPECT_EQ(precomp->composition.get(), loaded.comp(1));
        EXPECT_EQ(precomp->timing->start_time.get(), 5);
        // A stretch denominator of 0 plays at normal speed instead of dividing by zero.
        EXPECT_EQ(precomp->timing->stretch.get(), 1);

        // Frame 0 serves most probes below. Frame 10 is rendered separately, since the
        // pre-composition only shows from frame 5 on.
        QImage image = main->render_image(0);
        expect_color(image, 10, 5, QColor(255, 0, 0), form_name(form));
        // The image layer is parented to the solid, whose anchor sits at its position.
        expect_color(image, 60, 5, QColor(0, 0, 255), form_name(form));
        // The pre-composition starts at frame 5.
        expect_color(image, 50, 75, QColor(0, 0, 0, 0), form_name(form));
        expect_color(main->render_image(10), 50, 75, QColor(0, 255, 0), form_name(form));
        // No layer reaches this point, so it checks that the background stays empty.
        expect_color(image, 90, 40, QColor(0, 0, 0, 0), form_name(form));
    }
}

TEST(AepProjects, FootageOnlyNextToTheProject)
{
    QTemporaryDir dir;
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("pic.png"))));
    // A link beside the project leads out of its folder; a pipe would block the reader.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(picture.save(elsewhere.filePath(QStringLiteral("secret.png"))));
    ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("secret.png")),
                            dir.filePath(QStringLiteral("out.png"))));
    ASSERT_EQ(
        ::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.png"))).constData(), 0600), 0);
    struct Case
    {
        QString recorded;
        bool found;
    };
    // Only the last part of a recorded path is used, and only for a file lying in the project's
    // own folder. pic.png does exist there, so the share and URL entries fail because of the kind
    // of path they are, not for want of a file. A drive without a slash still counts: c:pic.png
    // gives pic.png.
    std::vector<Case> cases{
        {QStringLiteral("C:\\Footage\\out.png"), false},
        {QStringLiteral("/home/other/pipe.png"), false},
        {QStringLiteral("C:\\Users\\me\\pic.png"), true},
        {QStringLiteral("c:pic.png"), true},
        {QStringLiteral("/home/other/pic.png"), true},
        {QStringLiteral("\\\\server\\share\\pic.png"), false},
        {QStringLiteral("//server/share/pic.png"), false},
        {QStringLiteral("http://example.com/pic.png"), false},
        {QStringLiteral("file:///tmp/pic.png"), false},
        {QStringLiteral("C:\\elsewhere\\missing.png"), false},
    };
    for ( const Case& c : cases )
    {
        fx::CompHeader comp;
        Loaded loaded =
            load(fx::project({fx::comp_item(comp, {}),
                              fx::footage_item(11, QStringLiteral("pic"), 4, 4, c.recorded)}),
                 fx::Form::Rifx, dir.filePath(QStringLiteral("p.aep")));
        // Footage that is not found does not make the open fail. The image stays in the document
        // with an empty filename and one message is given for it.
        ASSERT_TRUE(loaded.ok);
        QString filename = loaded.document->assets()->images()->values[0]->filename.get();
        EXPECT_EQ(filename.isEmpty(), !c.found)
            << c.recorded.toStdString() << " gave " << filename.toStdString();
        // Exactly one message for each footage item not found, and silence when it is found.
        EXPECT_EQ(loaded.messages.size(), c.found ? 0 : 1) << c.recorded.toStdString();
    }
}

TEST(AepProjects, ShapeLayer)
{
    for ( fx::Form form : forms )
    {
        Loaded loaded = load(shapes_project(), form);
        ASSERT_TRUE(clean(loaded)) << form_name(form);
        EXPECT_TRUE(loaded.infos.isEmpty()) << loaded.infos.join(QLatin1Char('\n')).toStdString();
        model::Layer* layer = loaded.layer(0);
        // File order is reversed, so group n of the five written ends at index 4 - n: the stroke
        // group, second in the file, is at 3, and the repeater group, the last, is at 0.
        ASSERT_EQ(layer->shapes.size(), 5);
        // The file's first group ends last.
        auto* red_group = qobject_cast<model::Group*>(layer->shapes[4]);
        ASSERT_NE(red_group, nullptr);
        EXPECT_EQ(red_group->transform->position.get(), QPointF(25, 25));
        EXPECT_EQ(red_group->transform->scale.get(), QVector2D(1, 1));
        EXPECT_EQ(red_group->opacity.get(), 1);

        // Contents of a group are reversed as well. Written as ellipse, stroke, fill, they come
        // out as fill, stroke, ellipse, which puts the stroke at 1.
        auto* stroke_group = qobject_cast<model::Group*>(layer->shapes[3]);
        auto* stroke = qobject_cast<model::Stroke*>(stroke_group->shapes[1]);
        ASSERT_NE(stroke, nullptr);
        EXPECT_EQ(stroke->width.get(), 1.5f);
        // Miter limit, cap and join are not written by the fixture, so these three lines check the
        // values the reader falls back to. The empty dash group must not cause a message either,
        // which clean() has already covered.
        EXPECT_EQ(stroke->miter_limit.get(), 4.f);
        EXPECT_EQ(stroke->cap.get(), model::Stroke::ButtCap);
        EXPECT_EQ(stroke->join.get(), model::Stroke::MiterJoin);

        auto* gradients = loaded.document->assets()->gradients();
        ASSERT_EQ(gradients->values.size(), 1);
        model::Gradient* gradient = gradients->values[0];
        // The fixture writes only the start point, so (100, 0) is the default end point.
        EXPECT_EQ(gradient->end_point.get(), QPointF(100, 0));
        // Only the highlight's length of 50 is written. The comparison is a near one because the
        // point is a computed float.
        EXPECT_NEAR(gradient->highlight.get().x(), 0, 1e-4);
        EXPECT_NEAR(gradient->highlight.get().y(), 50, 1e-4);
        ASSERT_EQ(gradient->colors.get()->colors.get().size(), 2);

        // The rectangle path before the type-4 merge is gone; the triangle stays.
        auto* merge_group = qobject_cast<model::Group*>(layer->shapes[1]);
        // Four items were written: box, merge, triangle and fill. What is left is the fill at 0
        // and the triangle at 1.
        ASSERT_EQ(merge_group->shapes.size(), 2);
        EXPECT_NE(qobject_cast<model::Path*>(merge_group->shapes[1]), nullptr);
        // Nine stored points make three vertices, since each vertex carries two handles.
        EXPECT_EQ(qobject_cast<model::Path*>(merge_group->shapes[1])->shape.get().size(), 3);

        auto* repeater_group = qobject_cast<model::Group*>(layer->shapes[0]);
        auto* repeater = qobject_cast<model::Repeater*>(repeater_group->shapes[0]);
        ASSERT_NE(repeater, nullptr);
        EXPECT_EQ(repeater->copies.get(), 3);
        // A repeater scale of 100 means each copy keeps its size.
        EXPECT_EQ(repeater->transform->scale.get(), QVector2D(1, 1));

        QImage image = loaded.comp()->render_image(0);
        const char* name = form_name(form);
        expect_color(image, 25, 25, QColor(255, 0, 0), name);
        expect_color(image, 75, 25, QColor(0, 0, 255), name);
        expect_color(image, 25, 75, QColor(255, 255, 0), name);
        expect_color(image, 75, 80, QColor(255, 0, 255), name);
        // This point lies inside the box that the merge discards and outside the other shapes, so
        // an empty pixel here shows the box is not filled.
        expect_color(image, 50, 50, QColor(0, 0, 0, 0), name);
        // Three copies, each moved by 10, put the squares at x 45, 55 and 65. The probe at 75
        // after the loop makes sure there is no fourth; it is also below the triangle, which ends
        // at y 90.
        for ( int x : {45, 55, 65} )
            expect_color(image, x, 95, QColor(0, 128, 0), name);
        expect_color(image, 75, 95, QColor(0, 0, 0, 0), name);
    }
}

TEST(AepProjects, EasedKeyframesAndSplitPosition)
{
    for ( fx::Form form : forms )
    {
        Loaded loaded = load(keyframes_project(), form);
        ASSERT_TRUE(clean(loaded)) << form_name(form);
        model::Layer* layer = loaded.layer(0);
        auto& position = layer->transform->position;
        // The keys of x and the fixed y are joined into one animated point with a key for each key
        // of x: (20, 50) at frame 0 and (80, 50) at frame 10.
        ASSERT_EQ(position.keyframe_count(), 2);
        EXPECT_EQ(position.keyframe(0)->time(), 0);
        EXPECT_EQ(position.keyframe(1)->time(), 10);
        EXPECT_EQ(position.keyframe(1)->value().toPointF(), QPointF(80, 50));
        // Zero speed with a third of influence on both sides: an ease in and out.
        EXPECT_NEAR(position.keyframe(0)->transition().before().x(), 1 / 3.0, 1e-6);
        EXPECT_NEAR(position.keyframe(0)->transition().before().y(), 0, 1e-6);
        EXPECT_NEAR(position.keyframe(0)->transition().after().y(), 1, 1e-6);

        // Layer opacity is taken as stored and bounded by the property: 100 and 50 are 1.
        auto& opacity = layer->opacity;
        ASSERT_EQ(opacity.keyframe_count(), 2);
        EXPECT_TRUE(opacity.keyframe(0)->transition().hold());

        const char* name = form_name(form);
        expect_color(loaded.comp()->render_image(0), 20, 50, QColor(255, 0, 0), name);
        // The square is 10 wide and starts around x 20, so x 80 must be empty until it arrives
        // there at frame 10.
        expect_color(loaded.comp()->render_image(0), 80, 50, QColor(0, 0, 0, 0), name);
        expect_color(loaded.comp()->render_image(10), 80, 50, QColor(255, 0, 0), name);
        // The ease is symmetrical, so half the time gives half the way: (20 + 80) / 2 = 50 at
        // frame 5.
        expect_color(loaded.comp()->render_image(5), 50, 50, QColor(255, 0, 0), name);
    }
}

TEST(AepProjects, Masks)
{
    for ( fx::Form form : forms )
    {
        Loaded loaded = load(mask_project(), form);
        ASSERT_TRUE(clean(loaded)) << form_name(form);
        model::Layer* layer = loaded.layer(0);
        // The mask becomes a group named "Clip" at index 0 of the layer, and the layer uses it as
        // an alpha mask: the solid shows where the group is painted.
        EXPECT_EQ(layer->mask->mask.get(), model::MaskSettings::Alpha);
        auto* clip = qobject_cast<model::Group*>(layer->shapes[0]);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->name.get(), QStringLiteral("Clip"));
        ASSERT_EQ(clip->shapes.size(), 1);
        auto* atom = qobject_cast<model::Group*>(clip->shapes[0]);
        // One group per mask. The opaque white fill gives the full alpha that lets the solid
        // through, and the path comes last because of the reversed order.
        ASSERT_EQ(atom->shapes.size(), 3);
        EXPECT_EQ(qobject_cast<model::Fill*>(atom->shapes[0])->color.get(), QColor(255, 255, 255));
        auto* path = qobject_cast<model::Path*>(atom->shapes[2]);
        ASSERT_NE(path, nullptr);
        EXPECT_TRUE(path->closed.get());
        EXPECT_EQ(path->shape.get().size(), 4);

        QImage image = loaded.comp()->render_image(0);
        expect_color(image, 25, 50, QColor(0, 0, 255), form_name(form));
        expect_color(image, 75, 50, QColor(0, 0, 0, 0), form_name(form));
    }
}

TEST(AepProjects, TextLayerIsEmpty)
{
    for ( fx::Form form : forms )
    {
        Loaded loaded = load(text_project(), form);
        // Not clean() here, because a warning is expected and compared in full just below.
        ASSERT_TRUE(loaded.ok) << form_name(form);
        // Said, not left out silently.
        EXPECT_EQ(loaded.messages,
                  QStringList{QStringLiteral("Text layers are not imported; they are left empty")});
        model::Layer* layer = loaded.layer(0);
        EXPECT_EQ(layer->name.get(), QStringLiteral("Title"));
        // The layer is kept with its name, so the structure of the composition survives even
        // though nothing is drawn for it.
        EXPECT_EQ(layer->shapes.size(), 0);
        QImage image = loaded.comp()->render_image(0);
        expect_color(image, 50, 50, QColor(0, 0, 0, 0), form_name(form));
    }
}

namespace {

/// A project of one 100 x 100 composition with two layers of header, each holding entries
/// beside its transform: what both leave out is told once.
fx::Node two_layers(fx::LayerHeader header, const std::function<std::vector<fx::Entry>()>& more)
{
    std::vector<fx::Node> layers;
    // The header is this function's own copy and is reused for both layers; only its id changes,
    // because ids within a composition have to differ. Everything else, such as type, source or
    // matte mode, is the same on both.
    for ( quint32 id : {1u, 2u} )
    {
        header.id = id;
        std::vector<fx::Entry> entries;
        entries.push_back(layer_transform({0.5, 0.5}, {50, 50}));
        // more is a function and not a list because its entries are moved into the layer, so each
        // layer needs a fresh set.
        for ( auto& e : more() )
            entries.push_back(std::move(e));
        layers.push_back(fx::layer(header, std::move(entries)));
    }
    // The solid is written in every case; it matters to the headers that name 10 as their source.
    return fx::project({fx::comp_item({}, std::move(layers)),
                        fx::solid_item(10, QStringLiteral("Blue"), 100, 100, QColor(0, 0, 255))});
}

/// Two shape layers whose group holds a red rectangle and, after it, paint.
fx::Node painted_shapes(const std::function<fx::Entry()>& paint)
{
    // The lambda captures paint by reference, which holds because two_layers() calls it before
    // returning and does not keep it. Paint follows the rectangle in the group, so it applies to
    // it.
    return two_layers({}, [&] {
        std::vector<fx::Entry> root;
        root.push_back(shape_group({rect({50, 50}, {40, 40}), paint()}));
        std::vector<fx::Entry> list;
        list.push_back(group("ADBE Root Vectors Group", std::move(root)));
        return list;
    });
}

// Puts the color first, so that a case lists only the features it is about.
fx::Entry stroke_with(std::vector<fx::Entry> more)
{
    std::vector<fx::Entry> entries;
    entries.push_back(entry("ADBE Vector Stroke Color", color(0, 0, 0)));
    for ( auto& e : more )
        entries.push_back(std::move(e));
    return group("ADBE Vector Graphic - Stroke", std::move(entries));
}

/// Two solid layers, each under the masks given.
fx::Node masked_solids(const std::function<std::vector<fx::MaskAtom>()>& masks)
{
    return two_layers({.source = 10}, [&] {
        std::vector<fx::Entry> list;
        list.push_back(entry("ADBE Mask Parade", fx::mask_atoms(masks())));
        return list;
    });
}

// A mask over x 0 to 50 of a 100 x 100 solid. Mode 1 adds, mode 0 shapes nothing, and the cases
// use 2 for a mode that is not supported. Feather is written for both axes with the same value.
fx::MaskAtom left_half(int mode = 1, bool inverted = false, double feather = 0)
{
    return {{entry("ADBE Mask Shape", fx::shape(box_path({0, 0, 50, 100}))),
             entry("ADBE Mask Feather", fx::value({feather, feather}))},
            mode,
            inverted};
}

// The project is a function so that it can be built anew for each form. The warnings are compared
// as a whole list, so their order and number count, and an empty list means nothing may be said.
struct LeftOutCase
{
    const char* name;
    std::function<fx::Node()> project;
    QStringList warnings;
};

} // namespace

// What the document cannot hold is told once per kind, in every form; the same things at
// their defaults tell nothing.
TEST(AepProjects, LeftOutIsToldOncePerKind)
{
    const QString text_cos =
        QStringLiteral("/0 << /1 [[[[[(Arial)]]]]] >> /1 << /1 [[[(Hello) 0 0 0 0 [[]] [[]]]]] >>");
    // Each project carries its feature on two layers, so a message given per layer would show up
    // twice and fail the comparison.
    const std::vector<LeftOutCase> cases{
        {"text layers",
         [&] {
             return two_layers({.type = 3}, [&] {
                 std::vector<fx::Entry> list;
                 list.push_back(
                     group("ADBE Text Properties",
                           {entry("ADBE Text Document", fx::text_document(text_cos.toLatin1()))}));
                 return list;
             });
         },
         {"Text layers are not imported; they are left empty"}},
        {"track mattes",
         [] {
             return two_layers({.source = 10, .matte_mode = 1},
                               [] { return std::vector<fx::Entry>{}; });
         },
         {"Track mattes are not imported; the layers are drawn unmatted"}},
        {"effects",
         [] {
             // The message names the effect by its match name; the display name "Blur" stored
             // beside it must not appear there.
             return two_layers({.source = 10}, [] {
                 std::vector<fx::Entry> list;
                 list.push_back(
                     group("ADBE Effect Parade",
                           {entry("ADBE Gaussian Blur 2",
                                  fx::list("sspc", {fx::named("fnam", QStringLiteral("Blur")),
                                                    fx::group({})}))}));
                 return list;
             });
         },
         {"Effects are not imported: ADBE Gaussian Blur 2 is left out"}},
        {"expressions",
         [] {
             return two_layers({.source = 10}, [] {
                 // The expression is text added beneath the value node, which keeps its plain
                 // value of 100. It sits in a second transform group, next to the one two_layers()
                 // writes, and still has to be noticed.
                 fx::Node opacity = fx::value({100});
                 opacity.children.push_back(fx::utf8(QStringLiteral("wiggle(2, 50)")));
                 std::vector<fx::Entry> list;
                 list.push_back(
                     group("ADBE Transform Group", {entry("ADBE Opacity", std::move(opacity))}));
                 return list;
             });
         },
         {"Expressions are not imported; the properties keep the values they are given"}},
        {"time remapping",
         [] {
             return two_layers({.source = 10}, [] {
                 std::vector<fx::Entry> list;
                 list.push_back(entry(
                     "ADBE Time Remapping",
                     fx::keyframes({{.time = 0, .value = {1}}, {.time = 30, .value = {0}}}, 1)));
                 return list;
             });
         },
         {"Time remapping is not imported; the layers play at their own pace"}},
        {"shape items",
         [] {
             return painted_shapes([] {
                 return group("ADBE Vector Filter - Twist",
                              {entry("ADBE Vector Twist Angle", fx::value({90}))});
             });
         },
         {"Shape item ADBE Vector Filter - Twist is not imported; the shapes are drawn without "
          "it"}},
        {"paint features",
         [] {
             // One stroke with five features gives five messages, in the order listed below. The
             // dash group counts because it holds an actual dash length, not because of its
             // offset.
             return painted_shapes([] {
                 return stroke_with(
                     {entry("ADBE Vector Blend Mode", fx::value({3})),
                      entry("ADBE Vector Composite Order", fx::value({2})),
                      group("ADBE Vector Stroke Dashes",
                            {entry("ADBE Vector Stroke Dash 1", fx::value({10})),
                             entry("ADBE Vector Stroke Offset", fx::value({0}))}),
                      group("ADBE Vector Stroke Taper",
                            {entry("ADBE Vector Taper Start Length", fx::value({20}))}),
                      group("ADBE Vector Stroke Wave",
                            {entry("ADBE Vector Taper Wave Amount", fx::value({30}))})});
             });
         },
         {"Blend modes of fills and strokes are not imported; they are drawn normally",
          "Fills and strokes composited below the shapes before them are not imported; they "
          "are drawn above",
          "Stroke dashes are not imported; the strokes are drawn solid",
          "Stroke tapers are not imported; the strokes keep one width",
          "Stroke waves are not imported; the strokes are drawn without them"}},
        {"paint defaults",
         [] {
             // The same groups as in the case above, but with nothing to lose: mode and order are
             // 1, taper and wave amounts are 0. The dash offset of 5 has no effect without a dash
             // length, so it must stay unmentioned too.
             return painted_shapes([] {
                 return stroke_with(
                     {entry("ADBE Vector Blend Mode", fx::value({1})),
                      entry("ADBE Vector Composite Order", fx::value({1})),
                      group("ADBE Vector Stroke Dashes",
                            {entry("ADBE Vector Stroke Offset", fx::value({5}))}),
                      group("ADBE Vector Stroke Taper",
                            {entry("ADBE Vector Taper Start Length", fx::value({0})),
                             entry("ADBE Vector Taper End Length", fx::value({0}))}),
                      group("ADBE Vector Stroke Wave",
                            {entry("ADBE Vector Taper Wave Amount", fx::value({0}))})});
             });
         },
         {}},
        {"mask modes, inversion among others and feather",
         [] {
             // The first mask has an unsupported mode; the second is inverted with a neighbor and
             // has feather. That makes three different messages, each given once for the two
             // layers.
             return masked_solids([] {
                 return std::vector<fx::MaskAtom>{left_half(2), left_half(1, true, 4)};
             });
         },
         {"Mask modes other than Add are not imported; the masks add up",
          "Mask feather is not imported; the mask edges are sharp",
          "Inverted masks beside other masks are not imported; they are drawn uninverted"}},
        {"masks drawn as the file has them",
         [] {
             // A mask of mode 0 does not take part, so its feather of 9 is not worth a message,
             // and the inverted mask beside it counts as being alone, which can be drawn exactly.
             return masked_solids([] {
                 return std::vector<fx::MaskAtom>{left_half(0, false, 9), left_half(1, true)};
             });
         },
         {}},
    };
    // The checks do not stop at the first failure, so one run reports every case and form that
    // differs.
    for ( const LeftOutCase& c : cases )
    {
        for ( fx::Form form : forms )
        {
            Loaded loaded = load(c.project(), form);
            EXPECT_TRUE(loaded.ok) << c.name;
            EXPECT_EQ(loaded.messages, c.warnings) << c.name << ", " << form_name(form);
        }
    }
}

// A mask of mode None shapes nothing, and a mask inverted alone shows what lies outside it.
TEST(AepProjects, MasksOfNoModeAndInvertedAlone)
{
    struct Case
    {
        const char* name;
        std::vector<fx::MaskAtom> masks;
        /// What shows at the left quarter and the right quarter.
        QColor left, right;
    };
    const QColor blue(0, 0, 255), none(0, 0, 0, 0);
    // The mask edge lies at x 50, between the two probes at 25 and 75. A mask of mode 0 must
    // neither hide the layer when it is the only one nor change what an added mask shows, and a
    // parade without masks leaves the solid whole.
    const std::vector<Case> cases{
        {"added", {left_half()}, blue, none},
        {"none only", {left_half(0)}, blue, blue},
        {"none beside an added one", {left_half(0), left_half()}, blue, none},
        {"no mask in the parade", {}, blue, blue},
        {"inverted alone", {left_half(1, true)}, none, blue},
    };
    for ( const Case& c : cases )
    {
        // Returning c.masks copies the list, which is needed as the lambda runs once for each of
        // the two layers. Both layers look the same, so the probed pixels are those of a single
        // masked solid.
        Loaded loaded = load(masked_solids([&] { return c.masks; }), fx::Form::Rifx);
        ASSERT_TRUE(clean(loaded)) << c.name;
        const QImage image = loaded.comp()->render_image(0);
        expect_color(image, 25, 50, c.left, c.name);
        expect_color(image, 75, 50, c.right, c.name);
    }
}
