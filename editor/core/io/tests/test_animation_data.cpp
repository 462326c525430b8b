/*
 * Tests the steps that prepare animation data for file formats: cutting eased segments whose
 * progress leaves the range 0 to 1, blending values of different kinds, and joining several
 * animated properties into one keyframe list. The split tests work on a real property of a
 * rectangle in a document, while the others build keyframes by hand with kf(). Expected numbers
 * follow from linear interpolation or from the turning points of the cubic easing curve.
 */
#include <limits>
#include <gtest/gtest.h>

#include "editor/core/io/animated_properties.hpp"
#include "editor/core/io/split_keyframes.hpp"
#include "editor/core/model/animation/animated_property.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/rect.hpp"

using namespace kelvane;
using io::detail::AnimatedProperties;
using io::detail::PropertyKeyframe;
using io::detail::ValueVariant;
using model::KeyframeTransition;

namespace {

class SplitKeyframes : public ::testing::Test
{
protected:
    SplitKeyframes() : rect(&document) {}

    /// rounded: 0 at frame 0 and 100 at frame 10, eased by transition, then 50 at frame 20.
    std::vector<std::unique_ptr<model::KeyframeBase>> split(const KeyframeTransition& transition)
    {
        // The transition shapes only the segment from frame 0 to 10; the one from 10 to 20 keeps
        // the default easing.
        rect.rounded.set_keyframe(0, 0.f)->set_transition(transition);
        rect.rounded.set_keyframe(10, 100.f);
        rect.rounded.set_keyframe(20, 50.f);
        return io::split_keyframes(&rect.rounded);
    }

    model::Document document;
    model::Rect rect;
};

} // namespace

TEST_F(SplitKeyframes, SegmentsInsideTheirRangeAreCopied)
{
    struct Case
    {
        const char* name;
        KeyframeTransition transition;
    };
    // In these cases the value handles lie between 0 and 1, so the progress never leaves its range
    // and no keyframe is added to the three.
    for ( const Case& c : {
              Case{"hold", KeyframeTransition(QPointF(0, 0), QPointF(1, 1), true)},
              Case{"linear", KeyframeTransition(QPointF(1. / 3, 1. / 3), QPointF(2. / 3, 2. / 3))},
              Case{"ease", KeyframeTransition(QPointF(1. / 3, 0), QPointF(2. / 3, 1))},
              Case{"fast", KeyframeTransition(QPointF(1. / 6, 1. / 3), QPointF(5. / 6, 2. / 3))},
          } )
    {
        rect.rounded.clear_keyframes();
        auto keyframes = split(c.transition);
        ASSERT_EQ(keyframes.size(), 3u) << c.name;
        EXPECT_EQ(keyframes[0]->transition(), c.transition) << c.name;
        EXPECT_EQ(keyframes[1]->time(), 10) << c.name;
        EXPECT_EQ(keyframes[2]->value().toFloat(), 50.f) << c.name;
    }

    // Without this the three keyframes of the last case would remain and the count below would be
    // 4 instead of 1.
    rect.rounded.clear_keyframes();
    rect.rounded.set_keyframe(3, 7.f);
    // A lone keyframe has no segment to cut and still comes out as it is.
    auto single = io::split_keyframes(&rect.rounded);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0]->time(), 3);
    EXPECT_EQ(single[0]->value().toFloat(), 7.f);
    // The property itself is left alone.
    EXPECT_EQ(rect.rounded.keyframe_count(), 1);
}

