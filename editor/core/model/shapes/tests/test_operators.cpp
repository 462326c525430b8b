/*
 * Checks how operators, that is stylers and modifiers, find the shapes that follow them in a list
 * and collect their geometry. An operator first works out its affected elements, last follower
 * first and no further than the next modifier, and then gathers their beziers. Both results are
 * kept, the collected shapes by time, so many tests read once, change the list or a shape, and
 * read again at the same time to see that the kept result was dropped. Patterns such as "fpmpp"
 * describe the lists under test.
 */
#include "shape_fixture.hpp"

using namespace kelvane::model;
using namespace kelvane::model::test;

namespace {

class OperatorTest : public ShapeFixture
{
protected:
    /// Builds a list from a pattern: f fill, m modifier, p path (rectangle); names are letter + index.
    std::vector<ShapeElement*> build(Group* group, const QString& pattern)
    {
        // The name joins letter and index, so "fpmpp" gives f0 p1 m2 p3 p4. Rectangles have sides
        // of 1 and start at x equal to their index, which keeps them apart.
        std::vector<ShapeElement*> made;
        for ( int i = 0; i < pattern.size(); i++ )
        {
            ShapeElement* element = nullptr;
            switch ( pattern[i].toLatin1() )
            {
                case 'f':
                    element = add<TestFill>(group->shapes);
                    break;
                case 'm':
                    element = add<TestModifier>(group->shapes);
                    break;
                default:
                    element = add_rect(group->shapes, {double(i), 0, 1, 1});
                    break;
            }
            element->name.set(QStringLiteral("%1%2").arg(pattern[i]).arg(i));
            made.push_back(element);
        }
        return made;
    }

    static QString names(const std::vector<ShapeElement*>& elements)
    {
        QStringList list;
        for ( ShapeElement* element : elements )
            list << element->name.get();
        return list.join(' ');
    }

    // Gives null for an element that is no operator. The tests use the result unchecked, so the
    // index they pick has to be that of an f or m.
    static ShapeOperator* op(ShapeElement* element)
    {
        return qobject_cast<ShapeOperator*>(element);
    }
};

TEST_F(OperatorTest, AffectedListsTable)
{
    struct Row
    {
        const char* pattern;
        int index;
        const char* affected;
    };
    const Row rows[] = {
        {"fpfp", 0, "p3 p1"},                         // stylers skip stylers, last follower first
        {"fpfp", 2, "p3"},     {"fpmpp", 0, "m2 p1"}, // stop right after the modifier
        {"fpmpp", 2, "p4 p3"}, {"mfp", 0, "p2 f1"},   // a modifier's list includes stylers
        {"ppf", 2, ""},                               // nothing follows the last element
    };
    // In "fpmpp" f0 meets p1, then m2, and stops: "m2 p1" in reverse order. It gets p3 and p4 only
    // through m2, whose own list is "p4 p3".
    for ( const Row& row : rows )
    {
        SCOPED_TRACE(row.pattern);
        Group* group = add<Group>(comp.shapes);
        auto made = build(group, row.pattern);
        EXPECT_EQ(names(op(made[row.index])->affected()), row.affected) << row.index;
    }
}

TEST_F(OperatorTest, LastOperatorCollectsNothingAndInvisibleOperatorsNeither)
{
    Group* group = add<Group>(comp.shapes);
    auto made = build(group, "pf");
    // The path stands before the fill, and an operator doesn't look back.
    EXPECT_TRUE(op(made[1])->collect_shapes(0, {}).empty());

    Group* other = add<Group>(comp.shapes);
    auto more = build(other, "fp");
    ShapeOperator* fill = op(more[0]);
    EXPECT_EQ(fill->collect_shapes(0, {}).size(), 1);
    // The shape collected at time 0 just above must not be handed out again once the fill is
    // hidden. Passing the elements in explicitly makes no difference.
    fill->visible.set(false);
    EXPECT_TRUE(fill->collect_shapes(0, {}).empty());
    EXPECT_TRUE(fill->collect_shapes_from({more[1]}, 0, {}).empty());
}

TEST_F(OperatorTest, HiddenShapeLeftOutVisibleGroupBringsChildren)
{
    Group* group = add<Group>(comp.shapes);
    auto made = build(group, "fpp");
    made[1]->visible.set(false);
    Group* nested = add<Group>(group->shapes);
    add_rect(nested->shapes, {0, 0, 1, 1});
    add_rect(nested->shapes, {0, 0, 2, 2});
    // A hidden shape inside a group still comes through the group.
    nested->shapes[1]->visible.set(false);

    // The hidden p1 is left out, p2 counts as one and the nested group brings both its rectangles:
    // three in all.
    EXPECT_EQ(op(made[0])->collect_shapes(0, {}).size(), 3);
}

TEST_F(OperatorTest, ModifierProcessesTogetherOrOneByOne)
{
    for ( bool collected : {true, false} )
    {
        SCOPED_TRACE(collected);
        Group* group = add<Group>(comp.shapes);
        auto* modifier = add<TestModifier>(group->shapes, QPointF(100, 0), collected);
        add_rect(group->shapes, {0, 0, 2, 2});
        add_rect(group->shapes, {0, 0, 4, 4});

        // The first point of a rectangle is its top right corner. The one with sides of 4 was
        // added last and comes first, so its (4, 0) moves by 100 to (104, 0).
        auto result = modifier->collect_shapes(0, {});
        ASSERT_EQ(result.size(), 2);
        // The last follower comes first.
        EXPECT_EQ(result.beziers()[0][0].pos, QPointF(104, 0));
        // Each entry is the number of beziers in one processing call: one call with both, or two
        // calls with one each.
        EXPECT_EQ(modifier->processed_sizes,
                  (collected ? std::vector<int>{2} : std::vector<int>{1, 1}));
    }
}

TEST_F(OperatorTest, ModifierStandsInForFollowersInGroupGeometry)
{
    // [fill, ellipse, modifier, path]: the group gets the ellipse and the moved path, never the bare path.
    Group* group = add<Group>(comp.shapes);
    group->transform->position.set(QPointF(0, 10));
    add<TestFill>(group->shapes);
    Ellipse* ellipse = add<Ellipse>(group->shapes);
    ellipse->size.set(QSizeF(2, 2));
    add<TestModifier>(group->shapes, QPointF(100, 0));
    add_rect(group->shapes, {0, 0, 2, 2});

    auto geometry = group->ShapeElement::shapes(0);
    // The fill adds nothing of its own. The corner (2, 0) goes through the group's transform to
    // (2, 10), then through the modifier to (102, 10).
    ASSERT_EQ(geometry.size(), 2);
    EXPECT_EQ(geometry.beziers()[0].size(), 4);
    // The modifier processes in the group's parent coordinates.
    EXPECT_EQ(geometry.beziers()[1][0].pos, QPointF(102, 10));
}

TEST_F(OperatorTest, RemovingFollowerUpdatesAffectedAndCache)
{
    Group* group = add<Group>(comp.shapes);
    auto made = build(group, "fpp");
    ShapeOperator* fill = op(made[0]);
    // This read fills the cache for time 0, so the last check passes only if the removal drops it.
    EXPECT_EQ(fill->collect_shapes(0, {}).size(), 2);

    group->shapes.remove(2);
    EXPECT_EQ(names(fill->affected()), "p1");
    EXPECT_EQ(fill->collect_shapes(0, {}).size(), 1);
}

TEST_F(OperatorTest, CollectCacheKeyIsTimeOnly)
{
    Group* group = add<Group>(comp.shapes);
    auto made = build(group, "fp");
    ShapeOperator* fill = op(made[0]);
    auto plain = fill->collect_shapes(0, {});
    // The transform isn't part of the key, so this call gets the result of the first one, unmoved.
    // A new transform takes effect only at another time, as the call at time 1 shows.
    auto same_time = fill->collect_shapes(0, QTransform::fromTranslate(50, 0));
    EXPECT_EQ(plain, same_time);
    auto other_time = fill->collect_shapes(1, QTransform::fromTranslate(50, 0));
    EXPECT_EQ(other_time.beziers()[0][0].pos, plain.beziers()[0][0].pos + QPointF(50, 0));
}

} // namespace

