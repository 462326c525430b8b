/*
 * Checks how edits to an animated path reach its keyframes and its current shape together. Most
 * tests start from two keyframes of three points each, apply one edit, and then look at point
 * counts, positions and the undo stack. Some edits are grouped as child commands of a single undo
 * step, while closing the path leaves the stack empty.
 */
#include "fixtures.hpp"

using namespace kelvane::model;
using namespace kelvane::model::test;

namespace {

// The index must name an existing step: QUndoStack::command returns null outside its range, and
// the result is used unchecked.
QStringList step_children(const QUndoStack& stack, int index)
{
    QStringList texts;
    const QUndoCommand* step = stack.command(index);
    for ( int i = 0; i < step->childCount(); i++ )
        texts << step->child(i)->text();
    return texts;
}

} // namespace

class ShapeTest : public AnimationTest
{
protected:
    void SetUp() override
    {
        // These writes push nothing on the undo stack, so the first undoable edit of a test is
        // step 0.
        holder.shape.set_keyframe(0, path_of({{0, 0}, {10, 0}, {10, 10}}));
        holder.shape.set_keyframe(20, path_of({{0, 5}, {20, 0}, {20, 20}}));
    }

    // Keyframe sizes come in keyframe order, with the current shape's size last, so {2, 2, 2}
    // means two keyframes and the current shape.
    std::vector<int> sizes() const
    {
        std::vector<int> result;
        for ( int i = 0; i < holder.shape.keyframe_count(); i++ )
            result.push_back(holder.shape.keyframe(i)->get().size());
        result.push_back(holder.shape.get().size());
        return result;
    }
};

TEST_F(ShapeTest, RemovePointBetweenKeyframes)
{
    holder.set_time(10);
    holder.shape.remove_point(1);
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), "Remove Nodes");
    // Time 10 lies between the keyframes, so the step holds one command for each of the two
    // keyframes and one for the current shape.
    EXPECT_EQ(step_children(stack(), 0).size(), 3);
    EXPECT_EQ(sizes(), std::vector<int>({2, 2, 2}));
    stack().undo();
    EXPECT_EQ(sizes(), std::vector<int>({3, 3, 3}));
    EXPECT_EQ(holder.shape.keyframe(1)->get()[1].pos, QPointF(20, 0));
}

TEST_F(ShapeTest, RemovePointAtKeyframe)
{
    holder.set_time(20);
    holder.shape.remove_point(1);
    // At time 20 the current shape is that of the second keyframe, and the two keyframe commands
    // are enough.
    EXPECT_EQ(step_children(stack(), 0).size(), 2);
    EXPECT_EQ(sizes(), std::vector<int>({2, 2, 2}));

    // A current shape written without recording is its own command.
    holder.shape.set(path_of({{1, 1}, {2, 2}}));
    // The plain set above added no step, so this removal is step 1.
    holder.shape.remove_point(0);
    EXPECT_EQ(step_children(stack(), 1).size(), 3);
}

TEST_F(AnimationTest, SplitSegmentWithoutKeyframesRecording)
{
    holder.shape.set(path_of({{0, 0}, {10, 0}}));
    holder.shape.split_segment(0, 0.5);
    EXPECT_EQ(step_children(stack(), 0).size(), 1);
    EXPECT_EQ(holder.shape.get().size(), 3);
    // Brings back the two-point shape, so the recorded split below starts from the same path.
    stack().undo();

    document.set_record_to_keyframe(true);
    holder.set_time(10);
    holder.shape.split_segment(0, 0.5);
    // Recording on a property without keyframes creates two: the first keeps the shape from before
    // the split, the second holds the split one. A single undo removes both.
    ASSERT_EQ(holder.shape.keyframe_count(), 2);
    EXPECT_EQ(holder.shape.keyframe(0)->get().size(), 2);
    EXPECT_EQ(holder.shape.keyframe(1)->get().size(), 3);
    stack().undo();
    EXPECT_EQ(holder.shape.keyframe_count(), 0);
    EXPECT_EQ(holder.shape.get().size(), 2);
}

TEST_F(ShapeTest, SetClosedEverywhere)
{
    holder.shape.set_keyframe(30, path_of({{0, 0}, {1, 0}, {1, 1}}));
    QSignalSpy updated(&holder.shape, &AnimatableBase::keyframe_updated);
    holder.shape.set_closed(true);
    for ( int i = 0; i < 3; i++ )
        EXPECT_TRUE(holder.shape.keyframe(i)->get().closed());
    EXPECT_TRUE(holder.shape.get().closed());
    // Closing rewrites the keyframes without a keyframe_updated signal and without an undo step.
    EXPECT_EQ(updated.count(), 0);
    EXPECT_EQ(stack().count(), 0);
}

