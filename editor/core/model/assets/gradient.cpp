/*
 * Implements shared lists of colour stops and the gradients that paint with them. Edits to a list
 * go through edit_stops(), which applies the same change to the plain value or to each keyframe. A
 * gradient turns its points and the referenced list into a Qt brush for a given time, with
 * apply_stops() as the common last step. Changes to the list reach the gradient through a signal
 * connected in on_ref_changed(), which passes them on as style_changed.
 */
#include "editor/core/model/assets/gradient.hpp"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "editor/core/command/keyframe_commands.hpp"
#include "editor/core/command/undo_macro_guard.hpp"
#include "editor/core/math/math.hpp"
#include "editor/core/model/assets/asset_lists.hpp"

namespace kelvane::model {

KELVANE_OBJECT_REGISTER(GradientColors)
KELVANE_OBJECT_REGISTER(Gradient)

namespace {

// Adds a stop between stops index and index + 1, with factor as the position between them: offsets
// 0.2 and 0.6 with factor 0.25 give 0.3. Fewer than two stops have no segment to split, so the
// list comes back unchanged.
QGradientStops with_split(QGradientStops stops, int index, float factor, const QColor& new_color)
{
    const int count = stops.size();
    if ( count < 2 )
        return stops;
    // An index past the last segment means the last one: with 3 stops, index 5 becomes 1. Negative
    // values are already raised to 0 by split_segment().
    if ( index + 1 >= count )
        index = count - 2;

    const double offset =
        double(factor) * stops[index + 1].first + (1 - double(factor)) * stops[index].first;
    const QColor color = new_color.isValid()
                             ? new_color
                             : math::lerp(stops[index].second, stops[index + 1].second, 0.5);
    stops.push_back({offset, color});
    // The new stop was appended at the end, so sorting moves it to its place by offset.
    std::sort(stops.begin(), stops.end(), &utils::gradient_stop_comparator);
    return stops;
}

QGradientStops without_stop(QGradientStops stops, int index)
{
    // Keyframes can hold lists of different lengths; one too short to have this stop stays as it
    // is.
    if ( index < stops.size() )
        stops.removeAt(index);
    return stops;
}

} // namespace

GradientColors::GradientColors(Document* document) : Asset(document) {}

QString GradientColors::type_name_human() const
{
    return tr("Gradient");
}

QIcon GradientColors::instance_icon() const
{
    QPixmap icon(32, 32);
    QLinearGradient gradient(0, 0, icon.width(), 0);
    gradient.setStops(colors.get());
    QPainter painter(&icon);
    // Painting has to end before the pixmap is copied into the icon.
    painter.fillRect(icon.rect(), gradient);
    painter.end();
    return QIcon(icon);
}

bool GradientColors::remove_if_unused(bool clean_lists)
{
    return detail::remove_curated_asset(this, clean_lists,
                                        document()->assets()->gradient_colors()->values);
}

template <class Edit>
void GradientColors::edit_stops(const QString& text, const Edit& edit)
{
    // The guard lives until the method returns, so the commands for all keyframes are grouped
    // under one undo text.
    command::UndoMacroGuard guard(text, document());
    if ( colors.keyframe_count() == 0 )
    {
        colors.set_undoable(QVariant::fromValue(edit(colors.get())), true);
        return;
    }

    // Collect first: each command changes the keyframes it visits.
    std::vector<std::pair<FrameTime, QGradientStops>> edited;
    for ( int i = 0; i < colors.keyframe_count(); i++ )
    {
        const KeyframeBase* keyframe = colors.keyframe(i);
        edited.emplace_back(keyframe->time(), edit(keyframe->value().value<QGradientStops>()));
    }
    for ( const auto& [time, stops] : edited )
        document()->push_command(
            new command::SetKeyframe(&colors, time, QVariant::fromValue(stops), true));
}

void GradientColors::split_segment(int segment_index, float factor, const QColor& new_color)
{
    segment_index = std::max(segment_index, 0);
    edit_stops(tr("Add color to %1").arg(name.get()), [&](const QGradientStops& stops) {
        return with_split(stops, segment_index, factor, new_color);
    });
}

void GradientColors::remove_stop(int index)
{
    index = std::max(index, 0);
    edit_stops(tr("Remove color from %1").arg(name.get()),
               [&](const QGradientStops& stops) { return without_stop(stops, index); });
}

Gradient::Gradient(Document* document) : BrushStyle(document) {}

QString Gradient::gradient_type_name(GradientType type)
{
    switch ( type )
    {
        case Linear:
            return tr("Linear");
        case Radial:
            return tr("Radial");
        case Conical:
            return tr("Conical");
    }
    return {};
}

QString Gradient::type_name_human() const
{
    return tr("%1 Gradient").arg(gradient_type_name(type.get()));
}

double Gradient::radius(double t) const
{
    // The end point lies on the circle around the start point: (0, 0) and (3, 4) give 5.
    return math::length(start_point.get_at(t) - end_point.get_at(t));
}

void Gradient::apply_stops(QGradient& gradient, double t) const
{
    // Between two stops colour and opacity each change evenly, as in the files the stops come
    // from: a transparent stop's colour shows in the blend towards an opaque one.
    gradient.setInterpolationMode(QGradient::ComponentInterpolation);
    // Without a list the gradient has no stops set, and Qt then blends from black to white.
    if ( GradientColors* list = colors.get() )
        gradient.setStops(list->colors.get_at(t));
}

QBrush Gradient::brush_style(double t) const
{
    const QPointF start = start_point.get_at(t);
    const QPointF end = end_point.get_at(t);

    if ( type.get() == Radial )
    {
        const QPointF focal = highlight.get_at(t);
        const double end_radius = radius(t);
        // A focal point outside the circle makes a cone from it to the circle, with nothing
        // painted outside the cone; the plain form would pull the point back onto the circle.
        const bool outside = std::hypot(focal.x() - start.x(), focal.y() - start.y()) > end_radius;
        // With start (0, 0) and radius 10, a highlight at (9, 12) is 15 away and takes the form
        // with a focal radius; one at (6, 8) is exactly 10 away and takes the plain form.
        QRadialGradient gradient = outside ? QRadialGradient(start, end_radius, focal, 0)
                                           : QRadialGradient(start, end_radius, focal);
        gradient.setSpread(QGradient::PadSpread);
        apply_stops(gradient, t);
        return QBrush(gradient);
    }
    if ( type.get() == Conical )
    {
        // Qt measures this angle counter-clockwise while y grows downwards, hence the minus: an
        // end point straight below the start gives -90.
        const double angle = -std::atan2(end.y() - start.y(), end.x() - start.x()) * 180 / M_PI;
        QConicalGradient gradient(start, angle);
        apply_stops(gradient, t);
        return QBrush(gradient);
    }

    QLinearGradient gradient(start, end);
    gradient.setSpread(QGradient::PadSpread);
    apply_stops(gradient, t);
    return QBrush(gradient);
}

// Ignores the gradient's own points and fits the colours to the bounds instead. For bounds 32
// wide, the linear form runs from the left edge to the right and the radial one has radius 16
// around the centre.
QBrush Gradient::constrained_brush_style(double t, const QRectF& bounds) const
{
    if ( type.get() == Radial )
    {
        QRadialGradient gradient(bounds.center(), bounds.width() / 2);
        apply_stops(gradient, t);
        return QBrush(gradient);
    }
    if ( type.get() == Conical )
    {
        QConicalGradient gradient(bounds.center(), 2);
        apply_stops(gradient, t);
        return QBrush(gradient);
    }
    QLinearGradient gradient(bounds.topLeft(),
                             QPointF(bounds.left() + bounds.width(), bounds.top()));
    apply_stops(gradient, t);
    return QBrush(gradient);
}

void Gradient::fill_icon(QPixmap& icon) const
{
    QPainter painter(&icon);
    painter.fillRect(icon.rect(), constrained_brush_style(time(), icon.rect()));
}

bool Gradient::remove_if_unused(bool)
{
    if ( !users().empty() )
        return false;
    // Letting go of the colours first runs on_ref_changed(), which detaches this gradient. Both
    // steps are undoable, and undoing them in reverse puts the gradient back in its list before
    // its colours return.
    colors.set_undoable(QVariant::fromValue<GradientColors*>(nullptr), true);
    document()->push_command(
        new command::RemoveObject<Gradient>(this, &document()->assets()->gradients()->values));
    return true;
}

bool Gradient::is_valid_ref(DocumentNode* node) const
{
    // Null is accepted so that the reference can be cleared; any other node has to be in this
    // document's list of gradient colours.
    if ( !node )
        return true;
    Assets* assets = document() ? document()->assets() : nullptr;
    if ( !assets )
        return false;
    for ( GradientColors* list : assets->gradient_colors()->values )
        if ( list == node )
            return true;
    return false;
}

std::vector<DocumentNode*> Gradient::valid_refs() const
{
    std::vector<DocumentNode*> refs;
    if ( Assets* assets = document() ? document()->assets() : nullptr )
        for ( GradientColors* list : assets->gradient_colors()->values )
            refs.push_back(list);
    return refs;
}

void Gradient::on_ref_visual_changed()
{
    emit style_changed();
}

void Gradient::on_property_changed(const BaseProperty* prop, const QVariant& value)
{
    BrushStyle::on_property_changed(prop, value);
    emit style_changed();
}

// Moves the signal connection from the old list to the new one, so edits to a list no longer used
// cause no redraw. Swapping one list for another neither attaches nor detaches; only going to or
// from null does.
void Gradient::on_ref_changed(GradientColors* new_use, GradientColors* old_use)
{
    if ( old_use )
        disconnect(old_use, &GradientColors::colors_changed, this,
                   &Gradient::on_ref_visual_changed);

    if ( new_use )
    {
        connect(new_use, &GradientColors::colors_changed, this, &Gradient::on_ref_visual_changed);
        // A gradient given its colours back (an undo) is usable again: its users return.
        if ( !old_use )
            attach();
    }
    else
    {
        detach();
    }
    // The signal takes the old list first, the reverse of this method's parameters.
    emit colors_changed_from(old_use, new_use);
}

} // namespace kelvane::model
