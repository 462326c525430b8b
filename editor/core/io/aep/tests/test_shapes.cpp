// The shape converters on hand-built property groups: defaults, ignored and unknown
// children, merges and gradients.
#include <gtest/gtest.h>

#include "aep_fixture.hpp"
#include "editor/core/io/aep/shape_factory.hpp"
#include "editor/core/io/io_registry.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/modifiers/trim.hpp"
#include "editor/core/model/shapes/modifiers/zig_zag.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"

using namespace kelvane;
using namespace kelvane::io::aep;

namespace {

// Sets only the static value and adds no keyframes, so the converters see a property that is not
// animated.
std::unique_ptr<PropertyBase> number(double value)
{
    auto property = std::make_unique<Property>();
    property->value = value;
    return property;
}

std::unique_ptr<PropertyBase> point(double x, double y)
{
    auto property = std::make_unique<Property>();
    property->value = QPointF(x, y);
    return property;
}

PropertyPair pair(const char* name, std::unique_ptr<PropertyBase> value)
{
    return {QString::fromLatin1(name), std::move(value)};
}

// The children are moved into the new group, which then owns the whole subtree. Passing false for
// visible stands for an element switched off in the project.
PropertyPair group(const char* name, std::vector<PropertyPair> children, bool visible = true)
{
    auto group = std::make_unique<PropertyGroup>();
    group->visible = visible;
    group->properties = std::move(children);
    return {QString::fromLatin1(name), std::move(group)};
}

// A PropertyPair owns its value through a unique_ptr and cannot be copied, which rules out a
// braced vector, since an initializer list copies its elements. The fold moves the arguments in
// one by one, left to right, so the list keeps the order written in the test.
template <class... Pairs>
std::vector<PropertyPair> pairs(Pairs&&... items)
{
    std::vector<PropertyPair> list;
    (list.push_back(std::move(items)), ...);
    return list;
}

// Gives each test its own document and message list around the one importer that the registry
// shares. The document is declared before root because root is constructed with its address.
struct Loader
{
    model::Document document;
    model::Group root{&document};
    QStringList messages;
    io::ImportExport* io = io::IoRegistry::instance().from_slug(QStringLiteral("aep"));

    Loader()
    {
        // The slot takes only the text, so messages of every severity end up in the same list, in
        // the order they were sent.
        QObject::connect(io, &io::ImportExport::message, io,
                         [this](const QString& text) { messages << text; });
    }
    // The importer outlives this object and the slot captures this, so without the disconnect a
    // later test would write into a destroyed list.
    ~Loader() { io->disconnect(io, &io::ImportExport::message, io, nullptr); }

    // Runs a single converter, chosen by match name, without the list handling that load_list goes
    // through. The name must be one the factory knows, because the result of find is used at once.
    std::unique_ptr<model::ShapeElement> load(const PropertyPair& entry)
    {
        return detail::shape_factory().find(entry.match_name)->load(io, &document, entry);
    }

