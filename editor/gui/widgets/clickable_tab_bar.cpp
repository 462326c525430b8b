/*
 * Lets the base class handle the release first, then turns a middle or right click on a tab into a
 * signal with its index.
 */
#include "clickable_tab_bar.hpp"

#include <QMouseEvent>

using namespace kelvane::gui;

void ClickableTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    QTabBar::mouseReleaseEvent(event);
    int index = tabAt(event->position().toPoint());
    if ( index == -1 )
        return;
    if ( event->button() == Qt::MiddleButton )
        emit tabCloseRequested(index);
    else if ( event->button() == Qt::RightButton )
        emit context_menu_requested(index);
}
