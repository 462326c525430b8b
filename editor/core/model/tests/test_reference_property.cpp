/*
 * Checks that a reference property and its target stay in step: the property holds the pointer,
 * the target keeps the property in its users set. Each test changes one side by setting, undoing,
 * detaching, destroying or transferring, then reads both. The flags ref_accepts_null and
 * ref_accepts_nodes steer what a node's property takes, and the events list records hook and
 * emitter calls in order.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "test_nodes.hpp"

using namespace kelvane::model;

namespace {

struct References : ::testing::Test
{
    // Declared before the nodes that receive its address, so it is built first and destroyed last.
    Document document;
    test::Node owner{&document};
    test::Node a{&document};
    test::Node b{&document};
    test::Other other{&document};

    void SetUp() override
    {
        owner.name.set("owner");
        a.name.set("a");
        b.name.set("b");
        // Emptied after the naming, so that nothing it records gets into the exact event lists
        // compared below.
        owner.events.clear();
    }
};

} // namespace

TEST_F(References, ChangingTargetMovesTheRegistration)
{
    EXPECT_TRUE(owner.ref.set(&a));
    EXPECT_TRUE(a.users().count(&owner.ref));
    // The hook runs before the emitter, whose entry gives the new target and then the old one: "a
    // null" is a change from null to a.
    EXPECT_EQ(owner.events, (QStringList{"hook ref", "emitter ref a null"}));

    EXPECT_TRUE(owner.ref.set(&b));
    EXPECT_FALSE(a.users().count(&owner.ref));
    EXPECT_TRUE(b.users().count(&owner.ref));

    EXPECT_TRUE(owner.ref.set(nullptr));
    EXPECT_TRUE(b.users().empty());
    EXPECT_EQ(owner.ref.get(), nullptr);
}

// An equal target is not short-cut: users_changed fires twice, as for leaving the set and joining
// it again, and the set still ends with one entry.
TEST_F(References, SameTargetRunsEveryStep)
{
    owner.ref.set(&a);
    QSignalSpy users(&a, &DocumentNode::users_changed);
    owner.events.clear();
    EXPECT_TRUE(owner.ref.set(&a));
    EXPECT_EQ(users.count(), 2);
    EXPECT_EQ(owner.events, (QStringList{"hook ref", "emitter ref a a"}));
    EXPECT_EQ(a.users().size(), 1u);
}

TEST_F(References, EntryPointsAndTheirChecks)
{
    // Starts from a real target, so that a refused null shows as the pointer staying on a.
    owner.ref.set(&a);

    // set_ref(null) bypasses the option test; set(null) and a null value do not.
    owner.ref_accepts_null = false;
    EXPECT_FALSE(owner.ref.set(nullptr));
    EXPECT_FALSE(owner.ref.set_value(QVariant()));
    EXPECT_FALSE(owner.ref.set_value(QVariant::fromValue<test::Node*>(nullptr)));
    EXPECT_EQ(owner.ref.get(), &a);
    EXPECT_TRUE(owner.ref.set_ref(nullptr));
    EXPECT_EQ(owner.ref.get(), nullptr);

    // Another class is refused by set_ref and set_value.
    EXPECT_FALSE(owner.ref.set_ref(&other));
    EXPECT_FALSE(owner.ref.set_value(QVariant::fromValue(&other)));
    EXPECT_EQ(owner.ref.get(), nullptr);

    // An unconvertible value changes nothing and reports the failure.
    EXPECT_FALSE(owner.ref.set_value(QVariant("not a node")));

    // Unlike the null option, this one binds set_ref as well as set.
    owner.ref_accepts_nodes = false;
    EXPECT_FALSE(owner.ref.set_ref(&b));
    EXPECT_FALSE(owner.ref.set(&b));
    owner.ref_accepts_nodes = true;
    EXPECT_TRUE(owner.ref.set_value(QVariant::fromValue(&b)));
    EXPECT_EQ(owner.ref.get(), &b);
    // The variant's static type is the base class here; the object's real class decides, so the
    // node is taken.
    EXPECT_TRUE(owner.ref.set_value(QVariant::fromValue(static_cast<DocumentNode*>(&a))));
    EXPECT_EQ(owner.ref.get(), &a);
}

TEST_F(References, ValidValueAndValue)
{
    // Without a target the value is an invalid variant, not a variant holding a null pointer.
    EXPECT_FALSE(owner.ref.value().isValid());
    EXPECT_TRUE(owner.ref.valid_value(QVariant(5))); // no node: judged as null, which is accepted
    owner.ref_accepts_null = false;
    // The same 5 is refused once null is, since the answer depends on the null option and not on
    // the number.
    EXPECT_FALSE(owner.ref.valid_value(QVariant(5)));
    EXPECT_TRUE(owner.ref.valid_value(QVariant::fromValue(&a)));

    owner.ref.set(&a);
    EXPECT_EQ(owner.ref.value().metaType(), QMetaType::fromType<test::Node*>());
    EXPECT_EQ(owner.ref.value().value<test::Node*>(), &a);
}

TEST_F(References, UndoableChangeThroughTheStack)
{
    EXPECT_TRUE(owner.ref.set_undoable(QVariant::fromValue(&a)));
    EXPECT_EQ(owner.ref.get(), &a);
    document.undo();
    EXPECT_EQ(owner.ref.get(), nullptr);
    // Undo has to take the property out of the users set too, not just reset the pointer.
    EXPECT_TRUE(a.users().empty());
    document.redo();
    EXPECT_EQ(owner.ref.get(), &a);
}

// Detaching nulls the references but leaves the users set as it was; that set is how attach finds
// the properties to point back at the node.
TEST_F(References, DetachAndAttachKeepTheUsers)
{
    test::Node second(&document);
    owner.ref.set(&a);
    second.ref.set(&a);
    // Created after both registrations, so a count of 0 means that detach and attach themselves
    // emit nothing.
    QSignalSpy users(&a, &DocumentNode::users_changed);

    a.detach();
    EXPECT_EQ(owner.ref.get(), nullptr);
    EXPECT_EQ(second.ref.get(), nullptr);
    EXPECT_EQ(a.users().size(), 2u);
    EXPECT_EQ(users.count(), 0);

    // A user that no longer accepts the node stays without target.
    second.ref_accepts_nodes = false;
    a.attach();
    EXPECT_EQ(owner.ref.get(), &a);
    EXPECT_EQ(second.ref.get(), nullptr);
    // The second property still counts as a user although its target stayed null.
    EXPECT_EQ(a.users().size(), 2u);
    EXPECT_EQ(users.count(), 0);
}

TEST_F(References, DestroyedPropertiesLeaveTheUsers)
{
    {
        test::Node temporary(&document);
        temporary.ref.set(&a);
        EXPECT_EQ(a.users().size(), 1u);
    }
    EXPECT_TRUE(a.users().empty());

    // Also when it was only remembered by a detached node.
    {
        test::Node temporary(&document);
        temporary.ref.set(&a);
        a.detach();
        EXPECT_EQ(temporary.ref.get(), nullptr);
    }
    // The property's own pointer was already null when it was destroyed, so its removal cannot
    // depend on that pointer; an entry left behind would dangle when attach goes through the
    // users.
    EXPECT_TRUE(a.users().empty());
    a.attach(); // nobody left to call
}

TEST_F(References, DestroyedTargetsClearTheReference)
{
    // Held by a unique_ptr so that the target can be destroyed in mid-test while the property
    // lives on.
    auto target = std::make_unique<test::Node>(&document);
    owner.ref.set(target.get());
    target.reset();
    EXPECT_EQ(owner.ref.get(), nullptr);
    EXPECT_FALSE(owner.ref.value().isValid());
    EXPECT_TRUE(owner.ref.set(&a));
}

TEST_F(References, TransferKeepsOrRelinksByUuid)
{
    // Local to the test, so it is destroyed before the fixture's owner; the second transfer has
    // moved owner back to the first document by then.
    Document elsewhere;
    owner.ref.set(&a);

    // Still accepted in the new document: kept.
    owner.transfer(&elsewhere);
    EXPECT_EQ(owner.ref.get(), &a);

    // Refused there and no node with that uuid: cleared, and no longer a user.
    owner.ref_accepts_nodes = false;
    owner.transfer(&document);
    EXPECT_EQ(owner.ref.get(), nullptr);
    EXPECT_TRUE(a.users().empty());
}
