#include <cmath>

#include "editor/core/math/bezier/length_data.hpp"
#include "fixtures.hpp"

using namespace kelvane::model;
using namespace kelvane::model::test;
using D = KeyframeTransition::Descriptive;
using kelvane::math::bezier::CubicBezierSolver;

namespace {

/// Distance from p to the curve, by dense sampling refined by ternary search.
double distance_to_curve(const CubicBezierSolver<QPointF>& curve, const QPointF& p)
{
    double best_t = 0, best = 1e300;
    for ( int i = 0; i <= 2000; i++ )
    {
        double t = i / 2000.0;
        double d = kelvane::math::length(curve.solve(t) - p);
        if ( d < best )
        {
            best = d;
            best_t = t;
        }
    }
    double lo = std::max(0.0, best_t - 0.001), hi = std::min(1.0, best_t + 0.001);
    for ( int i = 0; i < 200; i++ )
    {
        double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if ( kelvane::math::length(curve.solve(m1) - p) <
             kelvane::math::length(curve.solve(m2) - p) )
            hi = m2;
        else
            lo = m1;
    }
    return kelvane::math::length(curve.solve((lo + hi) / 2) - p);
}

} // namespace

TEST_F(AnimationTest, PositionStraightAndCurved)
{
    auto& pos = holder.position;
    pos.set_keyframe(0, QPointF(0, 0));
    pos.set_keyframe(10, QPointF(10, 0));
    expect_near(pos.get_at(5), {5, 0});

    pos.keyframe(0)->set_transition(KeyframeTransition(D::Overshoot));
    EXPECT_LT(pos.get_at(1).x(), 0);
    EXPECT_GT(pos.get_at(9).x(), 10);

    // With a tangent the motion follows the curve and stops at its ends.
    Point curved(QPointF(0, 0), QPointF(0, 0), QPointF(0, 5));
    pos.set_keyframe(0, QVariant::fromValue(curved));
    EXPECT_FALSE(pos.keyframe(0)->linear());
    CubicBezierSolver<QPointF> segment(QPointF(0, 0), QPointF(0, 5), QPointF(10, 0),
                                       QPointF(10, 0));
    for ( int i = 1; i < 10; i++ )
    {
        QPointF p = pos.get_at(i);
        EXPECT_GE(p.x(), -1e-12);
        EXPECT_LE(p.x(), 10 + 1e-12);
        EXPECT_LT(distance_to_curve(segment, p), 1e-9);
    }
    EXPECT_EQ(pos.value().metaType(), QMetaType::fromType<QPointF>());
    EXPECT_EQ(pos.keyframe(0)->value().metaType(), QMetaType::fromType<Point>());
}

TEST_F(AnimationTest, PositionKeyframeValues)
{
    Keyframe<QPointF> kf(0, Point(QPointF(1, 1), QPointF(0, 1), QPointF(2, 1)));
    EXPECT_FALSE(kf.linear());
    EXPECT_TRUE(kf.set_value(QPointF(3, 4)));
    expect_same_point(kf.point(), Point(QPointF(3, 4), QPointF(2, 4), QPointF(4, 4)));
    EXPECT_FALSE(kf.linear());

    EXPECT_TRUE(kf.set_value(
        QVariant::fromValue(Point(QPointF(1, 1), QPointF(1 + 1e-13, 1), QPointF(1, 1 - 1e-13)))));
    EXPECT_TRUE(kf.linear());
    EXPECT_TRUE(
        kf.set_value(QVariant::fromValue(Point(QPointF(1, 1), QPointF(1.001, 1), QPointF(1, 1)))));
    EXPECT_FALSE(kf.linear());
    EXPECT_FALSE(kf.set_value(QVariant::fromValue(QColor(Qt::red))));

    // A bare point written at a keyframe with tangents moves the whole point.
    holder.position.set_keyframe(
        0, QVariant::fromValue(Point(QPointF(1, 1), QPointF(0, 1), QPointF(2, 1))));
    holder.position.set_keyframe(0, QPointF(5, 5));
    expect_same_point(holder.position.keyframe(0)->point(),
                      Point(QPointF(5, 5), QPointF(4, 5), QPointF(6, 5)));
}