TEST_F(SplitKeyframes, OvershootIsCutWhereTheProgressTurns)
{
    // The value handles are -1/3 and 4/3. Setting the derivative of the cubic to zero gives 12t² -
    // 12t + 1 = 0, so t is 0.0918 or 0.9082. These are curve parameters, not time ratios.
    auto overshoot = io::detail::overshoot_split_points(
        KeyframeTransition(QPointF(2. / 3, -1. / 3), QPointF(1. / 3, 4. / 3)));
    ASSERT_EQ(overshoot.size(), 2u);
    EXPECT_NEAR(overshoot[0], 0.0918, 1e-4);
    EXPECT_NEAR(overshoot[1], 0.9082, 1e-4);

    // Here the derivative is proportional to (1 - t)(1.4 - 2.2t). The root 1.4 / 2.2 = 0.636 is a
    // cut; the root at t = 1 is the end of the segment and is not reported.
    auto top_only = io::detail::overshoot_split_points(
        KeyframeTransition(QPointF(0.3, 1.4), QPointF(0.6, 1.0)));
    ASSERT_EQ(top_only.size(), 1u);
    EXPECT_NEAR(top_only[0], 0.636, 1e-3);

    auto keyframes = split(KeyframeTransition(QPointF(2. / 3, -1. / 3), QPointF(1. / 3, 4. / 3)));
    // Three stored keyframes and the two turning points of the first segment, which become entries
    // 1 and 2. The keyframe of frame 10 therefore moves to index 3.
    ASSERT_EQ(keyframes.size(), 5u);
    // Each piece stays between its end values: the turning points are the extremes.
    EXPECT_LT(keyframes[1]->value().toFloat(), 0.f);
    EXPECT_GT(keyframes[2]->value().toFloat(), 100.f);
    EXPECT_EQ(keyframes[3]->time(), 10);
    EXPECT_EQ(keyframes[3]->value().toFloat(), 100.f);
    for ( std::size_t i = 1; i < keyframes.size(); i++ )
        EXPECT_GT(keyframes[i]->time(), keyframes[i - 1]->time());
    // Within rounding, no piece's easing leaves its range any more.
    for ( std::size_t i = 0; i + 1 < keyframes.size(); i++ )
        for ( double ratio = 0; ratio <= 1; ratio += 0.05 )
        {
            double factor = keyframes[i]->transition().lerp_factor(ratio);
            EXPECT_GE(factor, -1e-6) << i;
            EXPECT_LE(factor, 1 + 1e-6) << i;
        }
}

TEST(ValueVariant, Lerp)
{
    // Lists blend item by item: 0 + 10 * 0.25 = 2.5 and 10 + 10 * 0.25 = 12.5.
    EXPECT_EQ(
        ValueVariant(std::vector<double>{0, 10}).lerp(std::vector<double>{10, 20}, 0.25).vector(),
        (std::vector<double>{2.5, 12.5}));
    // Lists of unequal length cannot be paired, so the first value is kept.
    EXPECT_EQ(ValueVariant(std::vector<double>{1}).lerp(std::vector<double>{1, 2}, 0.5).vector(),
              std::vector<double>{1});
    // Texts do not blend: the first one holds until the factor reaches 1.
    EXPECT_EQ(ValueVariant(QString("a")).lerp(QString("b"), 0.99).string(), "a");
    EXPECT_EQ(ValueVariant(QString("a")).lerp(QString("b"), 1).string(), "b");
    // Values of different kinds keep the first one as well.
    EXPECT_EQ(ValueVariant(QString("a")).lerp(ValueVariant(3.0), 0.5).string(), "a");
    EXPECT_EQ(ValueVariant(QColor(0, 0, 0)).lerp(QColor(200, 100, 50), 0.5).color(),
              QColor(100, 50, 25));

    math::bezier::MultiBezier a, b;
    a.beziers().push_back(math::bezier::Bezier().add_point(QPointF(0, 0)));
    b.beziers().push_back(math::bezier::Bezier().add_point(QPointF(10, 20)));
    EXPECT_EQ(ValueVariant(a).lerp(b, 0.5).bezier().beziers()[0].points()[0].pos, QPointF(5, 10));
    // Asking for a kind the value does not hold throws instead of converting.
    EXPECT_THROW(ValueVariant(a).string(), std::bad_variant_access);
}

namespace {

// A keyframe with linear easing, or with a hold when asked.
PropertyKeyframe kf(double time, double value, bool hold = false)
{
    return {time, value, KeyframeTransition(QPointF(0, 0), QPointF(1, 1), hold)};
}

/// Resolves the static names to fixed numbers, as a format reader does.
class StaticValues : public AnimatedProperties
{
public:
    bool prepare_joined(std::vector<io::detail::JoinedProperty>& props) const override
    {
        // Index 1 of the variant is a name still waiting for its value; animated entries have
        // another index and are left alone.
        for ( auto& prop : props )
            if ( prop.prop.index() == 1 )
                prop.prop = ValueVariant(7.0);
        return true;
    }
};

} // namespace

