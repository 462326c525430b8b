/*
 * Swallows the right press, so the base class cannot change the selection, and emits
 * customContextMenuRequested on release with the viewport position.
 */
#include "custom_tree_view.hpp"

#include <QMouseEvent>

using namespace kelvane::gui;

void CustomTreeView::mousePressEvent(QMouseEvent* event)
{
    if ( event->button() == Qt::RightButton )
        return;
    QTreeView::mousePressEvent(event);
}

void CustomTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    if ( event->button() == Qt::RightButton )
        emit customContextMenuRequested(event->position().toPoint());
    else
        QTreeView::mouseReleaseEvent(event);
}
