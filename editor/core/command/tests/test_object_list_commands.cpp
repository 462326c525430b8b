/*
 * Checks adding, removing and moving nodes in object lists through the undo stack. Each test fills
 * the lists directly, pushes a command, then steps back and forth while comparing names for order
 * and pointers for identity. Ownership is the recurring concern: a node outside its list has to be
 * held by the command or by the test, and must come back as the same object. Lists that changed in
 * between, absent objects and null arguments are covered too.
 */
#include <gtest/gtest.h>

#include <QPointer>

#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/command/property_commands.hpp"
#include "test_nodes.hpp"

using namespace kelvane;
using namespace kelvane::model;

namespace {

using Add = command::AddObject<test::Node>;
using Remove = command::RemoveObject<test::Node>;
using Move = command::MoveObject<test::Node>;

// Built afresh for each test. The document comes first because the nodes are constructed with it,
// and so it is also destroyed after them.
struct ListCommands : ::testing::Test
{
    Document document;
    test::Node owner{&document};
    test::Node other_owner{&document};

    // Names the node with a plain set, which leaves no undo entry. The caller owns the result
    // until a list or command takes it.
    std::unique_ptr<test::Node> make(const QString& name)
    {
        auto node = std::make_unique<test::Node>(&document);
        node->name.set(name);
        return node;
    }

    // Inserts without commands, so the first command a test pushes is entry 0 of the stack.
    void fill(const QStringList& names)
    {
        for ( const QString& name : names )
            owner.children.insert(make(name));
    }

    // Compares by pointer: a copy with the same name would pass a check by names but fail this
    // one.
    static std::vector<test::Node*> nodes(const ObjectListProperty<test::Node>& list)
    {
        std::vector<test::Node*> result;
        for ( test::Node* child : list )
            result.push_back(child);
        return result;
    }

    static QStringList names(const ObjectListProperty<test::Node>& list)
    {
        QStringList result;
        for ( test::Node* child : list )
            result << child->name.get();
        return result;
    }
};

} // namespace

TEST_F(ListCommands, AddAppendsAndUndoHoldsTheObject)
{
    fill({"a", "b", "c"});
    auto node = make("d");
    // Taken before the move below, which leaves node empty.
    test::Node* raw = node.get();
    document.push_command(new Add(&owner.children, std::move(node)));
    EXPECT_EQ(owner.children.find_index(raw), 3);
    EXPECT_EQ(document.undo_stack().text(0), "Create d");

    // A QPointer does not own the node and turns null when it is deleted, so it shows whether the
    // undone command keeps the node alive.
    QPointer<test::Node> watch(raw);
    document.undo();
    EXPECT_EQ(owner.children.size(), 3);
    EXPECT_TRUE(watch); // held by the command
    document.redo();
    EXPECT_EQ(owner.children[3], raw);

    // A new command after the undo discards the undone one and the object with it.
    document.undo();
    // Any push would do; this one touches a property and leaves the list alone.
    document.push_command(new command::SetPropertyValue(&owner.number, 0, 1, true));
    EXPECT_FALSE(watch);
}

TEST_F(ListCommands, AddWithAGivenTitleAndPosition)
{
    fill({"a", "b"});
    // Position 1 puts x between a and b, and the given title replaces the "Create x" that would be
    // derived from the name.
    document.push_command(new Add(&owner.children, make("x"), 1, nullptr, "Paste"));
    EXPECT_EQ(names(owner.children), (QStringList{"a", "x", "b"}));
    EXPECT_EQ(document.undo_stack().text(0), "Paste");
}

TEST_F(ListCommands, RemoveAndUndoKeepIdentity)
{
    fill({"a", "b", "c"});
    test::Node* b = owner.children[1];
    QUuid uuid = b->uuid.get();
    document.push_command(new Remove(b, &owner.children));
    EXPECT_EQ(names(owner.children), (QStringList{"a", "c"}));
    EXPECT_EQ(document.undo_stack().text(0), "Remove b");
    document.undo();
    // The same pointer at the same index: the node was kept and put back, not rebuilt.
    EXPECT_EQ(owner.children[1], b);
    EXPECT_EQ(b->uuid.get(), uuid);
    EXPECT_EQ(b->name.get(), "b");
    EXPECT_EQ(b->docnode_parent(), &owner);
}

TEST_F(ListCommands, RemoveOfAnAbsentObjectDoesNothing)
{
    fill({"a"});
    // Owned by the test itself, so an undo that inserted it would give the list an object it must
    // not own.
    test::Node stranger(&document);
    document.push_command(new Remove(&stranger, &owner.children));
    document.undo();
    document.redo();
    EXPECT_EQ(names(owner.children), (QStringList{"a"}));
}