TEST_F(AnimationTest, PositionBezier)
{
    auto& pos = holder.position;
    QSignalSpy spy(&pos, &detail::AnimatedPropertyPosition::bezier_set);
    EXPECT_EQ(pos.bezier().size(), 0);
    EXPECT_TRUE(pos.set_bezier(Bezier()));
    EXPECT_EQ(spy.count(), 1);

    pos.set_keyframe(0, QPointF(0, 0));
    pos.set_keyframe(10, QPointF(10, 0));
    EXPECT_FALSE(pos.set_bezier(path_of({{0, 0}, {1, 1}, {2, 2}})));
    EXPECT_EQ(spy.count(), 1);
    // A closed path of two different points needs three keyframes.
    EXPECT_FALSE(pos.set_bezier(path_of({{0, 0}, {5, 5}}, true)));
    pos.set_keyframe(20, QPointF(0, 0));
    EXPECT_TRUE(pos.set_bezier(path_of({{0, 0}, {5, 5}}, true)));
    expect_near(pos.keyframe(2)->get(), {0, 0});
    expect_near(pos.keyframe(1)->get(), {5, 5});
    expect_near(pos.get(), {0, 0});
    EXPECT_EQ(spy.count(), 2);
}

/// Angle in degrees between two directions; a zero vector has no direction and is 180° off.
double angle_between(const QPointF& a, const QPointF& b)
{
    if ( a.isNull() || b.isNull() )
        return 180;
    double cross = a.x() * b.y() - a.y() * b.x();
    double dot = a.x() * b.x() + a.y() * b.y();
    return std::abs(std::atan2(cross, dot)) * 180 / M_PI;
}

TEST_F(AnimationTest, PositionDerivative)
{
    auto& pos = holder.position;
    pos.set_keyframe(0, QPointF(0, 0));
    EXPECT_FALSE(pos.derivative_at(0).has_value());
    // A straight span keeps its direction at its ends and past them.
    pos.set_keyframe(10, QPointF(10, 0))->set_transition(KeyframeTransition(D::Ease));
    for ( double t : {-5.0, 0.0, 5.0, 10.0, 50.0} )
        EXPECT_LT(angle_between(*pos.derivative_at(t), {1, 0}), 1e-6) << "frame " << t;
}

/// The direction is the tangent where the eased motion has carried the value, as the
/// value's own motion between nearby frames shows it.
TEST_F(AnimationTest, PositionDerivativeFollowsTheMotion)
{
    auto& pos = holder.position;
    using kelvane::math::bezier::Point;
    using kelvane::math::bezier::Corner;
    // The first point's handle sits on it; the curve bends hard near its start.
    pos.set_keyframe(0, QVariant::fromValue(Point({0, 0}, {0, 0}, {0, 0}, Corner)))
        ->set_transition(KeyframeTransition(D::Ease));
    pos.set_keyframe(20, QVariant::fromValue(Point({100, 0}, {100, 80}, {100, 0}, Corner)))
        ->set_transition(KeyframeTransition(QPointF(0.2, 0.6), QPointF(0.4, 1)));
    pos.set_keyframe(40, QVariant::fromValue(Point({0, 100}, {0, 100}, {0, 100}, Corner)));

    for ( double t : {2.0, 5.0, 9.0, 13.0, 18.0, 23.0, 31.0, 38.0} )
    {
        QPointF motion = pos.get_at(t + 1e-4) - pos.get_at(t - 1e-4);
        EXPECT_LT(angle_between(*pos.derivative_at(t), motion), 0.5) << "frame " << t;
    }

    // Where a handle sits on its point, the curve's direction leaving or arriving.
    const std::pair<double, QPointF> ends[] = {
        {0, {100, 80}},    // leaving the first point towards the next handle
        {-3, {100, 80}},   // before the first keyframe, as at it
        {20, {0, -80}},    // at a later keyframe, arriving there
        {20.5, {-100, 100}}, // just after it, leaving towards the next point
        {40, {-100, 100}}, // arriving at the last point
        {60, {-100, 100}}, // after the last keyframe, as at it
    };
    for ( const auto& [t, direction] : ends )
        EXPECT_LT(angle_between(*pos.derivative_at(t), direction), 1e-6) << "frame " << t;
}

