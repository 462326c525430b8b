/*
 * Moves key sequences between a model and a ClearableKeysequenceEdit. The view calls
 * createEditor(), then setEditorData(), and setModelData() to commit; cells or editors of another
 * kind go to the base class at each step.
 */
#include "editor/app/keyboard_shortcuts_delegate.hpp"

#include <QKeySequence>

#include "editor/app/clearable_keysequence_edit.hpp"

namespace kelvane::app::settings {

namespace {

// Tests whether the value can be converted, not its exact type. A role without data gives an
// invalid variant, which fails the test.
bool holds_sequence(const QModelIndex& index, int role)
{
    return index.data(role).canConvert<QKeySequence>();
}

} // namespace

QWidget* KeyboardShortcutsDelegate::createEditor(QWidget* parent,
                                                 const QStyleOptionViewItem& option,
                                                 const QModelIndex& index) const
{
    if ( holds_sequence(index, Qt::EditRole) )
        return new ClearableKeysequenceEdit(parent);
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void KeyboardShortcutsDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The cast tells this delegate's own editor from one the base class created.
    auto* edit = qobject_cast<ClearableKeysequenceEdit*>(editor);
    if ( !edit )
        return QStyledItemDelegate::setEditorData(editor, index);
    if ( holds_sequence(index, Qt::EditRole) )
        edit->set_key_sequence(index.data(Qt::EditRole).value<QKeySequence>());
    // The model gives the default sequence under UserRole, apart from the current one under
    // EditRole.
    if ( holds_sequence(index, Qt::UserRole) )
        edit->set_default_key_sequence(index.data(Qt::UserRole).value<QKeySequence>());
}

void KeyboardShortcutsDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                             const QModelIndex& index) const
{
    auto* edit = qobject_cast<ClearableKeysequenceEdit*>(editor);
    if ( !edit )
        return QStyledItemDelegate::setModelData(editor, model, index);
    // On the settings page `model` is the filter proxy, which maps the index and passes the value
    // on to its source.
    if ( holds_sequence(index, Qt::EditRole) )
        model->setData(index, QVariant::fromValue(edit->key_sequence()), Qt::EditRole);
}

} // namespace kelvane::app::settings
