/*
 * Checks how Transform builds and splits matrices, how AnimationContainer guards its frame range,
 * how StretchableTime maps time, and how StretchTimeCommand scales keyframes. Most tests set
 * properties directly and read the result back, so the undo stack comes into play only where a
 * command is pushed. The range tests depend on the order of calls, because each end of the range
 * is validated against the current value of the other.
 */
#include <cmath>

#include "editor/core/command/animation_commands.hpp"
#include "editor/core/model/animation/timing.hpp"
#include "editor/core/model/animation/transform.hpp"
#include "editor/core/model/factory.hpp"
#include "fixtures.hpp"

using namespace kelvane::model;
using namespace kelvane::model::test;
using kelvane::command::StretchTimeCommand;

namespace {

void expect_transform(const QTransform& t, const QPointF& from, const QPointF& to)
{
    expect_near(t.map(from), to, 1e-9);
}

} // namespace

class TransformTest : public ::testing::Test
{
protected:
    // The document comes first because the transform takes its address; members are built in this
    // order and destroyed in reverse, so the document outlives the transform.
    Document document;
    Transform transform{&document};
};

TEST_F(TransformTest, NewTransformIsIdentity)
{
    EXPECT_TRUE(transform.transform_matrix(0).isIdentity());
    // With no keyframes on position there is no direction to follow, so auto-orient adds no turn.
    EXPECT_TRUE(transform.transform_matrix(50, true).isIdentity());
    EXPECT_EQ(transform.type_name_human(), "Transform");
    EXPECT_STREQ(Transform::staticMetaObject
                     .classInfo(Transform::staticMetaObject.indexOfClassInfo("rotation"))
                     .value(),
                 "property animated float");
    EXPECT_NE(transform.property("position").value<AnimatableBase*>(), nullptr);
    auto built = Factory::instance().build("Transform", &document);
    ASSERT_NE(built, nullptr);
    // The factory returns a raw pointer that the test has to free itself.
    delete built;
}

TEST_F(TransformTest, MatrixComposition)
{
    transform.position.set(QPointF(10, 20));
    transform.anchor_point.set(QPointF(5, 5));
    transform.scale.set(QVector2D(2, 2));
    transform.rotation.set(90);
    QTransform m = transform.transform_matrix(0);
    // The anchor point always lands on the position, whatever the scale and rotation.
    expect_transform(m, {5, 5}, {10, 20});
    // One unit right of the anchor is (1, 0); scaled by 2 it is (2, 0), turned by 90 degrees (0,
    // 2), and moved to the position (10, 22).
    expect_transform(m, {6, 5}, {10, 22});
}

TEST_F(TransformTest, Decomposition)
{
    struct Case
    {
        QTransform matrix;
        float rotation;
        QVector2D scale;
    };
    // The third matrix is a mirror: its determinant is -1, so it comes back as a half turn with a
    // negative y scale. The last one has only a translation, and would give NaN if the code
    // divided by the length of an axis.
    const Case cases[] = {
        {QTransform().rotate(30), 30, {1, 1}},
        {QTransform().rotate(-30), -30, {1, 1}},
        {QTransform(-1, 0, 0, 1, 0, 0), 180, {1, -1}},
        {QTransform(0, 0, -1, 0, 0, 0), -270, {0, 1}},
        {QTransform(0, 0, 0, 0, 3, 4), 0, {0, 0}},
    };
    for ( const Case& c : cases )
    {
        transform.set_transform_matrix(c.matrix);
        EXPECT_NEAR(transform.rotation.get(), c.rotation, 1e-4);
        EXPECT_NEAR(transform.scale.get().x(), c.scale.x(), 1e-6);
        EXPECT_NEAR(transform.scale.get().y(), c.scale.y(), 1e-6);
        EXPECT_FALSE(std::isnan(transform.rotation.get()));
    }
    // The position is left over from the last case, whose translation is (3, 4).
    EXPECT_EQ(transform.position.get(), QPointF(3, 4));
    EXPECT_EQ(document.undo_stack().count(), 0);

    // Translation, rotation and scale without shear can be rebuilt exactly but for rounding; the
    // tolerance of 1e-5 allows for rotation and scale being stored as floats.
    QTransform general = QTransform().translate(7, -3).rotate(40).scale(2, 0.5);
    transform.set_transform_matrix(general);
    QTransform back = transform.transform_matrix(transform.time());
    for ( QPointF p : {QPointF(1, 0), QPointF(0, 1), QPointF(3, -2)} )
        expect_near(back.map(p), general.map(p), 1e-5);
}

TEST_F(TransformTest, AutoOrient)
{
    transform.position.set_keyframe(0, QPointF(0, 0));
    transform.position.set_keyframe(10, QPointF(0, 10));
    QTransform m = transform.transform_matrix(5, true);
    QPointF p = transform.position.get_at(5);
    // The motion goes straight along y, so the matrix turns by 90 degrees and (1, 0) becomes (0,
    // 1). Subtracting the position leaves only that turn.
    expect_near(m.map(QPointF(1, 0)) - p, {0, 1}, 1e-9);

    Transform single(&document);
    single.position.set_keyframe(0, QPointF(3, 3));
    // A single keyframe gives no motion, so asking for auto-orient must not change the matrix.
    EXPECT_EQ(single.transform_matrix(5, true), single.transform_matrix(5, false));
}

TEST_F(TransformTest, CopyTakesKeyframes)
{
    Transform other(&document);
    other.rotation.set_keyframe(0, 10.f);
    other.rotation.set_keyframe(10, 20.f);
    other.position.set(QPointF(4, 4));
    transform.copy(&other);
    EXPECT_EQ(transform.rotation.keyframe_count(), 2);
    EXPECT_EQ(transform.position.get(), QPointF(4, 4));
    auto clone = other.clone_covariant();
    EXPECT_EQ(clone->rotation.keyframe_count(), 2);
}

TEST(AnimationContainer, RangeChecks)
{
    Document document;
    AnimationContainer range(&document);
    EXPECT_EQ(range.first_frame.get(), 0);
    EXPECT_EQ(range.last_frame.get(), -1);
    EXPECT_EQ(range.duration(), -1);
    // The default range runs from 0 to -1, and no time is both at least 0 and below -1.
    EXPECT_FALSE(range.time_visible(0));

    EXPECT_TRUE(range.last_frame.set(60));
    // The end must be strictly greater than the start, so 60 is refused as well as 70.
    EXPECT_FALSE(range.first_frame.set(60));
    EXPECT_FALSE(range.first_frame.set(70));
    EXPECT_FALSE(range.last_frame.set(0));
    EXPECT_TRUE(range.time_visible(59.9));
    // The end is exclusive: 59.9 is still visible, 60 is not.
    EXPECT_FALSE(range.time_visible(60));
    // Validation looks at the truncated frame: -0.5 truncates to zero and passes, yet the value is
    // stored unrounded.
    EXPECT_TRUE(range.first_frame.set(-0.5f));
    EXPECT_EQ(range.first_frame.get(), -0.5f);
    EXPECT_EQ(range.type_name_human(), "Animation Timing");
}

TEST(AnimationContainer, VisibilitySignals)
{
    Document document;
    AnimationContainer range(&document);
    range.last_frame.set(60);
    range.set_time(10);
    // The spies are created after the setup, because setting last_frame emits time_visible_changed
    // too.
    QSignalSpy visible(&range, &AnimationContainer::time_visible_changed);
    QSignalSpy invalidated(&document, &Document::graphics_invalidated);
    // Frames 10 and 20 both lie inside 0 to 60, so nothing is emitted until the time leaves the
    // range at 70.
    range.set_time(20);
    EXPECT_EQ(visible.count(), 0);
    range.set_time(70);
    ASSERT_EQ(visible.count(), 1);
    EXPECT_FALSE(visible[0][0].toBool());
    EXPECT_GE(invalidated.count(), 1);
}

