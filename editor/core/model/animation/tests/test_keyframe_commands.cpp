/*
 * Drives the undoable keyframe commands through a document's undo stack and compares a property
 * before and after undo and redo. CommandTest prepares two animated properties with uneven easing
 * and tangents, and its round_trip() takes Snapshots around a push, an undo and a redo, then
 * leaves the command undone so that calls can follow one another from the same state. Tests on
 * AnimationTest build their own state and cover recording, merging, titles and the property
 * methods that push commands themselves. Pushing hands ownership to the stack and runs redo at
 * once, so no test applies or deletes a command by hand.
 */
#include "editor/core/command/animation_commands.hpp"
#include "editor/core/command/keyframe_commands.hpp"
#include "fixtures.hpp"

#include <set>

#include <QCoreApplication>
#include <QTranslator>

using namespace kelvane::model;
using namespace kelvane::model::test;
using namespace kelvane::command;
using D = KeyframeTransition::Descriptive;

namespace {

/// Everything observable of an animated property.
struct Snapshot
{
    // Copies the data of one keyframe instead of pointing at it, because commands may remove or
    // replace the keyframe objects between two snapshots.
    struct Kf
    {
        double time;
        QVariant value;
        KeyframeTransition transition;
        bool operator==(const Kf&) const = default;
    };

    // Reads the current value and its mismatch flag as well as the keyframes, so an undo that
    // repairs the keyframe list but leaves a wrong current value still fails the comparison.
    explicit Snapshot(const AnimatableBase& prop)
        : value(prop.value()), mismatch(prop.value_mismatch())
    {
        for ( int i = 0; i < prop.keyframe_count(); i++ )
            keyframes.push_back({prop.keyframe(i)->time(), prop.keyframe(i)->value(),
                                 prop.keyframe(i)->transition()});
    }

    bool operator==(const Snapshot&) const = default;

    // Used in failure messages. A keyframe prints as time, value, the before handle, the after
    // handle and the hold flag, in that order.
    std::string text() const
    {
        QString out = QStringLiteral("value %1 mismatch %2;").arg(describe(value)).arg(mismatch);
        for ( const auto& kf : keyframes )
            out += QStringLiteral(" [%1 %2 %3,%4 %5,%6 %7]")
                       .arg(kf.time)
                       .arg(describe(kf.value))
                       .arg(kf.transition.before().x())
                       .arg(kf.transition.before().y())
                       .arg(kf.transition.after().x())
                       .arg(kf.transition.after().y())
                       .arg(kf.transition.hold());
        return out.toStdString();
    }

    // Spells out point types by hand because QVariant::toString() yields an empty string for them,
    // which would hide the differing coordinates in a failure message.
    static QString describe(const QVariant& v)
    {
        if ( v.metaType() == QMetaType::fromType<Point>() )
        {
            auto p = v.value<Point>();
            return QStringLiteral("(%1,%2 in %3,%4 out %5,%6)")
                .arg(p.pos.x())
                .arg(p.pos.y())
                .arg(p.tan_in.x())
                .arg(p.tan_in.y())
                .arg(p.tan_out.x())
                .arg(p.tan_out.y());
        }
        if ( v.metaType() == QMetaType::fromType<QPointF>() )
            return QStringLiteral("(%1,%2)").arg(v.toPointF().x()).arg(v.toPointF().y());
        return v.toString();
    }

    QVariant value;
    bool mismatch;
    std::vector<Kf> keyframes;
};

} // namespace

class CommandTest : public AnimationTest
{
protected:
    // The time goes to 10 last, strictly between the keyframes at 0 and 60, so the current value
    // comes from interpolation and not from a stored keyframe. The tangents are not mirrored
    // around their points: the first point has (-1,0) going in and (0,9) going out, so a lost or
    // swapped tangent shows.
    void SetUp() override
    {
        holder.number.set_keyframe(0, 0.f)->set_transition(KeyframeTransition(D::Ease));
        holder.number.set_keyframe(60, 60.f)->set_transition(KeyframeTransition(D::Fast));
        holder.position.set_keyframe(
            0, QVariant::fromValue(Point(QPointF(0, 0), QPointF(-1, 0), QPointF(0, 9))));
        holder.position.set_keyframe(
            60, QVariant::fromValue(Point(QPointF(60, 0), QPointF(60, 9), QPointF(61, 0))));
        holder.set_time(10);
    }

