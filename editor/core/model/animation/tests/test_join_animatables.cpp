/*
 * Joins several properties into one list of keyframes: the times of the inputs are merged, and at
 * each of them every input supplies a value and a transition, split where another input's keyframe
 * falls inside it. JoinAnimatables gives these rows as plain data. JoinedAnimatable passes the
 * values of a row through a converter and offers the result as an animatable that refuses edits.
 * With sum as the converter, a joined value is checked by adding up the inputs.
 */
#include "editor/core/model/animation/join_animatables.hpp"
#include "fixtures.hpp"

using namespace kelvane::model;
using namespace kelvane::model::test;
using D = KeyframeTransition::Descriptive;

namespace {

// An empty list gives 0, and a value that does not convert to a number counts as 0.
QVariant sum(const QVariantList& values)
{
    double total = 0;
    for ( const auto& v : values )
        total += v.toDouble();
    return total;
}

} // namespace

TEST_F(AnimationTest, JoinWithoutKeyframes)
{
    JoinAnimatables none({});
    EXPECT_TRUE(none.keyframes().empty());

    holder.number.set(2);
    holder.other_number.set(3);
    JoinedAnimatable joined({&holder.number, &holder.other_number}, &sum);
    EXPECT_EQ(joined.keyframe_count(), 0);
    EXPECT_DOUBLE_EQ(joined.value().toDouble(), 5);
    // Without keyframes the time makes no difference: the current values are joined, 2 + 3.
    EXPECT_DOUBLE_EQ(joined.value(10).toDouble(), 5);

    // A missing converter gives a null value instead of throwing.
    JoinedAnimatable no_converter({&holder.number}, {});
    EXPECT_TRUE(no_converter.value().isNull());
}

TEST_F(AnimationTest, JoinMergesTimesAndSplitsEasing)
{
    holder.number.set_keyframe(0, 0.f)->set_transition(KeyframeTransition(D::Ease));
    holder.number.set_keyframe(10, 10.f);
    holder.other_number.set_keyframe(5, 100.f)->set_transition(KeyframeTransition(D::Fast));
    holder.other_number.set_keyframe(10, 200.f);

    JoinAnimatables join({&holder.number, &holder.other_number});
    const auto& kfs = join.keyframes();
    // Time 10 occurs in both inputs and gives a single row.
    ASSERT_EQ(kfs.size(), 3u);
    EXPECT_EQ(kfs[0].time, 0);
    EXPECT_EQ(kfs[1].time, 5);
    EXPECT_EQ(kfs[2].time, 10);

    // Time 5 is halfway through the Ease from 0 to 10, so its first half belongs to the row at 0
    // and its second half to the row at 5.
    auto [before, after] = KeyframeTransition(D::Ease).split(0.5);
    // other_number starts only at 5; at 0 its first keyframe already supplies both value and
    // transition.
    EXPECT_FLOAT_EQ(kfs[0].values[1].toFloat(), 100);
    EXPECT_EQ(kfs[0].transitions[1], KeyframeTransition(D::Fast));
    EXPECT_EQ(kfs[0].transitions[0], before);
    EXPECT_NEAR(kfs[1].values[0].toFloat(), 5, 1e-4);
    EXPECT_EQ(kfs[1].transitions[0], after);
    EXPECT_FLOAT_EQ(kfs[2].values[0].toFloat(), 10);
    EXPECT_FLOAT_EQ(kfs[2].values[1].toFloat(), 200);

    // Without values, a row still has one transition for each input.
    JoinAnimatables no_values({&holder.number, &holder.other_number}, JoinAnimatables::NoValues);
    for ( const auto& kf : no_values.keyframes() )
    {
        EXPECT_TRUE(kf.values.empty());
        EXPECT_EQ(kf.transitions.size(), 2u);
    }
}

TEST_F(AnimationTest, JoinComparesTimesExactly)
{
    holder.number.set_keyframe(5, 0.f);
    holder.other_number.set_keyframe(5, 0.f);
    EXPECT_EQ(JoinAnimatables({&holder.number, &holder.other_number}).keyframes().size(), 1u);
    holder.other_number.move_keyframe(0, 5.000001);
    // There is no tolerance: inputs a millionth apart give two rows, so times must be identical to
    // be merged.
    EXPECT_EQ(JoinAnimatables({&holder.number, &holder.other_number}).keyframes().size(), 2u);
}

