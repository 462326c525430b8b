/*
 * Checks that cutting the transition between two keyframes leaves the animation as it was, and how
 * single keyframes convert, clone and interpolate. check_split samples a property, splits its span
 * at the parameters from cuts_for, loads the chain back with load_chain and compares the samples
 * again; the tests for the value types supply the ends and a tolerance that suits their precision.
 * Other tests cover cuts without effect, holds, keyframes of different types and factors outside
 * 0..1.
 */
#include <cmath>

#include "fixtures.hpp"

using namespace kelvane::model;
using namespace kelvane::model::test;
using D = KeyframeTransition::Descriptive;

namespace {

/// Curve parameters where the factor of an overshooting transition peaks (as the exporters
/// cut), plus two ordinary cuts.
std::vector<double> cuts_for(const KeyframeTransition& transition)
{
    std::vector<double> cuts;
    const auto& a = transition.bezier().a();
    const auto& b = transition.bezier().b();
    const auto& c = transition.bezier().c();
    // With the curve as a·t³ + b·t² + c·t + d, its slope is 3a·t² + 2b·t + c, and the factor peaks
    // where the y part of that is zero. Roots close to 0 or 1 are dropped, since a cut there would
    // split off next to nothing.
    for ( double r : kelvane::math::quadratic_roots(3 * a.y(), 2 * b.y(), c.y()) )
        if ( r > 0.01 && r < 0.99 )
            cuts.push_back(r);
    if ( cuts.empty() )
        cuts = {0.3, 0.65};
    // The roots need not come in ascending order, but the cuts should follow the curve from start
    // to end.
    std::sort(cuts.begin(), cuts.end());
    return cuts;
}

/// Loads a chain of keyframes into a property so that it can be evaluated.
template <class Prop>
void load_chain(Prop& prop, const std::vector<std::unique_ptr<KeyframeBase>>& chain)
{
    prop.clear_keyframes();
    // Forced insertion keeps two chain keyframes at the same time apart. The result is used
    // without a null check, so the chain's values must convert to the type of the property.
    for ( const auto& kf : chain )
        prop.set_keyframe(kf->time(), kf->value(), nullptr, true)->set_transition(kf->transition());
}

// Splits the span from a to b and compares 201 samples, from time 0 to 20 in steps of 0.1. compare
// receives the value after the split, the value before it and the time.
template <class Prop, class Compare>
void check_split(Prop& prop, const QVariant& a, const QVariant& b,
                 const KeyframeTransition& transition, Compare compare)
{
    SCOPED_TRACE(transition.before_descriptive());
    prop.clear_keyframes();
    prop.set_keyframe(0, a)->set_transition(transition);
    prop.set_keyframe(20, b);

    // Sampled before the split, because load_chain clears the original keyframes.
    std::vector<QVariant> expected;
    for ( int i = 0; i <= 200; i++ )
        expected.push_back(QVariant::fromValue(prop.get_at_impl(i / 10.0).second));

    // The chain owns its keyframes, so it outlives the clearing of the property it was cut from.
    auto chain = prop.keyframe(0)->split(prop.keyframe(1), cuts_for(transition));
    // The two ends plus one keyframe for each cut.
    EXPECT_EQ(chain.size(), cuts_for(transition).size() + 2);
    load_chain(prop, chain);
    for ( int i = 0; i <= 200; i++ )
        compare(QVariant::fromValue(prop.get_at_impl(i / 10.0).second), expected[i], i / 10.0);
}

// The pair {0.6, -0.8}, {0.3, 1.9} first dips below 0 and later rises above 1, so its slope is
// zero twice, near 0.13 and 0.85, and both become cuts.
const KeyframeTransition split_transitions[] = {
    KeyframeTransition(D::Ease),
    KeyframeTransition(D::Overshoot),
    KeyframeTransition({0.6, -0.8}, {0.3, 1.9}),
    KeyframeTransition(D::Fast),
};

} // namespace

TEST_F(AnimationTest, SplitFloatKeepsAnimation)
{
    for ( const auto& t : split_transitions )
        check_split(holder.number, 0.f, 10.f, t,
                    [](const QVariant& v, const QVariant& e, double time) {
                        EXPECT_NEAR(v.toFloat(), e.toFloat(), 1e-4) << time;
                    });
}

TEST_F(AnimationTest, SplitSizeKeepsAnimation)
{
    for ( const auto& t : split_transitions )
        check_split(holder.size, QSizeF(0, 5), QSizeF(10, -5), t,
                    [](const QVariant& v, const QVariant& e, double time) {
                        // QSizeF stores doubles, which allows a far tighter tolerance than the
                        // float types.
                        EXPECT_NEAR(v.toSizeF().width(), e.toSizeF().width(), 1e-9) << time;
                        EXPECT_NEAR(v.toSizeF().height(), e.toSizeF().height(), 1e-9) << time;
                    });
}