    /// Pushes the command, undoes and redoes it, and checks that undo restores the state.
    void round_trip(AnimatableBase& prop, QUndoCommand* command)
    {
        Snapshot before(prop);
        // The stack must hold no applied command that this one could merge into: a merge deletes
        // the pushed command, and its text is still read below.
        stack().push(command);
        Snapshot after(prop);
        stack().undo();
        EXPECT_TRUE(Snapshot(prop) == before) << command->text().toStdString() << "\n"
                                              << Snapshot(prop).text() << "\n"
                                              << before.text();
        stack().redo();
        EXPECT_TRUE(Snapshot(prop) == after) << command->text().toStdString() << "\n"
                                             << Snapshot(prop).text() << "\n"
                                             << after.text();
        // Ending undone puts the property back in its first state, and the next push drops this
        // command from the stack.
        stack().undo();
    }
};

TEST_F(CommandTest, SetKeyframeSplitsEasing)
{
    // Time 30 is halfway from 0 to 60, so the Ease span is cut at 0.5. The left part stays on
    // keyframe 0 and the right part goes to the new keyframe 1, since a transition belongs to the
    // keyframe that starts its span.
    Snapshot before(holder.number);
    stack().push(new SetKeyframe(&holder.number, 30, 10.f, true));
    EXPECT_EQ(stack().text(0), "Update number keyframe at 30");
    ASSERT_EQ(holder.number.keyframe_count(), 3);
    auto [left, right] = KeyframeTransition(D::Ease).split(0.5);
    EXPECT_EQ(holder.number.keyframe(0)->transition(), left);
    EXPECT_EQ(holder.number.keyframe(1)->transition(), right);
    stack().undo();
    EXPECT_TRUE(Snapshot(holder.number) == before) << Snapshot(holder.number).text() << "\n"
                                                   << before.text();
}

TEST_F(CommandTest, SetKeyframeUpdatesInPlace)
{
    // A keyframe already sits at 60, so the command rewrites it and the count stays at 2.
    round_trip(holder.number, new SetKeyframe(&holder.number, 60, 5.f, true));
    stack().push(new SetKeyframe(&holder.number, 60, 5.f, true));
    EXPECT_EQ(holder.number.keyframe_count(), 2);
    // Time 90 lies after the last keyframe, so there is no span to cut and the Fast transition of
    // the keyframe at 60 has to survive unchanged.
    stack().push(new SetKeyframe(&holder.number, 90, 5.f, true));
    EXPECT_EQ(holder.number.keyframe(1)->transition(), KeyframeTransition(D::Fast));
}

// The last argument forces a second keyframe at time 60 instead of an update, which gives three.
// Undo then has to tell two keyframes of equal time apart: removing the wrong one would leave the
// value 99 where 60 with its Fast transition is expected.
TEST_F(CommandTest, ForcedInsertionUndoKeepsTheOldKeyframe)
{
    holder.set_time(60);
    Snapshot before(holder.number);
    stack().push(new SetKeyframe(&holder.number, 60, 99.f, true, true));
    ASSERT_EQ(holder.number.keyframe_count(), 3);
    stack().undo();
    ASSERT_EQ(holder.number.keyframe_count(), 2);
    EXPECT_FLOAT_EQ(holder.number.keyframe(1)->get(), 60);
    EXPECT_EQ(holder.number.keyframe(1)->transition(), KeyframeTransition(D::Fast));
    EXPECT_TRUE(Snapshot(holder.number) == before);
}

// The property holds a plain 7 before its first keyframe brings in 3. Removing that keyframe on
// undo is not enough, as the value must go back to 7 too.
TEST_F(CommandTest, FirstKeyframeUndoRestoresStaticValue)
{
    holder.count.set(7);
    round_trip(holder.count, new SetKeyframe(&holder.count, 0, 3, true));
    EXPECT_EQ(holder.count.get(), 7);
}

