#pragma once

#include "compat/color_widgets/read_only_color_delegate.hpp"

namespace color_widgets {

// Paints cells holding a gradient brush (or a list of gradient stops) as a gradient bar across
// the cell, and edits them with a GradientEditor, writing back the same kind of value.
class GradientDelegate : public ReadOnlyColorDelegate
{
    Q_OBJECT

public:
    explicit GradientDelegate(QObject* parent = nullptr);
    ~GradientDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
};

} // namespace color_widgets
