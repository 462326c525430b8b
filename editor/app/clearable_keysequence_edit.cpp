/*
 * Wraps the generated form around a key sequence editor and keeps a default sequence beside it.
 * The shown sequence lives in the form's sequence_edit and is read and written there, while the
 * default is held in Private and reaches the editor through use_default.
 */
#include "editor/app/clearable_keysequence_edit.hpp"

#include <QEvent>

#include "ui_clearable_keysequence_edit.h"

namespace kelvane::app::settings {

class ClearableKeysequenceEdit::Private
{
public:
    Ui_ClearableKeysequenceEdit ui;
    // Empty until set_default_key_sequence is called, so use_default clears the editor before
    // that.
    QKeySequence default_sequence;
};

ClearableKeysequenceEdit::ClearableKeysequenceEdit(QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    d->ui.setupUi(this);
}

// Defined here because unique_ptr needs the complete Private to delete it.
ClearableKeysequenceEdit::~ClearableKeysequenceEdit() = default;

void ClearableKeysequenceEdit::set_key_sequence(const QKeySequence& sequence)
{
    d->ui.sequence_edit->setKeySequence(sequence);
}

void ClearableKeysequenceEdit::set_default_key_sequence(const QKeySequence& sequence)
{
    d->default_sequence = sequence;
}

QKeySequence ClearableKeysequenceEdit::key_sequence() const
{
    return d->ui.sequence_edit->keySequence();
}

void ClearableKeysequenceEdit::use_default()
{
    d->ui.sequence_edit->setKeySequence(d->default_sequence);
}

void ClearableKeysequenceEdit::use_nothing()
{
    d->ui.sequence_edit->setKeySequence(QKeySequence());
}

void ClearableKeysequenceEdit::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Sets the form's texts again after a translator was installed or removed.
    if ( event->type() == QEvent::LanguageChange )
        d->ui.retranslateUi(this);
}

} // namespace kelvane::app::settings
