/*
 * Turns drags of three handles into undoable changes of a composition's width and height. The drag
 * slots fill in whichever dimension is not dragged and meet in update_size(), which rounds, limits
 * and pushes the command. Changes of size from elsewhere, such as an undo, come back through the
 * composition's signals and move the handles.
 */
#include "composition_transform_item.hpp"

#include <cmath>

#include "editor/core/command/property_commands.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "move_handle.hpp"

namespace kelvane::gui::graphics {

CompositionTransformItem::CompositionTransformItem(model::Composition* composition,
                                                   QGraphicsItem* parent)
    : QGraphicsObject(parent), composition(composition),
      right_(new MoveHandle(this, MoveHandle::Horizontal, MoveHandle::Diamond, 8, false)),
      bottom_(new MoveHandle(this, MoveHandle::Vertical, MoveHandle::Diamond, 8, false)),
      corner_(new MoveHandle(this, MoveHandle::DiagonalDown, MoveHandle::Square, 6, false))
{
    connect(composition, &model::Composition::width_changed, this,
            &CompositionTransformItem::size_changed);
    connect(composition, &model::Composition::height_changed, this,
            &CompositionTransformItem::size_changed);
    connect(right_, &MoveHandle::dragged_x, this, &CompositionTransformItem::dragged_x);
    connect(bottom_, &MoveHandle::dragged_y, this, &CompositionTransformItem::dragged_y);
    connect(corner_, &MoveHandle::dragged, this, &CompositionTransformItem::dragged_xy);
    for ( MoveHandle* handle : {right_, bottom_, corner_} )
        connect(handle, &MoveHandle::drag_finished, this, &CompositionTransformItem::drag_finished);
    // No signal has fired yet, so the handles are placed here for the first time.
    size_changed();
}

void CompositionTransformItem::dragged_x(double x)
{
    if ( !composition )
        return;
    update_size(x, composition->height.get(), false);
}

void CompositionTransformItem::dragged_y(double y)
{
    if ( !composition )
        return;
    update_size(composition->width.get(), y, false);
}

void CompositionTransformItem::dragged_xy(const QPointF& p)
{
    update_size(p.x(), p.y(), false);
}

void CompositionTransformItem::drag_finished()
{
    if ( !composition )
        return;
    // The drag has already set the size, so the same values are pushed once more, this time as
    // committed.
    update_size(composition->width.get(), composition->height.get(), true);
}

void CompositionTransformItem::size_changed()
{
    if ( !composition )
        return;
    const double w = composition->width.get();
    const double h = composition->height.get();
    right_->setPos(w, h / 2);
    bottom_->setPos(w / 2, h);
    corner_->setPos(w, h);
}

void CompositionTransformItem::update_size(double width, double height, bool commit)
{
    if ( !composition )
        return;
    // Sizes are whole and at least 1: 99.6 becomes 100, and a handle dragged past the opposite
    // edge to -3 gives 1.
    int w = int(std::lround(width));
    int h = int(std::lround(height));
    if ( w <= 0 )
        w = 1;
    if ( h <= 0 )
        h = 1;
    // An unchanged size pushes nothing unless committing, when it is the normal case.
    if ( w != composition->width.get() || h != composition->height.get() || commit )
    {
        composition->push_command(new command::SetMultipleProperties(
            QObject::tr("Resize Canvas"), commit, {&composition->width, &composition->height},
            {w, h}));
    }
    // If rounding left the size unchanged, no signal moves the handles: a drag to 100.3 on a width
    // of 100 is put back to 100 here.
    size_changed();
}

} // namespace kelvane::gui::graphics
