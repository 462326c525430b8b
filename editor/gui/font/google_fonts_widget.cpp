/*
 * Joins a catalogue table, a filtering and sorting proxy and a style list into one page that
 * builds a QFont. A click on a family starts its download or lists its styles, and a finished
 * download lists them too. Listing styles, changing the style or changing the size updates one
 * shared font and emits font_changed. The table shows the proxy, so a row taken from it has to be
 * mapped to the source model before the model is asked about it.
 */
#include "editor/gui/font/google_fonts_widget.hpp"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/core/io/svg/font_weight.hpp"
#include "editor/gui/font/font_size_widget.hpp"
#include "editor/gui/font/google_fonts_model.hpp"
#include "ui_google_fonts_widget.h"

namespace kelvane::gui::font {

namespace {

using GoogleFont = GoogleFontsModel::GoogleFont;

// Accepts a row that passes the name, subset and category tests together; an empty string or
// category 0 switches its test off. The source has to be a GoogleFontsModel, because the filter
// casts to it unchecked.
class SortFilterGoogleFont : public QSortFilterProxyModel
{
public:
    void set_search(const QString& text)
    {
        // Lowered once here because filterAcceptsRow lowers the family name before comparing:
        // "SANS" is stored as "sans" and matches "Open Sans".
        search = text.toLower();
        invalidateFilter();
    }

    void set_subset(const QString& text)
    {
        subset = text;
        invalidateFilter();
    }

    // Needed after a direct write to category, which, unlike the two setters, does not rerun the
    // filter.
    void refilter() { invalidateFilter(); }

    QString search;
    QString subset;
    int category = 0;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        auto model = static_cast<GoogleFontsModel*>(sourceModel());
        if ( row < 0 || row >= model->rowCount(parent) )
            return false;
        QModelIndex index = model->index(row, 0, parent);
        if ( !search.isEmpty() && !index.data().toString().toLower().contains(search) )
            return false;
        if ( !subset.isEmpty() && !model->has_subset(index, subset) )
            return false;
        if ( category != 0 )
            return model->has_category(index, GoogleFont::Category(category));
        return true;
    }
};

} // namespace

class GoogleFontsWidget::Private : public Ui_GoogleFontsWidget
{
public:
    // Adds the styles in the order of the family's vector, which custom_font relies on to turn a
    // list row back into a style.
    void fill_styles(const GoogleFont* family)
    {
        view_style->clear();
        const GoogleFont::Style* kept = nullptr;
        int best = 0;
        for ( const auto& style : family->styles )
        {
            view_style->addItem(style.font.style_name());
            // A matching slant is worth 100 points of weight. With 400 italic wanted, 400 upright
            // scores 1000 and 700 italic 1100 - 300 = 800, so the upright one wins; 450 italic
            // would score 1050 and beat both. On a tie the earlier style stays.
            int score = (style.italic == italic ? 1100 : 1000) - std::abs(weight - style.weight);
            if ( score > best )
            {
                best = score;
                kept = &style;
            }
        }
        if ( kept )
        {
            // The style found becomes the wish for the next family, so weight and slant carry over
            // as the user moves through the table.
            weight = kept->weight;
            italic = kept->italic;
            // The pointer distance from the start of the vector is the list row. Changing the row
            // also runs change_style, which sets the style name.
            view_style->setCurrentRow(int(kept - family->styles.data()));
        }
        font.setFamily(family->family);
        font.setWeight(QFont::Weight(io::svg::WeightConverter::css_to_qt(weight)));
        font.setStyle(italic ? QFont::StyleItalic : QFont::StyleNormal);
        Q_EMIT parent->font_changed(font);
    }

    void family_clicked(const QModelIndex& index)
    {
        // The clicked index counts sorted and filtered rows, while the model expects its own row
        // numbers.
        int row = proxy.mapToSource(index).row();
        const GoogleFont* family = model.font(row);
        view_style->clear();
        if ( !family )
            return;
        // A broken family is tried again like a new one. The style list stays empty until
        // download_finished fills it.
        if ( family->status == GoogleFont::Broken || family->status == GoogleFont::Available )
        {
            model.download_font(row);
            return;
        }
        fill_styles(family);
    }

    GoogleFontsWidget* parent = nullptr;

    // Declared before the proxy, so that the proxy is destroyed first and its source outlives it.
    GoogleFontsModel model;
    SortFilterGoogleFont proxy;
    QFont font;
    int weight = 400;
    bool italic = false;
};

