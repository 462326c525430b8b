#pragma once

#include "compat/color_widgets/color_preview.hpp"

namespace color_widgets {

class ColorDialog;

// A colour swatch that opens a colour dialog when clicked.
class ColorSelector : public ColorPreview
{
    Q_OBJECT

public:
    explicit ColorSelector(QWidget* parent = nullptr);
    ~ColorSelector() override;

    // The dialog the swatch opens, made on first use and kept as a child.
    ColorDialog* dialog();

public Q_SLOTS:
    // Opens the dialog (modal) on the current colour; the swatch takes the colour when the user
    // accepts it, and colorSelected tells so.
    void showDialog();

Q_SIGNALS:
    // The user chose a colour in the dialog (never emitted by setColor).
    void colorSelected(const QColor& color);

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace color_widgets
