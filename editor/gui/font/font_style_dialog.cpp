/*
 * Joins three font pages to one preview and answers for the font chosen. Each page sends its
 * font_changed to the preview, and a tab change or a show pushes the current page's font there as
 * well. The preview thus holds the result that selected_font returns, while custom_font asks the
 * current page directly.
 */
#include "editor/gui/font/font_style_dialog.hpp"

#include <QDialogButtonBox>
#include <QEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "editor/app/no_close_on_enter.hpp"
#include "editor/gui/font/external_font_widget.hpp"
#include "editor/gui/font/font_model.hpp"
#include "editor/gui/font/font_preview_widget.hpp"
#include "editor/gui/font/font_style_widget.hpp"
#include "editor/gui/font/google_fonts_model.hpp"
#include "editor/gui/font/google_fonts_widget.hpp"
#include "ui_font_style_dialog.h"

namespace kelvane::gui::font {

class FontStyleDialog::Private
{
public:
    QFont page_font() const
    {
        QWidget* page = ui.tab_widget->currentWidget();
        if ( page == ui.tab_google )
            return ui.google_fonts_widget->selected_font();
        if ( page == ui.tab_custom )
            return ui.custom_font_widget->selected_font();
        // The system page is the fallback for whatever tab is neither of the two above.
        return ui.widget_system->selected_font();
    }

    Ui_FontStyleDialog ui;
    app::widgets::NoCloseOnEnter enter_filter;
};

FontStyleDialog::FontStyleDialog(QWidget* parent) : QDialog(parent), d(std::make_unique<Private>())
{
    d->ui.setupUi(this);
    connect(d->ui.buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(d->ui.buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(d->ui.widget_system, &FontStyleWidget::font_changed, d->ui.preview,
            &FontPreviewWidget::set_font);
    connect(d->ui.google_fonts_widget, &GoogleFontsWidget::font_changed, d->ui.preview,
            &FontPreviewWidget::set_font);
    connect(d->ui.custom_font_widget, &ExternalFontWidget::font_changed, d->ui.preview,
            &FontPreviewWidget::set_font);
    // The filter watches the dialog itself and lives in d, which is destroyed before the QDialog
    // base; the destructor therefore detaches it while both still exist.
    installEventFilter(&d->enter_filter);
    connect(d->ui.tab_widget, &QTabWidget::currentChanged, this,
            [this] { d->ui.preview->set_font(d->page_font()); });
}

FontStyleDialog::~FontStyleDialog()
{
    removeEventFilter(&d->enter_filter);
}

// The preview is not set here: it follows through the system page's font_changed. The other two
// pages take over only the size.
void FontStyleDialog::set_font(const QFont& font)
{
    d->ui.widget_system->set_font(font);
    d->ui.google_fonts_widget->set_font_size(font.pointSizeF());
    d->ui.custom_font_widget->set_font_size(font.pointSizeF());
}

QFont FontStyleDialog::selected_font() const
{
    return d->ui.preview->selected_font();
}

// A system font has no custom font behind it, so that page yields a default-constructed value.
model::CustomFont FontStyleDialog::custom_font() const
{
    QWidget* page = d->ui.tab_widget->currentWidget();
    if ( page == d->ui.tab_google )
        return d->ui.google_fonts_widget->custom_font();
    if ( page == d->ui.tab_custom )
        return d->ui.custom_font_widget->custom_font();
    return {};
}

// The list lives in the system page's font model; the dialog holds no copy, so stars toggled in
// the table show up here.
QStringList FontStyleDialog::favourites() const
{
    return d->ui.widget_system->model()->favourites();
}

void FontStyleDialog::set_favourites(const QStringList& favourites)
{
    d->ui.widget_system->model()->set_favourites(favourites);
}

void FontStyleDialog::set_preview_text(const QString& text)
{
    d->ui.preview->set_text(text, true);
}

void FontStyleDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // has_token reads the settings anew, so a token stored since the last show enables the tab
    // now.
    bool token = d->ui.google_fonts_widget->model()->has_token();
    // Moved away first: disabling the current tab would make the next one current.
    if ( !token && d->ui.tab_widget->currentWidget() == d->ui.tab_google )
        d->ui.tab_widget->setCurrentIndex(0);
    d->ui.tab_google->setEnabled(token);
    d->ui.tab_widget->setTabEnabled(1, token);
    // The pages may have sent nothing since the dialog was built; without this, selected_font
    // could return a font that no page has chosen.
    d->ui.preview->set_font(d->page_font());
}

void FontStyleDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if ( event->type() == QEvent::LanguageChange )
        d->ui.retranslateUi(this);
}

} // namespace kelvane::gui::font
