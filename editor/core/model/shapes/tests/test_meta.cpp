/*
 * Checks what the shape classes tell about themselves at run time: class info strings, creation by
 * name, property order, and the size and time rules of a composition. These tests use no fixture,
 * so each one that needs a document makes its own and starts from the defaults of the classes. The
 * class info and property checks compare exact text and order, so renaming or reordering a
 * property shows up here.
 */
#include <QMetaClassInfo>

#include "editor/core/model/factory.hpp"
#include "shape_fixture.hpp"

using namespace kelvane::model;
using namespace kelvane::model::test;

namespace {

// A missing entry gives a null string, so the comparison fails with the class and property named
// instead of reading an invalid index.
QString class_info(const QMetaObject& meta, const char* name)
{
    int index = meta.indexOfClassInfo(name);
    return index < 0 ? QString() : QString::fromLatin1(meta.classInfo(index).value());
}

TEST(ShapeMeta, ClassInfoStrings)
{
    struct Row
    {
        const QMetaObject* meta;
        const char* property;
        const char* info;
    };
    // An entry reads "property", then "animated", "list" or "ref" where one applies, then the
    // value type. The comparison is textual, so the spelling of the type counts: Group has
    // ShapeElement where Composition has model::ShapeElement.
    const Row rows[] = {
        {&VisualNode::staticMetaObject, "group_color", "property QColor"},
        {&VisualNode::staticMetaObject, "visible", "property bool"},
        {&VisualNode::staticMetaObject, "locked", "property bool"},
        {&Shape::staticMetaObject, "reversed", "property bool"},
        {&Rect::staticMetaObject, "position", "property animated QPointF"},
        {&Rect::staticMetaObject, "size", "property animated QSizeF"},
        {&Rect::staticMetaObject, "rounded", "property animated float"},
        {&Ellipse::staticMetaObject, "size", "property animated QSizeF"},
        {&Path::staticMetaObject, "shape", "property animated math::bezier::Bezier"},
        {&Path::staticMetaObject, "closed", "property bool"},
        {&PolyStar::staticMetaObject, "type", "property StarType"},
        {&PolyStar::staticMetaObject, "points", "property animated int"},
        {&Group::staticMetaObject, "shapes", "property list ShapeElement"},
        {&Group::staticMetaObject, "opacity", "property animated float"},
        {&Group::staticMetaObject, "auto_orient", "property bool"},
        {&Layer::staticMetaObject, "parent", "property ref Layer"},
        {&Layer::staticMetaObject, "render", "property bool"},
        {&Composition::staticMetaObject, "shapes", "property list model::ShapeElement"},
        {&Composition::staticMetaObject, "fps", "property float"},
    };
    for ( const Row& row : rows )
        EXPECT_EQ(class_info(*row.meta, row.property), row.info)
            << row.meta->className() << " " << row.property;
}

TEST(ShapeMeta, FactoryBuildsEveryClass)
{
    Document document;
    for ( const char* name :
          {"Rect", "Ellipse", "Path", "PolyStar", "Group", "Layer", "Composition"} )
    {
        std::unique_ptr<Object> built(Factory::static_build(name, &document));
        // Has to be an assertion that ends the test, as the next lines dereference the object.
        ASSERT_TRUE(built) << name;
        EXPECT_EQ(built->type_name(), name);
        EXPECT_EQ(built->document(), &document);
    }
}

TEST(ShapeMeta, PropertyOrderAndNames)
{
    Document document;
    Layer layer(&document);
    QStringList names;
    // Properties of the base classes come before those of the derived one: uuid to locked, then
    // the group's from shapes to auto_orient, then the layer's own.
    for ( BaseProperty* prop : layer.properties() )
        names << prop->name();
    EXPECT_EQ(names, QStringList({"uuid", "name", "group_color", "visible", "locked", "shapes",
                                  "transform", "opacity", "auto_orient", "animation", "parent",
                                  "render", "mask"}));

    PolyStar star(&document);
    names.clear();
    for ( BaseProperty* prop : star.properties() )
        names << prop->name();
    // Skips the first five names, so the comparison starts at reversed.
    EXPECT_EQ(names.mid(5),
              QStringList({"reversed", "type", "position", "outer_radius", "inner_radius", "angle",
                           "points", "outer_roundness", "inner_roundness"}));
    EXPECT_EQ(star.type_name_human(), "PolyStar");
    EXPECT_EQ(Rect(&document).type_name_human(), "Rectangle");
    EXPECT_EQ(layer.tree_icon().name(), Layer::static_tree_icon().name());
}

TEST(ShapeMeta, CompositionSizeValidatorsAndRenderSize)
{
    Document document;
    Composition comp(&document);
    // NaN needs a row of its own, because it compares false with everything and would slip through
    // a plain test for zero or less.
    for ( float fps : {0.f, -1.f, std::nanf("")} )
        EXPECT_FALSE(comp.fps.set(fps)) << fps;
    EXPECT_TRUE(comp.fps.set(0.5f));
    EXPECT_FALSE(comp.width.set(0));
    // The refused zero leaves the default width in place.
    EXPECT_EQ(comp.width.get(), 512);
    // One negative side discards the whole requested size: the 300 isn't used either, and the
    // image gets the composition's 512 by 512.
    EXPECT_EQ(comp.render_image(0, QSize(-1, 300)).size(), QSize(512, 512));
    // The requested size is used as it is, without keeping the square proportions, and the given
    // colour fills the background.
    QImage stretched = comp.render_image(0, QSize(1024, 256), QColor(Qt::white));
    EXPECT_EQ(stretched.size(), QSize(1024, 256));
    EXPECT_EQ(stretched.format(), QImage::Format_RGBA8888);
    EXPECT_EQ(stretched.pixelColor(0, 0), QColor(Qt::white));
    // A composition without shapes still has its canvas as bounds.
    EXPECT_EQ(comp.local_bounding_rect(7), QRectF(0, 0, 512, 512));
}

// Called without arguments, render_image takes the document's current time and the composition's
// own size.
TEST(ShapeMeta, RenderImageAtDocumentTime)
{
    Document document;
    Composition comp(&document);
    comp.width.set(10);
    comp.height.set(10);
    auto owned = std::make_unique<Layer>(&document);
    Layer* layer = owned.get();
    comp.shapes.insert(std::move(owned), -1);
    // The layer shows from frame 5 on, so the first render below, made before the time is set, is
    // empty, and the one at time 6 is green.
    layer->animation->first_frame.set(5);
    layer->animation->last_frame.set(10);
    layer->shapes.insert(std::make_unique<TestFill>(&document, QColor(Qt::green)), -1);
    auto rect = std::make_unique<Rect>(&document);
    // Centred on (5, 5) with sides of 10, the rectangle fills the whole canvas.
    rect->position.set(QPointF(5, 5));
    rect->size.set(QSizeF(10, 10));
    layer->shapes.insert(std::move(rect), -1);

    EXPECT_EQ(comp.render_image().pixelColor(5, 5).alpha(), 0);
    document.set_current_time(6);
    QImage shown = comp.render_image();
    EXPECT_EQ(shown.size(), QSize(10, 10));
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::green));
}

} // namespace
