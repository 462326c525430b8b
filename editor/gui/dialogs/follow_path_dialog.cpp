/*
 * Turns the outline of a chosen shape into keyframes of a position property, spaced so that the
 * motion covers equal lengths of path in equal times. The user picks a shape and a time span, with
 * start, end and duration shown in frames or seconds. Editing the end updates the duration and the
 * reverse, each with the other's signals blocked. Nothing reaches the document before apply, which
 * converts the span to frames and pushes undoable commands. The property, shape and composition
 * are borrowed pointers.
 */
#include "editor/gui/dialogs/follow_path_dialog.hpp"

#include <QEvent>

#include "editor/core/command/animation_commands.hpp"
#include "editor/core/command/keyframe_commands.hpp"
#include "editor/core/command/undo_macro_guard.hpp"
#include "editor/core/math/bezier/length_data.hpp"
#include "editor/core/model/animation/animated_position.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/shape.hpp"
#include "editor/gui/dialogs/select_shape_dialog.hpp"
#include "editor/gui/dialogs/retranslate_form.hpp"
#include "ui_follow_path_dialog.h"

namespace kelvane::gui {

class FollowPathDialog::Private
{
public:
    Private(item_models::DocumentNodeModel* model, QWidget* parent) : picker(model, parent) {}

    // Private is not a QObject, so it has no tr of its own; the context must match the dialog's
    // class name for the translations to be found.
    static QString tr(const char* text)
    {
        return QCoreApplication::translate("kelvane::gui::FollowPathDialog", text);
    }

    // Assumes the box still holds the other unit, so converting twice to the same unit would scale
    // the value twice. At 60 fps, 2.5 seconds become 150 frames, and 150 frames become 2.50
    // seconds.
    void convert_box(QDoubleSpinBox* box, int index) const
    {
        // The value is read before the decimals change, so a whole number of seconds is not
        // rounded away before it becomes frames.
        double value = box->value();
        const float fps = comp->fps.get();
        const float first = comp->animation->first_frame.get();
        const float last = comp->animation->last_frame.get();
        if ( index == 0 )
        {
            box->setSuffix(tr("f"));
            box->setDecimals(0);
            // The range has to change before the value: setValue clamps, and 150 frames would not
            // fit in a range still given in seconds.
            box->setRange(first, last);
            box->setValue(value * fps);
        }
        else
        {
            box->setSuffix(tr("\""));
            box->setDecimals(2);
            box->setRange(first / fps, last / fps);
            box->setValue(value / fps);
        }
    }

    void convert_units(int index)
    {
        // Without the blocks, converting the end box would make change_end subtract a start in one
        // unit from an end in the other.
        QSignalBlocker block_end(ui.spin_end);
        QSignalBlocker block_duration(ui.spin_duration);
        for ( auto* box : {ui.spin_start, ui.spin_end, ui.spin_duration} )
            convert_box(box, index);
    }

