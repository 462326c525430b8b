/*
 * Shows and drives the current frame of an animation. The spin box holds both the frame and its
 * range, so buttons, callers and playback all move it, and its change signal is what sends
 * frame_selected. Playback is a repeating timer whose ticks work out the frame from the clock
 * reading taken at the start. The play button's checked state and icon follow the timer, whichever
 * way playback was started or stopped.
 */
#include "frame_controls_widget.hpp"

#include <cmath>

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTimerEvent>
#include <QToolButton>

namespace kelvane::gui {

class FrameControlsWidget::Private
{
public:
    double fps = 60.0;
    // Zero means not playing; start_playback() and pause() test it to ignore repeated calls.
    int timer_id = 0;
    std::chrono::steady_clock::time_point play_start{};
    // The time between ticks, independent of fps. At 120 fps about two frames pass per tick, so
    // some are skipped rather than playback slowing down.
    std::chrono::milliseconds frame_interval{17};
    Clock clock = [] { return std::chrono::steady_clock::now(); };

    // This and the buttons are children of the widget, which deletes them; the pointers here own
    // nothing.
    QSpinBox* spin_frame = nullptr;
    QToolButton* button_play = nullptr;
    QToolButton* button_loop = nullptr;
    QToolButton* button_first = nullptr;
    QToolButton* button_prev_kf = nullptr;
    QToolButton* button_prev = nullptr;
    QToolButton* button_next = nullptr;
    QToolButton* button_next_kf = nullptr;
    QToolButton* button_last = nullptr;
    QToolButton* button_record = nullptr;

    QToolButton* add_button(QWidget* parent, QHBoxLayout* layout, const char* name,
                            const char* icon, bool checkable = false)
    {
        auto button = new QToolButton(parent);
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
        button->setCheckable(checkable);
        layout->addWidget(button);
        return button;
    }

    void build(FrameControlsWidget* widget)
    {
        widget->setObjectName(QStringLiteral("FrameControlsWidget"));
        widget->resize(383, 45);
        auto layout = new QHBoxLayout(widget);
        layout->setObjectName(QStringLiteral("layout"));
        spin_frame = new QSpinBox(widget);
        spin_frame->setObjectName(QStringLiteral("spin_frame"));
        spin_frame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        spin_frame->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        spin_frame->setSuffix(QStringLiteral(" f"));
        layout->addWidget(spin_frame);
        button_play = add_button(widget, layout, "button_play", "media-playback-start", true);
        button_loop = add_button(widget, layout, "button_loop", "media-playlist-repeat", true);
        button_loop->setChecked(true);
        button_first = add_button(widget, layout, "button_first", "go-first");
        button_prev_kf = add_button(widget, layout, "button_prev_kf", "go-previous-skip");
        button_prev_kf->setEnabled(false);
        button_prev = add_button(widget, layout, "button_prev", "go-previous");
        button_next = add_button(widget, layout, "button_next", "go-next");
        button_next_kf = add_button(widget, layout, "button_next_kf", "go-next-skip");
        button_next_kf->setEnabled(false);
        button_last = add_button(widget, layout, "button_last", "go-last");
        button_record = add_button(widget, layout, "button_record", "media-record", true);
        layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    }

    // Sets the translated texts, at construction and again on a language change, so a new
    // translated text belongs here and not in build().
    void retranslate()
    {
        spin_frame->setToolTip(tr("Frame number"));
        button_play->setText(tr("Play"));
        button_loop->setToolTip(tr("Loop animation"));
        button_loop->setText(tr("Loop"));
        for ( auto [button, text] : {
                  std::pair{button_first, tr("Go To First Frame")},
                  std::pair{button_prev_kf, tr("Go To Previous Keyframe")},
                  std::pair{button_prev, tr("Go To Previous Frame")},
                  std::pair{button_next, tr("Go To Next Frame")},
                  std::pair{button_next_kf, tr("Go To Next Keyframe")},
                  std::pair{button_last, tr("Go To Last Frame")},
                  std::pair{button_record, tr("Record")},
              } )
        {
            button->setToolTip(text);
            button->setText(text);
        }
    }