TEST_F(CommandTest, PositionKeyframeUndoRestoresTangents)
{
    // The four round trips cover a rewrite with explicit tangents, an insertion at 30 from a bare
    // QPointF, a removal and a full clear. Since round_trip() undoes its command, they all start
    // from the tangents given in SetUp().
    round_trip(holder.position,
               new SetKeyframe(
                   &holder.position, 60,
                   QVariant::fromValue(Point(QPointF(5, 5), QPointF(1, 2), QPointF(3, 4))), true));
    round_trip(holder.position,
               new SetKeyframe(&holder.position, 30, QVariant::fromValue(QPointF(7, 7)), true));
    round_trip(holder.position, new RemoveKeyframeIndex(&holder.position, 1));
    round_trip(holder.position,
               new RemoveAllKeyframes(&holder.position, QVariant::fromValue(QPointF(3, 3))));
}

TEST_F(CommandTest, EveryCommandUndoesExactly)
{
    // Set directly and not through a command, so the stack stays empty and this third keyframe is
    // part of the state that undo must return to.
    holder.number.set_keyframe(30, 20.f)->set_transition(KeyframeTransition(D::Overshoot));
    round_trip(holder.number, new RemoveKeyframeIndex(&holder.number, 1));
    round_trip(holder.number, new RemoveKeyframeIndex(&holder.number, 0));
    round_trip(holder.number, new RemoveKeyframeTime(&holder.number, 30));
    round_trip(holder.number, new RemoveAllKeyframes(&holder.number, 4.f));
    // Moving 0 to 45 jumps over the keyframe at 30, so the order of the list changes and undo has
    // to reverse that as well as the time.
    round_trip(holder.number, new MoveKeyframe(&holder.number, 0, 45));
    round_trip(holder.number,
               new SetKeyframeTransition(&holder.number, 1, KeyframeTransition(D::Hold)));
    round_trip(holder.number,
               new SetKeyframeTransition(&holder.number, 1, D::Custom, QPointF(0.2, 0.7), true));
    // Writes 33 over the animated value without touching a keyframe. The two commands that follow
    // must bring back this overwritten value on undo, not the one the curve gives at time 10.
    holder.number.set(33);
    round_trip(holder.number, new RemoveAllKeyframes(&holder.number, 4.f));
    round_trip(holder.number, new SetMultipleAnimated(&holder.number, 12.f, true));
}

// When a middle keyframe goes, its two spans become one. The joined span leaves as keyframe 0 did,
// with the before handle of Ease, and arrives as the removed keyframe did, with the after handle
// (0.9, 0.1).
TEST_F(CommandTest, RemoveMiddleKeyframeHandsOverArrival)
{
    holder.number.set_keyframe(30, 20.f)->set_transition(
        KeyframeTransition({0.5, 0.5}, {0.9, 0.1}));
    stack().push(new RemoveKeyframeIndex(&holder.number, 1));
    EXPECT_EQ(stack().text(0), "Remove number keyframe 1");
    ASSERT_EQ(holder.number.keyframe_count(), 2);
    EXPECT_EQ(holder.number.keyframe(0)->transition().before(),
              KeyframeTransition(D::Ease).before());
    EXPECT_EQ(holder.number.keyframe(0)->transition().after(), QPointF(0.9, 0.1));
}

// The keyframes are at 0 and 60, so time 30 matches neither, and no nearby keyframe is taken
// instead. The command still lands on the stack with its title, and both its redo and its undo
// must leave the property alone.
TEST_F(CommandTest, RemoveByTimeNeedsExactTime)
{
    Snapshot before(holder.number);
    stack().push(new RemoveKeyframeTime(&holder.number, 30));
    EXPECT_EQ(stack().text(0), "Remove number keyframe at 30");
    EXPECT_TRUE(Snapshot(holder.number) == before);
    stack().undo();
    EXPECT_TRUE(Snapshot(holder.number) == before);
    // An index that names no keyframe is refused the same way.
    stack().push(new RemoveKeyframeIndex(&holder.number, 5));
    stack().undo();
    EXPECT_TRUE(Snapshot(holder.number) == before);
}