TEST_F(ShapeTest, ExtendAddsTheNewPoints)
{
    Bezier target = path_of({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {-5, 5}});
    // The target has five points against three, so its last two, at indices 3 and 4, are appended
    // to both keyframes. Existing points keep their own positions, as (0, 5) below shows.
    holder.shape.extend(target, true);
    EXPECT_EQ(stack().text(0), "Extend Shape");
    for ( int i = 0; i < 2; i++ )
    {
        Bezier shape = holder.shape.keyframe(i)->get();
        ASSERT_EQ(shape.size(), 5);
        EXPECT_EQ(shape[3].pos, QPointF(0, 10));
        EXPECT_EQ(shape[4].pos, QPointF(-5, 5));
    }
    EXPECT_EQ(holder.shape.keyframe(1)->get()[0].pos, QPointF(0, 5));
    stack().undo();

    // Extending at the front takes the target's first 5 - 3 = 2 points instead, which moves the
    // old first point to index 2.
    holder.shape.extend(target, false);
    Bezier front = holder.shape.keyframe(1)->get();
    ASSERT_EQ(front.size(), 5);
    EXPECT_EQ(front[0].pos, QPointF(0, 0));
    EXPECT_EQ(front[1].pos, QPointF(10, 0));
    EXPECT_EQ(front[2].pos, QPointF(0, 5));
}

TEST_F(ShapeTest, ExtendWithClosedTargetCloses)
{
    Bezier target = path_of({{0, 0}, {10, 0}, {10, 10}}, true);
    target[0].tan_in = {-1, 1};
    target[2].tan_out = {11, 12};
    // Both sides have three points, so none is added. The closing segment still takes its shape
    // from the target: the first point's tan_in and the last point's tan_out.
    holder.shape.extend(target, true);
    for ( int i = 0; i < 2; i++ )
    {
        Bezier shape = holder.shape.keyframe(i)->get();
        EXPECT_TRUE(shape.closed());
        EXPECT_EQ(shape[0].tan_in, QPointF(-1, 1));
        EXPECT_EQ(shape[2].tan_out, QPointF(11, 12));
    }
}

TEST_F(ShapeTest, DifferentCountsHoldTheEarlierShape)
{
    // Replaces the keyframe at 20, leaving three points against two. Time 15 is nearer to the
    // later keyframe, yet the earlier shape is returned unblended.
    holder.shape.set_keyframe(20, path_of({{0, 5}, {20, 0}}));
    EXPECT_EQ(holder.shape.get_at(15).size(), 3);
    EXPECT_EQ(holder.shape.get_at(15)[1].pos, QPointF(10, 0));
}

TEST_F(ShapeTest, MetaObjectInvokables)
{
    EXPECT_STREQ(holder.shape.metaObject()->className(),
                 "kelvane::model::detail::AnimatedPropertyBezier");
    EXPECT_STREQ(holder.position.metaObject()->className(),
                 "kelvane::model::detail::AnimatedPropertyPosition");
    // invokeMethod looks methods up by name at run time and returns false when name or arguments
    // do not match, so a renamed method fails here rather than at compile time. The split takes
    // three points to four, and the removal brings them back to three.
    EXPECT_TRUE(QMetaObject::invokeMethod(&holder.shape, "split_segment", Q_ARG(int, 0),
                                          Q_ARG(double, 0.5)));
    EXPECT_EQ(holder.shape.keyframe(0)->get().size(), 4);
    EXPECT_TRUE(QMetaObject::invokeMethod(&holder.shape, "remove_point", Q_ARG(int, 0)));
    EXPECT_EQ(holder.shape.keyframe(0)->get().size(), 3);

    Bezier path;
    EXPECT_TRUE(QMetaObject::invokeMethod(&holder.position, "bezier",
                                          Q_RETURN_ARG(kelvane::math::bezier::Bezier, path)));
    // The position property has no keyframes in this fixture, so its path is empty.
    EXPECT_EQ(path.size(), 0);
    EXPECT_TRUE(QMetaType::fromName("kelvane::model::KeyframeTransition::Descriptive").isValid());
}
