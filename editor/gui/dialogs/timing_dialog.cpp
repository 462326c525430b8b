/*
 * Lets the user edit a composition's length as frames or seconds together with its frame rate, and
 * writes the result as one undo step. The three spin boxes are kept consistent by slots that
 * update one another, and each of those slots marks the dialog as changed. Nothing reaches the
 * document until a button other than the rejecting one is clicked, and then only if something was
 * changed.
 */
#include "editor/gui/dialogs/timing_dialog.hpp"

#include <cmath>
#include <limits>

#include <QEvent>

#include "editor/core/command/animation_commands.hpp"
#include "editor/core/command/undo_macro_guard.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/visitor.hpp"
#include "editor/gui/dialogs/retranslate_form.hpp"
#include "ui_timing_dialog.h"

namespace kelvane::gui {

namespace {

/// Ends every unlocked layer that runs past last_frame at last_frame.
class TrimLayers : public model::Visitor
{
public:
    explicit TrimLayers(float last_frame) : last_frame(last_frame) {}

protected:
    void on_visit(model::DocumentNode* node) override
    {
        auto* layer = qobject_cast<model::Layer*>(node);
        // Only a later end is pulled back; a layer that already stops earlier keeps its own end,
        // since trimming must not lengthen it. Other node types give a null cast and are passed
        // over.
        if ( layer && layer->animation->last_frame.get() > last_frame )
            layer->animation->last_frame.set_undoable(last_frame, true);
    }

private:
    float last_frame;
};

} // namespace

class TimingDialog::Private
{
public:
    model::Composition* comp = nullptr;
    bool changed = false;
    Ui::TimingDialog ui;

    void apply()
    {
        auto* animation = comp->animation.get();
        const float first_frame = animation->first_frame.get();
        // The box holds a duration, while the model stores an end frame. An animation starting at
        // frame 10 with 50 frames typed ends at 60.
        const float new_last = float(ui.spin_frames->value()) + first_frame;

        // Groups the edits below into one undo step for as long as the guard lives, so it has to
        // stay in scope until the frame rate is set.
        command::UndoMacroGuard guard(QCoreApplication::translate("kelvane::gui::TimingDialog",
                                                                  "Change Animation Properties"),
                                      comp->document());

        if ( ui.check_layer_scale->isChecked() )
        {
            // Stretching scales the start too, so the factor comes from the durations: the
            // animation then lasts exactly the typed number of frames.
            double old_duration = animation->last_frame.get() - first_frame;
            // For example, frames 10 to 70 with 90 typed give a factor of 90 / 60 = 1.5 and a
            // range of 15 to 105, which lasts 90. A ratio of end frames would miss that length. An
            // old duration of 0 has no usable factor, so no stretch is pushed.
            if ( new_last != 0 && old_duration > 0 )
            {
                comp->push_command(new command::StretchTimeCommand<model::Composition>(
                    comp, ui.spin_frames->value() / old_duration));
            }
        }
        else
        {
            animation->last_frame.set_undoable(new_last, true);
            if ( ui.check_layer_trim->isChecked() )
            {
                TrimLayers trim(new_last);
                trim.visit(comp, true);
            }
        }

        // Inside the macro, so one undo also brings back the old rate.
        comp->fps.set_undoable(float(ui.spin_fps->value()), true);
    }
};

TimingDialog::TimingDialog(model::Composition* comp, QWidget* parent)
    : QDialog(parent), d(std::make_unique<Private>())
{
    d->ui.setupUi(this);
    d->comp = comp;
    // The limits are raised before values are filled in, because a spin box clamps to its maximum
    // and a long animation would be shown too short.
    d->ui.spin_seconds->setMaximum(std::numeric_limits<float>::max());
    d->ui.spin_frames->setMaximum(std::numeric_limits<int>::max());

    {
        // Filling in the current values must not count as an edit. Signals are blocked here and
        // the slots are connected afterwards, so the changed flag stays false and OK on an
        // untouched dialog leaves the document alone.
        QSignalBlocker block_seconds(d->ui.spin_seconds);
        QSignalBlocker block_fps(d->ui.spin_fps);
        QSignalBlocker block_frames(d->ui.spin_frames);
        float fps = comp->fps.get();
        d->ui.spin_fps->setValue(fps);
        float duration = comp->animation->last_frame.get() - comp->animation->first_frame.get();
        if ( fps != 0 )
            d->ui.spin_seconds->setValue(duration / fps);
        d->ui.spin_frames->setValue(int(duration));
    }

    connect(d->ui.button_box, &QDialogButtonBox::clicked, this, &TimingDialog::btn_clicked);
    connect(d->ui.spin_fps, &QDoubleSpinBox::valueChanged, this, &TimingDialog::changed_fps);
    connect(d->ui.spin_seconds, &QDoubleSpinBox::valueChanged, this,
            &TimingDialog::changed_seconds);
    connect(d->ui.spin_frames, &QSpinBox::valueChanged, this, &TimingDialog::changed_frames);
}

TimingDialog::~TimingDialog() = default;

void TimingDialog::changed_fps(double fps)
{
    // The frame count is held and the seconds follow: 60 frames going from 30 to 60 fps drop from
    // 2 seconds to 1.
    d->ui.spin_seconds->setValue(d->ui.spin_frames->value() / fps);
    d->changed = true;
}

void TimingDialog::changed_frames(int frames)
{
    d->ui.spin_seconds->setValue(frames / d->ui.spin_fps->value());
    d->changed = true;
}

void TimingDialog::changed_seconds(double seconds)
{
    // Rounding absorbs the decimals lost in the seconds box: 50 frames at 24 fps, held as 2.08
    // seconds, give 49.92 and so 50 again. The update chain ends there, since a spin box emits no
    // signal when its value stays the same.
    d->ui.spin_frames->setValue(int(std::round(d->ui.spin_fps->value() * seconds)));
    d->changed = true;
}

void TimingDialog::btn_clicked(QAbstractButton* button)
{
    auto role = d->ui.button_box->buttonRole(button);
    if ( role == QDialogButtonBox::RejectRole )
    {
        reject();
        return;
    }

    // A button that neither accepts nor rejects gets this far too: it writes the edits and leaves
    // the dialog open.
    if ( d->changed )
        d->apply();

    if ( role == QDialogButtonBox::AcceptRole )
        accept();
}

void TimingDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    retranslate_form(event, d->ui, this);
}

} // namespace kelvane::gui