TEST_F(AnimationTest, SplitVectorKeepsAnimation)
{
    for ( const auto& t : split_transitions )
        check_split(holder.scale, QVector2D(0, 5), QVector2D(10, -5), t,
                    [](const QVariant& v, const QVariant& e, double time) {
                        EXPECT_NEAR(v.value<QVector2D>().x(), e.value<QVector2D>().x(), 1e-4)
                            << time;
                        EXPECT_NEAR(v.value<QVector2D>().y(), e.value<QVector2D>().y(), 1e-4)
                            << time;
                    });
}

TEST_F(AnimationTest, SplitBezierKeepsAnimation)
{
    Bezier a = path_of({{0, 0}, {10, 0}, {10, 10}});
    Bezier b = path_of({{5, 5}, {20, -3}, {0, 30}});
    // Changing one handle makes the two paths differ in more than their positions.
    b[1].tan_out = {25, 0};
    for ( const auto& t : split_transitions )
        check_split(holder.shape, QVariant::fromValue(a), QVariant::fromValue(b), t,
                    [](const QVariant& v, const QVariant& e, double time) {
                        Bezier actual = v.value<Bezier>();
                        Bezier expected = e.value<Bezier>();
                        // ASSERT rather than EXPECT, as the loop indexes both paths with the same
                        // i.
                        ASSERT_EQ(actual.size(), expected.size());
                        for ( int i = 0; i < actual.size(); i++ )
                            expect_same_point(actual[i], expected[i]);
                        (void)time;
                    });
}

TEST_F(AnimationTest, SplitGradientStopsKeepsOffsets)
{
    QGradientStops a{{0, Qt::black}, {0.5, Qt::red}};
    QGradientStops b{{0.2, Qt::white}, {1, Qt::blue}};
    check_split(holder.stops, QVariant::fromValue(a), QVariant::fromValue(b),
                KeyframeTransition(D::Ease), [](const QVariant& v, const QVariant& e, double time) {
                    auto actual = v.value<QGradientStops>();
                    auto expected = e.value<QGradientStops>();
                    ASSERT_EQ(actual.size(), expected.size());
                    for ( int i = 0; i < actual.size(); i++ )
                    {
                        // Offsets are doubles and are interpolated like the colours; the colours
                        // need the wider tolerance because their channels are rounded.
                        EXPECT_NEAR(actual[i].first, expected[i].first, 1e-9) << time;
                        EXPECT_NEAR(actual[i].second.redF(), expected[i].second.redF(), 1e-3)
                            << time;
                    }
                });
}

TEST_F(AnimationTest, SplitEaseAtHalf)
{
    holder.number.set_keyframe(0, 0.f)->set_transition(KeyframeTransition(D::Ease));
    holder.number.set_keyframe(20, 10.f);
    auto chain = holder.number.keyframe(0)->split(holder.number.keyframe(1), {0.5});
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[0]->time(), 0);
    // Ease is symmetric, so parameter 0.5 falls at half the time, 10 of 20, and at half the value.
    EXPECT_DOUBLE_EQ(chain[1]->time(), 10);
    EXPECT_FLOAT_EQ(chain[1]->value().toFloat(), 5);
    EXPECT_EQ(chain[2]->time(), 20);

    // A cut at 0 is ignored.
    EXPECT_EQ(holder.number.keyframe(0)->split(holder.number.keyframe(1), {1e-13, 0.5}).size(), 3u);
    // No effective cut: the two ends come back.
    auto ends = holder.number.keyframe(0)->split(holder.number.keyframe(1), {});
    ASSERT_EQ(ends.size(), 2u);
    // With nothing cut, the start keeps its whole easing.
    EXPECT_EQ(ends[0]->transition(), KeyframeTransition(D::Ease));
}

TEST_F(AnimationTest, SplitHoldGivesTheEnds)
{
    holder.number.set_keyframe(0, 0.f)->set_transition(KeyframeTransition(D::Hold));
    holder.number.set_keyframe(20, 10.f)->set_transition(KeyframeTransition(D::Fast));
    // A hold has no curve to cut, so both cuts are dropped and the end keeps its own transition.
    auto chain = holder.number.keyframe(0)->split(holder.number.keyframe(1), {0.2, 0.5});
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_TRUE(chain[0]->transition().hold());
    EXPECT_EQ(chain[1]->transition(), KeyframeTransition(D::Fast));
    EXPECT_FLOAT_EQ(chain[1]->value().toFloat(), 10);
}

