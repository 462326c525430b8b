/*
 * Returns true for key presses of Return and the keypad's Enter, which ends their delivery to the
 * watched object; other events pass on.
 */
#include "editor/app/no_close_on_enter.hpp"

#include <QKeyEvent>

namespace kelvane::app::widgets {

bool NoCloseOnEnter::eventFilter(QObject* watched, QEvent* event)
{
    if ( event->type() == QEvent::KeyPress )
    {
        int key = static_cast<QKeyEvent*>(event)->key();
        if ( key == Qt::Key_Return || key == Qt::Key_Enter )
            return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kelvane::app::widgets