TEST_F(CommandTest, MoveKeyframeReportsIndex)
{
    // The pointer stays usable after the push because the stack keeps the command. Going from 0 to
    // 90 passes the keyframe at 60, so the moved keyframe ends at index 1, and undo brings it back
    // to index 0.
    auto move = new MoveKeyframe(&holder.number, 0, 90);
    stack().push(move);
    EXPECT_EQ(move->redo_index(), 1);
    EXPECT_EQ(holder.number.keyframe(1)->time(), 90);
    stack().undo();
    EXPECT_EQ(holder.number.keyframe(0)->time(), 0);
}

// The two edits at 20 become one undo step and the edit at 40 starts another, which makes two
// commands. The keyframes are then at 0, 20, 40 and 60.
TEST_F(CommandTest, SetKeyframeMergesOnlyAtTheSameTime)
{
    stack().push(new SetKeyframe(&holder.number, 20, 1.f, false));
    stack().push(new SetKeyframe(&holder.number, 20, 2.f, false));
    stack().push(new SetKeyframe(&holder.number, 40, 3.f, true));
    EXPECT_EQ(stack().count(), 2);
    EXPECT_EQ(holder.number.keyframe_count(), 4);
}

// SetMultipleAnimated

TEST_F(AnimationTest, RecordingAddsZeroKeyframe)
{
    // Recording at time 30 on a property without keyframes creates two: the first keeps the old
    // value 5 and the second holds the new 9. One undo removes both and returns the static 5.
    document.set_record_to_keyframe(true);
    holder.set_time(30);
    holder.number.set(5);
    EXPECT_EQ(SetMultipleAnimated::auto_name(&holder.number), "Add keyframe for number at 30");
    holder.number.set_undoable(9.f);
    EXPECT_EQ(stack().text(0), "Update number");
    ASSERT_EQ(holder.number.keyframe_count(), 2);
    EXPECT_FLOAT_EQ(holder.number.keyframe(0)->get(), 5);
    EXPECT_FLOAT_EQ(holder.number.keyframe(1)->get(), 9);
    // The same time now has a keyframe, so the title changes from adding to updating.
    EXPECT_EQ(SetMultipleAnimated::auto_name(&holder.number), "Update number at 30");
    stack().undo();
    EXPECT_EQ(holder.number.keyframe_count(), 0);
    EXPECT_FLOAT_EQ(holder.number.get(), 5);

    // At time 0 the starting keyframe and the edited one would coincide, so a single keyframe is
    // created.
    holder.set_time(0);
    holder.number.set_undoable(2.f);
    EXPECT_EQ(holder.number.keyframe_count(), 1);
    stack().undo();
    EXPECT_EQ(holder.number.keyframe_count(), 0);
}

TEST_F(AnimationTest, NotRecordingAfterTimeMovedChangesNothing)
{
    holder.number.set_keyframe(0, 0.f);
    holder.number.set_keyframe(10, 10.f);
    holder.set_time(5);
    EXPECT_EQ(SetMultipleAnimated::auto_name(&holder.number), "Update number");
    // Built at time 5 but pushed at time 6. The 50 must not be written at a time it was not meant
    // for, so the property keeps 6, the linear value between 0 at time 0 and 10 at time 10.
    auto command = new SetMultipleAnimated(&holder.number, 50.f, true);
    holder.set_time(6);
    stack().push(command);
    EXPECT_FLOAT_EQ(holder.number.get(), 6);
    EXPECT_FALSE(holder.number.value_mismatch());
}

