#include "compat/color_widgets/color_selector.hpp"

#include "compat/color_widgets/color_dialog.hpp"


namespace color_widgets {

class ColorSelector::Private
{
public:
    ColorDialog* dialog = nullptr;
    UpdateMode mode = Confirm;
    Qt::WindowModality modality = Qt::ApplicationModal;
    QColor before_dialog;
};

ColorSelector::ColorSelector(QWidget* parent) : ColorPreview(parent), d(std::make_unique<Private>())
{
    connect(this, &ColorPreview::clicked, this, &ColorSelector::showDialog);
}

ColorSelector::~ColorSelector() = default;

ColorSelector::UpdateMode ColorSelector::updateMode() const { return d->mode; }
void ColorSelector::setUpdateMode(UpdateMode mode) { d->mode = mode; }
Qt::WindowModality ColorSelector::dialogModality() const { return d->modality; }
void ColorSelector::setDialogModality(Qt::WindowModality modality) { d->modality = modality; }

ColorDialog* ColorSelector::dialog()
{
    if ( d->dialog )
        return d->dialog;
    d->dialog = new ColorDialog(this);
    connect(d->dialog, &ColorDialog::colorChanged, this, [this](const QColor& color) {
        if ( d->mode == Continuous && d->dialog->isVisible() )
            setColor(color);
    });
    connect(d->dialog, &QDialog::accepted, this, [this] {
        setColor(d->dialog->color());
        Q_EMIT colorSelected(d->dialog->color());
    });
    connect(d->dialog, &QDialog::rejected, this, [this] {
        if ( d->mode == Continuous )
            setColor(d->before_dialog);
    });
    return d->dialog;
}

void ColorSelector::showDialog()
{
    ColorDialog* dlg = dialog();
    d->before_dialog = color();
    dlg->setColor(color());
    dlg->setWindowModality(d->modality);
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
}

} // namespace color_widgets
