#pragma once

// For tests that look for a menu entry by its text, in the menu and every submenu.
#include <QAction>
#include <QMenu>

namespace kelvane::test_support {

/// The first action whose text is `text`, searched depth first; null when there is none.
inline QAction* find_action(QMenu* menu, const QString& text)
{
    for ( QAction* action : menu->actions() )
    {
        if ( action->text() == text )
            return action;
        if ( QMenu* sub = action->menu() )
            if ( QAction* found = find_action(sub, text) )
                return found;
    }
    return nullptr;
}

} // namespace kelvane::test_support