TEST_F(AnimationTest, MultipleAnimatedLayoutAndMerging)
{
    Property<int> plain(&holder, QStringLiteral("plain"), 1);
    // A command made from a title alone starts empty and gathers properties one by one. One undo
    // then restores them together: plain to 1 and number to 0.
    auto command = new SetMultipleAnimated(QStringLiteral("Both"), true);
    EXPECT_TRUE(command->empty());
    command->push_property_not_animated(&plain, 2);
    command->push_property(&holder.number, 3.f);
    EXPECT_FALSE(command->empty());
    stack().push(command);
    EXPECT_EQ(plain.get(), 2);
    EXPECT_FLOAT_EQ(holder.number.get(), 3);
    stack().undo();
    EXPECT_EQ(plain.get(), 1);
    EXPECT_FLOAT_EQ(holder.number.get(), 0);

    // The first push drops the undone command above, and the three edits then merge, so the count
    // is 1. The committed third edit still joins the run before it; undo goes straight to 0 and
    // redo straight to 3.
    holder.number.set_undoable(1.f, false);
    holder.number.set_undoable(2.f, false);
    holder.number.set_undoable(3.f, true);
    EXPECT_EQ(stack().count(), 1);
    stack().undo();
    EXPECT_FLOAT_EQ(holder.number.get(), 0);
    stack().redo();
    EXPECT_FLOAT_EQ(holder.number.get(), 3);
}

TEST_F(AnimationTest, PositionBezierMerges)
{
    auto& pos = holder.position;
    pos.set_keyframe(0, QPointF(0, 0));
    pos.set_keyframe(10, QPointF(10, 0));
    // Kept as a copy to compare with after undo. The three path edits merge into one step, so undo
    // must skip the paths in between and redo must apply the last one, whose second point (6,6)
    // lands on keyframe 1.
    Bezier original = pos.bezier();
    stack().push(new SetPositionBezier(&pos, path_of({{1, 1}, {2, 2}}), false));
    stack().push(new SetPositionBezier(&pos, path_of({{3, 3}, {4, 4}}), false));
    stack().push(new SetPositionBezier(&pos, path_of({{5, 5}, {6, 6}}), true));
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), "Update animation path");
    stack().undo();
    EXPECT_EQ(pos.bezier().points(), original.points());
    stack().redo();
    EXPECT_EQ(pos.keyframe(1)->get(), QPointF(6, 6));
}

// A holder without a document has no undo stack to push on. set_undoable() reports this with
// false, while the other calls have to return quietly without changing anything.
TEST_F(AnimationTest, UndoableEditsWithoutDocumentAreRefused)
{
    Holder orphan(nullptr);
    EXPECT_FALSE(orphan.number.set_undoable(3.f));
    orphan.number.clear_keyframes_undoable();
    orphan.number.add_smooth_keyframe_undoable(3, 1.f);
    orphan.shape.remove_point(0);
    orphan.position.remove_points({0});
    EXPECT_EQ(orphan.number.keyframe_count(), 0);
}

TEST_F(AnimationTest, ClearKeyframesUndoableKeepsCurrentValue)
{
    holder.number.set_keyframe(0, 0.f);
    holder.number.set_keyframe(10, 10.f);
    holder.set_time(5);
    // An empty QVariant asks to keep the current value, which at time 5 is halfway from 0 to 10,
    // hence 5.
    holder.number.clear_keyframes_undoable(QVariant());
    EXPECT_EQ(stack().text(0), "Remove animations from number");
    EXPECT_EQ(holder.number.keyframe_count(), 0);
    EXPECT_FLOAT_EQ(holder.number.get(), 5);
    stack().undo();
    EXPECT_EQ(holder.number.keyframe_count(), 2);
}

TEST_F(AnimationTest, AddSmoothKeyframeSplitsEasing)
{
    holder.number.set_keyframe(0, 0.f)->set_transition(KeyframeTransition(D::Ease));
    holder.number.set_keyframe(10, 10.f);
    // Samples the curve at 101 times from 0 to 10 before the edit. The added keyframe takes its
    // value from the curve, because the QVariant is empty, and splits the easing, so the same
    // samples must come out again within 1e-4.
    std::vector<float> expected;
    for ( int i = 0; i <= 100; i++ )
        expected.push_back(holder.number.get_at_impl(i / 10.0).second);
    holder.set_time(3);
    holder.number.add_smooth_keyframe_undoable(3, QVariant());
    ASSERT_EQ(holder.number.keyframe_count(), 3);
    for ( int i = 0; i <= 100; i++ )
        EXPECT_NEAR(holder.number.get_at_impl(i / 10.0).second, expected[i], 1e-4);
}

TEST_F(CommandTest, RecordedEditsUndoExactly)
{
    // While recording, the edit at time 10 inserts a keyframe between two others and the edit at
    // 60 rewrites the existing one, so undo is tested on both paths.
    document.set_record_to_keyframe(true);
    round_trip(holder.number, new SetMultipleAnimated(&holder.number, 42.f, true));
    holder.set_time(60);
    round_trip(holder.number, new SetMultipleAnimated(&holder.number, 42.f, true));
    // A value written over the animation does not leak into the keyframe on undo.
    holder.number.set(1000);
    round_trip(holder.number, new SetMultipleAnimated(&holder.number, 42.f, true));
    EXPECT_FLOAT_EQ(holder.number.keyframe(1)->get(), 60);
    holder.set_time(10);
    round_trip(holder.position, new SetMultipleAnimated(&holder.position, QPointF(3, 3), true));
}

// A keyframe at the current time gives the title with "at" even when not recording. Without one,
// recording announces a new keyframe, and otherwise the title carries no time. The time prints
// without padding, as 5 or 2.5.
TEST_F(AnimationTest, AutoNameTable)
{
    struct Case
    {
        bool keyframes;
        double time;
        bool recording;
        const char* title;
    };
    const Case cases[] = {
        {true, 5, true, "Add keyframe for number at 5"},
        {true, 10, false, "Update number at 10"},
        {true, 5, false, "Update number"},
        {false, 2.5, true, "Add keyframe for number at 2.5"},
        {false, 5, false, "Update number"},
    };
    for ( const Case& c : cases )
    {
        // The cases share one property, so keyframes from the case before are cleared first.
        holder.number.clear_keyframes();
        if ( c.keyframes )
        {
            holder.number.set_keyframe(0, 0.f);
            holder.number.set_keyframe(10, 1.f);
        }
        holder.set_time(c.time);
        document.set_record_to_keyframe(c.recording);
        EXPECT_EQ(SetMultipleAnimated::auto_name(&holder.number), c.title);
    }
}

// The point counts for the Custom kind alone, and the flag picks the handle to change. Expected
// values come from the same setters, so the x of 1.4, outside the unit range, is treated alike on
// both sides.
TEST_F(CommandTest, TransitionByKind)
{
    struct Case
    {
        D kind;
        QPointF point;
        bool before_side;
        KeyframeTransition expected;
    };
    KeyframeTransition ease(D::Ease);
    KeyframeTransition custom_before = ease;
    custom_before.set_before(QPointF(0.4, 0.9));
    KeyframeTransition custom_after = ease;
    custom_after.set_after(QPointF(1.4, 0.1));
    KeyframeTransition fast_after = ease;
    fast_after.set_after_descriptive(D::Fast);
    KeyframeTransition held = ease;
    held.set_hold(true);
    const Case cases[] = {
        {D::Custom, {0.4, 0.9}, true, custom_before},
        {D::Custom, {1.4, 0.1}, false, custom_after},
        {D::Fast, {}, false, fast_after},
        {D::Hold, {}, true, held},
    };
    for ( const Case& c : cases )
    {
        auto command = new SetKeyframeTransition(&holder.number, 0, c.kind, c.point, c.before_side);
        EXPECT_EQ(command->text(), "Update keyframe transition");
        stack().push(command);
        EXPECT_EQ(holder.number.keyframe(0)->transition(), c.expected);
        EXPECT_EQ(holder.number.keyframe(0)->transition().hold(), c.expected.hold());
        // Returns keyframe 0 to Ease, on which the next case's expected transition is built.
        stack().undo();
        EXPECT_EQ(holder.number.keyframe(0)->transition(), ease);
    }
}