    Ui::FollowPathDialog ui;
    // Held by value although it has the dialog as parent. Private is destroyed before the QObject
    // base deletes its children, so the picker has left the parent by then and is not deleted
    // twice.
    SelectShapeDialog picker;
    model::AnimatedProperty<QPointF>* property = nullptr;
    // Null until a shape is picked; apply then closes the dialog without touching the property.
    model::Shape* shape = nullptr;
    model::Composition* comp = nullptr;
};

FollowPathDialog::FollowPathDialog(model::AnimatedProperty<QPointF>* property,
                                   model::Composition* comp, item_models::DocumentNodeModel* model,
                                   QWidget* parent)
    : QDialog(parent), d(std::make_unique<Private>(model, this))
{
    d->property = property;
    d->comp = comp;
    d->ui.setupUi(this);

    // The boxes start in frames whatever they held; the values are set right after.
    for ( auto* box : {d->ui.spin_start, d->ui.spin_end, d->ui.spin_duration} )
        box->setValue(0);
    d->convert_units(0);
    const float first = comp->animation->first_frame.get();
    const float last = comp->animation->last_frame.get();
    d->ui.spin_start->setValue(first);
    {
        QSignalBlocker block_end(d->ui.spin_end);
        QSignalBlocker block_duration(d->ui.spin_duration);
        d->ui.spin_end->setValue(last);
        d->ui.spin_duration->setValue(last - first);
    }

    connect(d->ui.buttonBox, &QDialogButtonBox::accepted, this, &FollowPathDialog::apply);
    connect(d->ui.buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(d->ui.combo_units, &QComboBox::currentIndexChanged, this,
            &FollowPathDialog::change_units);
    connect(d->ui.spin_duration, &QDoubleSpinBox::valueChanged, this,
            &FollowPathDialog::change_duration);
    connect(d->ui.spin_end, &QDoubleSpinBox::valueChanged, this, &FollowPathDialog::change_end);
    connect(d->ui.pushButton, &QPushButton::clicked, this, &FollowPathDialog::select_path);
}

FollowPathDialog::~FollowPathDialog() = default;

void FollowPathDialog::change_units(int index)
{
    d->convert_units(index);
}

void FollowPathDialog::change_end(double end)
{
    // Blocked so that a duration rounded or clamped by its box does not come back through
    // change_duration and alter the end being typed. With start 10 and end 40 the duration becomes
    // 30.
    QSignalBlocker block(d->ui.spin_duration);
    d->ui.spin_duration->setValue(end - d->ui.spin_start->value());
}

void FollowPathDialog::change_duration(double duration)
{
    QSignalBlocker block(d->ui.spin_end);
    d->ui.spin_end->setValue(duration + d->ui.spin_start->value());
}

void FollowPathDialog::select_path()
{
    d->picker.set_shape(d->shape);
    // Cancelling the picker keeps the shape chosen before.
    if ( d->picker.exec() != QDialog::Accepted )
        return;
    d->shape = d->picker.shape();
    d->ui.line_shape_name->setText(d->shape ? d->shape->object_name() : QString());
}

void FollowPathDialog::apply()
{
    if ( !d->shape )
    {
        accept();
        return;
    }

    double start = d->ui.spin_start->value();
    double end = d->ui.spin_end->value();
    // Keyframe times are in frames, so a span entered in seconds is scaled first: 2 seconds at 30
    // fps end at frame 60.
    if ( d->ui.combo_units->currentIndex() != 0 )
    {
        start *= d->comp->fps.get();
        end *= d->comp->fps.get();
    }

    // The outline is taken as it is at the shape's current time; later animation of the shape does
    // not enter the motion.
    math::bezier::Bezier path = d->shape->to_bezier(d->shape->time());
    path.add_close_point();
    math::bezier::LengthData length_data(path, 20);
    const int points = path.size();
    // A single-point loop has length but no second point to time the motion by.
    if ( end == start || length_data.length() == 0 || points < 2 )
    {
        accept();
        return;
    }

    model::Object* object = d->property->object();
    // Opened before the first push and alive until the method returns, so the removal, the
    // keyframes and the path belong to one macro.
    command::UndoMacroGuard guard(Private::tr("Follow Path"), object->document());
    object->push_command(new command::RemoveAllKeyframes(d->property, d->property->value()));
    const double total = length_data.length();
    for ( int i = 0; i < points; i++ )
    {
        // There is one segment fewer than points, so the last point has no segment starting at it
        // and takes the end of the one before. With 4 points the segments are 0 to 2, and point 3
        // uses child_end(2).
        double arc =
            i < points - 1 ? length_data.child_start(i) : length_data.child_end(points - 2);
        double fraction = arc / total;
        // The share of the length covered so far gives the share of the time span. For a path of
        // length 200 from frame 0 to 60, a point at length 50 has fraction 0.25 and lands on frame
        // 15.
        double time = (1 - fraction) * start + fraction * end;
        object->push_command(new command::SetKeyframe(
            d->property, time, QVariant::fromValue(path.points()[i].pos), true, true));
    }
    // Pushed after the loop because the path has one point for each keyframe set there.
    object->push_command(new command::SetPositionBezier(d->property, path, true));

    accept();
}

void FollowPathDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    retranslate_form(event, d->ui, this);
}

} // namespace kelvane::gui
