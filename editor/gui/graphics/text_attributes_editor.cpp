/*
 * Lets the user drag a text's position, font size and line height on the canvas. A handle's drag
 * signal reaches a slot that writes the property, and the change signals of the text and its font
 * lead back to one routine that puts all three handles where the properties say. While a drag
 * runs, values are written with false as the second argument; when it ends, the current value is
 * written again with true, which closes the edit. The text may be destroyed before this item, so
 * the slots and drawing methods test the pointer first.
 */
#include "text_attributes_editor.hpp"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include "editor/core/model/shapes/text/text_shape.hpp"
#include "move_handle.hpp"
#include "outline_pen.hpp"

namespace kelvane::gui::graphics {

namespace {

// Length of the straight line between two points, so it has no sign and sideways movement counts
// as well.
double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

// The text must not be null here: it is dereferenced at once, unlike in the slots. Inside the
// body, the name text means the raw parameter and not the guarded member.
TextAttributesEditor::TextAttributesEditor(model::TextShape* text, QGraphicsItem* parent)
    : QGraphicsObject(parent), text(text),
      baseline_(new MoveHandle(this, MoveHandle::Any, MoveHandle::Square, 6, false)),
      size_(new MoveHandle(this, MoveHandle::Vertical, MoveHandle::Circle, 6, false)),
      line_gap_(new MoveHandle(this, MoveHandle::Vertical, MoveHandle::Diamond, 6, false))
{
    baseline_->set_associated_property(&text->position);
    connect(baseline_, &MoveHandle::dragged, this, &TextAttributesEditor::on_drag_baseline);
    connect(baseline_, &MoveHandle::drag_finished, this, &TextAttributesEditor::on_commit_baseline);
    connect(size_, &MoveHandle::dragged, this, &TextAttributesEditor::on_drag_size);
    connect(size_, &MoveHandle::drag_finished, this, &TextAttributesEditor::on_commit_size);
    connect(line_gap_, &MoveHandle::dragged, this, &TextAttributesEditor::on_drag_line_gap);
    connect(line_gap_, &MoveHandle::drag_finished, this, &TextAttributesEditor::on_commit_line_gap);
    connect(text, &model::Object::property_changed, this, &TextAttributesEditor::on_prop_changed);
    // The font is an object of its own with its own signal, so size and line height changes would
    // be missed by listening to the text alone.
    connect(text->font.get(), &model::Object::property_changed, this,
            &TextAttributesEditor::on_prop_changed);
    place_handles();
}

void TextAttributesEditor::place_handles()
{
    if ( !text )
        return;
    const QPointF p = text->position.get();
    baseline_->setPos(p);
    // Scene y grows downwards, so a font size of 48 at baseline (100, 200) puts this handle at
    // (100, 152).
    size_->setPos(p + QPointF(0, -text->font->size.get()));
    line_gap_->setPos(p + QPointF(0, text->font->line_spacing()));
}

// The argument is ignored: whichever property changed, all handles are placed again, including the
// one being dragged.
void TextAttributesEditor::on_prop_changed(const model::BaseProperty*)
{
    prepareGeometryChange();
    place_handles();
}

void TextAttributesEditor::on_drag_baseline(QPointF point)
{
    if ( !text )
        return;
    text->position.set_undoable(point, false);
}

void TextAttributesEditor::on_commit_baseline()
{
    if ( !text )
        return;
    text->position.set_undoable(text->position.value(), true);
}

void TextAttributesEditor::on_drag_size(QPointF point)
{
    if ( !text )
        return;
    // The size is the distance from the baseline start to the pointer, at least 1. With the
    // baseline at (100, 200), a pointer at (100, 152) gives 48, and one at (100, 199.5) gives 1
    // instead of 0.5.
    text->font->size.set_undoable(float(std::max(distance(text->position.get(), point), 1.0)),
                                  false);
}

void TextAttributesEditor::on_commit_size()
{
    if ( !text )
        return;
    text->font->size.set_undoable(text->font->size.value(), true);
}

void TextAttributesEditor::on_drag_line_gap(QPointF point)
{
    if ( !text )
        return;
    const double unscaled = text->font->line_spacing_unscaled();
    if ( unscaled == 0 )
        return;
    // Line height is a factor on the unscaled spacing: 75 away with an unscaled spacing of 50
    // gives 1.5. The check above keeps a spacing of zero out of this division.
    text->font->line_height.set_undoable(float(distance(text->position.get(), point) / unscaled),
                                         false);
}

void TextAttributesEditor::on_commit_line_gap()
{
    if ( !text )
        return;
    text->font->line_height.set_undoable(text->font->line_height.value(), true);
}

QRectF TextAttributesEditor::boundingRect() const
{
    if ( !text )
        return {};
    return text->local_bounding_rect(text->time());
}

void TextAttributesEditor::paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
                                 QWidget*)
{
    if ( !text )
        return;
    painter->save();
    painter->setPen(outline_pen(option->palette));
    // The handle is placed in this item's coordinates, the same ones the painter uses, so its
    // position can be the start of the line without mapping.
    const QPointF start = baseline_->pos();
    painter->drawLine(start, start + QPointF(text->local_bounding_rect(text->time()).width(), 0));
    painter->restore();
}

} // namespace kelvane::gui::graphics