    // Takes the path for whole lists, where order, merges and unknown shapes are handled; the
    // results land in root.shapes.
    void load_list(std::vector<PropertyPair> entries)
    {
        PropertyGroup contents;
        contents.properties = std::move(entries);
        load_shape_list(io, &document, contents, root.shapes);
    }
};

std::unique_ptr<PropertyBase> rectangle_path(QRectF rect, bool closed = true)
{
    auto property = std::make_unique<Property>();
    BezierData data;
    data.closed = closed;
    data.minimum = rect.topLeft();
    data.maximum = rect.bottomRight();
    const QPointF corners[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Points are fractions of the box from minimum to maximum, in threes: vertex, its out handle,
    // the next vertex's in handle. Both handles sit on their vertices, which makes the sides
    // straight, and the modulo leads the last side back to the first corner. For a box of 10 by 10
    // at the origin, corner (1, 0) stands for (10, 0).
    for ( int i = 0; i < 4; i++ )
        data.points.insert(data.points.end(), {corners[i], corners[i], corners[(i + 1) % 4]});
    property->value = data;
    return property;
}

PropertyPair path(QRectF rect, bool closed = true)
{
    return group("ADBE Vector Shape - Group",
                 pairs(pair("ADBE Vector Shape", rectangle_path(rect, closed))));
}

PropertyPair merge(double type)
{
    return group("ADBE Vector Filter - Merge", pairs(pair("ADBE Vector Merge Type", number(type))));
}

} // namespace

TEST(AepShapes, DefaultsIgnoredAndUnknownChildren)
{
    Loader loader;
    // The dashes group is the only child, so every value checked below is a default. It is ignored
    // silently: the message list at the end of the test has no entry for it.
    auto stroke = loader.load(
        group("ADBE Vector Graphic - Stroke",
              pairs(pair("ADBE Vector Stroke Dashes", std::make_unique<PropertyGroup>()))));
    auto* s = qobject_cast<model::Stroke*>(stroke.get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width.get(), 2.f);
    EXPECT_EQ(s->miter_limit.get(), 4.f);
    EXPECT_EQ(s->cap.get(), model::Stroke::ButtCap);
    EXPECT_EQ(s->join.get(), model::Stroke::MiterJoin);
    EXPECT_EQ(s->color.get(), QColor(255, 255, 255));

    // The unknown child stands between two known ones to show that loading reports it and goes on:
    // rule 2 and opacity 50 / 100 = 0.5 both arrive.
    auto fill = loader.load(
        group("ADBE Vector Graphic - Fill",
              pairs(pair("ADBE Vector Fill Rule", number(2)), pair("Odd Child", number(1)),
                    pair("ADBE Vector Fill Opacity", number(50)))));
    auto* f = qobject_cast<model::Fill*>(fill.get());
    EXPECT_EQ(f->color.get(), QColor(255, 0, 0));
    EXPECT_EQ(f->fill_rule.get(), model::Fill::EvenOdd);
    EXPECT_EQ(f->opacity.get(), 0.5f);

    auto trim = loader.load(
        group("ADBE Vector Filter - Trim", pairs(pair("ADBE Vector Trim Offset", number(90)),
                                                 pair("ADBE Vector Trim Start", number(50)))));
    // The offset is in degrees and becomes a part of a full turn, 90 / 360 = 0.25, while the start
    // is a percentage, 50 / 100 = 0.5.
    EXPECT_EQ(qobject_cast<model::Trim*>(trim.get())->offset.get(), 0.25f);
    EXPECT_EQ(qobject_cast<model::Trim*>(trim.get())->start.get(), 0.5f);

    // The second name ends in a space, and names must match exactly. It is therefore reported as
    // unknown, and the frequency stays at its default of 10.
    auto zig = loader.load(
        group("ADBE Vector Filter - Zigzag", pairs(pair("ADBE Vector Zigzag Size", number(7.9)),
                                                   pair("ADBE Vector Zigzag Size ", number(1)))));
    EXPECT_FLOAT_EQ(qobject_cast<model::ZigZag*>(zig.get())->amplitude.get(), 7.9f);
    EXPECT_EQ(qobject_cast<model::ZigZag*>(zig.get())->frequency.get(), 10.f);

    // Direction 3 means reversed. The size arrives as a group where a single property is expected,
    // which gives a message but still yields a rectangle.
    auto rect =
        loader.load(group("ADBE Vector Shape - Rect",
                          pairs(pair("ADBE Vector Shape Direction", number(3)),
                                pair("ADBE Vector Rect Size", std::make_unique<PropertyGroup>()))));
    EXPECT_TRUE(qobject_cast<model::Rect*>(rect.get())->reversed.get());

    EXPECT_EQ(
        loader.messages,
        (QStringList{
            QStringLiteral("Unknown property \"Odd Child\" of \"ADBE Vector Graphic - Fill\""),
            QStringLiteral(
                "Unknown property \"ADBE Vector Zigzag Size \" of \"ADBE Vector Filter - Zigzag\""),
            QStringLiteral("Expected property for ADBE Vector Rect Size"),
        }));
}

TEST(AepShapes, MergeRemovesOnlyAStaticRectangle)
{
    struct Case
    {
        const char* what;
        // A function instead of a ready list: the table is filled by copying its cases, which
        // move-only pairs would not allow, and each call builds fresh entries.
        std::function<std::vector<PropertyPair>()> entries;
        int shapes;
        int unknown_merges;
    };
    // A merge takes effect only with type 4 and a closed rectangle before it, and then disappears
    // without a message. In the other cases the shapes stay as they are and the merge is reported
    // as an unknown shape.
    std::vector<Case> cases{
        {"rectangle then type 4",
         [] {
             return pairs(path({0, 0, 10, 10}), merge(4));
         },
         0, 0},
        {"type 2 keeps it",
         [] {
             return pairs(path({0, 0, 10, 10}), merge(2));
         },
         1, 1},
        {"open path",
         [] {
             return pairs(path({0, 0, 10, 10}, false), merge(4));
         },
         1, 1},
        {"first of two rectangles",
         [] {
             return pairs(path({0, 0, 10, 10}), path({5, 5, 10, 10}), merge(4));
         },
         1, 0},
        {"nothing before", [] { return pairs(merge(4)); }, 0, 1},
    };
    for ( const Case& c : cases )
    {
        Loader loader;
        loader.load_list(c.entries());
        EXPECT_EQ(loader.root.shapes.size(), c.shapes) << c.what;
        EXPECT_EQ(loader.messages.count(QStringLiteral("Unknown shape ADBE Vector Filter - Merge")),
                  c.unknown_merges)
            << c.what;
    }
    // The count alone does not tell which of two rectangles went. The one left starts at (20, 20),
    // so the merge removed the first in the list.
    Loader two;
    two.load_list(pairs(path({0, 0, 10, 10}), path({20, 20, 10, 10}), merge(4)));
    ASSERT_EQ(two.root.shapes.size(), 1);
    EXPECT_EQ(qobject_cast<model::Path*>(two.root.shapes[0])->shape.get()[0].pos, QPointF(20, 20));
}

TEST(AepShapes, ListOrderAndVisibility)
{
    Loader loader;
    loader.load_list(pairs(group("ADBE Vector Shape - Rect", pairs()),
                           group("ADBE Vector Shape - Ellipse", pairs(), false),
                           group("Mystery", pairs())));
    // The loaded list runs opposite to the file: the hidden ellipse, second in the file, is at
    // index 0 and the rectangle at index 1. The unknown entry takes no place, it only leaves a
    // message.
    ASSERT_EQ(loader.root.shapes.size(), 2);
    EXPECT_FALSE(loader.root.shapes[0]->visible.get());
    EXPECT_NE(qobject_cast<model::Rect*>(loader.root.shapes[1]), nullptr);
    EXPECT_EQ(loader.messages, QStringList{QStringLiteral("Unknown shape Mystery")});
}

TEST(AepShapes, GradientHighlight)
{
    struct Case
    {
        double angle;
        QPointF highlight;
    };
    // The start is at the origin and no end point is given. Length 50 at angle 0 puts the
    // highlight at (0, 50), and turning by -90 moves it to (50, 0).
    for ( const Case& c : {Case{0, {0, 50}}, Case{-90, {50, 0}}} )
    {
        Loader loader;
        auto fill = loader.load(
            group("ADBE Vector Graphic - G-Fill",
                  pairs(pair("ADBE Vector Grad Start Pt", point(0, 0)),
                        pair("ADBE Vector Grad HiLite Length", number(50)),
                        pair("ADBE Vector Grad HiLite Angle", number(c.angle)),
                        pair("ADBE Vector Grad Type", number(2)),
                        pair("ADBE Vector Fill Opacity", number(50)), pair("Stray", number(1)))));
        // The loader and its document are new for each case, so the first gradient is the one this
        // fill created.
        auto* gradient = loader.document.assets()->gradients()->values[0];
        // Compared with a tolerance, since sines and cosines of a right angle leave tiny
        // remainders instead of exact zeros.
        EXPECT_NEAR(gradient->highlight.get().x(), c.highlight.x(), 1e-4);
        EXPECT_NEAR(gradient->highlight.get().y(), c.highlight.y(), 1e-4);
        EXPECT_EQ(gradient->type.get(), model::Gradient::Radial);
        EXPECT_EQ(qobject_cast<model::Fill*>(fill.get())->use.get(), gradient);
        EXPECT_EQ(qobject_cast<model::Fill*>(fill.get())->opacity.get(), 0.5f);
        // One group holds the settings of both the gradient and the fill. Only the stray child may
        // be reported, so neither side complains about the properties of the other.
        EXPECT_EQ(loader.messages,
                  QStringList{QStringLiteral(
                      "Unknown property \"Stray\" of \"ADBE Vector Graphic - G-Fill\"")});
    }
}