/// Keyframes changed behind the commands' back (by a script, say) are checked again at undo
/// and redo: a command whose keyframe is gone changes nothing instead of calling through null.
TEST_F(CommandTest, IndexCommandsRecheckTheirKeyframesAtUndoAndRedo)
{
    // An insertion between two keyframes, undone after the list was emptied.
    stack().push(new SetKeyframe(&holder.number, 45, 3.f, true));
    holder.number.clear_keyframes();
    stack().undo();
    EXPECT_EQ(holder.number.keyframe_count(), 0);
    stack().redo();
    EXPECT_EQ(holder.number.keyframe_count(), 1);

    // A removal redone after the list changed: the keyframe at its index is another one.
    holder.number.clear_keyframes();
    holder.number.set_keyframe(0, 0.f);
    holder.number.set_keyframe(30, 20.f);
    holder.number.set_keyframe(60, 60.f);
    stack().push(new RemoveKeyframeIndex(&holder.number, 1));
    stack().undo();
    holder.number.clear_keyframes();
    holder.number.set_keyframe(5, 1.f);
    holder.number.set_keyframe(8, 2.f);
    // Index 1 exists again but now names the keyframe at 8, not the removed one at 30. Checking
    // the index alone would delete it; the count of 2 shows that it stays.
    stack().redo();
    EXPECT_EQ(holder.number.keyframe_count(), 2);

    // A move undone after its keyframe went away.
    stack().push(new MoveKeyframe(&holder.number, 0, 90));
    holder.number.clear_keyframes();
    holder.number.set_keyframe(7, 1.f);
    stack().undo();
    EXPECT_EQ(holder.number.keyframe(0)->time(), 7);
}

namespace {

/// Records the context of every translation asked for while it is installed.
class ContextRecorder : public QTranslator
{
public:
    ContextRecorder() { QCoreApplication::installTranslator(this); }
    ~ContextRecorder() override { QCoreApplication::removeTranslator(this); }

    // Returning a null string tells Qt that this translator has no answer, so the lookup goes on
    // and the titles keep their source text. The method is const in QTranslator, which is why the
    // set is mutable.
    QString translate(const char* context, const char* source, const char* = nullptr,
                      int = -1) const override
    {
        contexts.insert(QString::fromLatin1(context) + ": " + QString::fromLatin1(source));
        return {};
    }

    mutable std::set<QString> contexts;
};

} // namespace

TEST_F(CommandTest, CommandTitlesAreTranslatedInTheObjectContext)
{
    // Translators need an application object.
    static int argc = 1;
    // QCoreApplication keeps referring to argc and argv for its whole life, so they are static,
    // and the name is a writable array because argv takes char pointers.
    static char name[] = "kv_animation_tests";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    if ( !QCoreApplication::instance() )
        app = std::make_unique<QCoreApplication>(argc, argv);
    // Declared after the application so that it is destroyed first, as removing a translator needs
    // the application to exist.
    ContextRecorder recorder;
    holder.number.set_keyframe(30, 20.f);
    // Nothing is undone here, so each command works on the list left by the one before. For
    // example, removing index 1 takes the keyframe at 30, and removing time 60 then leaves 0 and
    // 45.
    stack().push(new SetKeyframe(&holder.number, 45, 3.f, true));
    stack().push(new RemoveKeyframeIndex(&holder.number, 1));
    stack().push(new RemoveKeyframeTime(&holder.number, 60));
    stack().push(new MoveKeyframe(&holder.number, 0, 5));
    stack().push(new SetKeyframeTransition(&holder.number, 0, KeyframeTransition(D::Hold)));
    stack().push(new RemoveAllKeyframes(&holder.number, 4.f));
    stack().push(new SetMultipleAnimated(&holder.number, 12.f, true));
    stack().push(new StretchTimeCommand(&document, 2));
    // Without this check the loop would pass with nothing recorded.
    ASSERT_FALSE(recorder.contexts.empty());
    for ( const QString& entry : recorder.contexts )
        EXPECT_TRUE(entry.startsWith("QObject: ")) << entry.toStdString();
}
