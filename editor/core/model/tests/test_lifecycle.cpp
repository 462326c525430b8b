#include <gtest/gtest.h>

#include <QPointer>

#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/command/undo_macro_guard.hpp"
#include "test_nodes.hpp"

using namespace kelvane;
using namespace kelvane::model;

namespace {

using Remove = command::RemoveObject<test::Node>;
using Add = command::AddObject<test::Node>;

/// A document with a small tree whose nodes refer to each other across branches.
struct World
{
    std::unique_ptr<Document> document = std::make_unique<Document>();
    std::unique_ptr<test::Root> root = std::make_unique<test::Root>(document.get());
    test::Node *a, *a1, *a2, *b, *c;

    World()
    {
        a = add(root->nodes, "a");
        a1 = add(a->children, "a1");
        a2 = add(a->children, "a2");
        b = add(root->nodes, "b");
        c = add(root->nodes, "c");
        b->ref.set(a1);
        c->ref.set(a);
        a2->ref.set(b);
        a1->ref.set(c);
    }

    test::Node* add(ObjectListProperty<test::Node>& list, const QString& name)
    {
        auto node = std::make_unique<test::Node>(document.get());
        node->name.set(name);
        return list.insert(std::move(node));
    }

    /// Removes a branch the way an asset list does: out of the list, users detached.
    void remove_and_detach(test::Node* node, ObjectListProperty<test::Node>& list)
    {
        command::UndoMacroGuard guard("Remove", document.get());
        document->push_command(new Remove(node, &list));
        node->detach();
    }

    void churn()
    {
        remove_and_detach(a, root->nodes);
        EXPECT_EQ(c->ref.get(), nullptr);
        EXPECT_EQ(a->users().size(), 1u);

        // Undo: back in the list, the link restored by attach.
        document->undo();
        a->attach();
        EXPECT_EQ(c->ref.get(), a);
        EXPECT_EQ(root->nodes.find_index(a), 0);

        document->redo();
        document->undo();
        a->attach();

        // A clone of a referring node refers to the same target.
        auto copy = b->clone_covariant();
        EXPECT_EQ(copy->ref.get(), a1);
        document->push_command(new Add(&root->nodes, std::move(copy)));

        // Move a referring node to another document and back.
        Document elsewhere;
        c->ref_accepts_nodes = false;
        c->transfer(&elsewhere);
        EXPECT_EQ(c->ref.get(), nullptr);
        c->ref_accepts_nodes = true;
        c->transfer(document.get());
        c->ref.set(a);

        // Remove b, which refers into a's branch and is referred to by a2; keep it in the history.
        document->push_command(new Remove(b, &root->nodes));
    }
};

} // namespace

TEST(Lifecycle, DocumentGoesFirst)
{
    World world;
    world.churn();
    QPointer<test::Node> b = world.b;
    // The history (holding b) goes with the document while the tree still stands.
    world.document.reset();
    EXPECT_FALSE(b);
    EXPECT_EQ(world.a2->ref.get(), nullptr);
    EXPECT_TRUE(world.a1->users().empty() || world.a1->users().count(&world.c->ref) == 0);
    world.root.reset();
}

TEST(Lifecycle, TreeGoesFirst)
{
    World world;
    world.churn();
    // The tree goes while the history still holds nodes that point into it, as in the
    // document's own teardown (its assets go before its undo stack).
    world.root.reset();
    world.document.reset();
}

TEST(Lifecycle, DiscardedHistoryDeletesReferencedNodes)
{
    World world;
    world.remove_and_detach(world.a, world.root->nodes);
    world.document->undo();
    world.a->attach();
    world.document->redo();
    QPointer<test::Node> a = world.a;

    // The history goes: the command that held a deletes it.
    world.document->undo_stack().clear();
    EXPECT_FALSE(a);
    EXPECT_EQ(world.c->ref.get(), nullptr);
    EXPECT_EQ(world.b->ref.get(), nullptr); // pointed at a1, inside a
    EXPECT_TRUE(world.b->ref.set(world.c));
}
