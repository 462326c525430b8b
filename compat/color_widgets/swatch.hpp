#pragma once

#include "compat/color_widgets/color_palette.hpp"

#include <QWidget>

#include <memory>

namespace color_widgets {

// A grid of the colours of a palette, one cell each. With showClearColor the first cell stands
// for "no colour" and is reported as index -1; a colour cell reports its palette index.
class Swatch : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(QColor selectedColor READ selectedColor STORED false)
    Q_PROPERTY(QSize colorSize READ colorSize WRITE setColorSize NOTIFY colorSizeChanged)
    Q_PROPERTY(int forcedColumns READ forcedColumns WRITE setForcedColumns)
    Q_PROPERTY(bool readOnly READ readOnly WRITE setReadOnly)
    Q_PROPERTY(bool showClearColor READ showClearColor WRITE setShowClearColor)

public:
    explicit Swatch(QWidget* parent = nullptr);
    ~Swatch() override;

    // The palette shown; its own signals may be connected and its entries edited in place.
    ColorPalette& palette();
    const ColorPalette& palette() const;
    // Copies the contents of a palette into the one shown (connections to it stay).
    void setPalette(const ColorPalette& palette);

    // The selected palette index, -1 when none.
    int selected() const;
    QColor selectedColor() const;
    QSize colorSize() const;
    int forcedColumns() const;
    bool readOnly() const;
    bool showClearColor() const;

    // The index of the cell under a point: a palette index, -1 for the clear cell, -2 for none.
    int indexAt(const QPoint& pos) const;

    QSize sizeHint() const override;

public Q_SLOTS:
    void setSelected(int index);
    void clearSelection();
    void setColorSize(const QSize& size);
    void setForcedColumns(int columns);
    void setReadOnly(bool read_only);
    void setShowClearColor(bool show);
    // Removes the selected colour from the palette (not when read-only).
    void removeSelected();

Q_SIGNALS:
    void selectedChanged(int index);
    // The user picked a colour cell.
    void colorSelected(const QColor& color);
    // The user clicked a cell: its index, -1 for the clear cell.
    void clicked(int index, Qt::KeyboardModifiers modifiers);
    void rightClicked(int index, Qt::KeyboardModifiers modifiers);
    void doubleClicked(int index, Qt::KeyboardModifiers modifiers);
    void colorSizeChanged(const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace color_widgets
