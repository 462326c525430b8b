/*
 * Checks how property changes become undo entries: which ones merge, which start a new entry and
 * which are refused. Changes go through set_undoable on a node or through commands pushed
 * directly, and the stack's count tells merged from separate steps. Undoing then shows that a
 * merged entry returns to the value before its first change.
 */
#include <gtest/gtest.h>

#include "editor/core/command/property_commands.hpp"
#include "test_nodes.hpp"

using namespace kelvane;
using namespace kelvane::model;

namespace {

struct PropertyCommands : ::testing::Test
{
    Document document;
    test::Node node{&document};
    // Refers to the document above, which must therefore be declared first.
    QUndoStack& stack = document.undo_stack();
};

} // namespace

TEST_F(PropertyCommands, UncommittedStepsMergeUntilCommitted)
{
    // A plain set adds no entry; 1 is the value the undos below return to.
    node.number.set(1);
    EXPECT_TRUE(node.number.set_undoable(2, false));
    EXPECT_TRUE(node.number.set_undoable(3, false));
    // The committing change still merges, so 2, 3 and 4 are one entry from 1 to 4.
    EXPECT_TRUE(node.number.set_undoable(4, true));
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(node.number.get(), 4);
    EXPECT_EQ(stack.text(0), "Update number");

    // The entry before it is committed, so this one stands alone.
    EXPECT_TRUE(node.number.set_undoable(5, false));
    EXPECT_EQ(stack.count(), 2);

    document.undo();
    document.undo();
    EXPECT_EQ(node.number.get(), 1);
    document.redo();
    EXPECT_EQ(node.number.get(), 4);
}

TEST_F(PropertyCommands, CommittedThenUncommittedAndOtherProperties)
{
    node.set_undoable("number", 2); // committed
    node.number.set_undoable(3, false);
    EXPECT_EQ(stack.count(), 2);

    node.number.set_undoable(4, false);    // merges into the open step
    node.ratio.set_undoable(0.75f, false); // another property: a new step
    EXPECT_EQ(stack.count(), 3);
    // Only the top entry can take a merge. That is now the ratio, so the earlier open number step
    // is out of reach.
    node.number.set_undoable(5, false);
    EXPECT_EQ(stack.count(), 4);
}

TEST_F(PropertyCommands, RefusedValuesPushNothing)
{
    EXPECT_FALSE(node.number.set_undoable("abc", true));
    EXPECT_FALSE(node.number.set_undoable(-4, true)); // validator
    EXPECT_FALSE(node.set_undoable("number", QVariant()));
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(node.number.get(), 0);
}

TEST_F(PropertyCommands, SetMultipleProperties)
{
    node.number.set(1);
    node.name.set("before");
    QList<BaseProperty*> props{&node.number, &node.name};
    document.push_command(
        new command::SetMultipleProperties("Resize Document", false, props, {5, "after"}));
    document.push_command(
        new command::SetMultipleProperties("Resize Document", true, props, {6, "later"}));
    // The first push was left open, and the second has the same properties in the same order.
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(node.number.get(), 6);
    EXPECT_EQ(node.name.get(), "later");

    // Other properties, or the same ones in another order, start a new step.
    document.push_command(new command::SetMultipleProperties("x", false, {&node.number}, {7}));
    document.push_command(
        new command::SetMultipleProperties("x", false, {&node.name, &node.number}, {"n", 8}));
    EXPECT_EQ(stack.count(), 3);

    // Number goes 8, 7, 6, 1, and name goes back from "n" to "later" and then to "before".
    document.undo();
    document.undo();
    document.undo();
    EXPECT_EQ(node.number.get(), 1);
    EXPECT_EQ(node.name.get(), "before");
    EXPECT_EQ(stack.text(0), "Resize Document");
}
