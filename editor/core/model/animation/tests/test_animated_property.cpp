/*
 * Exercises keyframed properties through the fixture's holder: the tests set keyframes, move time
 * or edit, then compare values, keyframes and notifications with results worked out by hand. Two
 * records run side by side: holder.events for value changes, and SignalLog for the keyframe
 * signals of one property. get() reads the current value, get_at() prefers that value at the
 * current time, and get_at_impl() evaluates the keyframes alone, so the choice among them tells a
 * written value from an evaluated one. The later tests check index lookup and moves in time, which
 * remember their last place, against a plain walk or a direct evaluation.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "fixtures.hpp"

using namespace kelvane::model;
using namespace kelvane::model::test;
using D = KeyframeTransition::Descriptive;

namespace {

/// Records the keyframe signals of a property as text.
struct SignalLog
{
    explicit SignalLog(AnimatableBase& prop)
    {
        QObject::connect(
            &prop, &AnimatableBase::keyframe_added, &context,
            [this](int i, KeyframeBase*) { events << QStringLiteral("added %1").arg(i); });
        QObject::connect(&prop, &AnimatableBase::keyframe_removed, &context,
                         [this](int i) { events << QStringLiteral("removed %1").arg(i); });
        QObject::connect(
            &prop, &AnimatableBase::keyframe_updated, &context,
            [this](int i, KeyframeBase*) { events << QStringLiteral("updated %1").arg(i); });
    }
    // Receiver of the three connections. Qt drops them when it is destroyed, so a property that
    // outlives the log does not call into a dead `this`.
    QObject context;
    // One entry per signal in order of arrival, with the keyframe index after the verb.
    QStringList events;
};

} // namespace

TEST_F(AnimationTest, StaticPropertyIgnoresTime)
{
    holder.number.set(4);
    // The set above has already notified; after clearing, an entry can only come from the move in
    // time.
    holder.events.clear();
    holder.set_time(20);
    // Time 50 is not the owner's 20, so this is no lookup at the current time: without keyframes
    // the current value serves other times too.
    EXPECT_FLOAT_EQ(holder.number.get_at(50), 4);
    EXPECT_TRUE(holder.events.isEmpty());
    EXPECT_FALSE(holder.number.value_mismatch());
}

// A property without keyframes is passed by when its owner moves in time; it still tells
// the owner's time, and keyframes added later behave as if it had moved along.
TEST_F(AnimationTest, PropertyWithoutKeyframesKeepsUpWithItsOwner)
{
    holder.set_time(20);
    EXPECT_EQ(holder.number.time(), 20);

    // Set at the current time, the second keyframe gives the current value.
    holder.number.set_keyframe(0, 0.f);
    holder.number.set_keyframe(20, 10.f);
    EXPECT_FLOAT_EQ(holder.number.get(), 10);
    holder.set_time(10);
    // Halfway along the default transition from 0 at time 0 to 10 at time 20.
    EXPECT_FLOAT_EQ(holder.number.get(), 5);
    EXPECT_EQ(holder.number.time(), 10);

    // A value written between keyframes is a mismatch until time moves, also once the
    // keyframes are gone.
    holder.number.set(7);
    EXPECT_TRUE(holder.number.value_mismatch());
    holder.number.clear_keyframes();
    EXPECT_TRUE(holder.number.value_mismatch());
    holder.set_time(30);
    EXPECT_FALSE(holder.number.value_mismatch());
    EXPECT_EQ(holder.number.time(), 30);
    // With no keyframes to evaluate, the move ends the mismatch but keeps the written 7.
    EXPECT_FLOAT_EQ(holder.number.get(), 7);
    // The first keyframe also sets the current value, here from 7 to 1, so no mismatch arises
    // although it sits at 0 and the time is 30.
    holder.number.set_keyframe(0, 1.f);
    EXPECT_FALSE(holder.number.value_mismatch());

    // Moved on its own after its owner, a property keeps its own time.
    holder.other_number.set_time(7);
    // The owner's move had put this property at 30; its own move replaces that.
    EXPECT_EQ(holder.other_number.time(), 7);
    holder.other_number.set_keyframe(0, 0.f);
    holder.other_number.set_keyframe(7, 3.f);
    EXPECT_FLOAT_EQ(holder.other_number.get(), 3);
}

TEST_F(AnimationTest, FirstKeyframeSetsValueAndNotifiesOnce)
{
    SignalLog log(holder.number);
    AnimatableBase::SetKeyframeInfo info;
    // Time has not been moved to 30, yet the value becomes 7: a lone keyframe holds before and
    // after its time.
    holder.number.set_keyframe(30, 7.f, &info);
    EXPECT_TRUE(info.inserted);
    EXPECT_EQ(info.index, 0);
    EXPECT_FLOAT_EQ(holder.number.get(), 7);
    // One value change leaves a pair of entries, so two entries mean a single notification.
    EXPECT_EQ(holder.events, QStringList({"changed", "emitter 7"}));
    EXPECT_EQ(log.events, QStringList({"added 0"}));
}

TEST_F(AnimationTest, SetKeyframeUpdatesOrInserts)
{
    holder.number.set_keyframe(0, 0.f);
    holder.number.set_keyframe(10, 10.f);
    SignalLog log(holder.number);
    AnimatableBase::SetKeyframeInfo info;

    // A keyframe already at exactly this time is updated in place: the count stays 2 and inserted
    // turns false.
    holder.number.set_keyframe(10, 20.f, &info);
    EXPECT_FALSE(info.inserted);
    EXPECT_EQ(info.index, 1);
    EXPECT_EQ(holder.number.keyframe_count(), 2);

    // The last argument forces an insertion. The new keyframe goes behind the one already at 10,
    // hence index 2.
    holder.number.set_keyframe(10, 30.f, &info, true);
    EXPECT_TRUE(info.inserted);
    EXPECT_EQ(info.index, 2);
    // Where two keyframes share a time, the earlier one answers: 20 from index 1, not 30 from
    // index 2.
    EXPECT_FLOAT_EQ(holder.number.get_at_impl(10).second, 20);

    // Keyframes stay sorted by time, so this one goes to the front and shifts the indices of the
    // others.
    holder.number.set_keyframe(-5, 1.f, &info);
    EXPECT_EQ(info.index, 0);
    EXPECT_EQ(log.events, QStringList({"updated 1", "added 2", "added 0"}));
    // A QSizeF does not convert to float, so callers that pass a variant must be ready for null.
    EXPECT_EQ(holder.number.set_keyframe(3, QVariant::fromValue(QSizeF())), nullptr);
}

TEST_F(AnimationTest, NotificationOrderAtCurrentTime)
{
    holder.number.set_keyframe(0, 0.f);
    holder.number.set_keyframe(10, 10.f);
    holder.set_time(5);
    holder.events.clear();
    holder.number.set_keyframe(5, 3.f);
    // An edit exactly at the current time notifies twice. Both pairs carry 3, so a listener never
    // sees the old 5 (halfway from 0 to 10) in between.
    EXPECT_EQ(holder.events, QStringList({"changed", "emitter 3", "changed", "emitter 3"}));
}

TEST_F(AnimationTest, EvaluationOfEveryType)
{
    holder.count.set_keyframe(0, 0);
    holder.count.set_keyframe(10, 10);
    // 10 · 0.55 = 5.5 loses its fraction.
    EXPECT_EQ(holder.count.get_at(5.5), 5);
    holder.count.set_keyframe(10, -10);
    // -5.5 becomes -5: integers are cut towards zero, where rounding down would give -6.
    EXPECT_EQ(holder.count.get_at(5.5), -5);

    holder.size.set_keyframe(0, QSizeF(0, 10));
    holder.size.set_keyframe(10, QSizeF(10, 20));
    // A quarter of the way: 0 + 10 · 0.25 = 2.5 and 10 + 10 · 0.25 = 12.5.
    EXPECT_EQ(holder.size.get_at(2.5), QSizeF(2.5, 12.5));

    holder.scale.set_keyframe(0, QVector2D(0, 1));
    holder.scale.set_keyframe(10, QVector2D(1, 0));
    EXPECT_FLOAT_EQ(holder.scale.get_at(7.5).x(), 0.75f);

    holder.color.set_keyframe(0, QColor(0, 0, 0));
    holder.color.set_keyframe(10, QColor(255, 255, 255));
    // The tolerance leaves room for the rounding of stored colour channels.
    EXPECT_NEAR(holder.color.get_at(5).redF(), 0.5, 1e-3);

    // Before the first and after the last keyframe the ends hold; the keyframe is reported.
    auto before = holder.size.get_at_impl(-3);
    // get_at_impl pairs the value with the keyframe that supplied it. Between two keyframes the
    // value is interpolated and belongs to neither, so the pointer is null there.
    EXPECT_EQ(before.first, holder.size.keyframe(0));
    auto between = holder.size.get_at_impl(3);
    EXPECT_EQ(between.first, nullptr);
    EXPECT_EQ(holder.size.get_at_impl(30).first, holder.size.keyframe(1));
}

TEST_F(AnimationTest, HoldKeepsValueUntilNextKeyframe)
{
    // A keyframe's transition governs the way to the next keyframe, so the hold goes on the one
    // that starts the span.
    holder.number.set_keyframe(0, 0.f)->set_transition(KeyframeTransition(D::Hold));
    holder.number.set_keyframe(10, 10.f);
    // Almost the whole span has passed and the start value still stands; the jump comes at exactly
    // 10.
    EXPECT_FLOAT_EQ(holder.number.get_at(9.99), 0);
    EXPECT_FLOAT_EQ(holder.number.get_at(10), 10);
}

TEST_F(AnimationTest, CurrentValueWinsWhileMismatched)
{
    holder.number.set_keyframe(0, 0.f);
    holder.number.set_keyframe(10, 10.f);
    holder.set_time(5);
    // Writes the current value only and leaves the keyframes alone. get_at(5) asks for the current
    // time and returns the written 100, while get_at_impl(5) still evaluates to 5.
    holder.number.set(100);
    EXPECT_TRUE(holder.number.value_mismatch());
    EXPECT_FLOAT_EQ(holder.number.get_at(5), 100);
    EXPECT_FLOAT_EQ(holder.number.get_at_impl(5).second, 5);
    // Moving time evaluates the keyframes again, so a value not stored in a keyframe is lost here.
    holder.set_time(6);
    EXPECT_FALSE(holder.number.value_mismatch());
    EXPECT_FLOAT_EQ(holder.number.get(), 6);
}

TEST_F(AnimationTest, SameValueNotifiesTwice)
{
    holder.events.clear();
    holder.number.set(2);
    holder.number.set(2);
    // Two entries per call: setting an equal value still notifies, so a listener cannot take a
    // notification as proof of a change.
    EXPECT_EQ(holder.events.size(), 4);
}

// The value at a time depends only on the keyframes around it. An edit therefore refreshes the
// current value only if no other keyframe stands between the edit and the current time.
TEST_F(AnimationTest, RefreshRuleShieldsCurrentValue)
{
    holder.number.set_keyframe(0, 0.f);
    holder.number.set_keyframe(10, 10.f);
    holder.number.set_keyframe(20, 20.f);
    holder.set_time(5);
    holder.events.clear();
    // Keyframe 10 stands between the current time and the edit at 20.
    holder.number.set_keyframe(20, 50.f);
    EXPECT_TRUE(holder.events.isEmpty());
    holder.number.set_keyframe(10, 30.f);
    // Keyframe 10 ends the span that holds time 5, so the edit shows at once: 30 · 5/10 = 15.
    EXPECT_FLOAT_EQ(holder.number.get(), 15);
    EXPECT_TRUE(holder.number.remove_keyframe_at_time(10));
    EXPECT_FALSE(holder.number.remove_keyframe_at_time(12.000001));
    // With keyframe 10 gone the span runs from 0 to 20 and ends at the 50 set earlier: 50 · 5/20 =
    // 12.5.
    EXPECT_FLOAT_EQ(holder.number.get(), 12.5);
}

TEST_F(AnimationTest, RemovingKeyframes)
{
    for ( int t : {0, 10, 20} )
        holder.number.set_keyframe(t, float(t));
    SignalLog log(holder.number);
    // Past the end, so nothing is removed; the count drops from 3 to 2 through the next call
    // alone.
    holder.number.remove_keyframe(7);
    holder.number.remove_keyframe(1);
    EXPECT_EQ(holder.number.keyframe_count(), 2);
    holder.number.set_keyframe(10, 10.f);
    // Drops the entries of the removal and insertion above, leaving those of clear_keyframes.
    log.events.clear();
    holder.number.clear_keyframes();
    // Keyframes go from the back, so a reported index is not shifted by the removals before it.
    EXPECT_EQ(log.events, QStringList({"removed 2", "removed 1", "removed 0"}));
    EXPECT_EQ(holder.number.keyframe(0), nullptr);
}

TEST_F(AnimationTest, MoveKeyframeHandsArrivalsOver)
{
    // Each keyframe's after handle is tagged with its index: (0.1·(i+1), 0.9).
    auto setup = [this] {
        // Start from nothing, so that a case does not depend on the moves of the one before.
        holder.number.clear_keyframes();
        for ( int i = 0; i < 4; i++ )
        {
            auto kf = holder.number.set_keyframe(i * 10, float(i));
            kf->set_transition(KeyframeTransition({0.5, 0.5}, {0.1 * (i + 1), 0.9}));
        }
    };
    auto after_tags = [this] {
        // Undoes the tagging: the handle's x times 10, rounded so that a floating-point error
        // cannot drop a tag to the integer below.
        std::vector<int> tags;
        for ( int i = 0; i < holder.number.keyframe_count(); i++ )
            tags.push_back(
                int(std::round(holder.number.keyframe(i)->transition().after().x() * 10)));
        return tags;
    };
    auto times = [this] {
        std::vector<double> t;
        for ( int i = 0; i < holder.number.keyframe_count(); i++ )
            t.push_back(holder.number.keyframe(i)->time());
        return t;
    };

    struct Case
    {
        int index;
        double time;
        // The index where the moved keyframe ends up, or the index passed in if there is no such
        // keyframe.
        int result;
        std::vector<double> times;
        std::vector<int> tags;
    };
    // A transition stays with the keyframe it leads to. In {1, 25} the keyframe at 20 was reached
    // through tag 2 and the moved one through tag 1; in the new order 0, 20, 25, 30 the tags read
    // 2, 1, 3, 4, so both are still reached the same way. In {1, 15} nothing is passed and the
    // tags stay. In {0, 10} the moved keyframe meets another at its new time and goes behind it,
    // to index 1.
    const Case cases[] = {
        {1, 15, 1, {0, 15, 20, 30}, {1, 2, 3, 4}}, {0, 10, 1, {10, 10, 20, 30}, {2, 2, 3, 4}},
        {1, 25, 2, {0, 20, 25, 30}, {2, 1, 3, 4}}, {2, 5, 1, {0, 5, 10, 30}, {2, 1, 3, 4}},
        {3, -5, 0, {-5, 0, 10, 20}, {4, 1, 2, 4}}, {9, 5, 9, {0, 10, 20, 30}, {1, 2, 3, 4}},
    };
    for ( const Case& c : cases )
    {
        setup();
        SignalLog log(holder.number);
        EXPECT_EQ(holder.number.move_keyframe(c.index, c.time), c.result)
            << c.index << " to " << c.time;
        EXPECT_EQ(times(), c.times) << c.index << " to " << c.time;
        EXPECT_EQ(after_tags(), c.tags) << c.index << " to " << c.time;
        // A move signals once for each position from the old index to the new one: 1 to 2 gives
        // two entries, staying at 1 gives one. Index 9 does not exist and signals nothing.
        if ( c.index < 4 )
            EXPECT_EQ(log.events.size(), std::abs(c.result - c.index) + 1);
        else
            EXPECT_TRUE(log.events.isEmpty());
    }
}

TEST_F(AnimationTest, MoveDoesNotRefresh)
{
    for ( int t : {0, 10, 20} )
        holder.number.set_keyframe(t, float(t));
    holder.set_time(5);
    // Both keyframes now sit at 10, the moved one behind, so evaluating time 5 would give 10.
    // Unlike set_keyframe, a move leaves the current value as it was until time moves or a later
    // edit refreshes it.
    holder.number.move_keyframe(0, 10);
    EXPECT_FLOAT_EQ(holder.number.get(), 5);
}

TEST_F(AnimationTest, StretchTime)
{
    holder.number.set_keyframe(5, 0.f);
    holder.number.set_keyframe(10, 1.f);
    holder.number.set_time(4);
    SignalLog log(holder.number);
    holder.number.stretch_time(2);
    EXPECT_EQ(holder.number.keyframe(0)->time(), 10);
    EXPECT_EQ(holder.number.keyframe(1)->time(), 20);
    // The property's own time is scaled along, 4 · 2 = 8, so it keeps its place relative to the
    // keyframes.
    EXPECT_EQ(holder.number.time(), 8);
    EXPECT_EQ(log.events, QStringList({"updated 0", "updated 1"}));

    // A negative or non-finite factor would break the order: nothing changes.
    for ( double bad : {-1.0, double(NAN), double(INFINITY)} )
    {
        holder.number.stretch_time(bad);
        EXPECT_EQ(holder.number.keyframe(0)->time(), 10);
        EXPECT_EQ(holder.number.keyframe(1)->time(), 20);
        EXPECT_EQ(holder.number.time(), 8);
    }
    // Zero is accepted, and it puts both keyframes at time 0.
    holder.number.stretch_time(0);
    EXPECT_EQ(holder.number.keyframe(1)->time(), 0);
    // Interpolating over a span of length zero would divide zero by zero, so the evaluation must
    // take a keyframe's value instead.
    EXPECT_FALSE(std::isnan(holder.number.get_at_impl(0).second));
}

TEST_F(AnimationTest, FloatBounds)
{
    struct Case
    {
        float min, max;
        // With cycle the input wraps round into the range; without it the input is clamped to the
        // nearer bound.
        bool cycle;
        float in;
        float out;
    };
    // lowest() rather than min(), which for float is the smallest positive normal value.
    const float lowest = std::numeric_limits<float>::lowest();
    const float highest = std::numeric_limits<float>::max();
    // Wrapping leaves out the upper bound: 370 gives 10 and -30 gives 330, but 360 gives 0. When
    // min exceeds max, clamping ends at min, so 3 in [5, 1] gives 5. A cycle whose range is empty
    // or negative leaves 45 alone. NaN ends at the lower bound in each mode, and so does infinity
    // when cycling.
    const Case cases[] = {
        {0, 1, false, 1.5f, 1},
        {0, 1, false, -2, 0},
        {0, 1, false, NAN, 0},
        {5, 1, false, 3, 5},
        {lowest, highest, false, 1e30f, 1e30f},
        {0, 360, true, 370, 10},
        {0, 360, true, -30, 330},
        {0, 360, true, 360, 0},
        {0, 360, true, -360, 0},
        {0, 360, true, NAN, 0},
        {0, 360, true, INFINITY, 0},
        {0, 0, true, 45, 45},
        {0, -10, true, 45, 45},
        {0, 0, true, NAN, 0},
    };
    for ( const Case& c : cases )
    {
        AnimatedProperty<float> prop(&holder, QStringLiteral("bounded"), 0.f, {}, c.min, c.max,
                                     c.cycle);
        prop.set(c.in);
        EXPECT_FLOAT_EQ(prop.get(), c.out)
            << c.in << " in [" << c.min << ", " << c.max << "] cycle " << c.cycle;
        // The variant setter and a keyframe made from a variant must apply the same bounds as
        // set(). set_value reports true even if it had to adjust the value.
        EXPECT_TRUE(prop.set_value(c.in));
        EXPECT_FLOAT_EQ(prop.get(), c.out);
        EXPECT_FLOAT_EQ(prop.set_keyframe(0, QVariant(c.in))->value().toFloat(), c.out);
    }

    // A plain float, unlike the QVariant in the loop, is stored as given.
    holder.opacity.set_keyframe(0, 1.5f);
    EXPECT_FLOAT_EQ(holder.opacity.keyframe(0)->get(), 1.5f);
    EXPECT_TRUE(holder.opacity.valid_value(12));
    // The int converts to float first and then wraps: -30 + 360 = 330.
    EXPECT_TRUE(holder.angle.set_value(QVariant(-30)));
    EXPECT_FLOAT_EQ(holder.angle.get(), 330);
}

TEST_F(AnimationTest, KeyframeIndex)
{
    EXPECT_EQ(holder.number.keyframe_index(4), -1);
    holder.number.set_keyframe(10, 0.f);
    holder.number.set_keyframe(20, 0.f);
    // The answer is the last keyframe at or before the time. Ahead of the first keyframe it is 0,
    // so -1 is left to mean that there are no keyframes.
    const std::pair<double, int> cases[] = {{5, 0}, {10, 0}, {15, 0}, {20, 1}, {25, 1}};
    for ( auto [time, index] : cases )
        EXPECT_EQ(holder.number.keyframe_index(time), index) << time;
    // A value that keyframe_index does not return, so a call by name that fails to run shows up
    // below.
    int invoked = -2;
    QMetaObject::invokeMethod(&holder.number, "keyframe_index", Q_RETURN_ARG(int, invoked),
                              Q_ARG(double, 25));
    EXPECT_EQ(invoked, 1);
}

/// The index keyframe_index promises, found by walking every keyframe.
int keyframe_index_by_walking(const AnimatableBase& prop, double time)
{
    const int count = prop.keyframe_count();
    if ( count == 0 )
        return -1;
    // An exact match goes first and takes the earliest keyframe of that time. With two keyframes
    // at 10, as indices 1 and 2, time 10 gives 1 but 10.5 gives 2.
    for ( int i = 0; i < count; i++ )
        if ( prop.keyframe(i)->time() == time )
            return i;
    // Starting at 0 gives index 0 for times ahead of the first keyframe. As the keyframes are
    // sorted, the loop ends on the last one earlier than the time.
    int before = 0;
    for ( int i = 0; i < count; i++ )
        if ( prop.keyframe(i)->time() < time )
            before = i;
    return before;
}

// Frames asked for in order start from where the last one was found: whatever the order of
// the times and however the keyframes change in between, the answer stays the walk's.
TEST_F(AnimationTest, KeyframeIndexFromTheLastPlaceFollowsEdits)
{
    auto& prop = holder.number;
    for ( double time : {0., 10., 20., 30.} )
        prop.set_keyframe(time, 0.f);
    prop.set_keyframe(10, 1.f, nullptr, true); // two keyframes at one time
    std::vector<double> times;
    // Half steps land on the keyframe times as well as between them, and the range reaches beyond
    // both ends.
    for ( double t = -2; t <= 34; t += 0.5 )
        times.push_back(t);
    std::vector<double> backwards(times.rbegin(), times.rend());
    const std::vector<double> jumps = {25, 5, 30, 10, 10.5, 0, 29.5, 31, -1, 20, 19.5};
    // A failed ASSERT leaves only this lambda: it ends the pass at its first wrong time, and later
    // passes still run.
    auto check = [&](const std::vector<double>& order, const char* step) {
        for ( double time : order )
            ASSERT_EQ(prop.keyframe_index(time), keyframe_index_by_walking(prop, time))
                << step << " at " << time;
    };
    check(times, "forwards");
    check(backwards, "backwards");
    check(jumps, "jumps");
    // The edits build on each other, so their indices refer to what the earlier ones left.
    // Starting with times 0, 10, 10, 20, 30, they lead to 0, 10, 10, 15, 20, 30, then 10, 10, 15,
    // 20, 30, then 10, 15, 20, 27, 30, then 10, 15, 20, 27, and last -5, 10, 15, 20, 27.
    const std::function<void()> edits[] = {
        [&] { prop.set_keyframe(15, 2.f); }, [&] { prop.remove_keyframe(0); },
        [&] { prop.move_keyframe(1, 27); },  [&] { prop.remove_keyframe_at_time(30); },
        [&] { prop.set_keyframe(-5, 3.f); },
    };
    for ( const auto& edit : edits )
    {
        // Two lookups in order place the remembered position among the keyframes right before the
        // edit, so an index kept across the edit would show in the checks.
        prop.keyframe_index(14);
        prop.keyframe_index(16);
        edit();
        check(times, "forwards after an edit");
        check(jumps, "jumps after an edit");
    }
    while ( prop.keyframe_count() > 0 )
        prop.remove_keyframe(0);
    // The place remembered from earlier lookups must not be used once the keyframes are gone.
    EXPECT_EQ(prop.keyframe_index(12), -1);
}

TEST_F(AnimationTest, MidTransition)
{
    holder.number.set(3);
    auto none = holder.number.mid_transition(5);
    EXPECT_EQ(none.kind, AnimatableBase::NotAnimated);
    EXPECT_FLOAT_EQ(none.value.toFloat(), 3);

    holder.number.set_keyframe(0, 0.f)->set_transition(KeyframeTransition(D::Ease));
    holder.number.set_keyframe(10, 100.f)->set_transition(KeyframeTransition(D::Fast));

    auto at = holder.number.mid_transition(0);
    EXPECT_EQ(at.kind, AnimatableBase::AtKeyframe);
    // Nothing leads into the first keyframe, so the incoming side is a default transition.
    EXPECT_EQ(at.from_previous, KeyframeTransition());
    EXPECT_EQ(at.to_next, KeyframeTransition(D::Ease));

    // A time past the end counts as standing on the last keyframe: its own transition is given as
    // from_previous, and the side to next is the default.
    auto after = holder.number.mid_transition(30);
    EXPECT_EQ(after.kind, AnimatableBase::AtKeyframe);
    EXPECT_FLOAT_EQ(after.value.toFloat(), 100);
    EXPECT_EQ(after.from_previous, KeyframeTransition(D::Fast));
    EXPECT_EQ(after.to_next, KeyframeTransition());

    auto half = holder.number.mid_transition(5);
    EXPECT_EQ(half.kind, AnimatableBase::InsideTransition);
    EXPECT_NEAR(half.value.toFloat(), 50, 1e-4);
    // Ease is symmetric, so half the time, curve parameter 0.5 and half the value coincide; the
    // two sides are therefore the halves of a split at 0.5.
    auto [first, second] = KeyframeTransition(D::Ease).split(0.5);
    EXPECT_EQ(half.from_previous, first);
    EXPECT_EQ(half.to_next, second);

    holder.number.keyframe(0)->set_transition(KeyframeTransition());
    // A default transition is a straight line, and so are its parts: both sides equal the default,
    // and the value is 100 · 2.5/10 = 25.
    auto diagonal = holder.number.mid_transition(2.5);
    EXPECT_EQ(diagonal.kind, AnimatableBase::InsideTransition);
    EXPECT_FLOAT_EQ(diagonal.value.toFloat(), 25);
    EXPECT_EQ(diagonal.from_previous, KeyframeTransition());
    EXPECT_EQ(diagonal.to_next, KeyframeTransition());

    // A hold cut anywhere stays a hold on both sides, with the value of the keyframe that starts
    // it.
    holder.number.keyframe(0)->set_transition(KeyframeTransition(D::Hold));
    auto held = holder.number.mid_transition(5);
    EXPECT_EQ(held.kind, AnimatableBase::InsideTransition);
    EXPECT_FLOAT_EQ(held.value.toFloat(), 0);
    EXPECT_TRUE(held.from_previous.hold());
    EXPECT_TRUE(held.to_next.hold());
}

TEST_F(AnimationTest, AssignFrom)
{
    holder.number.set_keyframe(0, 1.f)->set_transition(KeyframeTransition(D::Ease));
    holder.number.set_keyframe(5, 2.f);
    holder.number.set_keyframe(9, 3.f)->set_transition(KeyframeTransition(D::Hold));

    EXPECT_TRUE(holder.other_number.assign_from(&holder.number));
    ASSERT_EQ(holder.other_number.keyframe_count(), 3);
    for ( int i = 0; i < 3; i++ )
    {
        EXPECT_EQ(holder.other_number.keyframe(i)->time(), holder.number.keyframe(i)->time());
        EXPECT_EQ(holder.other_number.keyframe(i)->get(), holder.number.keyframe(i)->get());
        EXPECT_EQ(holder.other_number.keyframe(i)->transition(),
                  holder.number.keyframe(i)->transition());
    }
    // A refused assignment must not leave part of the keyframes behind.
    EXPECT_FALSE(holder.opacity.assign_from(&holder.number));
    EXPECT_EQ(holder.opacity.keyframe_count(), 0);
}

TEST_F(AnimationTest, MetaObjectInterface)
{
    EXPECT_STREQ(AnimatableBase::staticMetaObject.className(), "kelvane::model::AnimatableBase");
    holder.number.set_keyframe(0, 1.f);
    EXPECT_EQ(holder.number.property("keyframe_count").toInt(), 1);
    EXPECT_TRUE(holder.number.property("animated").toBool());

    // Writing through the meta-object pushes an undo command, as the stack below shows.
    holder.count.setProperty("value", 12);
    EXPECT_EQ(holder.count.get(), 12);
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), "Update count");
    // Values that do not convert push nothing.
    EXPECT_FALSE(holder.size.set_undoable(QVariant::fromValue(QColor(Qt::red))));
    EXPECT_EQ(stack().count(), 1);
}

TEST_F(AnimationTest, TimesThatAreNotNumbersAreRefused)
{
    holder.number.set_keyframe(0, 0.f);
    holder.number.set_keyframe(10, 1.f);
    // NaN compares false with every number, so it has no place in a list sorted by time.
    EXPECT_EQ(holder.number.set_keyframe(NAN, QVariant(3.f)), nullptr);
    EXPECT_EQ(holder.position.set_keyframe(NAN, QVariant::fromValue(QPointF(1, 1))), nullptr);
    // The refused move returns the index it was given, and the keyframe stays at 0.
    EXPECT_EQ(holder.number.move_keyframe(0, NAN), 0);
    EXPECT_EQ(holder.number.keyframe_count(), 2);
    EXPECT_EQ(holder.number.keyframe(0)->time(), 0);
}

// Moving in time remembers the span between keyframes it fell in; every kind of keyframe
// edit between two moves must be seen by the next move.
TEST_F(AnimationTest, MovingInTimeSeesKeyframeEditsBetweenMoves)
{
    using Edit = std::function<void(Holder&)>;
    // The entries reach the keyframes by different ways: through the property, or directly on a
    // keyframe, where the property has to learn of the change.
    const std::vector<std::pair<const char*, Edit>> edits = {
        {"value of the end keyframe",
         [](Holder& h) {
             h.number.keyframe(1)->set(30.f);
             h.position.keyframe(1)->set(QPointF(30, 60));
         }},
        {"value through a variant",
         [](Holder& h) {
             h.number.keyframe(0)->set_value(QVariant(4.f));
             h.position.keyframe(0)->set_value(QVariant::fromValue(QPointF(4, 4)));
         }},
        {"keyframe inserted inside the span",
         [](Holder& h) {
             // Time 7 now lies in a new span from 6 to 10: number gives 50 - 40 · 1/4 = 40 instead
             // of 7.
             h.number.set_keyframe(6, 50.f);
             h.position.set_keyframe(6, QPointF(50, 0));
         }},
        {"end keyframe removed",
         [](Holder& h) {
             // The lone keyframe left at 0 holds, so time 7 gives 0. One property removes by
             // index, the other by time.
             h.number.remove_keyframe(1);
             h.position.remove_keyframe_at_time(10);
         }},
        {"end keyframe moved",
         [](Holder& h) {
             h.number.move_keyframe(1, 20);
             h.position.move_keyframe(1, 20);
         }},
        {"keyframe time set on the keyframe",
         [](Holder& h) {
             // 5.5 lies between the last move to 4 and the next to 7, so time 7 falls behind the
             // end keyframe and number gives 10.
             h.number.keyframe(1)->set_time(5.5);
             h.position.keyframe(1)->set_time(5.5);
         }},
        {"transition made a hold",
         [](Holder& h) {
             h.number.keyframe(0)->set_transition(KeyframeTransition(D::Hold));
             h.position.keyframe(0)->set_transition(KeyframeTransition(D::Hold));
         }},
        {"transition eased",
         [](Holder& h) {
             h.number.keyframe(0)->set_transition(KeyframeTransition(D::Ease));
             h.position.keyframe(0)->set_transition(KeyframeTransition(D::Ease));
         }},
        {"motion path curved",
         [](Holder& h) {
             // Only position has a path to bend; number stays the same, which is why the final
             // check asks for a change in just one of them.
             h.position.keyframe(0)->set_point(Point(QPointF(0, 0), QPointF(0, 0), QPointF(0, 40)));
         }},
        {"times stretched",
         [](Holder& h) {
             h.number.stretch_time(2);
             h.position.stretch_time(2);
         }},
        {"keyframes cleared and made again",
         [](Holder& h) {
             // The new keyframes have the old times but other values: number at 7 gives 100 - 70 =
             // 30. A span recognised by its times alone would pass as unchanged.
             h.number.clear_keyframes();
             h.number.set_keyframe(0, 100.f);
             h.number.set_keyframe(10, 0.f);
             h.position.clear_keyframes();
             h.position.set_keyframe(0, QPointF(100, 100));
             h.position.set_keyframe(10, QPointF(0, 0));
         }},
    };

    for ( const auto& [what, edit] : edits )
    {
        SCOPED_TRACE(what);
        Document doc;
        Holder h(&doc);
        h.number.set_keyframe(0, 0.f);
        h.number.set_keyframe(10, 10.f);
        h.position.set_keyframe(0, QPointF(0, 0));
        h.position.set_keyframe(10, QPointF(10, 20));
        // The second move falls in the span of the first, so the remembered span is in use before
        // the edit.
        h.set_time(3);
        h.set_time(4);
        EXPECT_FLOAT_EQ(h.number.get(), 4);
        expect_near(h.position.get(), QPointF(4, 8));

        // Taken before the edit, to prove below that the edit matters at time 7; otherwise an
        // outdated span could pass too.
        const float number_before = h.number.get_at_impl(7).second;
        const QPointF position_before = h.position.get_at_impl(7).second;
        edit(h);
        h.set_time(7);
        // Compared exactly: the move and the direct evaluation must agree to the last bit.
        EXPECT_EQ(h.number.get(), h.number.get_at_impl(7).second);
        EXPECT_EQ(h.position.get(), h.position.get_at_impl(7).second);
        EXPECT_TRUE(h.number.get() != number_before || h.position.get() != position_before);
    }
}

// Times on keyframes, outside them and not numbers still take the keyframes' own values
// after a move inside a span.
TEST_F(AnimationTest, MovingOutOfTheRememberedSpan)
{
    holder.number.set_keyframe(0, 0.f);
    holder.number.set_keyframe(10, 10.f);
    holder.number.set_keyframe(20, 0.f);
    // Each move starts from the span the one before left behind, so the order matters. 12 lies a
    // fifth of the way from 10 down to 0 and gives 8. The closing 18 shows that ordinary moves
    // still work after NaN and infinity.
    const std::vector<std::pair<double, float>> moves = {
        {5, 5},
        {10, 10},
        {15, 5},
        {20, 0},
        {25, 0},
        {12, 8},
        {0, 0},
        {-5, 0},
        {2, 2},
        {NAN, 0},
        {std::numeric_limits<double>::infinity(), 0},
        {18, 2},
    };
    for ( const auto& [time, value] : moves )
    {
        SCOPED_TRACE(time);
        holder.set_time(time);
        EXPECT_FLOAT_EQ(holder.number.get(), value);
    }
}