namespace {

TEST_F(OperatorTest, TopLevelOperatorFollowsSiblingChanges)
{
    auto* fill = add<TestFill>(comp.shapes);
    Rect* rect = add_rect(comp.shapes, {0, 0, 10, 10});
    EXPECT_EQ(fill->to_painter_path(0).boundingRect(), QRectF(0, 0, 10, 10));
    // The rectangle stays centred on (5, 5), so sides of 20 span -5 to 15. The fill has to notice
    // this at the same frame, without a group around it.
    rect->size.set(QSizeF(20, 20));
    EXPECT_EQ(fill->to_painter_path(0).boundingRect(), QRectF(-5, -5, 20, 20));

    // A shape inserted ready-made changes the list, which the fill follows too.
    auto more = std::make_unique<Rect>(&document);
    more->position.set(QPointF(50, 50));
    more->size.set(QSizeF(10, 10));
    comp.shapes.insert(std::move(more), -1);
    // The second rectangle spans 45 to 55, and united with -5 to 15 that gives sides of 60.
    EXPECT_EQ(fill->to_painter_path(0).boundingRect(), QRectF(-5, -5, 60, 60));
}

} // namespace

namespace {

TEST_F(OperatorTest, RemovedOperatorKeepsLastAffectedList)
{
    Group* group = add<Group>(comp.shapes);
    auto made = build(group, "fpp");
    // Changed after the last read, then taken out: the list it had in the group stays.
    add_rect(group->shapes, {0, 0, 1, 1})->name.set("p3");
    std::unique_ptr<ShapeElement> taken = group->shapes.remove(0);
    // The affected list is not read between adding p3 and the removal, yet p3 is in it: leaving
    // the list must not freeze an outdated state.
    EXPECT_EQ(names(op(taken.get())->affected()), "p3 p2 p1");

    // Inserting it again recomputes before any use.
    group->shapes.insert(std::move(taken), 2);
    // The list is now p1 p2 fill p3, so just p3 follows the fill.
    EXPECT_EQ(names(op(group->shapes[2])->affected()), "p3");
}

} // namespace
