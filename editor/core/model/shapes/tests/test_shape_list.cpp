/*
 * Checks how a shape list numbers its elements and whom it tells about changes, and how owners,
 * compositions, cached painter paths and bounds follow edits. Elements sit in groups inside the
 * fixture's composition, and two of their signals are written as text to one shared log, so a
 * comparison covers both who was told and in what order. Tests that read the log clear it after
 * set-up, because building the list sends signals too.
 */
#include <cmath>

#include <QSignalSpy>

#include "shape_fixture.hpp"

using namespace kelvane::model;
using namespace kelvane::model::test;

namespace {

class ShapeListTest : public ShapeFixture
{
protected:
    /// Five rectangles named 0 to 4 in a group, with their list signals logged.
    Group* five_in_group()
    {
        Group* group = add<Group>(comp.shapes);
        for ( int i = 0; i < 5; i++ )
            watch(add_rect(group->shapes, {0, 0, 1, 1}), QString::number(i));
        return group;
    }

    // The name is read when a signal arrives, so entries carry the label an element was given and
    // not its place. The captured pointer stays valid because Qt drops the connections when the
    // element is destroyed.
    void watch(ShapeElement* element, const QString& label)
    {
        element->name.set(label);
        QObject::connect(element, &ShapeElement::position_updated, [this, element] {
            log << QStringLiteral("pos %1=%2").arg(element->name.get()).arg(element->position());
        });
        QObject::connect(element, &ShapeElement::siblings_changed, [this, element] {
            log << QStringLiteral("sib %1").arg(element->name.get());
        });
    }