    // Private is no QObject, so this forwards to the widget's tr() to look texts up in its
    // translation context.
    static QString tr(const char* text) { return FrameControlsWidget::tr(text); }
};

FrameControlsWidget::FrameControlsWidget(QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    d->build(this);
    d->retranslate();
    // clicked comes only from the user, not from setChecked(), so start_playback() and pause() can
    // update the button without being called back through play_toggled().
    connect(d->button_play, &QToolButton::clicked, this, &FrameControlsWidget::play_toggled);
    connect(d->button_first, &QToolButton::clicked, this, &FrameControlsWidget::go_first);
    connect(d->button_prev, &QToolButton::clicked, this, &FrameControlsWidget::go_prev);
    connect(d->button_next, &QToolButton::clicked, this, &FrameControlsWidget::go_next);
    connect(d->button_last, &QToolButton::clicked, this, &FrameControlsWidget::go_last);
    // valueChanged fires only when the value differs, so setting the frame already shown sends no
    // frame_selected.
    connect(d->spin_frame, &QSpinBox::valueChanged, this, &FrameControlsWidget::commit_time);

    d->button_record->setIcon(QIcon::fromTheme(QStringLiteral("keyframe-record")));
    d->button_prev_kf->hide();
    d->button_next_kf->hide();
    connect(d->button_record, &QToolButton::clicked, this, &FrameControlsWidget::record_toggled);
    connect(d->button_loop, &QToolButton::clicked, this, &FrameControlsWidget::loop_changed);
}

// Defined here because unique_ptr needs the complete Private to delete it.
FrameControlsWidget::~FrameControlsWidget() = default;

// A current frame below the new minimum is raised to it by the spin box, and then frame_selected
// goes out before min_changed.
void FrameControlsWidget::set_min(int first)
{
    d->spin_frame->setMinimum(first);
    emit min_changed(first);
}

void FrameControlsWidget::set_max(int end)
{
    // The end is exclusive; the signal carries the last frame shown.
    d->spin_frame->setMaximum(end - 1);
    emit max_changed(end - 1);
}

// Also moves to the first frame. For example set_range(0, 60) allows 0 to 59, shows 0 and sends
// max_changed(59).
void FrameControlsWidget::set_range(int first, int end)
{
    d->spin_frame->setRange(first, end - 1);
    d->spin_frame->setValue(first);
    emit min_changed(first);
    emit max_changed(end - 1);
}

void FrameControlsWidget::set_fps(double fps)
{
    d->fps = fps;
    emit fps_changed(fps);
}

// Values outside the range are clamped by the spin box. During playback the next tick replaces the
// frame set here with the one the clock gives.
void FrameControlsWidget::set_frame(int frame)
{
    d->spin_frame->setValue(frame);
}

// The clock must be callable, as playback invokes it without a check. Replace it while stopped,
// since elapsed time is the difference of two readings and both must come from the same clock.
void FrameControlsWidget::set_clock(Clock clock)
{
    d->clock = std::move(clock);
}

void FrameControlsWidget::commit_time()
{
    emit frame_selected(d->spin_frame->value());
}

void FrameControlsWidget::go_first()
{
    d->spin_frame->setValue(d->spin_frame->minimum());
}

void FrameControlsWidget::go_last()
{
    d->spin_frame->setValue(d->spin_frame->maximum());
}

// With loop on, the last frame steps to the first. With loop off, the spin box clamps the step
// past the end, so the frame stays and nothing is sent.
void FrameControlsWidget::go_next()
{
    QSpinBox* box = d->spin_frame;
    if ( box->value() >= box->maximum() && d->button_loop->isChecked() )
        box->setValue(box->minimum());
    else
        box->setValue(box->value() + 1);
}

void FrameControlsWidget::go_prev()
{
    QSpinBox* box = d->spin_frame;
    if ( box->value() <= box->minimum() && d->button_loop->isChecked() )
        box->setValue(box->maximum());
    else
        box->setValue(box->value() - 1);
}

void FrameControlsWidget::set_record_enabled(bool enabled)
{
    d->button_record->setChecked(enabled);
}

// Sends no loop_changed, which comes from user clicks alone; set_record_enabled() treats
// record_toggled the same way.
void FrameControlsWidget::set_loop(bool loop)
{
    d->button_loop->setChecked(loop);
}

void FrameControlsWidget::start_playback()
{
    if ( d->timer_id )
        return;
    d->timer_id = startTimer(d->frame_interval, Qt::PreciseTimer);
    // Elapsed time counts from this reading, so playback begins at the minimum whatever frame was
    // shown.
    d->play_start = d->clock();
    d->button_play->setChecked(true);
    d->button_play->setIcon(QIcon::fromTheme(QStringLiteral("media-playback-pause")));
    emit play_started();
}

void FrameControlsWidget::play()
{
    start_playback();
}

void FrameControlsWidget::pause()
{
    if ( !d->timer_id )
        return;
    killTimer(d->timer_id);
    d->timer_id = 0;
    d->button_play->setChecked(false);
    d->button_play->setIcon(QIcon::fromTheme(QStringLiteral("media-playback-start")));
    emit play_stopped();
}

void FrameControlsWidget::toggle_play()
{
    if ( d->timer_id )
        pause();
    else
        start_playback();
}

void FrameControlsWidget::play_toggled(bool checked)
{
    if ( checked )
        start_playback();
    else
        pause();
}

void FrameControlsWidget::timerEvent(QTimerEvent*)
{
    int min = d->spin_frame->minimum();
    int max = d->spin_frame->maximum();
    // With a single frame the span would be zero and fmod would give NaN. The timer keeps running
    // here, so playback goes on once the range and rate allow it.
    if ( min >= max || d->fps <= 0 )
        return;
    auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(d->clock() - d->play_start);
    double frames = d->fps * (double(elapsed.count()) / 1e9);
    double span = max - min;
    // Without loop, playback ends when the elapsed frames reach the span: it stops and returns to
    // the first frame. play_stopped therefore goes out before the frame_selected of that return.
    if ( frames >= span && !d->button_loop->isChecked() )
    {
        pause();
        d->spin_frame->setValue(min);
        return;
    }
    // For a range of 0 to 10 at 10 fps, 1.25 s is 12.5 frames; fmod leaves 2.5, which rounds to
    // frame 3. Rounding lets the maximum appear too: 9.75 frames give 10.
    d->spin_frame->setValue(min + int(std::round(std::fmod(frames, span))));
}

void FrameControlsWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if ( event->type() == QEvent::LanguageChange )
        d->retranslate();
}

} // namespace kelvane::gui
