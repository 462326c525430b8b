#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QWidget>

namespace kelvane::gui {

/**
 * Playback controls: frame box, play/pause, loop, frame stepping and record. While playing,
 * the frame shown comes from the time elapsed since play began, never from counting ticks.
 */
class FrameControlsWidget : public QWidget
{
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit FrameControlsWidget(QWidget* parent = nullptr);
    ~FrameControlsWidget() override;

    void set_min(int first);
    void set_max(int end);
    void set_range(int first, int end);
    void set_fps(double fps);
    void set_frame(int frame);

    /// Where playback reads the time; a steady clock unless replaced.
    void set_clock(Clock clock);

public slots:
    void play();
    void pause();
    void toggle_play();
    void set_record_enabled(bool enabled);
    void set_loop(bool loop);
    void go_first();
    void go_prev();
    void go_next();
    void go_last();

signals:
    void frame_selected(int frame);
    void record_toggled(bool enabled);
    void play_started();
    void play_stopped();
    void loop_changed(bool loop);
    void min_changed(int first);
    void max_changed(int last);
    void fps_changed(double fps);

protected:
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void play_toggled(bool checked);
    void commit_time();

private:
    void start_playback();

    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui
