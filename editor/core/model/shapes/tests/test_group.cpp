#include <array>
#include <bit>
#include <cstdint>

#include "shape_fixture.hpp"
#include "editor/core/model/shapes/mapped_bounds.hpp"
#include "editor/core/model/styles/fill.hpp"

using namespace kelvane::model;
using namespace kelvane::model::test;

namespace {

class GroupTest : public ShapeFixture
{
protected:
    Path* add_point_path(ShapeListProperty& list, const QPointF& point)
    {
        Path* path = add<Path>(list);
        kelvane::math::bezier::Bezier bezier;
        bezier.add_point(point);
        path->shape.set(bezier);
        return path;
    }

    /// Renders the composition in canvas mode.
    QImage canvas_image()
    {
        QImage image(100, 100, QImage::Format_RGBA8888);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        comp.paint(&painter, 0, VisualNode::Canvas);
        return image;
    }
};

TEST_F(GroupTest, NestedTransformsMapInnerFirst)
{
    Group* outer = add<Group>(comp.shapes);
    outer->transform->scale.set(QVector2D(2, 2));
    Group* inner = add<Group>(outer->shapes);
    inner->transform->position.set(QPointF(10, 0));
    add_point_path(inner->shapes, {1, 1});

    auto geometry = outer->ShapeElement::shapes(0);
    ASSERT_EQ(geometry.size(), 1);
    EXPECT_EQ(geometry.beziers()[0][0].pos, QPointF(22, 2));
}

TEST_F(GroupTest, HiddenChildStillInGroupGeometry)
{
    Group* group = add<Group>(comp.shapes);
    add_point_path(group->shapes, {1, 1})->visible.set(false);
    EXPECT_EQ(group->ShapeElement::shapes(0).size(), 1);
}

TEST_F(GroupTest, PainterPathIsWhatStylersPaint)
{
    Group* group = add<Group>(comp.shapes);
    add_rect(group->shapes, {0, 0, 10, 10});
    EXPECT_TRUE(group->to_painter_path(0).isEmpty());

    group->shapes.insert(std::make_unique<TestFill>(&document), 0);
    EXPECT_EQ(group->to_painter_path(0).boundingRect(), QRectF(0, 0, 10, 10));

    // The clip is the area in the parent's coordinates.
    group->transform->position.set(QPointF(5, 5));
    EXPECT_EQ(group->to_clip(0).boundingRect(), QRectF(5, 5, 10, 10));
}

TEST_F(GroupTest, EmptyGroupBounds)
{
    Group* group = add<Group>(comp.shapes);
    EXPECT_EQ(group->local_bounding_rect(0), QRectF(0, 0, 100, 100));
    Group loose(&document);
    EXPECT_EQ(loose.local_bounding_rect(0), QRectF());
}

/// The bits of a rectangle's numbers: equal rectangles of different bits differ here.
std::array<std::uint64_t, 4> bits(const QRectF& rect)
{
    return {std::bit_cast<std::uint64_t>(rect.x()), std::bit_cast<std::uint64_t>(rect.y()),
            std::bit_cast<std::uint64_t>(rect.width()), std::bit_cast<std::uint64_t>(rect.height())};
}

QRectF polygon_bounds(const QTransform& matrix, const QRectF& rect)
{
    return matrix.map(QPolygonF(rect)).boundingRect();
}

// Bounds seen through a transform are those of the mapped polygon of the rectangle, to the
// last bit, and so are a group's over children turned, scaled and sheared.
TEST_F(GroupTest, MappedBoundsAreThoseOfTheMappedPolygon)
{
    const QTransform transforms[] = {
        QTransform(),
        QTransform::fromTranslate(-0.0, 3.25),
        QTransform::fromScale(1.7, -0.3),
        QTransform().rotate(30),
        QTransform().rotate(90),
        QTransform().translate(4.5, -2).rotate(-135.5).scale(2.1, 0.7),
        QTransform().shear(0.4, -1.3),
        QTransform(1, 0.2, 0.001, 0.3, 1, 0.002, 5, 7, 1),
    };
    const QRectF rects[] = {
        {0, 0, 8, 8}, {-3.1, 7.7, 0.1, 1e6}, {5, 5, -2, -3}, {-0.0, 1e-9, 1e-12, 3}, {2, 2, 0, 0},
    };
    for ( const QTransform& matrix : transforms )
        for ( const QRectF& rect : rects )
            EXPECT_EQ(bits(mapped_bounds(matrix, rect)), bits(polygon_bounds(matrix, rect)))
                << matrix.m11() << " " << matrix.m12() << " " << rect.x() << " " << rect.y();

    Group* outer = add<Group>(comp.shapes);
    QRectF expected;
    for ( int i = 0; i < 6; i++ )
    {
        Group* inner = add<Group>(outer->shapes);
        inner->transform->position.set(QPointF(10.3 * i, 7.1 - i));
        inner->transform->rotation.set(37.5 * i);
        inner->transform->scale.set(QVector2D(0.5 + 0.3 * i, 1.7 - 0.2 * i));
        Rect* rect = add<Rect>(inner->shapes);
        rect->position.set(QPointF(3.3 * i, -1.1 * i));
        rect->size.set(QSizeF(4.7 + i, 2.9));
        expected |= polygon_bounds(inner->local_transform_matrix(0),
                                   polygon_bounds(rect->local_transform_matrix(0),
                                                  rect->local_bounding_rect(0)));
    }
    EXPECT_EQ(bits(outer->local_bounding_rect(0)), bits(expected));
}

TEST_F(GroupTest, OpacityMultipliesThroughNesting)
{
    Group* outer = add<Group>(comp.shapes);
    outer->opacity.set(0.5);
    Group* inner = add<Group>(outer->shapes);
    inner->opacity.set(0.5);
    add<TestFill>(inner->shapes, QColor(Qt::red));
    add_rect(inner->shapes, {0, 0, 50, 50});

    QColor painted = pixel(comp.render_image(0, QSize(100, 100)), 25, 25);
    EXPECT_NEAR(painted.alphaF(), 0.25, 0.01);
    EXPECT_EQ(pixel(comp.render_image(0, QSize(100, 100)), 75, 75).alpha(), 0);

    // Render scales the whole composition into the image.
    QImage half = comp.render_image(0, QSize(50, 50));
    EXPECT_EQ(half.size(), QSize(50, 50));
    EXPECT_NEAR(pixel(half, 12, 12).alphaF(), 0.25, 0.01);
    EXPECT_EQ(pixel(half, 30, 30).alpha(), 0);
}

// A translucent group is seen through as a whole: where its parts overlap, the one on top
// hides the other, on every device and under a mask as well.
TEST_F(GroupTest, TranslucentGroupIsSeenThroughAsAWhole)
{
    auto two_overlapping = [this](Group* group) {
        for ( const QRectF& box : {QRectF(0, 0, 60, 60), QRectF(40, 40, 60, 60)} )
        {
            Group* part = add<Group>(group->shapes);
            add<TestFill>(part->shapes, QColor(Qt::red));
            add_rect(part->shapes, box);
        }
    };
    Group* group = add<Group>(comp.shapes);
    group->opacity.set(0.5);
    two_overlapping(group);
    for ( const QImage& image : {comp.render_image(0, QSize(100, 100)), canvas_image()} )
    {
        EXPECT_NEAR(pixel(image, 50, 50).alphaF(), 0.5, 0.01);
        EXPECT_NEAR(pixel(image, 20, 20).alphaF(), 0.5, 0.01);
        EXPECT_EQ(pixel(image, 90, 10).alpha(), 0);
    }
    comp.shapes.remove(0);

    Layer* masked = add_layer(comp.shapes);
    masked->opacity.set(0.5);
    masked->mask->mask.set(MaskSettings::Alpha);
    Group* mask = add<Group>(masked->shapes);
    add<TestFill>(mask->shapes, QColor(Qt::white));
    add_rect(mask->shapes, {0, 0, 100, 70});
    two_overlapping(masked);
    const QImage image = comp.render_image(0, QSize(100, 100));
    EXPECT_NEAR(pixel(image, 50, 50).alphaF(), 0.5, 0.01);
    EXPECT_EQ(pixel(image, 50, 80).alpha(), 0);
}

TEST_F(GroupTest, TransformedGroupPaintsMovedChildren)
{
    Group* group = add<Group>(comp.shapes);
    group->transform->position.set(QPointF(50, 50));
    add<TestFill>(group->shapes, QColor(Qt::blue));
    add_rect(group->shapes, {0, 0, 20, 20});

    QImage image = canvas_image();
    EXPECT_EQ(pixel(image, 60, 60), QColor(Qt::blue));
    EXPECT_EQ(pixel(image, 10, 10).alpha(), 0);
}

TEST_F(GroupTest, ToPathStopsAfterFirstModifier)
{
    Group* group = add<Group>(comp.shapes);
    group->name.set("source");
    group->opacity.set(0.75);
    group->transform->position.set(QPointF(3, 4));
    add_rect(group->shapes, {0, 0, 10, 10});
    add<TestModifier>(group->shapes);
    add<Ellipse>(group->shapes);

    std::unique_ptr<ShapeElement> converted = group->to_path();
    auto copy = qobject_cast<Group*>(converted.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name.get(), "source");
    EXPECT_EQ(copy->uuid.get(), group->uuid.get());
    EXPECT_FLOAT_EQ(copy->opacity.get(), 0.75f);
    EXPECT_EQ(copy->transform->position.get(), QPointF(3, 4));
    ASSERT_EQ(copy->shapes.size(), 2);
    EXPECT_TRUE(qobject_cast<Path*>(copy->shapes[0]));
    EXPECT_TRUE(qobject_cast<TestModifier*>(copy->shapes[1]));
    EXPECT_EQ(copy->shapes[1]->position(), 1);
    EXPECT_EQ(copy->docnode_parent(), nullptr);
}

TEST_F(GroupTest, ChildBoundsChangeAnnouncedByParent)
{
    Group* group = add<Group>(comp.shapes);
    Rect* rect = add_rect(group->shapes, {0, 0, 10, 10});
    int announced = 0;
    QObject::connect(group, &VisualNode::bounding_rect_changed, [&] { announced++; });
    rect->size.set(QSizeF(30, 30));
    EXPECT_GE(announced, 1);

    // Once removed the child no longer reaches its old parent.
    std::unique_ptr<ShapeElement> taken = group->shapes.remove(0);
    announced = 0;
    static_cast<Rect*>(taken.get())->size.set(QSizeF(5, 5));
    EXPECT_EQ(announced, 0);
}

TEST_F(GroupTest, StylersReceiversAreToldOfChangesBesideThem)
{
    // Receivers connected before, between and after the changes: none misses one made
    // while it is connected, however the connections came and went.
    Group* group = add<Group>(comp.shapes);
    Rect* rect = add_rect(group->shapes, {0, 0, 10, 10});
    Fill* fill = add<Fill>(group->shapes);
    int told = 0;
    rect->size.set(QSizeF(20, 20));
    auto connection = QObject::connect(fill, &ShapeOperator::shape_changed, [&] { told++; });
    rect->size.set(QSizeF(30, 30));
    EXPECT_GE(told, 1);
    QObject::disconnect(connection);
    told = 0;
    rect->size.set(QSizeF(40, 40));
    EXPECT_EQ(told, 0);
    QObject other;
    QObject::connect(fill, &ShapeOperator::shape_changed, &other, [&] { told++; });
    rect->position.set(QPointF(3, 3));
    EXPECT_GE(told, 1);
}

// A move in time tells each ancestor once, when every moving child is where it ends up,
// and still tells each child itself; an edit outside a move tells each ancestor once.
TEST_F(GroupTest, TimeMoveTellsAncestorsOnceAtTheEnd)
{
    Group* group = add<Group>(comp.shapes);
    std::vector<Rect*> rects;
    for ( int i = 0; i < 3; i++ )
    {
        Rect* rect = add_rect(group->shapes, {0, 0, 10, 10});
        rect->position.set_keyframe(0, QPointF(5, 5));
        rect->position.set_keyframe(10, QPointF(5 + 10 * i, 5));
        rects.push_back(rect);
    }
    int group_told = 0, comp_told = 0, child_told = 0;
    QRectF bounds_when_told;
    QObject::connect(group, &VisualNode::bounding_rect_changed, [&] {
        group_told++;
        bounds_when_told = group->local_bounding_rect(group->time());
    });
    QObject::connect(&comp, &VisualNode::bounding_rect_changed, [&] { comp_told++; });
    QObject::connect(rects[2], &VisualNode::bounding_rect_changed, [&] { child_told++; });

    comp.set_time(10);
    EXPECT_EQ(group_told, 1);
    EXPECT_EQ(comp_told, 1);
    EXPECT_EQ(child_told, 1);
    EXPECT_EQ(bounds_when_told, QRectF(0, 0, 30, 10));

    group_told = comp_told = 0;
    rects[0]->size.set(QSizeF(4, 4));
    EXPECT_EQ(group_told, 1);
    EXPECT_EQ(comp_told, 1);
}

// Bounds are measured once and kept: every kind of change below a group, measured at once
// after it (or while a batch still holds the news back, or from a receiver of the list's own
// signal), gives the bounds the group has now.
TEST_F(GroupTest, KeptBoundsFollowEveryChangeBelow)
{
    Group* outer = add<Group>(comp.shapes);
    Group* inner = add<Group>(outer->shapes);
    Rect* rect = add_rect(inner->shapes, {0, 0, 10, 10});
    auto bounds = [&] { return outer->local_bounding_rect(0); };
    ASSERT_EQ(bounds(), QRectF(0, 0, 10, 10));

    rect->size.set(QSizeF(20, 10));
    EXPECT_EQ(bounds(), QRectF(-5, 0, 20, 10));
    inner->transform->position.set(QPointF(5, 0));
    EXPECT_EQ(bounds(), QRectF(0, 0, 20, 10));

    {
        VisualNode::BoundsBatch batch;
        rect->size.set(QSizeF(40, 10));
        EXPECT_EQ(bounds(), QRectF(-10, 0, 40, 10));
    }
    EXPECT_EQ(bounds(), QRectF(-10, 0, 40, 10));

    QRectF seen_when_added;
    auto seen = QObject::connect(inner, &DocumentNode::docnode_child_add_end,
                                 [&] { seen_when_added = bounds(); });
    auto made = std::make_unique<Rect>(&document);
    made->position.set(QPointF(55, 55));
    made->size.set(QSizeF(10, 10));
    Rect* far = static_cast<Rect*>(inner->shapes.insert(std::move(made), -1));
    QObject::disconnect(seen);
    EXPECT_EQ(seen_when_added, QRectF(-10, 0, 75, 60));
    std::unique_ptr<ShapeElement> taken = inner->shapes.remove(far->ShapeElement::position());
    EXPECT_EQ(bounds(), QRectF(-10, 0, 40, 10));

    // Measured at another time than the last, the animated size gives that time's box.
    rect->size.set_keyframe(0, QSizeF(40, 10));
    rect->size.set_keyframe(10, QSizeF(40, 30));
    EXPECT_EQ(outer->local_bounding_rect(10), QRectF(-10, -10, 40, 30));
    EXPECT_EQ(bounds(), QRectF(-10, 0, 40, 10));
    comp.set_time(10);
    EXPECT_EQ(outer->local_bounding_rect(10), QRectF(-10, -10, 40, 30));
}

// An empty group stands for its composition's canvas, in the bounds of the groups above too.
TEST_F(GroupTest, KeptBoundsFollowTheCanvasOfEmptyGroups)
{
    Group* outer = add<Group>(comp.shapes);
    Group* holder = add<Group>(outer->shapes);
    add<Group>(holder->shapes);
    ASSERT_EQ(outer->local_bounding_rect(0), QRectF(0, 0, 100, 100));
    comp.width.set(300);
    EXPECT_EQ(outer->local_bounding_rect(0), QRectF(0, 0, 300, 100));

    Composition other(&document);
    other.width.set(40);
    other.height.set(20);
    std::unique_ptr<ShapeElement> moved = comp.shapes.remove(0);
    other.shapes.insert(std::move(moved), -1);
    EXPECT_EQ(outer->local_bounding_rect(0), QRectF(0, 0, 40, 20));
}

/// The group paints its children that are no shapes in list order; that order has to follow
/// every insertion, move and removal.
TEST_F(GroupTest, ChildrenPaintInListOrderAfterEdits)
{
    Group* group = add<Group>(comp.shapes);
    TestFill* red = add<TestFill>(group->shapes, QColor(Qt::red));
    add_rect(group->shapes, {0, 0, 50, 50});
    TestFill* blue = add<TestFill>(group->shapes, QColor(Qt::blue));
    add_rect(group->shapes, {50, 50, 50, 50});
    // Each look at a frame of its own: what is checked here is the order of painting, not
    // the caches of one frame.
    FrameTime frame = 0;
    auto at = [this, &frame](int x, int y) {
        return pixel(comp.render_image(frame++, QSize(100, 100)), x, y);
    };

    // The red fill paints both rectangles, the blue one, painted after it, the second.
    EXPECT_EQ(at(10, 10), QColor(Qt::red));
    EXPECT_EQ(at(60, 60), QColor(Qt::blue));

    // Ahead of the red fill, the blue one is painted over.
    group->shapes.move(blue->position(), 0);
    EXPECT_EQ(at(10, 10), QColor(Qt::red));
    EXPECT_EQ(at(60, 60), QColor(Qt::red));

    // A group inserted first is painted first, under both fills.
    auto inner = std::make_unique<Group>(&document);
    Group* nested = inner.get();
    group->shapes.insert(std::move(inner), 0);
    add<TestFill>(nested->shapes, QColor(Qt::green));
    add_rect(nested->shapes, {40, 60, 20, 20});
    EXPECT_EQ(at(45, 70), QColor(Qt::green));
    EXPECT_EQ(at(55, 70), QColor(Qt::red));

    // Without the red fill, the blue one is on top.
    group->shapes.remove(red->position());
    EXPECT_EQ(at(55, 70), QColor(Qt::blue));
    EXPECT_EQ(at(10, 10), QColor(Qt::blue));
    EXPECT_EQ(at(45, 70), QColor(Qt::green));

    // A shape inserted ahead of everything leaves the painting as it was.
    auto rect = std::make_unique<Rect>(&document);
    rect->position.set(QPointF(5, 95));
    rect->size.set(QSizeF(10, 10));
    group->shapes.insert(std::move(rect), 0);
    EXPECT_EQ(at(55, 70), QColor(Qt::blue));
    EXPECT_EQ(at(5, 95).alpha(), 0);
    EXPECT_EQ(at(45, 70), QColor(Qt::green));
}

} // namespace
