/*
 * Connects the swatch's own click to a colour dialog that is built on first use and then reused,
 * and copies the dialog's colour back into the swatch on acceptance.
 */
#include "compat/color_widgets/color_selector.hpp"

#include "compat/color_widgets/color_dialog.hpp"

namespace color_widgets {

class ColorSelector::Private
{
public:
    ColorDialog* dialog = nullptr;
};

ColorSelector::ColorSelector(QWidget* parent) : ColorPreview(parent), d(std::make_unique<Private>())
{
    connect(this, &ColorPreview::clicked, this, &ColorSelector::showDialog);
}

ColorSelector::~ColorSelector() = default;

ColorDialog* ColorSelector::dialog()
{
    if ( d->dialog )
        return d->dialog;
    // Created and connected once, so repeated openings never stack up handlers. On acceptance
    // setColor runs first: colorChanged, if the colour differs, precedes colorSelected, which is
    // emitted even for an unchanged colour.
    d->dialog = new ColorDialog(this);
    d->dialog->setWindowModality(Qt::ApplicationModal);
    connect(d->dialog, &QDialog::accepted, this, [this] {
        setColor(d->dialog->color());
        Q_EMIT colorSelected(d->dialog->color());
    });
    return d->dialog;
}

void ColorSelector::showDialog()
{
    ColorDialog* dlg = dialog();
    // Reloaded on each opening, so a choice left over from a cancelled dialog does not reappear.
    dlg->setColor(color());
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
}

} // namespace color_widgets