TEST_F(AnimationTest, IntSplitterTruncates)
{
    Keyframe<int> a(0, 0), b(10, 3);
    auto mid = a.splitter(&b)->left({0.5, 0.5});
    // Half of 3 is 1.5, and the fraction is cut off.
    EXPECT_EQ(mid->value().toInt(), 1);
    EXPECT_EQ(mid->time(), 5);
}

TEST_F(AnimationTest, KeyframeValueAndClones)
{
    Keyframe<float> kf(3, 1.5f);
    // A value that does not convert is refused, and the old one stays.
    EXPECT_FALSE(kf.set_value(QVariant::fromValue(QSizeF(1, 1))));
    EXPECT_FLOAT_EQ(kf.get(), 1.5f);
    EXPECT_TRUE(kf.set_value(2.5));
    EXPECT_FLOAT_EQ(kf.get(), 2.5f);

    QSignalSpy spy(&kf, &KeyframeBase::transition_changed);
    kf.set_transition(KeyframeTransition(D::Overshoot));
    kf.set_transition(KeyframeTransition(D::Overshoot));
    // Setting an equal transition signals again.
    EXPECT_EQ(spy.count(), 2);
    // do_clone leaves the transition at its default; clone is the one that carries it over.
    EXPECT_EQ(kf.do_clone()->transition(), KeyframeTransition());
    auto copy = kf.clone();
    EXPECT_EQ(copy->transition(), KeyframeTransition(D::Overshoot));
    EXPECT_EQ(copy->time(), 3);
    EXPECT_EQ(kf.property("time").toDouble(), 3);
}

TEST_F(AnimationTest, IntAndColourInterpolation)
{
    EXPECT_EQ(detail::interpolate(0, 10, 0.55), 5);
    EXPECT_EQ(detail::interpolate(0, -10, 0.55), -5);
    // Converting NaN to int is undefined in C++, so such a factor has to be caught first; the
    // start value comes back.
    EXPECT_EQ(detail::interpolate(0, 10, NAN), 0);
    // Three times the largest int does not fit, so the result is limited to the range of int.
    EXPECT_EQ(detail::interpolate(0, std::numeric_limits<int>::max(), 3.0),
              std::numeric_limits<int>::max());

    // Overshooting factors keep every channel, alpha included, within 0..1.
    QColor a = QColor::fromRgbF(0.2f, 0.5f, 0.9f, 0.1f);
    QColor b = QColor::fromRgbF(0.8f, 0.5f, 0.1f, 0.9f);
    // Both factors leave the range: at 1.5 red would be 0.2 + 0.6 · 1.5 = 1.1 and blue 0.9 - 0.8 ·
    // 1.5 = -0.3.
    for ( double f : {-0.5, 1.5} )
    {
        QColor c = detail::interpolate(a, b, f);
        EXPECT_TRUE(c.isValid());
        for ( float channel : {c.redF(), c.greenF(), c.blueF(), c.alphaF()} )
        {
            EXPECT_GE(channel, 0.f);
            EXPECT_LE(channel, 1.f);
        }
    }
    EXPECT_FLOAT_EQ(detail::interpolate(a, b, -0.5).alphaF(), 0.f);
    EXPECT_FLOAT_EQ(detail::interpolate(a, b, 1.5).alphaF(), 1.f);
}

TEST_F(AnimationTest, SplitColourKeepsAnimation)
{
    // Colours keep 16 bits per channel, so the cut keyframes round to that precision.
    check_split(holder.color, QColor::fromRgbF(0.1f, 0.9f, 0.2f, 1),
                QColor::fromRgbF(0.8f, 0.3f, 0.6f, 0.5f), KeyframeTransition(D::Ease),
                [](const QVariant& v, const QVariant& e, double time) {
                    QColor a = v.value<QColor>(), b = e.value<QColor>();
                    EXPECT_NEAR(a.redF(), b.redF(), 1e-4) << time;
                    EXPECT_NEAR(a.greenF(), b.greenF(), 1e-4) << time;
                    EXPECT_NEAR(a.alphaF(), b.alphaF(), 1e-4) << time;
                });
}

TEST_F(AnimationTest, SplitAcrossValueTypesGivesTheEnds)
{
    Keyframe<float> a(0, 1.f);
    Keyframe<QSizeF> b(10, QSizeF(2, 2));
    // There is no value between a float and a size, so the cut is dropped and each end keeps its
    // own type.
    auto chain = a.split(&b, {0.5});
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[1]->time(), 10);
    // Without a next keyframe the chain is empty, so a caller must not reach for its first element
    // unchecked.
    EXPECT_TRUE(a.split(nullptr, {0.5}).empty());
}