TEST(AnimationContainer, StretchKeepsRange)
{
    Document document;
    AnimationContainer range(&document);
    range.last_frame.set(60);
    range.stretch_time(2);
    EXPECT_EQ(range.last_frame.get(), 120);

    AnimationContainer open(&document);
    open.stretch_time(2);
    // Doubling -1 gives -2, which validation refuses as negative, so the mark for an open end
    // survives.
    EXPECT_EQ(open.last_frame.get(), -1);

    // Both ends move whatever the order of their checks.
    AnimationContainer inner(&document);
    inner.last_frame.set(20);
    inner.first_frame.set(10);
    // The end has to become 40 before the start becomes 20; the other way round, a start of 20
    // would meet the old end of 20 and be refused.
    inner.stretch_time(2);
    EXPECT_EQ(inner.first_frame.get(), 20);
    EXPECT_EQ(inner.last_frame.get(), 40);
    // Here the start must move first: an end of 10 would be refused while the start is still 20.
    inner.stretch_time(0.25);
    EXPECT_EQ(inner.first_frame.get(), 5);
    EXPECT_EQ(inner.last_frame.get(), 10);
}

TEST(StretchableTime, LocalTime)
{
    Document document;
    StretchableTime timing(&document);
    timing.start_time.set(10);
    timing.stretch.set(2);
    // (30 - 10) / 2 is 10, and back again 10 * 2 + 10 is 30.
    EXPECT_FLOAT_EQ(timing.time_to_local(30), 10);
    EXPECT_FLOAT_EQ(timing.time_from_local(10), 30);
    timing.stretch.set(-1);
    EXPECT_FLOAT_EQ(timing.time_to_local(20), -10);
    EXPECT_TRUE(timing.stretch.set(0));
    EXPECT_FLOAT_EQ(timing.time_to_local(30), 0);
    EXPECT_FALSE(timing.validate_stretch(0));
    EXPECT_TRUE(timing.stretch.traits().has(PropertyTraits::Percent));

    MaskSettings mask(&document);
    EXPECT_EQ(mask.mask.get(), MaskSettings::NoMask);
    EXPECT_TRUE(mask.set("mask", QVariant::fromValue(MaskSettings::Alpha)));
    EXPECT_EQ(mask.mask.get(), MaskSettings::Alpha);
}

TEST_F(AnimationTest, StretchTimeCommand)
{
    holder.number.set_keyframe(10, 0.f);
    holder.number.set_keyframe(20, 10.f);
    document.set_current_time(15);
    holder.set_time(15);
    stack().push(new StretchTimeCommand<Object>(&holder, 2));
    EXPECT_EQ(stack().text(0), "Stretch Time");
    EXPECT_EQ(holder.number.keyframe(0)->time(), 20);
    EXPECT_EQ(holder.number.keyframe(1)->time(), 40);
    // The holder's time is still 15, now before the first keyframe at 20, so the value is that
    // keyframe's 0. After the undo, 15 is halfway between the keyframes again and gives 5.
    EXPECT_FLOAT_EQ(holder.number.get(), 0);
    stack().undo();
    EXPECT_EQ(holder.number.keyframe(0)->time(), 10);
    EXPECT_EQ(holder.number.keyframe(1)->time(), 20);
    EXPECT_FLOAT_EQ(holder.number.get(), 5);

    // Factors that cannot be undone leave no step and change nothing.
    stack().redo();
    for ( double bad : {0.0, -2.0, double(NAN)} )
        stack().push(new StretchTimeCommand<Object>(&holder, bad));
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(holder.number.keyframe(1)->time(), 40);
}

TEST_F(AnimationTest, StretchDocumentRoundTrips)
{
    holder.number.set_keyframe(10, 0.f);
    holder.number.set_keyframe(30, 10.f);
    stack().push(new StretchTimeCommand<Object>(&holder, 0.5));
    EXPECT_EQ(holder.number.keyframe(1)->time(), 15);
    stack().undo();
    EXPECT_NEAR(holder.number.keyframe(1)->time(), 30, 1e-12);
    // This command is a local variable driven by hand; an undo stack would take ownership and
    // delete it.
    StretchTimeCommand<Document> whole(&document, 2);
    whole.redo();
    whole.undo();
    EXPECT_EQ(document.current_time(), 0);
}
