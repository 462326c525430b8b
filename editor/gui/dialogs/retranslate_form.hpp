#pragma once

#include <QEvent>

namespace kelvane::gui {

/// Translates a dialog's form texts again when the event is a language change.
template <class Form, class Dialog>
void retranslate_form(QEvent* event, Form& form, Dialog* dialog)
{
    if ( event->type() == QEvent::LanguageChange )
        form.retranslateUi(dialog);
}

} // namespace kelvane::gui
