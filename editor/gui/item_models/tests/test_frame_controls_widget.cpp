/*
 * Drives the playback controls through direct calls, mouse clicks on child buttons and hand-sent
 * timer events, with time supplied by the fixture so that no test has to wait. The widget reads
 * the fixture's clock when play starts and again on a tick, and works out its frame from the time
 * between the two. A test therefore sets the time, plays, sets a later time and ticks. Results are
 * read from the spin box, the checked state of the buttons and signal spies.
 */
#include <QCoreApplication>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimerEvent>
#include <QToolButton>
#include <gtest/gtest.h>

#include "editor/gui/item_models/frame_controls_widget.hpp"

using kelvane::gui::FrameControlsWidget;
using namespace std::chrono;

class FrameControlsTest : public testing::Test
{
protected:
    FrameControlsTest()
    {
        controls.set_clock([this] { return now; });
        controls.set_range(0, 60);
    }

    /// One playback tick, at the clock's current time.
    void tick()
    {
        QTimerEvent event(1);
        QCoreApplication::sendEvent(&controls, &event);
    }

    void at_seconds(double seconds)
    {
        // The cast drops fractions of a clock tick, so 58.0 / 60 can arrive slightly short of 58
        // whole frames; playback is still expected to show 58.
        now = steady_clock::time_point{} +
              duration_cast<steady_clock::duration>(duration<double>(seconds));
    }

    int frame() const { return box()->value(); }
    QSpinBox* box() const { return controls.findChild<QSpinBox*>("spin_frame"); }
    QToolButton* button(const char* name) const { return controls.findChild<QToolButton*>(name); }

    steady_clock::time_point now{};
    FrameControlsWidget controls;
};

TEST_F(FrameControlsTest, RangesTakeAnExclusiveEnd)
{
    QSignalSpy min(&controls, &FrameControlsWidget::min_changed);
    QSignalSpy max(&controls, &FrameControlsWidget::max_changed);
    // Moved off the first frame so that the return to 0 shows set_range resetting it, even though
    // the range itself stays the same.
    controls.set_frame(30);
    controls.set_range(0, 60);
    EXPECT_EQ(box()->minimum(), 0);
    EXPECT_EQ(box()->maximum(), 59);
    EXPECT_EQ(frame(), 0);
    EXPECT_EQ(min.takeFirst()[0].toInt(), 0);
    EXPECT_EQ(max.takeFirst()[0].toInt(), 59);

    controls.set_max(40);
    int last = max.takeFirst()[0].toInt();
    EXPECT_EQ(last, 39);
    // The signal carries the last frame while set_max takes an end one past it, so feeding the
    // reported 39 back shrinks the range again, to 38.
    controls.set_max(last);
    EXPECT_EQ(box()->maximum(), 38);
}

TEST_F(FrameControlsTest, SteppingWrapsOnlyWithLoop)
{
    struct Case
    {
        bool loop;
        int start;
        bool next;
        int expected;
    };
    const Case cases[] = {
        {false, 59, true, 59}, {true, 59, true, 0},   {false, 0, false, 0},
        {true, 0, false, 59},  {false, 10, true, 11}, {true, 10, false, 9},
    };
    QSignalSpy selected(&controls, &FrameControlsWidget::frame_selected);
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.start);
        controls.set_loop(c.loop);
        controls.set_frame(c.start);
        if ( c.next )
            controls.go_next();
        else
            controls.go_prev();
        EXPECT_EQ(frame(), c.expected);
    }
    controls.go_last();
    EXPECT_EQ(selected.last()[0].toInt(), 59);
    QTest::mouseClick(button("button_first"), Qt::LeftButton);
    EXPECT_EQ(selected.last()[0].toInt(), 0);
}

TEST_F(FrameControlsTest, PlaybackFollowsTheClock)
{
    struct Case
    {
        bool loop;
        double seconds;
        int frame;
        bool playing;
    };
    const Case cases[] = {
        {true, 1.0, 1, true}, // 60 frames modulo 59
        {true, 0.5, 30, true},  {false, 0.5, 30, true}, {false, 58.0 / 60, 58, true},
        {false, 1.0, 0, false}, // past the end of the range: stop and rewind
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.seconds);
        controls.set_loop(c.loop);
        // Time goes back to zero before play records it as the start. The frames expected are then
        // seconds times 60, such as 0.5 * 60 = 30, whatever frame the previous case ended on.
        at_seconds(0);
        QSignalSpy stopped(&controls, &FrameControlsWidget::play_stopped);
        controls.play();
        EXPECT_TRUE(button("button_play")->isChecked());
        at_seconds(c.seconds);
        tick();
        EXPECT_EQ(frame(), c.frame);
        EXPECT_EQ(button("button_play")->isChecked(), c.playing);
        EXPECT_EQ(stopped.count(), c.playing ? 0 : 1);
        controls.pause();
        EXPECT_FALSE(button("button_play")->isChecked());
    }
}

TEST_F(FrameControlsTest, PlayTwiceKeepsTheStartTime)
{
    QSignalSpy started(&controls, &FrameControlsWidget::play_started);
    QSignalSpy stopped(&controls, &FrameControlsWidget::play_stopped);
    controls.pause();
    EXPECT_EQ(stopped.count(), 0);
    controls.play();
    at_seconds(0.5);
    // If this second call restarted the clock, the tick below would show frame 0 instead of 30.
    controls.play();
    EXPECT_EQ(started.count(), 1);
    tick();
    EXPECT_EQ(frame(), 30);

    // No frame rate, or a range of one frame, leaves the frame alone.
    controls.set_fps(0);
    // At 60 frames per second this time would give frame 15, so a frame still at 30 shows that the
    // tick changed nothing.
    at_seconds(0.25);
    tick();
    EXPECT_EQ(frame(), 30);
    controls.set_fps(60);
    controls.set_range(5, 6);
    tick();
    EXPECT_EQ(frame(), 5);
    // Playback is still on from the first play, so the toggle pauses it. A count of 1 also shows
    // that neither the zero rate nor the short range stopped it.
    controls.toggle_play();
    EXPECT_EQ(stopped.count(), 1);
}

TEST_F(FrameControlsTest, OnlyUserClicksReportLoopAndRecord)
{
    QSignalSpy loop(&controls, &FrameControlsWidget::loop_changed);
    QSignalSpy record(&controls, &FrameControlsWidget::record_toggled);
    // Known starting states: the clicks below turn loop from false to true and record from true to
    // false.
    controls.set_loop(false);
    controls.set_record_enabled(true);
    EXPECT_EQ(loop.count(), 0);
    EXPECT_EQ(record.count(), 0);
    QTest::mouseClick(button("button_loop"), Qt::LeftButton);
    QTest::mouseClick(button("button_record"), Qt::LeftButton);
    ASSERT_EQ(loop.count(), 1);
    EXPECT_TRUE(loop[0][0].toBool());
    ASSERT_EQ(record.count(), 1);
    EXPECT_FALSE(record[0][0].toBool());
}
