#pragma once

#include <QBrush>
#include <QStyledItemDelegate>

namespace color_widgets {

// Paints cells whose display data is a colour as swatches; other cells as Qt does.
class ReadOnlyColorDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ReadOnlyColorDelegate(QObject* parent = nullptr);
    ~ReadOnlyColorDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    QSize sizeHintForColor() const;
    void setSizeHintForColor(const QSize& size);

protected:
    // Paints the cell's background and selection as the style does, then the brush over the
    // transparency checkerboard in the cell's inner rectangle.
    void paintItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                   const QBrush& brush) const;

private:
    QSize size_hint{24, 16};
};

} // namespace color_widgets
