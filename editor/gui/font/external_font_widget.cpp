#include "editor/gui/font/external_font_widget.hpp"

#include <algorithm>
#include <map>

#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "editor/gui/font/font_delegate.hpp"
#include "editor/gui/font/font_loader.hpp"
#include "editor/gui/font/font_size_widget.hpp"
#include "ui_external_font_widget.h"

namespace kelvane::gui::font {

class ExternalFontWidget::Private : public Ui_ExternalFontWidget
{
public:
    static bool style_lte(const model::CustomFont& a, const model::CustomFont& b)
    {
        QRawFont raw_a = a.raw_font();
        QRawFont raw_b = b.raw_font();
        if ( raw_a.weight() != raw_b.weight() )
            return raw_a.weight() < raw_b.weight();
        return raw_a.style() < raw_b.style();
    }

    void loader_finished()
    {
        for ( const auto& custom : loader.fonts() )
            fonts[custom.family()].push_back(custom);
        loader.clear();
        progress_bar->hide();
        if ( fonts.empty() )
            return;

        widget_data->setEnabled(true);
        model.clear();
        for ( auto& [family, styles] : fonts )
        {
            model.appendRow(new QStandardItem(family));
            std::sort(styles.begin(), styles.end(), &Private::style_lte);
        }
        view_fonts->setCurrentIndex(model.index(0, 0));
    }

    void family_step(const QModelIndex& index)
    {
        QString family = index.siblingAtColumn(0).data().toString();
        view_style->clear();
        auto found = fonts.find(family);
        if ( found == fonts.end() )
            return;
        for ( const auto& custom : found->second )
            view_style->addItem(custom.raw_font().styleName());
        font.setFamily(family);
        view_style->setCurrentRow(0);
    }

    FontLoader loader;
    std::map<QString, std::vector<model::CustomFont>> fonts;
    QStandardItemModel model;
    QUrl url;
    ExternalFontWidget* parent = nullptr;
    QFont font;
    FontDelegate delegate;
};

ExternalFontWidget::ExternalFontWidget(QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    d->parent = this;
    d->setupUi(this);
    connect(d->pushButton, &QPushButton::clicked, this, &ExternalFontWidget::url_from_file);
    connect(d->button_load, &QPushButton::clicked, this, &ExternalFontWidget::load_url);
    connect(d->edit_url, &QLineEdit::textChanged, this, &ExternalFontWidget::url_changed);
    d->view_fonts->setModel(&d->model);
    d->view_fonts->setItemDelegateForColumn(0, &d->delegate);

    connect(&d->loader, &FontLoader::finished, this, [this] { d->loader_finished(); });
    connect(&d->loader, &FontLoader::fonts_queued, d->progress_bar, &QProgressBar::setMaximum);
    connect(&d->loader, &FontLoader::fonts_loaded, d->progress_bar, &QProgressBar::setValue);
    connect(d->view_style, &QListWidget::currentRowChanged, this, [this](int row) {
        if ( row < 0 )
            return;
        d->font.setStyleName(d->view_style->item(row)->text());
        Q_EMIT font_changed(d->font);
    });
    connect(d->size_widget, &FontSizeWidget::font_size_changed, this, [this](double size) {
        d->font.setPointSizeF(size);
        Q_EMIT font_changed(d->font);
    });
    connect(d->view_fonts->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& index) { d->family_step(index); });
}

ExternalFontWidget::~ExternalFontWidget() = default;

void ExternalFontWidget::url_changed(const QString& url)
{
    d->url = QUrl(url, QUrl::TolerantMode);
    d->button_load->setEnabled(d->url.isValid());
}

void ExternalFontWidget::load_url()
{
    if ( d->url.scheme().isEmpty() )
    {
        d->url = QUrl::fromLocalFile(d->edit_url->text());
        d->edit_url->setText(d->url.toString());
    }
    d->loader.cancel();
    d->loader.queue({}, d->url, -1);
    d->progress_bar->show();
    d->model.clear();
    d->widget_data->setEnabled(false);
    d->view_style->clear();
    d->loader.load_queue();
}

void ExternalFontWidget::url_from_file()
{
    QString file =
        QFileDialog::getOpenFileName(this, tr("Open File"), {},
                                     tr("All supported files (*.ttf *.otf *.css);;CSS files "
                                        "(*.css);;Font files (*.ttf *.otf);;All files (*)"));
    if ( file.isEmpty() )
        return;
    d->url = QUrl::fromLocalFile(file);
    d->edit_url->setText(d->url.toString());
    load_url();
}

model::CustomFont ExternalFontWidget::custom_font() const
{
    if ( !d->widget_data->isEnabled() )
        return {};
    auto found = d->fonts.find(d->view_fonts->currentIndex().siblingAtColumn(0).data().toString());
    int row = d->view_style->currentRow();
    if ( found == d->fonts.end() || row < 0 || row >= int(found->second.size()) )
        return {};
    return found->second[row];
}

void ExternalFontWidget::set_font_size(double size)
{
    d->size_widget->set_font_size(size);
}

const QFont& ExternalFontWidget::selected_font() const
{
    return d->font;
}

void ExternalFontWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    d->progress_bar->setVisible(d->loader.loading());
}

void ExternalFontWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if ( event->type() == QEvent::LanguageChange )
        d->retranslateUi(this);
}

} // namespace kelvane::gui::font
