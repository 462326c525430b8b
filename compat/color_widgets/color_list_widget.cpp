/*
 * Shows an editable list of colours, one row each, with a selector and a remove button, and an add
 * button below. The colour list is the master copy: adding, removing and setColors change it
 * first, then call sync_rows to fit the widgets to it, then emit colorsChanged. A pick in a
 * selector writes straight into its entry, as the row count stays the same.
 */
#include "compat/color_widgets/color_list_widget.hpp"

#include "compat/color_widgets/color_selector.hpp"

#include <QEvent>
#include <QGridLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace color_widgets {

class ColorListWidget::Private
{
public:
    explicit Private(ColorListWidget* widget) : widget(widget) {}

    void build()
    {
        rows = new QGridLayout;
        // The selector column takes the spare width, so the remove buttons keep their own size.
        rows->setColumnStretch(0, 1);
        button_add = new QToolButton(widget);
        button_add->setObjectName(QStringLiteral("button_add"));
        button_add->setIcon(QIcon::fromTheme(QStringLiteral("list-add")));
        auto layout = new QVBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addLayout(rows);
        layout->addWidget(button_add, 0, Qt::AlignLeft);
        layout->addStretch();
        QObject::connect(button_add, &QToolButton::clicked, widget, &ColorListWidget::append);
        retranslate();
    }

    // Rebuilds the rows so that there is one per colour, each showing its colour.
    void sync_rows()
    {
        // Rows are dropped from the end whichever colour was removed, so the remaining rows keep
        // their numbers.
        while ( int(selectors.size()) > colors.size() )
        {
            // The row's own remove button may be the one being clicked: let it finish first.
            for ( QWidget* gone : {static_cast<QWidget*>(selectors.back()),
                                   static_cast<QWidget*>(removers.back())} )
            {
                rows->removeWidget(gone);
                // deleteLater acts only once control is back in the event loop, so the widget is
                // hidden to vanish now.
                gone->hide();
                gone->deleteLater();
            }
            selectors.pop_back();
            removers.pop_back();
        }
        while ( int(selectors.size()) < colors.size() )
        {
            int row = int(selectors.size());
            auto selector = new ColorSelector(widget);
            selector->setObjectName(QStringLiteral("color_%1").arg(row));
            auto remove = new QToolButton(widget);
            remove->setObjectName(QStringLiteral("remove_%1").arg(row));
            remove->setIcon(QIcon::fromTheme(QStringLiteral("list-remove")));
            remove->setText(ColorListWidget::tr("Remove"));
            rows->addWidget(selector, row, 0);
            rows->addWidget(remove, row, 1);
            // Capturing the row number is sound because a row never moves: row i shows colors[i]
            // for as long as it exists.
            QObject::connect(selector, &ColorSelector::colorSelected, widget,
                             [this, row](const QColor& color) {
                                 colors[row] = color;
                                 Q_EMIT widget->colorsChanged(colors);
                             });
            QObject::connect(remove, &QToolButton::clicked, widget, [this, row] {
                // Removing row 1 of red, green, blue leaves red, blue: the widgets of row 2 go,
                // and row 1 is repainted blue. The signal follows sync_rows, so listeners find
                // rows and colours in step.
                colors.removeAt(row);
                sync_rows();
                Q_EMIT widget->colorsChanged(colors);
            });
            selectors.push_back(selector);
            removers.push_back(remove);
        }
        // Refreshes each row, not just new ones, since a removal shifts the later colours up by
        // one.
        for ( int i = 0; i < colors.size(); i++ )
            selectors[i]->setColor(colors[i]);
    }

    void retranslate()
    {
        button_add->setText(ColorListWidget::tr("Add"));
        button_add->setToolTip(ColorListWidget::tr("Add a color"));
        // Existing rows need their text set again here, because sync_rows sets it only when it
        // creates a row.
        for ( auto remove : removers )
            remove->setText(ColorListWidget::tr("Remove"));
    }

    ColorListWidget* widget;
    QList<QColor> colors;
    QGridLayout* rows = nullptr;
    QToolButton* button_add = nullptr;
    // Parallel to removers: both grow and shrink together, and index i in each belongs to row i.
    std::vector<ColorSelector*> selectors;
    std::vector<QToolButton*> removers;
};

ColorListWidget::ColorListWidget(QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>(this))
{
    d->build();
}

ColorListWidget::~ColorListWidget() = default;

QList<QColor> ColorListWidget::colors() const
{
    return d->colors;
}

void ColorListWidget::setColors(const QList<QColor>& colors)
{
    // An equal list changes nothing and emits nothing, which also stops two lists bound to each
    // other from looping.
    if ( colors == d->colors )
        return;
    d->colors = colors;
    d->sync_rows();
    Q_EMIT colorsChanged(colors);
}

void ColorListWidget::append()
{
    // A new row repeats the last colour as its starting point, or is black when the list is empty.
    d->colors.push_back(d->colors.isEmpty() ? QColor(Qt::black) : d->colors.back());
    d->sync_rows();
    Q_EMIT colorsChanged(d->colors);
}

void ColorListWidget::changeEvent(QEvent* event)
{
    if ( event->type() == QEvent::LanguageChange )
        d->retranslate();
    QWidget::changeEvent(event);
}

} // namespace color_widgets
