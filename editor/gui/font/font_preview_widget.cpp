/*
 * Shows editable text in a graphics view and keeps the view's scale and a percentage spin box in
 * step. A new font, a resize and a show each refit the text, and the fit writes its scale to the
 * spin box; a value entered there goes through zoom_changed and rescales the view. Both paths
 * share Private::zoom, the scale that the next zoom step is measured against.
 */
#include "editor/gui/font/font_preview_widget.hpp"

#include <algorithm>

#include <QDoubleSpinBox>
#include <QEvent>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kelvane::gui::font {

class FontPreviewWidget::Private
{
public:
    void fit()
    {
        view->fitInView(&text_item, Qt::KeepAspectRatio);
        // Stored before the spin box is set, because a changed value runs zoom_changed at once,
        // and with zoom already updated its factor comes out near 1. The lower bound equals the
        // spin box minimum of 1 percent and keeps zoom_changed from dividing by 0.
        zoom = std::clamp(view->transform().m11(), 0.01, 1.0);
        spin_zoom->setValue(zoom * 100);
    }

    void retranslate()
    {
        spin_zoom->setToolTip(FontPreviewWidget::tr("Preview Scale"));
        spin_zoom->setSuffix(FontPreviewWidget::tr("%"));
    }

    QVBoxLayout* vertical_layout = nullptr;
    QGraphicsView* view = nullptr;
    QHBoxLayout* horizontal_layout = nullptr;
    QSpacerItem* spacer = nullptr;
    QDoubleSpinBox* spin_zoom = nullptr;
    QGraphicsTextItem text_item;
    QGraphicsScene scene;
    double zoom = 1.0;
};

FontPreviewWidget::FontPreviewWidget(QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    if ( objectName().isEmpty() )
        setObjectName("font__FontPreviewWidget");
    d->vertical_layout = new QVBoxLayout(this);
    d->view = new QGraphicsView(this);
    d->view->setObjectName("view");
    d->vertical_layout->addWidget(d->view);
    d->horizontal_layout = new QHBoxLayout();
    d->spacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    d->horizontal_layout->addItem(d->spacer);
    d->spin_zoom = new QDoubleSpinBox(this);
    d->spin_zoom->setObjectName("spin_zoom");
    d->spin_zoom->setMinimum(1);
    d->spin_zoom->setMaximum(9999);
    d->spin_zoom->setSingleStep(10);
    d->spin_zoom->setStepType(QAbstractSpinBox::AdaptiveDecimalStepType);
    d->spin_zoom->setValue(100);
    d->horizontal_layout->addWidget(d->spin_zoom);
    d->vertical_layout->addLayout(d->horizontal_layout);
    setTabOrder(d->spin_zoom, d->view);
    d->retranslate();
    connect(d->spin_zoom, &QDoubleSpinBox::valueChanged, this, &FontPreviewWidget::zoom_changed);

    d->view->setScene(&d->scene);
    d->scene.addItem(&d->text_item);
    d->text_item.setPlainText(tr("The quick brown fox jumps over the lazy dog"));
    d->text_item.setTextInteractionFlags(Qt::TextEditorInteraction);
    d->text_item.setFocus();
}

// The scene is declared after text_item and is therefore destroyed first. A QGraphicsScene deletes
// the items it still holds, and this one is a plain member that must not be deleted.
FontPreviewWidget::~FontPreviewWidget()
{
    // The item belongs to this widget, not to the scene.
    d->scene.removeItem(&d->text_item);
}

void FontPreviewWidget::set_font(const QFont& font)
{
    d->text_item.setFont(font);
    d->fit();
}

// QGraphicsView::scale multiplies the present transform, so the step is the new scale over the old
// one: from zoom 0.5, 75 percent gives a factor of 1.5 and a zoom of 0.75.
void FontPreviewWidget::zoom_changed(double percent)
{
    double factor = (percent / 100) / d->zoom;
    d->view->scale(factor, factor);
    d->zoom = percent / 100;
    d->view->centerOn(&d->text_item);
}

// Does not refit: the scale stays as it was until the next font change, resize or show.
void FontPreviewWidget::set_text(const QString& text, bool default_if_empty)
{
    if ( text.isEmpty() && default_if_empty )
        d->text_item.setPlainText(tr("The quick brown fox jumps over the lazy dog"));
    else
        d->text_item.setPlainText(text);
}

QFont FontPreviewWidget::selected_font() const
{
    return d->text_item.font();
}

double FontPreviewWidget::zoom() const
{
    return d->zoom;
}

void FontPreviewWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    d->fit();
}

void FontPreviewWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    d->fit();
}

void FontPreviewWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if ( event->type() == QEvent::LanguageChange )
        d->retranslate();
}

} // namespace kelvane::gui::font
