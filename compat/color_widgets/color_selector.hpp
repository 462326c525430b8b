#pragma once

#include "compat/color_widgets/color_preview.hpp"

namespace color_widgets {

class ColorDialog;

// A colour swatch that opens a colour dialog when clicked.
class ColorSelector : public ColorPreview
{
    Q_OBJECT
    Q_PROPERTY(UpdateMode updateMode READ updateMode WRITE setUpdateMode DESIGNABLE true)
    Q_PROPERTY(Qt::WindowModality dialogModality READ dialogModality WRITE setDialogModality DESIGNABLE true)

public:
    enum UpdateMode
    {
        Confirm = 0,     // the swatch takes the dialog's colour when the dialog is accepted
        Continuous = 1,  // the swatch follows the dialog while the user edits
    };
    Q_ENUM(UpdateMode)

    explicit ColorSelector(QWidget* parent = nullptr);
    ~ColorSelector() override;

    UpdateMode updateMode() const;
    void setUpdateMode(UpdateMode mode);
    Qt::WindowModality dialogModality() const;
    void setDialogModality(Qt::WindowModality modality);

    // The dialog the swatch opens, made on first use and kept as a child.
    ColorDialog* dialog();

public Q_SLOTS:
    // Opens the dialog on the current colour; the user's choice arrives through colorSelected.
    void showDialog();

Q_SIGNALS:
    // The user chose a colour in the dialog (never emitted by setColor).
    void colorSelected(const QColor& color);

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace color_widgets
