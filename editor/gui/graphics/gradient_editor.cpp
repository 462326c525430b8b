/*
 * Puts draggable handles on a gradient's two end points, its highlight and its colour stops, and
 * turns their movement into commands on the gradient. on_use_changed chooses the gradient to
 * follow and update_stops makes one handle per stop; later changes of the gradient come back
 * through update_stops_from_gradient, which moves the handles or rebuilds them. A drag pushes
 * uncommitted commands as the handle moves and a committed one when it ends. The stop handles
 * carry their index in item data slot 2, so their order has to match the gradient's list of stops.
 */
#include "gradient_editor.hpp"

#include <algorithm>
#include <cmath>

#include <QGradientStops>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include "editor/core/command/animation_commands.hpp"
#include "editor/core/math/math.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/styles/styler.hpp"
#include "move_handle.hpp"
#include "outline_pen.hpp"

namespace kelvane::gui::graphics {

class GradientEditor::Private
{
public:
    std::unique_ptr<MoveHandle> start;
    std::unique_ptr<MoveHandle> finish;
    std::unique_ptr<MoveHandle> highlight;
    // Entry i belongs to stop i of the gradient's list; stop_move and update_stop_pos rely on
    // that.
    std::vector<std::unique_ptr<MoveHandle>> stops;
    QPointer<model::Styler> styler;
    // Left null by on_use_changed for a brush that is no gradient or has no colours, and cleared
    // by QPointer when the gradient is destroyed, so the slots test it before use.
    QPointer<model::Gradient> gradient;

    QGradientStops current_stops() const
    {
        return gradient && gradient->colors.get() ? gradient->colors.get()->colors.get()
                                                  : QGradientStops{};
    }

    // Blends the end points by the offset: from (0, 0) to (200, 100), offset 0.25 gives (50, 25).
    // The gradient must not be null here.
    QPointF stop_point(double offset) const
    {
        return (1 - offset) * gradient->start_point.get() + offset * gradient->end_point.get();
    }

    /// The start, finish and highlight handles onto the gradient's three points.
    void place_ends()
    {
        start->setPos(gradient->start_point.get());
        finish->setPos(gradient->end_point.get());
        highlight->setPos(gradient->highlight.get());
    }

