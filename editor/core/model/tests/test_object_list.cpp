/*
 * Checks the list property that owns a node's children: index handling, ownership, cloning and the
 * signals around each change. The fixture connects to the owner's child signals and writes them as
 * text into signals_seen, so a test can compare the full sequence of begin, end and value_changed.
 * Tests clear that list after their setup steps so that only the operation under test remains in
 * it.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "test_nodes.hpp"

using namespace kelvane::model;

namespace {

struct Lists : ::testing::Test
{
    Document document;
    // Declared after document because it is constructed with its address; members are destroyed in
    // reverse order, so the owner goes before its document.
    test::Node owner{&document};
    QStringList signals_seen;

    void SetUp() override
    {
        owner.name.set("owner");
        QObject::connect(&owner, &DocumentNode::docnode_child_add_begin,
                         [this](int i) { signals_seen << QString("add_begin %1").arg(i); });
        QObject::connect(&owner, &DocumentNode::docnode_child_add_end,
                         [this](DocumentNode* n, int i) {
                             signals_seen << QString("add_end %1 %2").arg(n->name.get()).arg(i);
                         });
        QObject::connect(&owner, &DocumentNode::docnode_child_remove_begin,
                         [this](int i) { signals_seen << QString("remove_begin %1").arg(i); });
        QObject::connect(&owner, &DocumentNode::docnode_child_remove_end,
                         [this](DocumentNode* n, int i) {
                             signals_seen << QString("remove_end %1 %2").arg(n->name.get()).arg(i);
                         });
        QObject::connect(&owner, &DocumentNode::docnode_child_move_begin, [this](int f, int t) {
            signals_seen << QString("move_begin %1 %2").arg(f).arg(t);
        });
        QObject::connect(
            &owner, &DocumentNode::docnode_child_move_end, [this](DocumentNode* n, int f, int t) {
                signals_seen << QString("move_end %1 %2 %3").arg(n->name.get()).arg(f).arg(t);
            });
        QObject::connect(&owner, &Object::property_changed,
                         [this](const BaseProperty* p, const QVariant&) {
                             // Changes to other properties of the owner, such as its name or time,
                             // must not show up in the expected sequences.
                             if ( p->name() == "children" )
                                 signals_seen << "value_changed";
                         });
    }

    // The default index -1 appends. The returned pointer is only for looking at the child, as the
    // list owns it.
    test::Node* add(const QString& name, int index = -1)
    {
        auto child = std::make_unique<test::Node>(&document);
        child->name.set(name);
        return owner.children.insert(std::move(child), index);
    }

    QStringList names() const
    {
        QStringList result;
        for ( test::Node* child : owner.children )
            result << child->name.get();
        return result;
    }
};

} // namespace

TEST_F(Lists, InsertClampsAndReportsTheRealIndex)
{
    // Index 3 in an empty list becomes 0, and the signals carry that 0 rather than the requested
    // index, so a view following them stays in step.
    test::Node* first = add("a", 3);
    EXPECT_EQ(signals_seen, (QStringList{"add_begin 0", "add_end a 0", "value_changed"}));
    EXPECT_EQ(first->docnode_parent(), &owner);
    EXPECT_EQ(first->events.filter("parent"), (QStringList{"parent null -> owner"}));

    add("b", 1); // index == count: append
    add("c", 99);
    add("d", 0);
    // Traced: a; then a b; then a b c, with 99 cut to 2; then d in front gives d a b c.
    EXPECT_EQ(names(), (QStringList{"d", "a", "b", "c"}));
    EXPECT_EQ(signals_seen.filter("add_end").join(';'),
              "add_end a 0;add_end b 1;add_end c 2;add_end d 0");
}

TEST_F(Lists, ChildTakesTheOwnersTime)
{
    owner.set_time(17);
    test::Node* child = add("a");
    // Insertion hands the owner's current time to the child, and a later change of the owner's
    // time is passed on to it.
    EXPECT_EQ(child->time(), 17);
    owner.set_time(3);
    EXPECT_EQ(child->time(), 3);
}

TEST_F(Lists, RemoveOutOfRangeDoesNothing)
{
    add("a");
    signals_seen.clear();
    EXPECT_FALSE(owner.children.remove(-1));
    // With one child the only valid index is 0, so 1 is the first index past the end. A refused
    // removal returns null and sends no signal.
    EXPECT_FALSE(owner.children.remove(1));
    EXPECT_TRUE(signals_seen.isEmpty());

    test::Node* raw = owner.children[0];
    QSignalSpy removed(raw, &Object::removed);
    // Removal passes ownership to the caller: the same object comes back without a parent, after
    // sending removed once.
    std::unique_ptr<test::Node> taken = owner.children.remove(0);
    EXPECT_EQ(taken.get(), raw);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(taken->docnode_parent(), nullptr);
    EXPECT_EQ(signals_seen, (QStringList{"remove_begin 0", "remove_end a 0", "value_changed"}));
}

TEST_F(Lists, MoveClampsFromAboveOnly)
{
    for ( QString n : {"a", "b", "c", "d"} )
        add(n);
    signals_seen.clear();

    // None of these moves has an effect: source equal to target, a negative target, and sources
    // just below and just above the valid range 0 to 3.
    owner.children.move(2, 2);
    owner.children.move(2, -1);
    owner.children.move(-1, 0);
    owner.children.move(4, 0);
    EXPECT_TRUE(signals_seen.isEmpty());

    // Only a target that is too large is clamped: 100 becomes 3, so b leaves position 1 and ends
    // up last. The signals report 3. The move from 3 to 0 then brings b to the front.
    owner.children.move(1, 100);
    EXPECT_EQ(names(), (QStringList{"a", "c", "d", "b"}));
    EXPECT_EQ(signals_seen, (QStringList{"move_begin 1 3", "move_end b 1 3", "value_changed"}));

    owner.children.move(3, 0);
    EXPECT_EQ(names(), (QStringList{"b", "a", "c", "d"}));
    EXPECT_EQ(owner.children.find_index(owner.children[2]), 2);
    EXPECT_EQ(owner.children.find_index(&owner), -1);
}

TEST_F(Lists, InsertCloneChecksTheElementClass)
{
    test::Other other(&document);
    signals_seen.clear();
    // An object of another class and null are both refused before anything is signalled, so no
    // begin is left without its end.
    EXPECT_EQ(owner.children.insert_clone(&other), nullptr);
    EXPECT_EQ(owner.children.insert_clone(nullptr), nullptr);
    EXPECT_TRUE(signals_seen.isEmpty());
    EXPECT_EQ(owner.children.size(), 0);

    test::Node source(&document);
    source.number.set(6);
    Object* clone = owner.children.insert_clone(&source, 0);
    ASSERT_TRUE(clone);
    EXPECT_EQ(owner.children[0], clone);
    EXPECT_EQ(owner.children[0]->number.get(), 6);
}

TEST_F(Lists, SetValueAppendsClones)
{
    add("a");
    add("b");
    test::Node x(&document), y(&document);
    x.name.set("x");
    y.name.set("y");
    // Entries that are not objects are skipped without failing the call, and the existing children
    // stay: a and b are kept, with clones of x and y after them. A value that is not a list is
    // refused as a whole.
    EXPECT_TRUE(owner.children.set_value(
        QVariantList{QVariant::fromValue(&x), QVariant("junk"), QVariant::fromValue(&y)}));
    EXPECT_EQ(names(), (QStringList{"a", "b", "x", "y"}));
    EXPECT_FALSE(owner.children.set_value(QVariant(5)));
    EXPECT_EQ(owner.children.size(), 4);

    QVariantList value = owner.children.value().toList();
    ASSERT_EQ(value.size(), 4);
    // The elements are exposed as plain Object pointers, so reading them back as the node class
    // needs a cast.
    EXPECT_EQ(value[0].metaType(), QMetaType::fromType<Object*>());
    EXPECT_EQ(value[3].value<Object*>(), owner.children[3]);
}

TEST_F(Lists, ReferenceValues)
{
    EXPECT_EQ(owner.children.valid_reference_values(true), (std::vector<DocumentNode*>{nullptr}));
    EXPECT_TRUE(owner.children.valid_reference_values(false).empty());
    EXPECT_FALSE(owner.children.is_valid_reference_value(nullptr, false));
    EXPECT_TRUE(owner.children.is_valid_reference_value(nullptr, true));
    test::Node* child = add("a");
    EXPECT_TRUE(owner.children.is_valid_reference_value(child, false));
    // Allowing null widens the check by null only; a node outside the list stays invalid, even the
    // list's owner.
    EXPECT_FALSE(owner.children.is_valid_reference_value(&owner, true));
}
