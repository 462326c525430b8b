/*
 * Checks that converting a parametric shape with to_path gives a Path whose outline matches the
 * source's own to_bezier. The tests animate a shape in the fixture's composition, convert it, then
 * look at which properties carry over, where keyframes land and how their easing is combined.
 */
#include "shape_fixture.hpp"

using namespace kelvane::model;
using namespace kelvane::model::test;

namespace {

class ToPathTest : public ShapeFixture
{};

// The pointer is borrowed, so the unique_ptr must outlive it; the tests keep it in a named local.
// An element of another type gives null.
Path* as_path(const std::unique_ptr<ShapeElement>& element)
{
    return qobject_cast<Path*>(element.get());
}

TEST_F(ToPathTest, JoinedKeyframesHoldTheOutline)
{
    Rect* rect = add<Rect>(comp.shapes);
    rect->name.set("box");
    rect->group_color.set(QColor(1, 2, 3));
    rect->locked.set(true);
    rect->position.set_keyframe(0, QPointF(0, 0));
    rect->position.set_keyframe(30, QPointF(30, 0));
    // Position has keys at 0 and 30 and size at 15; the path gets their union: 0, 15 and 30.
    rect->size.set_keyframe(15, QSizeF(10, 20));

    auto converted = rect->to_path();
    Path* path = as_path(converted);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->name.get(), "box");
    EXPECT_EQ(path->group_color.get(), QColor(1, 2, 3));
    // Unlike the name and colour, the lock isn't taken over, and the path gets a uuid of its own.
    EXPECT_FALSE(path->locked.get());
    EXPECT_NE(path->uuid.get(), rect->uuid.get());
    ASSERT_EQ(path->shape.keyframe_count(), 3);
    for ( int i = 0; i < 3; i++ )
    {
        double t = path->shape.keyframe(i)->time();
        EXPECT_EQ(t, i * 15.0);
        EXPECT_EQ(path->shape.keyframe(i)->get(), rect->to_bezier(t));
    }
    EXPECT_TRUE(path->closed.get());
}

TEST_F(ToPathTest, SingleKeyframeGivesStaticPath)
{
    Ellipse* ellipse = add<Ellipse>(comp.shapes);
    ellipse->size.set_keyframe(5, QSizeF(10, 10));
    ellipse->reversed.set(true);
    auto converted = ellipse->to_path();
    Path* path = as_path(converted);
    ASSERT_TRUE(path);
    // A single key leaves nothing to animate, so the path holds a plain value, taken at the
    // shape's current time.
    EXPECT_EQ(path->shape.keyframe_count(), 0);
    EXPECT_EQ(path->shape.get(), ellipse->to_bezier(ellipse->time()));
}

TEST_F(ToPathTest, MixedTransitions)
{
    PolyStar* star = add<PolyStar>(comp.shapes);
    star->outer_radius.set_keyframe(0, 10.f);
    star->outer_radius.set_keyframe(10, 20.f);
    star->angle.set_keyframe(0, 0.f);
    star->angle.set_keyframe(10, 45.f);
    star->outer_radius.keyframe(0)->set_transition(
        KeyframeTransition(QPointF(0.2, 0), QPointF(1, 1), false));
    star->angle.keyframe(0)->set_transition(
        KeyframeTransition(QPointF(0.4, 0), QPointF(1, 1), false));
    KeyframeTransition hold;
    hold.set_hold(true);
    star->outer_radius.keyframe(1)->set_transition(hold);
    star->angle.keyframe(1)->set_transition(hold);

    auto converted = star->to_path();
    Path* path = as_path(converted);
    ASSERT_TRUE(path);
    ASSERT_EQ(path->shape.keyframe_count(), 2);
    // Differing easings that start at the same key are averaged: (0.2 + 0.4) / 2 = 0.3.
    EXPECT_NEAR(path->shape.keyframe(0)->transition().before().x(), 0.3, 1e-9);
    EXPECT_TRUE(path->shape.keyframe(1)->transition().hold());
}

} // namespace
