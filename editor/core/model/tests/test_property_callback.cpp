/*
 * Checks the wrapper that lets a property call member functions of its owner whose parameters
 * differ from the values offered. Each test builds a callback from a member function, calls it
 * with an owner and reads the effect from the owner's fields. Covered are empty callbacks,
 * converted and dropped arguments, virtual dispatch and the helper that cuts trailing values.
 */
#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include "editor/core/model/object.hpp"
#include "editor/core/model/property_callback.hpp"

using namespace kelvane::model;

namespace {

struct Owner : Object
{
    using Object::Object;

    // Starts at a value that none of the calls produces, so a result of 0 proves that the function
    // ran.
    int truncated = -100;
    std::vector<QString> calls;
    bool flag_seen = false;
    int no_arg_calls = 0;

    bool accepts_int(int value) const { return value >= 0; }
    void take_int(int value) { truncated = value; }
    void take_flag(bool set)
    {
        flag_seen = set;
        calls.push_back(set ? "set" : "unset");
    }
    void take_nothing() { no_arg_calls++; }
    void take_two(const QString& a, const QString& b) { calls.push_back(a + "|" + b); }
    virtual void hook(Owner*, int index) { calls.push_back(QString("base %1").arg(index)); }
};

struct Derived : Owner
{
    using Owner::Owner;
    void hook(Owner*, int index) override { calls.push_back(QString("derived %1").arg(index)); }
};

} // namespace

TEST(PropertyCallback, EmptyCallbacksYieldValueInitialisedResults)
{
    Owner owner(nullptr);
    PropertyCallback<bool, int> validator;
    PropertyCallback<QList<QString>> options;
    PropertyCallback<void, float, float> emitter;
    EXPECT_FALSE(validator);
    // An empty validator answers false, the same as a refusal, so a caller for whom no validator
    // means acceptance has to test the callback itself first.
    EXPECT_FALSE(validator(&owner, 5));
    EXPECT_TRUE(options(&owner).isEmpty());
    emitter(&owner, 1.f, 2.f);
}

TEST(PropertyCallback, AdaptsArguments)
{
    Owner owner(nullptr);

    // float offered, int taken: truncation toward zero
    PropertyCallback<void, float> to_int(&Owner::take_int);
    to_int(&owner, 2.9f);
    EXPECT_EQ(owner.truncated, 2);
    to_int(&owner, -0.5f);
    EXPECT_EQ(owner.truncated, 0);

    PropertyCallback<bool, float> validator(&Owner::accepts_int);
    EXPECT_TRUE(validator);
    EXPECT_TRUE(validator(&owner, -0.5f)); // judged as 0
    // -1.5 is cut to -1 and fails the check for value >= 0, while -0.5 passes.
    EXPECT_FALSE(validator(&owner, -1.5f));

    // (new, old) pointers offered, bool taken: whether the new one is set
    PropertyCallback<void, Owner*, Owner*> to_bool(&Owner::take_flag);
    // Only the first pointer counts: a set new value gives true even though the old one is null,
    // and the reverse gives false.
    to_bool(&owner, &owner, nullptr);
    to_bool(&owner, nullptr, &owner);
    EXPECT_EQ(owner.calls, (std::vector<QString>{"set", "unset"}));

    // nothing taken: called with the owner only, once per call
    PropertyCallback<void, QString, QString> none(&Owner::take_nothing);
    none(&owner, "a", "b");
    EXPECT_EQ(owner.no_arg_calls, 1);

    owner.calls.clear();
    PropertyCallback<void, QString, QString> both(&Owner::take_two);
    both(&owner, "new", "old");
    EXPECT_EQ(owner.calls, (std::vector<QString>{"new|old"}));
}

TEST(PropertyCallback, VirtualMembersDispatchOnTheObject)
{
    Derived owner(nullptr);
    // Built from the base class's member, yet the override runs, because a call through a pointer
    // to a virtual member dispatches on the object's real class.
    PropertyCallback<void, Owner*, int> callback(&Owner::hook);
    callback(&owner, nullptr, 3);
    EXPECT_EQ(owner.calls, (std::vector<QString>{"derived 3"}));
}

TEST(PropertyCallback, InvokeCopiesAndDropsTrailingValues)
{
    int seen = 0;
    auto function = [&seen](int a, int b) {
        seen = a * 10 + b;
        return seen;
    };
    // The template argument 2 keeps the first two values, so 4 * 10 + 2 gives 42 and neither 99
    // nor 100 reaches the function.
    EXPECT_EQ(detail::invoke<2>(function, 4, 2, 99, 100), 42);
    EXPECT_EQ(seen, 42);
}
