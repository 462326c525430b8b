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

namespace kelvane::gui::font {

class FontStyleDialog::Private
{
public:
    struct Ui
    {
        QVBoxLayout* verticalLayout = nullptr;
        QTabWidget* tab_widget = nullptr;
        QWidget* tab_system = nullptr;
        FontStyleWidget* widget_system = nullptr;
        QWidget* tab_google = nullptr;
        GoogleFontsWidget* google_fonts_widget = nullptr;
        QWidget* tab_custom = nullptr;
        ExternalFontWidget* custom_font_widget = nullptr;
        FontPreviewWidget* preview = nullptr;
        QDialogButtonBox* buttonBox = nullptr;

        void setup(FontStyleDialog* dialog)
        {
            if ( dialog->objectName().isEmpty() )
                dialog->setObjectName("kelvane__gui__font__FontStyleDialog");
            dialog->resize(834, 659);
            dialog->setWindowIcon(QIcon::fromTheme("dialog-text-and-font"));
            verticalLayout = new QVBoxLayout(dialog);
            verticalLayout->setObjectName("verticalLayout");
            tab_widget = new QTabWidget(dialog);
            tab_widget->setObjectName("tab_widget");

            tab_system = new QWidget();
            tab_system->setObjectName("tab_system");
            auto system_layout = new QVBoxLayout(tab_system);
            system_layout->setObjectName("verticalLayout_2");
            widget_system = new FontStyleWidget(tab_system);
            widget_system->setObjectName("widget_system");
            widget_system->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            system_layout->addWidget(widget_system);
            tab_widget->addTab(tab_system, QString());

            tab_google = new QWidget();
            tab_google->setObjectName("tab_google");
            auto google_layout = new QVBoxLayout(tab_google);
            google_layout->setObjectName("verticalLayout_3");
            google_layout->setSpacing(0);
            google_layout->setContentsMargins(0, 0, 0, 0);
            google_fonts_widget = new GoogleFontsWidget(tab_google);
            google_fonts_widget->setObjectName("google_fonts_widget");
            google_layout->addWidget(google_fonts_widget);
            tab_widget->addTab(tab_google, QString());

            tab_custom = new QWidget();
            tab_custom->setObjectName("tab_custom");
            auto custom_layout = new QVBoxLayout(tab_custom);
            custom_layout->setObjectName("verticalLayout_4");
            custom_layout->setContentsMargins(0, 0, 0, 0);
            custom_font_widget = new ExternalFontWidget(tab_custom);
            custom_font_widget->setObjectName("custom_font_widget");
            custom_layout->addWidget(custom_font_widget);
            tab_widget->addTab(tab_custom, QString());
            tab_widget->setCurrentIndex(0);
            verticalLayout->addWidget(tab_widget, 10);

            preview = new FontPreviewWidget(dialog);
            preview->setObjectName("preview");
            preview->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
            verticalLayout->addWidget(preview, 4);

            buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
            buttonBox->setObjectName("buttonBox");
            verticalLayout->addWidget(buttonBox);

            connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
            connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
            connect(widget_system, &FontStyleWidget::font_changed, preview, &FontPreviewWidget::set_font);
            connect(google_fonts_widget, &GoogleFontsWidget::font_changed, preview, &FontPreviewWidget::set_font);
            connect(custom_font_widget, &ExternalFontWidget::font_changed, preview, &FontPreviewWidget::set_font);
            retranslate(dialog);
        }

        void retranslate(FontStyleDialog* dialog)
        {
            dialog->setWindowTitle(FontStyleDialog::tr("Font Style"));
            tab_widget->setTabText(0, FontStyleDialog::tr("System"));
            tab_widget->setTabText(1, FontStyleDialog::tr("Google Fonts"));
            tab_widget->setTabText(2, FontStyleDialog::tr("Custom"));
        }
    };

    QFont page_font() const
    {
        QWidget* page = ui.tab_widget->currentWidget();
        if ( page == ui.tab_google )
            return ui.google_fonts_widget->selected_font();
        if ( page == ui.tab_custom )
            return ui.custom_font_widget->selected_font();
        return ui.widget_system->selected_font();
    }

    Ui ui;
    app::widgets::NoCloseOnEnter enter_filter;
};

FontStyleDialog::FontStyleDialog(QWidget* parent) : QDialog(parent), d(std::make_unique<Private>())
{
    d->ui.setup(this);
    installEventFilter(&d->enter_filter);
    connect(d->ui.tab_widget, &QTabWidget::currentChanged, this, [this] { d->ui.preview->set_font(d->page_font()); });
}

FontStyleDialog::~FontStyleDialog()
{
    removeEventFilter(&d->enter_filter);
}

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

model::CustomFont FontStyleDialog::custom_font() const
{
    QWidget* page = d->ui.tab_widget->currentWidget();
    if ( page == d->ui.tab_google )
        return d->ui.google_fonts_widget->custom_font();
    if ( page == d->ui.tab_custom )
        return d->ui.custom_font_widget->custom_font();
    return {};
}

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
    bool token = d->ui.google_fonts_widget->model()->has_token();
    // Moved away first: disabling the current tab would make the next one current.
    if ( !token && d->ui.tab_widget->currentWidget() == d->ui.tab_google )
        d->ui.tab_widget->setCurrentIndex(0);
    d->ui.tab_google->setEnabled(token);
    d->ui.tab_widget->setTabEnabled(1, token);
    d->ui.preview->set_font(d->page_font());
}

void FontStyleDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if ( event->type() == QEvent::LanguageChange )
        d->ui.retranslate(this);
}

} // namespace kelvane::gui::font
