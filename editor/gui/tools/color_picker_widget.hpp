#pragma once

#include <memory>

#include <QColor>
#include <QWidget>

class Ui_ColorPickerWidget;

namespace kelvane::gui {

/**
 * Options of the colour-picker tool: whether a picked colour becomes the fill (main) or the
 * stroke (secondary) colour, and a preview of the colour under the cursor.
 */
class ColorPickerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ColorPickerWidget(QWidget* parent = nullptr);
    ~ColorPickerWidget() override;

    /// The picked colour goes to the main colour; otherwise to the secondary one.
    bool set_fill() const;
    bool set_stroke() const;
    /// Exchanges "Fill" and "Stroke" (the Shift key of the tool).
    void swap_fill_color();
    /// Shows a colour in the preview.
    void set_color(const QColor& color);
    QColor color() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui_ColorPickerWidget> d;
};

} // namespace kelvane::gui