    QStringList log;
};

TEST_F(ShapeListTest, InsertRenumbersTailThenTellsEarlierElements)
{
    Group* group = five_in_group();
    log.clear();

    auto fresh = std::make_unique<Rect>(&document);
    // Watched before it enters the list, so that its own first position is logged as well.
    watch(fresh.get(), "new");
    group->shapes.insert(std::move(fresh), 2);
    // Renumbering runs from the back: old 4, 3 and 2 move up by one, then the new element gets its
    // place. Only then are the elements before it told, nearest first.
    EXPECT_EQ(log, QStringList({"pos 4=5", "pos 3=4", "pos 2=3", "pos new=2", "sib 1", "sib 0"}));
}

TEST_F(ShapeListTest, MoveRenumbersRangeAndTellsUpToIt)
{
    Group* group = five_in_group();
    log.clear();
    group->shapes.move(3, 1);
    // Element 3 takes place 1 while 1 and 2 move up. The sibling signals then follow the new order
    // 0, 3, 1, 2; element 4 lies beyond the range and hears nothing.
    EXPECT_EQ(log,
              QStringList({"pos 3=1", "pos 1=2", "pos 2=3", "sib 0", "sib 3", "sib 1", "sib 2"}));
}

// Inside a batch the list renumbers nothing and tells nobody; its order, its non-shapes in
// order and every element's index stay right meanwhile, though later elements keep stale
// places. At the end it renumbers from the lowest change once and tells the elements before
// the highest change once.
TEST_F(ShapeListTest, BatchRenumbersOnceAtItsEndAndKeepsTheListOrderMeanwhile)
{
    Group* group = five_in_group();
    ShapeListProperty& list = group->shapes;
    // An index of -1 appends. These groups are not watched, so they never show up in the log.
    auto add_group = [&list, this](int index) {
        return list.insert(std::make_unique<Group>(&document), index);
    };
    ShapeElement* last = add_group(-1);
    log.clear();
    // Declared outside the batch so the removed elements are still alive when it ends; their
    // absence from the log then shows that they are not told.
    std::unique_ptr<ShapeElement> third, first;
    std::vector<ShapeElement*> groups;
    {
        // The batch ends with this scope, so the renumbering has happened by the time the log is
        // compared below.
        ShapeListBatch batch;
        // The list goes from 0 1 2 3 4 last to 0 2 4 last, and after the insertions reads rect,
        // front, 0, inner, 2, 4, behind, last. That is why 0, 2 and 4 end at places 2, 4 and 5,
        // and why last, still marked 5, belongs at 7.
        third = list.remove(3);
        first = list.remove(1);
        ShapeElement* inner = add_group(1);
        ShapeElement* front = add_group(0);
        list.insert(std::make_unique<Rect>(&document), 0);
        // Its place is kept right, the one of the group after it is two too low.
        ShapeElement* behind = add_group(list.size() - 1);
        groups = {front, inner, behind, last};
        EXPECT_TRUE(log.isEmpty());
        const auto non_shapes = list.non_shapes_in_order();
        EXPECT_EQ(std::vector<ShapeElement*>(non_shapes.begin(), non_shapes.end()), groups);
        // The index has to come from the actual order here, as the stored positions are partly
        // outdated until the batch ends.
        for ( int i = 0; i < list.size(); i++ )
            EXPECT_EQ(group->docnode_child_index(list[i]), i);
    }
    EXPECT_EQ(log, QStringList({"pos 4=5", "pos 2=4", "pos 0=2", "sib 4", "sib 2", "sib 0"}));
    for ( int i = 0; i < list.size(); i++ )
        EXPECT_EQ(list[i]->position(), i);
    const auto non_shapes = list.non_shapes_in_order();
    EXPECT_EQ(std::vector<ShapeElement*>(non_shapes.begin(), non_shapes.end()), groups);
}

TEST_F(ShapeListTest, RemovalKeepsOwnerAndClearsComposition)
{
    Group* group = five_in_group();
    ShapeElement* third = group->shapes[2];
    EXPECT_EQ(third->owner_composition(), &comp);
    EXPECT_EQ(third->owner(), &group->shapes);

    std::unique_ptr<ShapeElement> taken = group->shapes.remove(2);
    // A removed element loses its composition at once but goes on reporting its old list and place
    // until clear_owner is called.
    EXPECT_EQ(taken->owner(), &group->shapes);
    EXPECT_EQ(taken->position(), 2);
    EXPECT_EQ(taken->owner_composition(), nullptr);
    EXPECT_EQ(group->shapes[2]->position(), 2);

    taken->clear_owner();
    EXPECT_EQ(taken->owner(), nullptr);
    EXPECT_EQ(taken->position(), -1);
}

TEST_F(ShapeListTest, CompositionReachesNestedElementsLater)
{
    auto group = std::make_unique<Group>(&document);
    Group* inner = add<Group>(group->shapes);
    Rect* rect = add_rect(inner->shapes, {0, 0, 1, 1});
    EXPECT_EQ(rect->owner_composition(), nullptr);

    // Inserting the outer group hands the composition down through both levels, to elements added
    // long before.
    comp.shapes.insert(std::move(group), -1);
    EXPECT_EQ(inner->owner_composition(), &comp);
    EXPECT_EQ(rect->owner_composition(), &comp);
}

TEST_F(ShapeListTest, PainterPathCachedPerFrameAndInvalidated)
{
    Group* group = add<Group>(comp.shapes);
    auto* fill = add<TestFill>(group->shapes);
    Rect* rect = add_rect(group->shapes, {0, 0, 10, 10});

    group->to_painter_path(5);
    group->to_painter_path(5);
    EXPECT_EQ(fill->path_computations, 1);

    // A visual change of a sibling reaches the fill through the group.
    rect->size.set(QSizeF(20, 20));
    // The rectangle began as (0, 0, 10, 10) with its centre at (5, 5). Resizing works about that
    // centre, so a size of 20 starts at 5 - 10 = -5.
    EXPECT_EQ(group->to_painter_path(5).boundingRect(), QRectF(-5, -5, 20, 20));
    EXPECT_EQ(fill->path_computations, 2);

    // A change of frame recomputes; a property without the visual flag does not.
    group->to_painter_path(6);
    EXPECT_EQ(fill->path_computations, 3);
    rect->locked.set(true);
    group->to_painter_path(6);
    EXPECT_EQ(fill->path_computations, 3);

    const double nan = std::nan("");
    fill->to_painter_path(nan);
    fill->to_painter_path(nan);
    // NaN differs from itself, so a remembered NaN frame never matches and both asks compute: 3 +
    // 2 = 5.
    EXPECT_EQ(fill->path_computations, 5);
}

TEST_F(ShapeListTest, BoundingRectOfList)
{
    Group* group = add<Group>(comp.shapes);
    EXPECT_EQ(group->shapes.bounding_rect(0), QRectF());

    add<PolyStar>(group->shapes);
    // The star has zero radii, and its empty bounds must not pull the origin into the result.
    EXPECT_EQ(group->shapes.bounding_rect(0), QRectF());

    Rect* hidden = add_rect(group->shapes, {10, 10, 10, 10});
    hidden->visible.set(false);
    Group* moved = add<Group>(group->shapes);
    moved->transform->position.set(QPointF(50, 0));
    add_rect(moved->shapes, {0, 0, 10, 10});
    // The invisible rectangle still counts, and the group's own transform is applied: (10, 10) to
    // (20, 20) joined with (50, 0) to (60, 10) spans (10, 0) to (60, 20).
    EXPECT_EQ(group->shapes.bounding_rect(0), QRectF(10, 0, 50, 20));

    // Nothing after the first modifier widens the bounds; the modifier itself counts.
    add<TestModifier>(group->shapes, QPointF(0, 0));
    add_rect(group->shapes, {80, 80, 10, 10});
    // The star, the hidden rectangle, the moved group and the modifier hold places 0 to 3, so the
    // first place past the modifier is 4.
    EXPECT_EQ(group->shapes.past_first_modifier(), 4);
    EXPECT_EQ(group->shapes.bounding_rect(0), QRectF(10, 0, 80, 90));
}

TEST_F(ShapeListTest, ShapesOfEmptyContributorAndTransformedShape)
{
    Group* group = add<Group>(comp.shapes);
    auto* fill = add<TestFill>(group->shapes);
    EXPECT_TRUE(fill->shapes(0).empty());

    Rect* rect = add_rect(group->shapes, {0, 0, 10, 10});
    // This is the untransformed outline, the baseline for the curves moved by (3, 4) below.
    // Handles are absolute, so they have to shift by the same amount as their points.
    auto shifted = rect->shapes(0);
    ASSERT_EQ(shifted.size(), 1);
    kelvane::math::bezier::MultiBezier moved;
    rect->add_shapes(0, moved, QTransform::fromTranslate(3, 4));
    ASSERT_EQ(moved.size(), 1);
    for ( int i = 0; i < 4; i++ )
    {
        EXPECT_EQ(moved.beziers()[0][i].pos, shifted.beziers()[0][i].pos + QPointF(3, 4));
        EXPECT_EQ(moved.beziers()[0][i].tan_in, shifted.beziers()[0][i].tan_in + QPointF(3, 4));
    }

    // An empty outline still adds one curve.
    Path* empty = add<Path>(group->shapes);
    EXPECT_EQ(empty->shapes(0).size(), 1);
}

} // namespace