TEST_F(AnimationTest, MixTransitions)
{
    using K = JoinAnimatables::Keyframe;
    EXPECT_TRUE(K::mix_transitions({}).hold());
    EXPECT_TRUE(
        K::mix_transitions({KeyframeTransition(D::Hold), KeyframeTransition(D::Hold)}).hold());
    auto mixed = K::mix_transitions({KeyframeTransition(D::Ease), KeyframeTransition(D::Linear)});
    EXPECT_NEAR(mixed.before().x(), 1.0 / 3, 1e-15);
    EXPECT_NEAR(mixed.before().y(), 1.0 / 6, 1e-15);
    EXPECT_NEAR(mixed.after().x(), 2.0 / 3, 1e-15);
    EXPECT_NEAR(mixed.after().y(), 5.0 / 6, 1e-15);
    // A hold is left out of the mix as long as another transition takes part. The result is a hold
    // only for an empty list or for holds alone, as above.
    EXPECT_EQ(K::mix_transitions({KeyframeTransition(D::Hold), KeyframeTransition(D::Ease)}),
              KeyframeTransition(D::Ease));
}

TEST_F(AnimationTest, JoinedAnimatableIsReadOnly)
{
    holder.number.set_keyframe(0, 0.f);
    holder.number.set_keyframe(10, 10.f);
    holder.other_number.set_keyframe(0, 1.f);
    JoinedAnimatable joined({&holder.number, &holder.other_number}, &sum);
    ASSERT_EQ(joined.keyframe_count(), 2);
    EXPECT_EQ(joined.keyframe(2), nullptr);
    EXPECT_EQ(joined.set_keyframe(3, 1.0), nullptr);
    EXPECT_FALSE(joined.set_value(1.0));
    EXPECT_FALSE(joined.set_undoable(1.0));
    // A refused move gives -1 here, where a plain property gives back the index it was passed.
    EXPECT_EQ(joined.move_keyframe(0, 4), -1);
    joined.clear_keyframes_undoable();
    joined.add_smooth_keyframe_undoable(2, 1.0);
    EXPECT_EQ(joined.keyframe_count(), 2);
    // 10 + 1: other_number holds its only value after time 0.
    EXPECT_DOUBLE_EQ(joined.keyframe(1)->value().toDouble(), 11);
    EXPECT_DOUBLE_EQ(joined.value(5).toDouble(), 6);

    // The point is a pair of time and progress. Time becomes 0 + 10 · 0.5 = 5, but the value is
    // joined anew from the inputs at 5, giving 5 + 1 = 6; progress 0.9 between 1 and 11 would give
    // 10.
    auto cut = joined.keyframe(0)->splitter(joined.keyframe(1))->left({0.5, 0.9});
    EXPECT_EQ(cut->time(), 5);
    EXPECT_EQ(cut->transition(), KeyframeTransition());
    EXPECT_DOUBLE_EQ(cut->value().toDouble(), 6);
    auto copy = joined.keyframe(1)->clone();
    EXPECT_DOUBLE_EQ(copy->value().toDouble(), 11);
}

TEST_F(AnimationTest, JoinedAnimatableReloadsItsOwnKeyframes)
{
    holder.number.set_keyframe(0, 0.f);
    holder.number.set_keyframe(10, 10.f);
    holder.other_number.set_keyframe(0, 1.f);
    JoinedAnimatable joined({&holder.number, &holder.other_number}, &sum);
    ASSERT_EQ(joined.keyframe_count(), 2);

    holder.number.set_keyframe(20, 30.f);
    // Loading replaces the previous rows instead of adding to them, so the count is 3 and not 5.
    joined.load_keyframes(JoinAnimatables::Normal);
    ASSERT_EQ(joined.keyframe_count(), 3);
    EXPECT_DOUBLE_EQ(joined.keyframe(1)->value().toDouble(), 11);
    // 30 + 1, with other_number still holding its only keyframe.
    EXPECT_DOUBLE_EQ(joined.keyframe(2)->value().toDouble(), 31);
    EXPECT_EQ(joined.keyframe(2)->time(), 20);
}
