/*
 * Keeps the controls, the cap and join held in Private, and the edited strokes in step. A change
 * in a control goes through push_line_property or apply_color to the targets as an undo command. A
 * change of the current stroke, whether from such a command, an undo or elsewhere, comes back
 * through property_changed to refresh, which reloads the controls under the updating flag. Without
 * a current stroke nothing is pushed, but the controls still define pen_style, which paintEvent
 * uses for the caret.
 */
#include "editor/gui/widgets/style/stroke_style_widget.hpp"
#include "ui_stroke_style_widget.h"

#include <cmath>

#include <QButtonGroup>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionFrame>

#include "editor/app/settings/settings.hpp"
#include "editor/core/command/animation_commands.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "editor/gui/widgets/style/styler_targets.hpp"

namespace kelvane::gui {

class StrokeStyleWidget::Private
{
public:
    // Cap and join follow the checked buttons; pen_style and save_settings read them from here, so
    // code that changes one has to check the matching button too.
    model::Stroke::Cap cap = model::Stroke::ButtCap;
    model::Stroke::Join join = model::Stroke::MiterJoin;
    Ui_StrokeStyleWidget ui;
    QButtonGroup cap_group;
    QButtonGroup join_group;
    // Set while refresh fills the controls. Their change signals arrive during that time and would
    // otherwise push the values just read as new edits.
    bool updating = false;
    // Passed to the colour selector for reading and writing. -1 means that no stop is chosen; a
    // colour written then replaces a linked gradient instead of changing one of its stops.
    int gradient_stop = -1;
    // Guarded: a stroke deleted while the dock still lists it must not be written to.
    QPointer<model::Stroke> current;
    // The strokes that edits are written to. The current stroke is set separately: it supplies the
    // values shown and the document that receives the commands.
    std::vector<QPointer<model::Stroke>> targets;

    std::vector<model::Styler*> live_targets() const { return live_stylers(targets); }

    // One unlocked target is enough for true. This does not filter: live_targets still hands the
    // locked ones to the colour selector.
    bool has_unlocked_target() const
    {
        for ( const auto& target : targets )
            if ( target && !target->docnode_locked_recursive() )
                return true;
        return false;
    }

    void check_cap_button()
    {
        // setChecked does not emit clicked, the signal check_cap is connected to, so showing a
        // value here cannot turn into an edit.
        switch ( cap )
        {
            case model::Stroke::SquareCap:
                ui.button_cap_square->setChecked(true);
                break;
            case model::Stroke::RoundCap:
                ui.button_cap_round->setChecked(true);
                break;
            case model::Stroke::ButtCap:
                ui.button_cap_butt->setChecked(true);
                break;
        }
    }

    void check_join_button()
    {
        switch ( join )
        {
            case model::Stroke::BevelJoin:
                ui.button_join_bevel->setChecked(true);
                break;
            case model::Stroke::RoundJoin:
                ui.button_join_round->setChecked(true);
                break;
            case model::Stroke::MiterJoin:
                ui.button_join_miter->setChecked(true);
                break;
        }
    }

    void refresh()
    {
        // With no current stroke the controls keep their last values, which remain the pen for new
        // strokes.
        if ( !current || updating )
            return;
        updating = true;
        ui.spin_stroke_width->setValue(current->width.get());
        // The member is set before the button is checked, because check_cap_button reads it.
        cap = current->cap.get();
        check_cap_button();
        join = current->join.get();
        check_join_button();
        ui.spin_miter->setValue(current->miter_limit.get());
        ui.color_selector->from_styler(current, gradient_stop);
        updating = false;
    }

    // One command over the unlocked targets, never keyed, pushed on the current stroke's document.
    template <class PropertyOf>
    void push_line_property(const QString& text, bool commit, const QVariant& value,
                            PropertyOf property_of)
    {
        // During refresh the value comes from the stroke itself, and without a current stroke
        // there is no document to push on. Callers still announce the new pen in both cases.
        if ( updating || !current )
            return;
        auto command = std::make_unique<command::SetMultipleAnimated>(text, commit);
        for ( const auto& target : targets )
            if ( target && !target->docnode_locked_recursive() )
                command->push_property_not_animated(property_of(target.data()), value);
        // If every target is locked or gone the command stays empty and is freed here, so that no
        // step without effect lands on the undo stack. Otherwise release gives it up to
        // push_command.
        if ( !command->empty() )
            current->push_command(command.release());
    }