/// Straight spans: the split chain animates exactly like the unsplit span.
TEST_F(AnimationTest, SplitLinearPositionKeepsAnimation)
{
    auto& pos = holder.position;
    for ( const auto& transition : {KeyframeTransition(D::Overshoot), KeyframeTransition(D::Ease)} )
    {
        pos.clear_keyframes();
        pos.set_keyframe(0, QPointF(0, 0))->set_transition(transition);
        pos.set_keyframe(20, QPointF(10, 5));
        std::vector<QPointF> expected;
        for ( int i = 0; i <= 200; i++ )
            expected.push_back(pos.get_at_impl(i / 10.0).second);

        auto chain = pos.keyframe(0)->split(pos.keyframe(1), {0.25, 0.5, 0.8});
        ASSERT_EQ(chain.size(), 5u);
        pos.clear_keyframes();
        for ( const auto& kf : chain )
            pos.set_keyframe(kf->time(), kf->value(), nullptr, true)
                ->set_transition(kf->transition());
        for ( int i = 0; i <= 200; i++ )
            expect_near(pos.get_at_impl(i / 10.0).second, expected[i]);
    }
}

/// Curved spans: the chain's pieces trace the uncut segment exactly, and each cut keyframe
/// sits on the curve at the cut's factor.
TEST_F(AnimationTest, SplitCurvedPositionKeepsPath)
{
    auto& pos = holder.position;
    Point start(QPointF(0, 0), QPointF(-3, 0), QPointF(0, 8));
    Point end(QPointF(10, 0), QPointF(12, 6), QPointF(14, -2));
    CubicBezierSolver<QPointF> whole(start.pos, start.tan_out, end.tan_in, end.pos);

    for ( const auto& transition : {KeyframeTransition(D::Ease), KeyframeTransition(D::Overshoot)} )
    {
        pos.clear_keyframes();
        pos.set_keyframe(0, QVariant::fromValue(start))->set_transition(transition);
        pos.set_keyframe(20, QVariant::fromValue(end));
        std::vector<double> cuts = {0.2, 0.5, 0.9};
        auto chain = pos.keyframe(0)->split(pos.keyframe(1), cuts);
        ASSERT_EQ(chain.size(), 5u);

        for ( std::size_t i = 0; i < cuts.size(); i++ )
        {
            double e = std::clamp(transition.bezier().solve(cuts[i]).y(), 0.0, 1.0);
            auto cut = static_cast<Keyframe<QPointF>*>(chain[i + 1].get());
            expect_near(cut->get(), whole.solve(e));
        }
        auto first = static_cast<Keyframe<QPointF>*>(chain[0].get())->point();
        EXPECT_EQ(first.pos, start.pos);
        EXPECT_EQ(first.tan_in, start.tan_in);
        EXPECT_EQ(static_cast<Keyframe<QPointF>*>(chain[4].get())->point().tan_out, end.tan_out);

        for ( std::size_t i = 0; i + 1 < chain.size(); i++ )
        {
            auto a = static_cast<Keyframe<QPointF>*>(chain[i].get());
            auto b = static_cast<Keyframe<QPointF>*>(chain[i + 1].get());
            CubicBezierSolver<QPointF> piece(a->point().pos, a->point().tan_out, b->point().tan_in,
                                             b->point().pos);
            for ( int k = 0; k <= 10; k++ )
                EXPECT_LT(distance_to_curve(whole, piece.solve(k / 10.0)), 1e-9);
        }
    }
}

/// A span that starts straight but ends on a curved keyframe is a curve: its pieces stay on it.
TEST_F(AnimationTest, SplitHalfCurvedPositionKeepsPath)
{
    auto& pos = holder.position;
    Point start(QPointF(0, 0), QPointF(0, 0), QPointF(0, 0));
    Point end(QPointF(10, 0), QPointF(4, 12), QPointF(14, -2));
    CubicBezierSolver<QPointF> whole(start.pos, start.tan_out, end.tan_in, end.pos);

    pos.set_keyframe(0, QVariant::fromValue(start))->set_transition(KeyframeTransition(D::Ease));
    pos.set_keyframe(20, QVariant::fromValue(end));
    ASSERT_TRUE(pos.keyframe(0)->linear());
    ASSERT_FALSE(pos.keyframe(1)->linear());
    auto chain = pos.keyframe(0)->split(pos.keyframe(1), {0.3, 0.6});
    ASSERT_EQ(chain.size(), 4u);
    for ( std::size_t i = 1; i + 1 < chain.size(); i++ )
        EXPECT_LT(distance_to_curve(whole, static_cast<Keyframe<QPointF>*>(chain[i].get())->get()),
                  1e-9);
}