TEST_F(ListCommands, RemoveManyFromTwoListsAndBack)
{
    fill({"a", "b", "c", "d"});
    other_owner.children.insert(make("x"));
    other_owner.children.insert(make("y"));
    // Pointers in order, so one comparison covers both the positions and the identity after an
    // undo.
    const std::vector<test::Node*> before = nodes(owner.children);
    test::Node* x = other_owner.children[0];

    auto step = new command::RemoveObjects<test::Node>(nullptr, "Delete");
    // Each list from its end, as a deletion of a selection takes them.
    step->add(owner.children[3], &owner.children);
    // Indices 3, 1 and 0 are d, b and a, which leaves c alone.
    step->add(owner.children[1], &owner.children);
    step->add(owner.children[0], &owner.children);
    step->add(x, &other_owner.children);
    document.push_command(step);
    EXPECT_EQ(names(owner.children), (QStringList{"c"}));
    EXPECT_EQ(names(other_owner.children), (QStringList{"y"}));
    EXPECT_EQ(document.undo_stack().text(0), "Delete");

    // The second round shows that an undo restores enough state for the next redo to work the same
    // way.
    for ( int round = 0; round < 2; round++ )
    {
        document.undo();
        EXPECT_EQ(nodes(owner.children), before);
        EXPECT_EQ(other_owner.children[0], x);
        EXPECT_EQ(x->docnode_parent(), &other_owner);
        document.redo();
        EXPECT_EQ(names(owner.children), (QStringList{"c"}));
        EXPECT_EQ(names(other_owner.children), (QStringList{"y"}));
    }

    // One taken out by something else meanwhile stays out; the others come back.
    std::unique_ptr<test::Node> kept;
    document.undo();
    // Takes b out behind the command's back. Holding it in kept keeps the node alive while the
    // command goes through redo and undo without it.
    kept = owner.children.remove(owner.children.find_index(before[1]));
    document.redo();
    document.undo();
    // Without b the remaining nodes close up, yet a and d still return to either side of c.
    EXPECT_EQ(names(owner.children), (QStringList{"a", "c", "d"}));
    EXPECT_EQ(names(other_owner.children), (QStringList{"x", "y"}));
}

TEST_F(ListCommands, MoveWithinOneList)
{
    fill({"a", "b", "c", "d", "e"});
    // The target is the index after the move: a is taken out first and ends at 4, the last of
    // five.
    document.push_command(new Move(owner.children[0], &owner.children, &owner.children, 4));
    EXPECT_EQ(names(owner.children), (QStringList{"b", "c", "d", "e", "a"}));
    EXPECT_EQ(document.undo_stack().text(0), "Move Object");
    document.undo();
    EXPECT_EQ(names(owner.children), (QStringList{"a", "b", "c", "d", "e"}));

    // Past the end: undo goes back from where redo put it.
    document.push_command(new Move(owner.children[1], &owner.children, &owner.children, 10));
    EXPECT_EQ(names(owner.children), (QStringList{"a", "c", "d", "e", "b"}));
    document.undo();
    EXPECT_EQ(names(owner.children), (QStringList{"a", "b", "c", "d", "e"}));
}

TEST_F(ListCommands, MoveBetweenLists)
{
    fill({"a", "b"});
    other_owner.children.insert(make("x"));
    other_owner.children.insert(make("y"));
    test::Node* a = owner.children[0];

    document.push_command(new Move(a, &owner.children, &other_owner.children, 1));
    EXPECT_EQ(names(owner.children), (QStringList{"b"}));
    EXPECT_EQ(names(other_owner.children), (QStringList{"x", "a", "y"}));
    // The parent follows the list that holds the node.
    EXPECT_EQ(a->docnode_parent(), &other_owner);
    document.undo();
    EXPECT_EQ(names(owner.children), (QStringList{"a", "b"}));
    EXPECT_EQ(names(other_owner.children), (QStringList{"x", "y"}));

    // Appending to the other list (-1) can be undone as well.
    document.push_command(new Move(a, &owner.children, &other_owner.children, -1));
    EXPECT_EQ(names(other_owner.children), (QStringList{"x", "y", "a"}));
    document.undo();
    EXPECT_EQ(names(owner.children), (QStringList{"a", "b"}));
    EXPECT_EQ(names(other_owner.children), (QStringList{"x", "y"}));
    document.redo();
    EXPECT_EQ(names(other_owner.children), (QStringList{"x", "y", "a"}));
}

TEST_F(ListCommands, MissingObjectsAndListsAreHarmless)
{
    fill({"a"});
    document.push_command(new Add(&owner.children, nullptr));
    document.push_command(new Remove(nullptr, &owner.children));
    document.push_command(new Move(nullptr, &owner.children, &other_owner.children, 0));
    // The object exists but no list is given, so a must stay where it is.
    document.push_command(new Remove(owner.children[0], nullptr));
    // Walks the whole stack down and then up again, so each command pushed above runs undo and
    // redo with its missing parts.
    while ( document.undo() )
    {}
    while ( document.redo() )
    {}
    EXPECT_EQ(names(owner.children), (QStringList{"a"}));
    // The list itself refuses null as well: it returns null and its size stays 1.
    EXPECT_EQ(owner.children.insert(nullptr), nullptr);
    EXPECT_EQ(owner.children.size(), 1);
}
