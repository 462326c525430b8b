/*
 * Shows the palettes of a model one at a time: the combo box picks a row and the swatch edits a
 * copy of it. An edit makes the copy dirty, which enables Save; saving gives the copy to the
 * model, whose dataChanged leads back to show_row and loads the row afresh. Picking a row,
 * resetting the model and replacing the model also end in show_row, which replaces the copy,
 * unsaved edits included.
 */
#include "compat/color_widgets/color_palette_widget.hpp"

#include "compat/color_widgets/color_palette_model.hpp"
#include "compat/color_widgets/swatch.hpp"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace color_widgets {

class ColorPaletteWidget::Private
{
public:
    explicit Private(ColorPaletteWidget* widget) : widget(widget) {}

    QToolButton* make_button(const char* name, const char* icon)
    {
        auto button = new QToolButton(widget);
        button->setObjectName(QLatin1String(name));
        button->setIcon(QIcon::fromTheme(QLatin1String(icon)));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        return button;
    }

    // Runs once, after d is set, because the widget's methods connected here work through d. Texts
    // and button states come last, as they need the buttons and the swatch to exist.
    void build()
    {
        combo = new QComboBox(widget);
        combo->setObjectName(QStringLiteral("palette_list"));
        swatch = new Swatch(widget);
        swatch->setObjectName(QStringLiteral("swatch"));
        auto scroll = new QScrollArea(widget);
        scroll->setWidget(swatch);
        scroll->setWidgetResizable(true);
        button_add = make_button("button_add", "list-add");
        button_remove = make_button("button_remove", "list-remove");
        button_save = make_button("button_save", "document-save");

        auto buttons = new QHBoxLayout;
        buttons->addWidget(button_add);
        buttons->addWidget(button_remove);
        buttons->addStretch();
        buttons->addWidget(button_save);
        auto layout = new QVBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(combo);
        layout->addWidget(scroll, 1);
        layout->addLayout(buttons);

        connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), widget,
                [this](int row) { show_row(row); });
        connect(swatch, &Swatch::colorSelected, widget, &ColorPaletteWidget::currentColorChanged);
        connect(button_add, &QToolButton::clicked, widget,
                [this] { swatch->palette().appendColor(default_color); });
        connect(button_remove, &QToolButton::clicked, swatch, &Swatch::removeSelected);
        connect(button_save, &QToolButton::clicked, widget, &ColorPaletteWidget::saveCurrent);
        // Connected once, so it relies on the swatch keeping the same palette object when
        // setPalette gives it new contents.
        connect(&swatch->palette(), &ColorPalette::dirtyChanged, widget,
                [this] { update_buttons(); });
        retranslate();
        update_buttons();
    }

    void show_row(int row)
    {
        // The conditional mixes a reference and a temporary, so its result is a temporary copy
        // even when there is a model, and edits in the swatch do not reach the row. Row -1 gives
        // the empty palette.
        swatch->setPalette(model ? model->palette(row) : ColorPalette());
        // The row may itself be dirty, for instance after a rename in the model; clearing the mark
        // makes Save wait for an edit here. setDirty is silent when nothing changes, hence the
        // explicit update_buttons.
        swatch->palette().setDirty(false);
        update_buttons();
        Q_EMIT widget->currentRowChanged(row);
    }

    void update_buttons()
    {
        // Editing needs a row to save to, so with no model or no current row the swatch becomes
        // read-only too.
        bool editable = !read_only && model && combo->currentIndex() >= 0;
        button_add->setEnabled(editable);
        button_remove->setEnabled(editable);
        button_save->setEnabled(editable && swatch->palette().dirty());
        swatch->setReadOnly(!editable);
    }

    void retranslate()
    {
        button_add->setText(ColorPaletteWidget::tr("Add"));
        button_add->setToolTip(ColorPaletteWidget::tr("Add the current color to the palette"));
        button_remove->setText(ColorPaletteWidget::tr("Remove"));
        button_remove->setToolTip(ColorPaletteWidget::tr("Remove the selected color"));
        button_save->setText(ColorPaletteWidget::tr("Save"));
        button_save->setToolTip(ColorPaletteWidget::tr("Save the palette"));
    }

    ColorPaletteWidget* widget;
    ColorPaletteModel* model = nullptr;
    QComboBox* combo = nullptr;
    Swatch* swatch = nullptr;
    QToolButton* button_add = nullptr;
    QToolButton* button_remove = nullptr;
    QToolButton* button_save = nullptr;
    QColor default_color = Qt::black;
    bool read_only = false;
};