    void apply_color(bool commit)
    {
        if ( has_unlocked_target() && !updating )
            ui.color_selector->apply_to_targets(StrokeStyleWidget::tr("Update Stroke Color"),
                                                live_targets(), gradient_stop, commit);
    }
};

StrokeStyleWidget::StrokeStyleWidget(QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    d->ui.setupUi(this);
    // The buttons are connected by clicked, which reports a user's click, and not by toggled,
    // which would also fire when refresh checks a button.
    for ( auto button : {d->ui.button_cap_butt, d->ui.button_cap_round, d->ui.button_cap_square} )
    {
        d->cap_group.addButton(button);
        connect(button, &QToolButton::clicked, this, &StrokeStyleWidget::check_cap);
    }
    for ( auto button :
          {d->ui.button_join_bevel, d->ui.button_join_round, d->ui.button_join_miter} )
    {
        d->join_group.addButton(button);
        connect(button, &QToolButton::clicked, this, &StrokeStyleWidget::check_join);
    }
    connect(d->ui.spin_stroke_width, &QDoubleSpinBox::valueChanged, this,
            &StrokeStyleWidget::check_width);
    connect(d->ui.spin_stroke_width, &QDoubleSpinBox::editingFinished, this,
            &StrokeStyleWidget::commit_width);
    connect(d->ui.spin_miter, &QDoubleSpinBox::valueChanged, this, &StrokeStyleWidget::check_miter);
    connect(d->ui.color_selector, &ColorSelector::current_color_changed, this,
            &StrokeStyleWidget::check_color);
    connect(d->ui.color_selector, &ColorSelector::current_color_committed, this,
            &StrokeStyleWidget::color_committed);
    connect(d->ui.color_selector, &ColorSelector::current_color_cleared, this,
            &StrokeStyleWidget::clear_color);

    // The signals are already connected, so setting these values runs check_width and check_miter;
    // with no current stroke yet, they push nothing.
    d->ui.spin_stroke_width->setValue(app::settings::get<double>("tools", "stroke_width"));
    d->ui.spin_miter->setValue(app::settings::get<double>("tools", "stroke_miter"));
    // Stored as the enumerator's integer, the form save_settings writes, so renumbering the enum
    // would change the meaning of saved settings.
    d->cap = model::Stroke::Cap(app::settings::get<int>("tools", "stroke_cap"));
    d->check_cap_button();
    d->join = model::Stroke::Join(app::settings::get<int>("tools", "stroke_join"));
    d->check_join_button();

    // removeTab takes the page off the tab widget without deleting it, so ui pointers to widgets
    // on that page stay valid.
    d->ui.tab_widget->removeTab(2);
    d->ui.color_selector->set_current_color(app::settings::get<QColor>("tools", "color_secondary"));
    d->ui.color_selector->hide_secondary();
}

StrokeStyleWidget::~StrokeStyleWidget() = default;

QPen StrokeStyleWidget::pen_style() const
{
    // The casts rely on the cap and join enumerators having the same values as Qt's pen styles.
    QPen pen(QBrush(current_color()), d->ui.spin_stroke_width->value(), Qt::SolidLine,
             Qt::PenCapStyle(d->cap), Qt::PenJoinStyle(d->join));
    pen.setMiterLimit(d->ui.spin_miter->value());
    return pen;
}

QColor StrokeStyleWidget::current_color() const
{
    return d->ui.color_selector->current_color();
}

void StrokeStyleWidget::set_targets(std::vector<model::Stroke*> targets)
{
    // The raw pointers become guarded ones here, so they must point to living strokes at the time
    // of the call. The current stroke is left as it is.
    d->targets.assign(targets.begin(), targets.end());
}

void StrokeStyleWidget::set_current(model::Stroke* stroke)
{
    // Has to come before current is replaced, or the previous stroke would stay connected and keep
    // triggering refreshes.
    before_set_target();
    d->current = stroke;
    // A stop index belongs to the gradient of one stroke and means nothing for the next.
    d->gradient_stop = -1;
    if ( stroke )
        after_set_target();
}

model::Stroke* StrokeStyleWidget::current() const
{
    return d->current;
}

void StrokeStyleWidget::before_set_target()
{
    // A null slot removes every connection from this signal to the widget, including the lambda
    // made in after_set_target, which could not be named here.
    if ( d->current )
        disconnect(d->current, &model::Object::property_changed, this, nullptr);
}

void StrokeStyleWidget::after_set_target()
{
    if ( !d->current )
    {
        update();
        return;
    }
    d->refresh();
    // Passing the widget as context lets before_set_target find this connection and ends it when
    // the widget is destroyed.
    connect(d->current, &model::Object::property_changed, this,
            [this](const model::BaseProperty* property) { property_changed(property); });
    update();
}

void StrokeStyleWidget::set_gradient_stop(model::Styler* styler, int index)
{
    // The cast gives null for a styler of another kind and for null itself; both leave the current
    // stroke and stop untouched.
    auto stroke = qobject_cast<model::Stroke*>(styler);
    if ( !stroke )
        return;
    before_set_target();
    d->current = stroke;
    // The index has to be in place before after_set_target, whose refresh reads the colour of that
    // stop.
    d->gradient_stop = index;
    after_set_target();
}

void StrokeStyleWidget::set_stroke_width(double width)
{
    // Takes the same path as a user's edit: if the value differs, valueChanged runs check_width,
    // which writes it to the targets uncommitted.
    d->ui.spin_stroke_width->setValue(width);
}

void StrokeStyleWidget::set_palette_model(color_widgets::ColorPaletteModel* model)
{
    d->ui.color_selector->set_palette_model(model);
}

void StrokeStyleWidget::save_settings() const
{
    auto& settings = app::settings::Settings::instance();
    settings.set_value("tools", "stroke_width", d->ui.spin_stroke_width->value());
    settings.set_value("tools", "stroke_miter", d->ui.spin_miter->value());
    settings.set_value("tools", "stroke_cap", int(d->cap));
    settings.set_value("tools", "stroke_join", int(d->join));
}

void StrokeStyleWidget::set_color(const QColor& color)
{
    d->ui.color_selector->set_current_color(color);
    d->apply_color(true);
}

void StrokeStyleWidget::check_cap()
{
    // The new cap is stored before anything is pushed, since both the command and the pen take it
    // from d->cap.
    if ( d->ui.button_cap_butt->isChecked() )
        d->cap = model::Stroke::ButtCap;
    else if ( d->ui.button_cap_round->isChecked() )
        d->cap = model::Stroke::RoundCap;
    else if ( d->ui.button_cap_square->isChecked() )
        d->cap = model::Stroke::SquareCap;
    d->push_line_property(tr("Set Line Cap"), true, QVariant::fromValue(d->cap),
                          [](model::Stroke* s) { return &s->cap; });
    emit pen_style_changed();
    update();
}

void StrokeStyleWidget::check_join()
{
    if ( d->ui.button_join_bevel->isChecked() )
        d->join = model::Stroke::BevelJoin;
    else if ( d->ui.button_join_round->isChecked() )
        d->join = model::Stroke::RoundJoin;
    else if ( d->ui.button_join_miter->isChecked() )
        d->join = model::Stroke::MiterJoin;
    d->push_line_property(tr("Set Line Join"), true, QVariant::fromValue(d->join),
                          [](model::Stroke* s) { return &s->join; });
    emit pen_style_changed();
    update();
}

void StrokeStyleWidget::check_width(double width)
{
    // Runs for each step of the spin box, so it is pushed uncommitted; commit_width ends the edit.
    d->push_line_property(tr("Set Line Width"), false, QVariant::fromValue(float(width)),
                          [](model::Stroke* s) { return &s->width; });
    emit pen_style_changed();
    update();
}

void StrokeStyleWidget::commit_width()
{
    // Called on Return or when the field loses focus. It sends the present width once more, this
    // time as the final value.
    d->push_line_property(tr("Set Line Width"), true,
                          QVariant::fromValue(float(d->ui.spin_stroke_width->value())),
                          [](model::Stroke* s) { return &s->width; });
    emit pen_style_changed();
}

void StrokeStyleWidget::check_miter(double miter)
{
    d->push_line_property(tr("Set Miter Limit"), false, QVariant::fromValue(float(miter)),
                          [](model::Stroke* s) { return &s->miter_limit; });
    emit pen_style_changed();
    update();
}

void StrokeStyleWidget::check_color(const QColor& color)
{
    d->apply_color(false);
    update();
    emit pen_style_changed();
    emit color_changed(color);
}

void StrokeStyleWidget::color_committed(const QColor&)
{
    d->apply_color(true);
    emit pen_style_changed();
}

void StrokeStyleWidget::clear_color()
{
    d->ui.color_selector->clear_targets(tr("Clear Line Color"), d->live_targets());
    emit pen_style_changed();
}

void StrokeStyleWidget::property_changed(const model::BaseProperty* property)
{
    d->refresh();
    // The properties are told apart by address. A change of use counts as well, because linking or
    // unlinking a style changes the colour shown; refresh has run first, so current_color is up to
    // date.
    if ( d->current && (property == &d->current->color || property == &d->current->use) )
        emit color_changed(current_color());
    update();
}

void StrokeStyleWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    QStyleOptionFrame frame;
    frame.initFrom(this);
    // geometry() is in the parent's coordinates, which match this painter as long as the frame
    // sits directly in the widget.
    frame.rect = d->ui.frame->geometry();
    frame.lineWidth = 2;
    frame.midLineWidth = 0;
    frame.frameShape = QFrame::StyledPanel;
    frame.state |= QStyle::State_Raised;
    if ( isEnabled() )
        frame.state |= QStyle::State_Enabled;
    style()->drawControl(QStyle::CE_ShapedFrame, &frame, &painter, this);

    painter.setPen(pen_style());
    painter.setBrush(Qt::NoBrush);
    QRect r = d->ui.frame->geometry();
    double w = d->ui.spin_stroke_width->value();
    // Half the width times the root of two is how far the corner of a square cap reaches from the
    // end point; 6 pixels of air are added. A width of 10 gives about 13.07, leaving 173.86 of a
    // frame 200 wide.
    double margin = w * std::sqrt(2) * 0.5 + 6;
    double inner_width = r.width() - 2 * margin;
    double inner_height = r.height() - 2 * margin;
    // Bottom left, top centre, bottom right: the line shows one join at the top and a cap at
    // either end.
    const QPointF caret[] = {
        {r.left() + margin, r.top() + margin + inner_height},
        {r.left() + margin + inner_width / 2, r.top() + margin},
        {r.left() + margin + inner_width, r.top() + margin + inner_height},
    };
    painter.drawPolyline(caret, 3);
}

void StrokeStyleWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if ( event->type() == QEvent::LanguageChange )
        d->ui.retranslateUi(this);
}

} // namespace kelvane::gui
