/*
 * Declares a delegate that opens a modal ColorDialog for cells holding a QColor and leaves other
 * cells to its base class. Accepting the dialog emits commitData and then closeEditor; rejecting
 * it only closes the editor, so the model keeps its value.
 */
#pragma once

#include "compat/color_widgets/read_only_color_delegate.hpp"

namespace color_widgets {

// Paints colour cells as swatches and edits them in a colour dialog.
class ColorDelegate : public ReadOnlyColorDelegate
{
    Q_OBJECT

public:
    explicit ColorDelegate(QObject* parent = nullptr);
    ~ColorDelegate() override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
};

} // namespace color_widgets