    bool is_radial() const { return gradient && gradient->type.get() == model::Gradient::Radial; }
};

GradientEditor::GradientEditor(model::Styler* styler, QGraphicsItem* parent)
    : QGraphicsObject(parent), d(std::make_unique<Private>())
{
    d->start = std::make_unique<MoveHandle>(this, MoveHandle::Any, MoveHandle::Square, 6, false);
    d->finish = std::make_unique<MoveHandle>(this, MoveHandle::Any, MoveHandle::Diamond, 8, false);
    d->highlight =
        std::make_unique<MoveHandle>(this, MoveHandle::Any, MoveHandle::DiagonalCross, 8, false);
    // Hidden from the start because on_use_changed returns early when the first brush is no usable
    // gradient, and would then not hide them.
    for ( MoveHandle* handle : {d->start.get(), d->finish.get(), d->highlight.get()} )
        handle->setVisible(false);
    d->start->set_role(MoveHandle::GradientStop);
    d->finish->set_role(MoveHandle::GradientStop);
    d->highlight->set_role(MoveHandle::GradientHighlight);
    d->start->setData(2, 0);
    d->finish->setData(2, 0);

    d->styler = styler;
    // Called by hand once, as use_changed reports only later changes; the handles have to exist by
    // now, since this places and shows them.
    on_use_changed(styler->use.get());

    connect(styler, &model::Styler::use_changed, this, &GradientEditor::on_use_changed);
    connect(d->start.get(), &MoveHandle::dragged, this, &GradientEditor::start_dragged);
    connect(d->start.get(), &MoveHandle::drag_finished, this, &GradientEditor::start_committed);
    connect(d->finish.get(), &MoveHandle::dragged, this, &GradientEditor::finish_dragged);
    connect(d->finish.get(), &MoveHandle::drag_finished, this, &GradientEditor::finish_committed);
    connect(d->highlight.get(), &MoveHandle::dragged, this, &GradientEditor::highlight_dragged);
    connect(d->highlight.get(), &MoveHandle::drag_finished, this,
            &GradientEditor::highlight_committed);
    connect(d->start.get(), &MoveHandle::clicked, this, [this](Qt::KeyboardModifiers modifiers) {
        if ( modifiers & Qt::ShiftModifier )
            show_highlight();
    });
    connect(d->highlight.get(), &MoveHandle::clicked, this,
            [this](Qt::KeyboardModifiers modifiers) {
                if ( modifiers & Qt::ShiftModifier )
                    remove_highlight();
            });
}

GradientEditor::~GradientEditor()
{
    // The handles are members: they leave the item tree before the item goes.
    d->stops.clear();
    d->highlight.reset();
    d->finish.reset();
    d->start.reset();
}

model::Styler* GradientEditor::styler() const
{
    return d->styler;
}

model::Gradient* GradientEditor::gradient() const
{
    return d->gradient;
}

bool GradientEditor::highlight_visible() const
{
    return d->highlight->isVisible();
}

QString GradientEditor::command_name()
{
    return QObject::tr("Drag Gradient");
}

MoveHandle* GradientEditor::start_handle() const
{
    return d->start.get();
}

MoveHandle* GradientEditor::finish_handle() const
{
    return d->finish.get();
}

MoveHandle* GradientEditor::highlight_handle() const
{
    return d->highlight.get();
}

const std::vector<std::unique_ptr<MoveHandle>>& GradientEditor::stop_handles() const
{
    return d->stops;
}

// Changes only what is shown, not the gradient. From then on start_dragged leaves the highlight
// where it is, because it carries along only a hidden one.
void GradientEditor::show_highlight()
{
    if ( !d->is_radial() )
        return;
    d->highlight->setPos(d->gradient->highlight.get());
    d->highlight->setVisible(true);
}

// Removing the highlight means setting it to the start point, the state that on_use_changed reads
// as no highlight to show and that start_dragged keeps up while the handle is hidden.
void GradientEditor::remove_highlight()
{
    if ( !d->is_radial() )
        return;
    d->highlight->setPos(d->start->pos());
    d->highlight->setVisible(false);
    d->gradient->highlight.set_undoable(d->gradient->start_point.value(), true);
}

void GradientEditor::on_use_changed(model::BrushStyle* style)
{
    auto gradient = qobject_cast<model::Gradient*>(style);
    if ( gradient && !gradient->colors.get() )
        gradient = nullptr;
    if ( gradient == d->gradient )
        return;
    if ( d->gradient )
        disconnect(d->gradient, &model::BrushStyle::style_changed, this,
                   &GradientEditor::update_stops_from_gradient);
    d->gradient = gradient;

    update_stops();

    if ( gradient )
    {
        model::AnimatableBase* colors = &gradient->colors.get()->colors;
        d->start->set_associated_properties({&gradient->start_point, colors});
        d->finish->set_associated_properties({&gradient->end_point, colors});
        d->highlight->set_associated_properties({&gradient->highlight, colors});
        connect(gradient, &model::BrushStyle::style_changed, this,
                &GradientEditor::update_stops_from_gradient);
        d->start->setVisible(true);
        d->finish->setVisible(true);
        d->highlight->setVisible(d->is_radial() &&
                                 gradient->highlight.get() != gradient->start_point.get());
        d->place_ends();
    }
    else
    {
        for ( MoveHandle* handle : {d->start.get(), d->finish.get(), d->highlight.get()} )
        {
            handle->setVisible(false);
            handle->clear_associated_properties();
        }
    }
    prepareGeometryChange();
    update();
}

void GradientEditor::update_stops()
{
    d->stops.clear();
    if ( !d->gradient )
        return;

    d->place_ends();

    const QGradientStops stops = d->current_stops();
    for ( int i = 0; i < stops.size(); i++ )
    {
        auto handle =
            std::make_unique<MoveHandle>(this, MoveHandle::Any, MoveHandle::Diamond, 6, false);
        handle->set_role(MoveHandle::GradientStop);
        handle->setData(2, i);
        handle->setPos(d->stop_point(stops[i].first));
        // Stops at offsets 0 and 1 lie exactly on the end points; the negative value stacks them
        // below siblings with a higher one.
        handle->setZValue(-10);
        handle->set_associated_property(&d->gradient->colors.get()->colors);
        connect(handle.get(), &MoveHandle::dragged, this, &GradientEditor::stop_dragged);
        connect(handle.get(), &MoveHandle::drag_finished, this, &GradientEditor::stop_committed);
        d->stops.push_back(std::move(handle));
    }
    d->finish->setData(2, int(stops.size()) - 1);
    prepareGeometryChange();
    update();
}

void GradientEditor::update_stop_pos()
{
    if ( !d->gradient )
        return;
    d->place_ends();
    const QGradientStops stops = d->current_stops();
    for ( int i = 0; i < int(d->stops.size()) && i < stops.size(); i++ )
        d->stops[i]->setPos(d->stop_point(stops[i].first));
    prepareGeometryChange();
    update();
}

// An equal number of stops only moves the handles; any other number rebuilds them. This matters
// during a drag: it changes an offset but not the count, so the handle whose signal is being
// handled is not deleted.
void GradientEditor::update_stops_from_gradient()
{
    if ( !d->gradient )
        return;
    if ( !d->gradient->colors.get() )
    {
        on_use_changed(nullptr);
        update_stops();
    }
    else if ( d->current_stops().size() == int(d->stops.size()) )
    {
        update_stop_pos();
    }
    else
    {
        update_stops();
    }
}

// Projects onto the line through the gradient's current ends: with ends (0, 0) and (100, 0), a
// drag to (30, 40) gives (30, 0). The dragged end slides along the line, which keeps its slope.
QPointF GradientEditor::along_axis(const QPointF& p) const
{
    const QPointF start = d->gradient->start_point.get();
    const QPointF end = d->gradient->end_point.get();
    // With both ends on one point there is no axis: the point stays unconstrained.
    if ( start == end )
        return p;
    return math::line_closest_point(start, end, p);
}

void GradientEditor::start_dragged(QPointF p, Qt::KeyboardModifiers modifiers)
{
    if ( !d->gradient )
        return;
    if ( modifiers & Qt::ControlModifier )
    {
        p = along_axis(p);
        d->start->setPos(p);
    }
    auto command = new command::SetMultipleAnimated(command_name(), false);
    command->push_property(&d->gradient->start_point, p);
    // A hidden highlight stays on the start point.
    if ( !d->highlight->isVisible() )
        command->push_property(&d->gradient->highlight, p);
    d->gradient->push_command(command);
    update_stop_pos();
}

// Takes no position: the drag has already written the start point to the gradient, and the same
// value is pushed again as committed. A hidden highlight gets the start's value too, as in
// start_dragged.
void GradientEditor::start_committed()
{
    if ( !d->gradient )
        return;
    auto command = new command::SetMultipleAnimated(command_name(), true);
    command->push_property(&d->gradient->start_point, d->gradient->start_point.value());
    if ( !d->highlight->isVisible() )
        command->push_property(&d->gradient->highlight, d->gradient->start_point.value());
    d->gradient->push_command(command);
}

void GradientEditor::finish_dragged(QPointF p, Qt::KeyboardModifiers modifiers)
{
    if ( !d->gradient )
        return;
    if ( modifiers & Qt::ControlModifier )
    {
        p = along_axis(p);
        d->finish->setPos(p);
    }
    d->gradient->push_command(new command::SetMultipleAnimated(&d->gradient->end_point, p, false));
    update_stop_pos();
}

void GradientEditor::finish_committed()
{
    if ( !d->gradient )
        return;
    d->gradient->push_command(new command::SetMultipleAnimated(
        &d->gradient->end_point, d->gradient->end_point.value(), true));
}

void GradientEditor::highlight_dragged(const QPointF& p)
{
    if ( !d->gradient )
        return;
    d->gradient->push_command(new command::SetMultipleAnimated(&d->gradient->highlight, p, false));
}

void GradientEditor::highlight_committed()
{
    if ( !d->gradient )
        return;
    d->gradient->push_command(new command::SetMultipleAnimated(
        &d->gradient->highlight, d->gradient->highlight.value(), true));
}

void GradientEditor::stop_dragged()
{
    stop_move(false);
}

void GradientEditor::stop_committed()
{
    stop_move(true);
}

// Finds the moved handle through sender(), so it works only when reached from a signal of a
// MoveHandle; a call made outside a signal finds no handle and changes nothing.
void GradientEditor::stop_move(bool commit)
{
    auto handle = qobject_cast<MoveHandle*>(sender());
    if ( !handle || !d->gradient )
        return;
    const int index = handle->data(2).toInt();
    QGradientStops stops = d->current_stops();
    if ( index < 0 || index >= stops.size() )
        return;

    const QPointF start = d->gradient->start_point.get();
    const QPointF end = d->gradient->end_point.get();
    QPointF q = start;
    double t = 0;
    if ( start != end )
    {
        q = math::line_closest_point(start, end, handle->pos());
        // The offset is the share of the way covered on x, or on y when the line is vertical and
        // the x difference would divide by about zero. From (0, 0) to (200, 100), a handle at (50,
        // 25) gives 50 / 200 = 0.25.
        if ( !qFuzzyCompare(start.x(), end.x()) )
            t = (q.x() - start.x()) / (end.x() - start.x());
        else
            t = (q.y() - start.y()) / (end.y() - start.y());
    }
    // Past either end the stop is held at that end, keeping its offset between 0 and 1.
    if ( t < 0 )
    {
        t = 0;
        q = start;
    }
    else if ( t > 1 )
    {
        t = 1;
        q = end;
    }

    handle->setPos(q);
    stops[index].first = t;
    // Sorting waits for the commit, as the handle's index must keep meaning the same stop during
    // the drag. Offsets 0, 0.3, 0.6 with the middle one dragged to 0.8 stay 0, 0.8, 0.6 until
    // then, and become 0, 0.6, 0.8.
    if ( commit )
        std::stable_sort(
            stops.begin(), stops.end(),
            [](const QGradientStop& a, const QGradientStop& b) { return a.first < b.first; });
    d->gradient->push_command(new command::SetMultipleAnimated(&d->gradient->colors.get()->colors,
                                                               QVariant::fromValue(stops), commit));
    // Sorting may have changed which stop an index means, so the handles are placed again: in the
    // example above, handle 1 goes to 0.6 and handle 2 to 0.8.
    if ( commit )
        update_stop_pos();
}

QRectF GradientEditor::boundingRect() const
{
    if ( !d->gradient )
        return {};
    // Normalised and widened by the handles, so the whole line repaints whichever way it points.
    return QRectF(d->start->pos(), d->finish->pos()).normalized().adjusted(-10, -10, 10, 10);
}

// Draws only the line, between the same handle positions that boundingRect measures; the handles
// are child items and are painted on their own.
void GradientEditor::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    if ( !d->gradient )
        return;
    painter->save();
    painter->setPen(outline_pen(option->palette));
    painter->drawLine(d->start->pos(), d->finish->pos());
    painter->restore();
}

} // namespace kelvane::gui::graphics