TEST_F(AnimationTest, PointSplitterAtSaturatedFactorStaysFinite)
{
    // Both cuts lie where the overshooting factor is clamped to 1: the second divides by zero.
    Keyframe<QPointF> a(0, Point(QPointF(0, 0), QPointF(0, 0), QPointF(0, 5)));
    Keyframe<QPointF> b(10, QPointF(10, 0));
    a.set_transition(KeyframeTransition({0.1, 3}, {0.2, 3}));
    auto chain = a.split(&b, {0.5, 0.7});
    ASSERT_EQ(chain.size(), 4u);
    for ( const auto& kf : chain )
    {
        auto p = static_cast<Keyframe<QPointF>*>(kf.get())->point();
        for ( QPointF q : {p.pos, p.tan_in, p.tan_out} )
            EXPECT_TRUE(std::isfinite(q.x()) && std::isfinite(q.y()));
    }
}

// Motion-path edits

class MotionPathTest : public AnimationTest
{
protected:
    void SetUp() override
    {
        auto& pos = holder.position;
        pos.set_keyframe(0,
                         QVariant::fromValue(Point(QPointF(0, 0), QPointF(0, 0), QPointF(0, 10))));
        pos.set_keyframe(
            9, QVariant::fromValue(Point(QPointF(10, 10), QPointF(10, 0), QPointF(20, 10))));
        pos.set_keyframe(
            20, QVariant::fromValue(Point(QPointF(30, 0), QPointF(25, 10), QPointF(35, -10))));
        pos.set_keyframe(30, QPointF(40, 5));
        before = pos.bezier();
    }

    void expect_restored()
    {
        Bezier now = holder.position.bezier();
        ASSERT_EQ(now.size(), before.size());
        for ( int i = 0; i < now.size(); i++ )
            expect_same_point(now[i], before[i], 0);
    }

    Bezier before;
};

TEST_F(MotionPathTest, RemovePointsUndoesWithTangents)
{
    holder.position.remove_points({0, 2});
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), "Remove Nodes");
    ASSERT_EQ(holder.position.keyframe_count(), 2);
    EXPECT_EQ(holder.position.keyframe(0)->time(), 9);
    EXPECT_EQ(holder.position.keyframe(1)->time(), 30);
    stack().undo();
    expect_restored();
    stack().redo();
    EXPECT_EQ(holder.position.keyframe_count(), 2);

    // Empty and out-of-range sets still make a step that changes nothing.
    holder.position.remove_points({});
    holder.position.remove_points({-1, 17});
    EXPECT_EQ(stack().count(), 3);
    EXPECT_EQ(holder.position.keyframe_count(), 2);
}

TEST_F(MotionPathTest, SplitSegment)
{
    holder.position.split_segment(0, 0.5);
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), "Split Segment");
    ASSERT_EQ(holder.position.keyframe_count(), 5);

    kelvane::math::bezier::LengthData length(CubicBezierSolver<QPointF>(before.segment(0)), 20);
    double d = length.from_ratio(0.5) / length.length();
    EXPECT_EQ(holder.position.keyframe(1)->time(), std::round(9 * d));
    Bezier split = before;
    split.split_segment(0, 0.5);
    for ( int i = 0; i < split.size(); i++ )
        expect_same_point(holder.position.keyframe(i)->point(), split[i], 1e-12);

    stack().undo();
    expect_restored();

    // Segments that do not exist push nothing.
    holder.position.split_segment(3, 0.5);
    holder.position.split_segment(-1, 0.5);
    EXPECT_EQ(stack().count(), 1);
}

TEST_F(AnimationTest, SplitSegmentNeedsTwoKeyframes)
{
    holder.position.set_keyframe(0, QPointF(1, 1));
    holder.position.split_segment(0, 0.5);
    EXPECT_EQ(stack().count(), 0);
}