GoogleFontsWidget::GoogleFontsWidget(QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    d->parent = this;
    d->setupUi(this);
    d->proxy.setSourceModel(&d->model);
    d->view_google_fonts->setModel(&d->proxy);
    d->view_google_fonts->verticalHeader()->hide();
    auto header = d->view_google_fonts->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(3, QHeaderView::Stretch);
    // Compares the values the model gives for UserRole instead of the displayed text.
    d->proxy.setSortRole(Qt::UserRole);
    d->view_google_fonts->setSortingEnabled(true);
    d->view_google_fonts->sortByColumn(2, Qt::AscendingOrder);

    connect(&d->model, &GoogleFontsModel::max_progress_changed, this, [this](int max) {
        d->google_fonts_progress->setMaximum(max);
        // A maximum of 0 means that nothing is running: the bar hides and refreshing is allowed
        // again.
        d->google_fonts_progress->setVisible(max != 0);
        d->button_google_refresh->setEnabled(max == 0);
        if ( max == 0 )
            d->label_google_error->clear();
    });
    connect(&d->model, &GoogleFontsModel::progress_changed, d->google_fonts_progress,
            &QProgressBar::setValue);
    connect(d->button_google_refresh, &QToolButton::clicked, this, [this] {
        d->model.refresh();
        d->label_google_error->clear();
    });
    connect(&d->model, &GoogleFontsModel::error, d->label_google_error, &QLabel::setText);
    connect(&d->model, &GoogleFontsModel::download_finished, this, [this](int row) {
        if ( const GoogleFont* family = d->model.font(row) )
            d->fill_styles(family);
    });
    connect(d->view_google_fonts, &QTableView::clicked, this,
            [this](const QModelIndex& index) { d->family_clicked(index); });
    connect(d->view_style->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &GoogleFontsWidget::change_style);
    connect(&d->model, &GoogleFontsModel::refresh_finished, this, [this] {
        // Clearing and refilling the box changes the proxy's filter through currentTextChanged, so
        // the choice is saved first and restored afterwards. If the subset is gone, the empty
        // entry stays current and filters nothing.
        QString current = d->combo_system->currentText();
        d->combo_system->clear();
        d->combo_system->addItem(QString());
        for ( const QString& subset : d->model.subsets() )
            d->combo_system->addItem(subset);
        int index = d->combo_system->findText(current);
        if ( index != -1 )
            d->combo_system->setCurrentIndex(index);
    });
    connect(d->combo_system, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { d->proxy.set_subset(text); });
    connect(d->edit_family, &QLineEdit::textChanged, this,
            [this](const QString& text) { d->proxy.set_search(text); });

    // The enum value travels as item data because the box has its own order: Serif is entry 1 but
    // has the value 5.
    for ( auto category : {GoogleFont::Any, GoogleFont::Serif, GoogleFont::SansSerif,
                           GoogleFont::Monospace, GoogleFont::Display, GoogleFont::Handwriting} )
        d->combo_category->addItem(GoogleFontsModel::category_name(category), int(category));

    connect(d->combo_category, &QComboBox::currentIndexChanged, this, [this] {
        d->proxy.category = d->combo_category->currentData().toInt();
        d->proxy.refilter();
    });
    connect(d->size_widget, &FontSizeWidget::font_size_changed, this, [this](double size) {
        d->font.setPointSizeF(size);
        Q_EMIT font_changed(d->font);
    });
}

GoogleFontsWidget::~GoogleFontsWidget() = default;

GoogleFontsModel* GoogleFontsWidget::model() const
{
    return &d->model;
}

void GoogleFontsWidget::set_font_size(double size)
{
    d->size_widget->set_font_size(size);
}

// Returns a default CustomFont when no family is current, or when the style list has no current
// row within the family's styles.
model::CustomFont GoogleFontsWidget::custom_font() const
{
    QModelIndex index = d->proxy.mapToSource(d->view_google_fonts->currentIndex());
    const GoogleFont* family = index.isValid() ? d->model.font(index.row()) : nullptr;
    int row = d->view_style->currentRow();
    if ( !family || row < 0 || row >= int(family->styles.size()) )
        return {};
    return family->styles[row].font;
}

const QFont& GoogleFontsWidget::selected_font() const
{
    return d->font;
}

void GoogleFontsWidget::change_style(const QModelIndex& index)
{
    // Emptying the style list leaves no current row and arrives here as an invalid index; the font
    // is kept then.
    if ( !index.isValid() )
        return;
    d->font.setStyleName(index.data().toString());
    Q_EMIT font_changed(d->font);
}

void GoogleFontsWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Loads the catalogue when the page is shown, not when it is built. A filled model is reused,
    // while one still empty is asked for again at the next show.
    if ( d->model.has_token() && d->model.rowCount() == 0 )
        d->model.refresh();
}

void GoogleFontsWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if ( event->type() == QEvent::LanguageChange )
        d->retranslateUi(this);
}

} // namespace kelvane::gui::font
