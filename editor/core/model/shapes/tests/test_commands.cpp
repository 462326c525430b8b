/*
 * Checks that adding, moving and removing shapes through the undo stack keeps list positions,
 * owners and the shapes a fill acts on in step. Tests push a command, read the state through plain
 * pointers, then undo or redo and read it again.
 */
#include "editor/core/command/object_list_commands.hpp"
#include "shape_fixture.hpp"

using namespace kelvane::model;
using namespace kelvane::model::test;
using kelvane::command::AddObject;
using kelvane::command::MoveObject;
using kelvane::command::RemoveObject;

namespace {

class ShapeCommandTest : public ShapeFixture
{
protected:
    // Joins the names in the order given, so one string comparison checks both membership and
    // order.
    static QString names(const std::vector<ShapeElement*>& elements)
    {
        QStringList list;
        for ( ShapeElement* element : elements )
            list << element->name.get();
        return list.join(' ');
    }
};

TEST_F(ShapeCommandTest, UndoRedoKeepsPositionsAndAffectedLists)
{
    Group* group = add<Group>(comp.shapes);
    auto* fill = add<TestFill>(group->shapes);
    Rect* a = add_rect(group->shapes, {0, 0, 1, 1});
    Rect* b = add_rect(group->shapes, {0, 0, 2, 2});
    a->name.set("a");
    b->name.set("b");

    // The list goes from fill, a, b to fill, b, so b moves up from index 2 to 1.
    document.push_command(new RemoveObject<ShapeElement>(a, &group->shapes));
    EXPECT_EQ(names(fill->affected()), "b");
    // Qualified because Rect has a position property of its own that hides the index function.
    EXPECT_EQ(b->ShapeElement::position(), 1);
    // The removed shape is still alive in the undo history, so a may be read here.
    EXPECT_EQ(a->owner_composition(), nullptr);

    document.undo();
    EXPECT_EQ(names(fill->affected()), "b a");
    EXPECT_EQ(a->ShapeElement::position(), 1);
    EXPECT_EQ(a->owner_composition(), &comp);
    EXPECT_EQ(fill->collect_shapes(0, {}).size(), 2);

    // Moving the fill to the end leaves it nothing to act on; a second group takes a shape along.
    document.push_command(new MoveObject<ShapeElement>(fill, &group->shapes, &group->shapes, 2));
    // A fill acts on the siblings after it, and at index 2 of three there are none.
    EXPECT_EQ(fill->position(), 2);
    EXPECT_TRUE(fill->affected().empty());
    document.undo();
    EXPECT_EQ(names(fill->affected()), "b a");

    Group* other = add<Group>(comp.shapes);
    document.push_command(new MoveObject<ShapeElement>(b, &group->shapes, &other->shapes, 0));
    EXPECT_EQ(b->owner(), &other->shapes);
    EXPECT_EQ(names(fill->affected()), "a");
    document.undo();
    EXPECT_EQ(b->owner(), &group->shapes);
    EXPECT_EQ(names(fill->affected()), "b a");

    auto fresh = std::make_unique<Ellipse>(&document);
    fresh->name.set("e");
    // Index 1 gives the list fill, e, a, b; affected() lists it from the back, hence "b a e".
    document.push_command(new AddObject<ShapeElement>(&group->shapes, std::move(fresh), 1));
    EXPECT_EQ(names(fill->affected()), "b a e");
    document.undo();
    document.redo();
    EXPECT_EQ(names(fill->affected()), "b a e");
}

TEST_F(ShapeCommandTest, RemovedOperatorInUndoHistoryIsHarmless)
{
    Group* group = add<Group>(comp.shapes);
    auto* fill = add<TestFill>(group->shapes);
    add_rect(group->shapes, {0, 0, 1, 1});
    document.push_command(new RemoveObject<ShapeElement>(fill, &group->shapes));
    // The group goes away while the removed fill waits in the history.
    document.push_command(new RemoveObject<ShapeElement>(group, &comp.shapes));
    // Undo runs in reverse order: the group returns first, then the fill goes back into it at
    // index 0.
    document.undo();
    document.undo();
    EXPECT_EQ(group->shapes[0], fill);
    EXPECT_EQ(fill->affected().size(), 1u);
}

} // namespace
