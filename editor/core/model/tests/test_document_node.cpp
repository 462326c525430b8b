/*
 * Checks document nodes as members of a tree: searching, ancestry, users, ids and renaming. Most
 * tests share a fixture that builds a small named tree under one document and keeps raw pointers
 * to nodes owned by the lists. The id test works without the fixture, as each of its threads needs
 * a document of its own.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <QSet>
#include <QSignalSpy>

#include "test_nodes.hpp"

using namespace kelvane::model;

namespace {

// The root holds a and b, and a holds a1 and a2. Both a2 and b are named "twin", so a search by
// name has to choose between them. The document is declared first and so outlives the nodes.
struct Tree : ::testing::Test
{
    Document document;
    test::Root root{&document};
    test::Node* a = nullptr;
    test::Node* a1 = nullptr;
    test::Node* a2 = nullptr;
    test::Node* b = nullptr;

    void SetUp() override
    {
        root.name.set("root");
        a = add(root.nodes, "a");
        a1 = add(a->children, "a1");
        a2 = add(a->children, "twin");
        b = add(root.nodes, "twin");
    }

    // The name is set before the move, since the list takes ownership. The returned pointer is
    // valid for as long as the list keeps the node.
    test::Node* add(ObjectListProperty<test::Node>& list, const QString& name)
    {
        auto node = std::make_unique<test::Node>(&document);
        node->name.set(name);
        return list.insert(std::move(node));
    }
};

} // namespace

TEST_F(Tree, FindByNameUuidAndType)
{
    EXPECT_EQ(root.find_by_name("twin"), a2); // first in pre-order
    EXPECT_EQ(root.find_by_name("TWIN"), nullptr);
    EXPECT_EQ(root.find_by_uuid(b->uuid.get()), b);
    // A search covers only the subtree it starts from, and b lies outside a.
    EXPECT_EQ(a->find_by_uuid(b->uuid.get()), nullptr);
    // The name exists, but on a node of another type, so the typed search gives null.
    EXPECT_EQ(root.docnode_find_by_name<test::Other>("a"), nullptr);

    QVariantList all = root.find_by_type_name("");
    ASSERT_EQ(all.size(), 5);
    std::vector<DocumentNode*> order;
    for ( const QVariant& v : all )
        order.push_back(v.value<DocumentNode*>());
    EXPECT_EQ(order, (std::vector<DocumentNode*>{&root, a, a1, a2, b}));
    // The root isn't a Node, which leaves four; searching for the base class below finds all five.
    EXPECT_EQ(root.find_by_type_name("Node").size(), 4);
    EXPECT_EQ(root.find_by_type_name("DocumentNode").size(), 5);

    std::vector<test::Node*> typed;
    root.docnode_find_impl<test::Node>("", typed);
    EXPECT_EQ(typed.size(), 4u);
}

TEST_F(Tree, AncestryAndInstances)
{
    EXPECT_TRUE(a1->is_descendant_of(&root));
    // A node counts as its own descendant.
    EXPECT_TRUE(a1->is_descendant_of(a1));
    EXPECT_FALSE(a1->is_descendant_of(b));
    EXPECT_FALSE(a1->is_descendant_of(nullptr));
    EXPECT_EQ(a1->docnode_parent(), a);

    // Base class names match as well, up to QObject, and an empty name matches any type. Case
    // matters, so "node" fails below.
    for ( QString type : {"", "Node", "DocumentNode", "Object", "QObject"} )
        EXPECT_TRUE(a->docnode_is_instance(type)) << type.toStdString();
    EXPECT_FALSE(a->docnode_is_instance("Root"));
    EXPECT_FALSE(a->docnode_is_instance("node"));

    int count = 0;
    for ( test::Node* child : a->docnode_children<test::Node>() )
        count += child != nullptr;
    EXPECT_EQ(count, 2);
}

TEST_F(Tree, ObjectNameFallsBackToTheTypeName)
{
    test::Node unnamed(&document);
    EXPECT_EQ(unnamed.object_name(), "Node");
    EXPECT_EQ(a->object_name(), "a");
}

// Adding the same user twice keeps one entry, and removing one that isn't there changes nothing.
// Each of those three calls still sends the signal.
TEST_F(Tree, UsersSet)
{
    QSignalSpy spy(a, &DocumentNode::users_changed);
    a->add_user(&b->ref);
    a->add_user(&b->ref);
    EXPECT_EQ(a->users().size(), 1u);
    a->remove_user(&a1->ref);
    EXPECT_EQ(spy.count(), 3);
    a->remove_user(&b->ref);
    EXPECT_TRUE(a->users().empty());
}

TEST_F(Tree, AttachInsideDetachDoesNothing)
{
    // A change callback that attaches while the node is detaching its users.
    b->ref.set(a1);
    QObject::connect(b, &Object::property_changed,
                     [this](const BaseProperty* prop, const QVariant&) {
                         if ( prop->name() == "ref" )
                             a1->attach();
                     });
    // Detaching clears b's reference, which runs the callback above in the middle of the detach.
    // The nested attach() must not set the reference again, so it stays null, while the set of
    // users keeps its one entry.
    a1->detach();
    EXPECT_EQ(b->ref.get(), nullptr);
    EXPECT_EQ(a1->users().size(), 1u);
}

TEST_F(Tree, RefreshUuidRenewsTheSubtree)
{
    QUuid root_uuid = root.uuid.get(), a_uuid = a->uuid.get(), a1_uuid = a1->uuid.get();
    root.refresh_uuid();
    EXPECT_NE(root.uuid.get(), root_uuid);
    EXPECT_NE(a->uuid.get(), a_uuid);
    EXPECT_NE(a1->uuid.get(), a1_uuid);
}

// Ids come from one generator shared by every thread without a lock: nodes made on several
// threads at once still get random (version 4) ids that are all distinct.
TEST(DocumentNodeIds, RandomAndDistinctAcrossThreads)
{
    constexpr int threads = 4, per_thread = 2000;
    std::vector<std::vector<QUuid>> ids(threads);
    std::vector<std::thread> workers;
    // The outer vector has its full size before any thread starts, and each thread appends only to
    // its own inner vector, so the test needs no lock.
    for ( int t = 0; t < threads; t++ )
        workers.emplace_back([&ids, t] {
            Document document;
            for ( int i = 0; i < per_thread; i++ )
                ids[t].push_back(test::Node(&document).uuid.get());
        });
    for ( std::thread& worker : workers )
        worker.join();
    // A set drops duplicates, so it reaches 4 x 2000 = 8000 entries only if no id repeats.
    QSet<QUuid> all;
    for ( const auto& some : ids )
        for ( const QUuid& id : some )
        {
            EXPECT_EQ(id.version(), QUuid::Random);
            EXPECT_EQ(id.variant(), QUuid::DCE);
            all.insert(id);
        }
    EXPECT_EQ(all.size(), threads * per_thread);
}

// The clone starts with the same names as the original. Renaming treats each of them as a base
// already in use with no number, so "a" becomes "a 1". "a1" has no space before its digit, so it
// is a base as a whole and becomes "a1 1".
TEST_F(Tree, RecursiveRenameGivesFreshNames)
{
    auto copy = a->clone_covariant();
    EXPECT_EQ(copy->name.get(), "a");
    copy->recursive_rename();
    EXPECT_EQ(copy->name.get(), "a 1");
    EXPECT_EQ(copy->children[0]->name.get(), "a1 1");
    EXPECT_EQ(copy->children[1]->name.get(), "twin 1");
}