TEST_F(AnimationTest, SplitSegmentTimeRoundsHalfAwayFromZero)
{
    auto& pos = holder.position;
    for ( auto [start, end, rounded] : {std::tuple{0.0, 9.0, 5.0}, std::tuple{-9.0, 0.0, -5.0}} )
    {
        pos.clear_keyframes();
        pos.set_keyframe(start, QPointF(0, 0));
        pos.set_keyframe(end, QPointF(10, 0));
        pos.split_segment(0, 0.5);
        ASSERT_EQ(pos.keyframe_count(), 3);
        EXPECT_EQ(pos.keyframe(1)->time(), rounded);
        expect_near(pos.keyframe(1)->get(), {5, 0});
    }
}

TEST_F(AnimationTest, SplitSegmentKeepsFractionalSpans)
{
    // Rounding 0.55 would give 1, outside the span: the keyframe keeps the exact time.
    auto& pos = holder.position;
    pos.set_keyframe(0.3, QPointF(0, 0));
    pos.set_keyframe(0.8, QPointF(10, 0));
    pos.split_segment(0, 0.5);
    ASSERT_EQ(pos.keyframe_count(), 3);
    EXPECT_GT(pos.keyframe(1)->time(), 0.3);
    EXPECT_LT(pos.keyframe(1)->time(), 0.8);
    expect_near(pos.keyframe(1)->get(), {5, 0});
    expect_near(pos.keyframe(2)->get(), {10, 0});
}

TEST_F(MotionPathTest, AddSmoothKeyframeKeepsPathShape)
{
    auto& pos = holder.position;
    holder.set_time(4);
    QPointF on_path = pos.get();
    pos.add_smooth_keyframe_undoable(4, QVariant());
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), "Add Keyframe");
    ASSERT_EQ(pos.keyframe_count(), 5);
    expect_near(pos.keyframe(1)->get(), on_path);

    // Every point of the old first segment lies on one of the two new ones.
    CubicBezierSolver<QPointF> old_segment(before.segment(0));
    Bezier now = pos.bezier();
    CubicBezierSolver<QPointF> first(now.segment(0)), second(now.segment(1));
    for ( int k = 0; k <= 20; k++ )
    {
        QPointF p = old_segment.solve(k / 20.0);
        EXPECT_LT(std::min(distance_to_curve(first, p), distance_to_curve(second, p)), 1e-6);
    }

    stack().undo();
    expect_restored();
}

TEST_F(MotionPathTest, AddSmoothKeyframePlainCases)
{
    auto& pos = holder.position;
    // At an existing keyframe: only that keyframe is updated.
    pos.add_smooth_keyframe_undoable(9, QVariant::fromValue(QPointF(11, 11)));
    EXPECT_EQ(pos.keyframe_count(), 4);
    expect_near(pos.keyframe(1)->get(), {11, 11});
    // After the last keyframe, and with a Point value: plain keyframes.
    pos.add_smooth_keyframe_undoable(40, QVariant::fromValue(QPointF(1, 1)));
    EXPECT_EQ(pos.keyframe_count(), 5);
    pos.add_smooth_keyframe_undoable(15, QVariant::fromValue(Point(QPointF(2, 2))));
    EXPECT_EQ(pos.keyframe_count(), 6);
    expect_same_point(pos.keyframe(0)->point(), before[0], 0);
    stack().undo();
    stack().undo();
    stack().undo();
    expect_restored();
}

TEST_F(AnimationTest, PositionMovesAtUniformArcLengthSpeed)
{
    auto& pos = holder.position;
    Point start(QPointF(0, 0), QPointF(0, 0), QPointF(40, 0));
    Point end(QPointF(10, 10), QPointF(10, -30), QPointF(10, 10));
    pos.set_keyframe(0, QVariant::fromValue(start));
    pos.set_keyframe(10, QVariant::fromValue(end));
    CubicBezierSolver<QPointF> segment(start.pos, start.tan_out, end.tan_in, end.pos);
    kelvane::math::bezier::LengthData fine(segment, 4000);

    for ( int i = 1; i < 10; i++ )
    {
        // Arc length from the start to the point reached at time i, measured on a fine table.
        QPointF p = pos.get_at(i);
        double best_t = 0, best = 1e300;
        for ( int k = 0; k <= 4000; k++ )
        {
            double d = kelvane::math::length(segment.solve(k / 4000.0) - p);
            if ( d < best )
            {
                best = d;
                best_t = k / 4000.0;
            }
        }
        EXPECT_NEAR(fine.from_ratio(best_t) / fine.length(), i / 10.0, 0.01) << i;
    }
}
