#include "compat/color_widgets/color_delegate.hpp"

#include "compat/color_widgets/color_dialog.hpp"

namespace color_widgets {

namespace {

bool holds_color(const QModelIndex& index)
{
    return index.data(Qt::EditRole).metaType().id() == QMetaType::QColor ||
           index.data(Qt::DisplayRole).metaType().id() == QMetaType::QColor;
}

QColor color_of(const QModelIndex& index)
{
    QVariant edit = index.data(Qt::EditRole);
    if ( edit.metaType().id() == QMetaType::QColor )
        return edit.value<QColor>();
    return index.data(Qt::DisplayRole).value<QColor>();
}

} // namespace

ColorDelegate::ColorDelegate(QObject* parent) : ReadOnlyColorDelegate(parent) {}

ColorDelegate::~ColorDelegate() = default;

QWidget* ColorDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    if ( !holds_color(index) )
        return ReadOnlyColorDelegate::createEditor(parent, option, index);

    // The editor is a modal dialog: the view shows it, and its answer commits or drops the edit.
    auto dialog = new ColorDialog(parent);
    dialog->setModal(true);
    auto self = const_cast<ColorDelegate*>(this);
    connect(dialog, &QDialog::accepted, self, [self, dialog] {
        Q_EMIT self->commitData(dialog);
        Q_EMIT self->closeEditor(dialog, QAbstractItemDelegate::NoHint);
    });
    connect(dialog, &QDialog::rejected, self, [self, dialog] {
        Q_EMIT self->closeEditor(dialog, QAbstractItemDelegate::RevertModelCache);
    });
    return dialog;
}

void ColorDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if ( auto dialog = qobject_cast<ColorDialog*>(editor) )
        dialog->setColor(color_of(index));
    else
        ReadOnlyColorDelegate::setEditorData(editor, index);
}

void ColorDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                 const QModelIndex& index) const
{
    if ( auto dialog = qobject_cast<ColorDialog*>(editor) )
    {
        if ( dialog->result() == QDialog::Accepted )
            model->setData(index, dialog->color(), Qt::EditRole);
    }
    else
    {
        ReadOnlyColorDelegate::setModelData(editor, model, index);
    }
}

void ColorDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    // A dialog is a window of its own: it keeps the place the window system gives it.
    if ( !qobject_cast<ColorDialog*>(editor) )
        ReadOnlyColorDelegate::updateEditorGeometry(editor, option, index);
}

bool ColorDelegate::eventFilter(QObject* object, QEvent* event)
{
    // The dialog answers for itself; the usual editor rules (commit when focus leaves, close on
    // Escape) would end the edit while the user is still working in it.
    if ( qobject_cast<ColorDialog*>(object) )
        return false;
    return ReadOnlyColorDelegate::eventFilter(object, event);
}

} // namespace color_widgets
