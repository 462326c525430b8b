#pragma once

#include <QColor>
#include <QWidget>

#include <memory>

namespace color_widgets {

class ColorPaletteModel;
class Swatch;

// Chooses a palette of a ColorPaletteModel and a colour from it; the palette can be edited
// (add the default colour, remove the selected one) and saved back through the model.
class ColorPaletteWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(
        QColor currentColor READ currentColor WRITE setCurrentColor NOTIFY currentColorChanged)
    Q_PROPERTY(QColor defaultColor READ defaultColor WRITE setDefaultColor)
    Q_PROPERTY(int currentRow READ currentRow WRITE setCurrentRow NOTIFY currentRowChanged)
    Q_PROPERTY(bool readOnly READ readOnly WRITE setReadOnly)

public:
    explicit ColorPaletteWidget(QWidget* parent = nullptr);
    ~ColorPaletteWidget() override;

    ColorPaletteModel* model() const;
    // The model is not owned.
    void setModel(ColorPaletteModel* model);

    QColor currentColor() const;
    QColor defaultColor() const;
    int currentRow() const;
    bool readOnly() const;
    Swatch* swatch() const;

public Q_SLOTS:
    // Selects the first cell of that colour, or none; emits no "changed" signal.
    void setCurrentColor(const QColor& color);
    // The colour "Add" puts into the palette.
    void setDefaultColor(const QColor& color);
    void setCurrentRow(int row);
    void setReadOnly(bool read_only);
    // Writes the shown palette back through the model; false when that failed.
    bool saveCurrent();

Q_SIGNALS:
    // The user picked a colour of the palette.
    void currentColorChanged(const QColor& color);
    void currentRowChanged(int row);

protected:
    void changeEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace color_widgets