ColorPaletteWidget::ColorPaletteWidget(QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>(this))
{
    d->build();
}

ColorPaletteWidget::~ColorPaletteWidget() = default;

ColorPaletteModel* ColorPaletteWidget::model() const
{
    return d->model;
}

void ColorPaletteWidget::setModel(ColorPaletteModel* model)
{
    // Removes the connections made below for the old model, which would otherwise go on refreshing
    // this widget.
    if ( d->model )
        disconnect(d->model, nullptr, this, nullptr);
    // Set before the combo box gets the model: a change of index there calls show_row, which reads
    // this pointer.
    d->model = model;
    d->combo->setModel(model);
    if ( model )
    {
        // A reset (the model reloaded its folders) shows the palette of the same row afresh.
        connect(model, &QAbstractItemModel::modelReset, this,
                [this] { d->show_row(d->combo->currentIndex()); });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex& to) {
                    // With row 3 shown, a change to rows 1 to 2 leaves the swatch and its edits
                    // alone, while one to rows 2 to 5 reloads it.
                    int row = d->combo->currentIndex();
                    if ( row >= from.row() && row <= to.row() )
                        d->show_row(row);
                });
    }
    // The combo box reports only a changed index, and the new model may be shown at the same one.
    d->show_row(d->combo->currentIndex());
}

QColor ColorPaletteWidget::currentColor() const
{
    return d->swatch->selectedColor();
}
QColor ColorPaletteWidget::defaultColor() const
{
    return d->default_color;
}
int ColorPaletteWidget::currentRow() const
{
    return d->combo->currentIndex();
}
bool ColorPaletteWidget::readOnly() const
{
    return d->read_only;
}
Swatch* ColorPaletteWidget::swatch() const
{
    return d->swatch;
}

// Compares 8-bit red, green, blue and alpha, so half-transparent red does not match opaque red. Of
// equal colours the first is selected; with no match the selection is cleared.
void ColorPaletteWidget::setCurrentColor(const QColor& color)
{
    const ColorPalette& palette = d->swatch->palette();
    for ( int i = 0; i < palette.count(); i++ )
    {
        if ( palette.colorAt(i).rgba() == color.rgba() )
        {
            d->swatch->setSelected(i);
            return;
        }
    }
    d->swatch->clearSelection();
}

void ColorPaletteWidget::setDefaultColor(const QColor& color)
{
    d->default_color = color;
}

void ColorPaletteWidget::setCurrentRow(int row)
{
    // show_row follows from the combo box's signal, so setting the row that is already current
    // reloads nothing.
    d->combo->setCurrentIndex(row);
}

void ColorPaletteWidget::setReadOnly(bool read_only)
{
    d->read_only = read_only;
    d->update_buttons();
}

bool ColorPaletteWidget::saveCurrent()
{
    if ( !d->model || d->combo->currentIndex() < 0 )
        return false;
    // The palette is passed by reference, and the dataChanged sent during this call replaces the
    // swatch's contents; updatePalette has finished reading it by then.
    return d->model->updatePalette(d->combo->currentIndex(), d->swatch->palette(), true);
}

void ColorPaletteWidget::changeEvent(QEvent* event)
{
    if ( event->type() == QEvent::LanguageChange )
        d->retranslate();
    QWidget::changeEvent(event);
}

} // namespace color_widgets