TEST(AnimatedProperties, SingleAndJoined)
{
    AnimatedProperties props;
    // x ends at frame 10 and y at frame 20, and they share only frame 0, so the join has to
    // interpolate both and extend x past its end. A property with one keyframe, as "one", does not
    // count as animated.
    props.properties["x"].keyframes = {kf(0, 0), kf(10, 100)};
    props.properties["y"].keyframes = {kf(0, 0), kf(5, 50), kf(20, 200)};
    props.properties["one"].keyframes = {kf(0, 1)};

    EXPECT_EQ(props.single("x").size(), 2u);
    EXPECT_TRUE(props.single("one").empty());
    EXPECT_TRUE(props.single("missing").empty());

    auto joined = props.joined({"x", "y"});
    // Frames 0, 10 and 0, 5, 20 merge into four times, with the shared frame 0 kept once.
    ASSERT_EQ(joined.size(), 4u);
    std::vector<double> times;
    for ( const auto& keyframe : joined )
        times.push_back(keyframe.time);
    EXPECT_EQ(times, (std::vector<double>{0, 5, 10, 20}));
    // x has no keyframe at frame 5, so its value is halfway between 0 and 100.
    EXPECT_DOUBLE_EQ(joined[1].values[0].scalar(), 50);
    EXPECT_DOUBLE_EQ(joined[1].values[1].scalar(), 50);
    // Frame 10 is 5 of the 15 frames between y's keyframes at 5 and 20, which gives 50 + 50 = 100.
    EXPECT_NEAR(joined[2].values[1].scalar(), 50 + 150. * 5 / 15, 1e-9);
    // Past its last keyframe x keeps its final value.
    EXPECT_DOUBLE_EQ(joined[3].values[0].scalar(), 100);
    EXPECT_DOUBLE_EQ(joined[3].values[1].scalar(), 200);
    EXPECT_FALSE(joined[0].transition.hold());
    // Nothing follows the last keyframe, so it is a hold.
    EXPECT_TRUE(joined[3].transition.hold());

    // With no animated property among the names the result is empty before any static name is
    // needed, so this does not throw as the call with "x" below does.
    EXPECT_TRUE(props.joined({"one", "missing"}).empty());
    EXPECT_TRUE(props.joined({}).empty());
    // A static name nobody resolved is the reader's mistake.
    EXPECT_THROW(props.joined({"x", "missing"}), std::bad_variant_access);

    StaticValues with_static;
    with_static.properties = props.properties;
    auto mixed = with_static.joined({"x", "one"});
    ASSERT_EQ(mixed.size(), 2u);
    // The 7 comes from prepare_joined(), not from the 1 in the property's single keyframe, which
    // shows that "one" went the static way.
    EXPECT_DOUBLE_EQ(mixed[0].values[1].scalar(), 7);
    EXPECT_DOUBLE_EQ(mixed[1].values[1].scalar(), 7);
    EXPECT_EQ(mixed[1].time, 10);
}

TEST(AnimatedProperties, KeyframesAtTimesThatAreNotNumbersAreLeftOut)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    AnimatedProperties props;
    // Not-a-number compares false with everything, so one such time would break the ordering that
    // the merge relies on.
    props.properties["x"].keyframes = {kf(nan, 5), kf(0, 0), kf(10, 100)};
    props.properties["y"].keyframes = {kf(0, 0), kf(inf, 1), kf(20, 200)};

    auto joined = props.joined({"x", "y"});
    std::vector<double> times;
    for ( const auto& keyframe : joined )
        times.push_back(keyframe.time);
    EXPECT_EQ(times, (std::vector<double>{0, 10, 20}));
    ASSERT_EQ(joined.size(), 3u);
    // With the infinite time dropped, y runs straight from 0 at frame 0 to 200 at frame 20, so it
    // is 100 at frame 10.
    EXPECT_DOUBLE_EQ(joined[1].values[0].scalar(), 100);
    EXPECT_DOUBLE_EQ(joined[1].values[1].scalar(), 100);
    // The stored keyframes themselves are untouched.
    EXPECT_EQ(props.properties["x"].keyframes.size(), 3u);
}
