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

namespace kelvane::gui::font {

namespace {

using GoogleFont = GoogleFontsModel::GoogleFont;

class SortFilterGoogleFont : public QSortFilterProxyModel
{
public:
    void set_search(const QString& text)
    {
        search = text.toLower();
        invalidateFilter();
    }

    void set_subset(const QString& text)
    {
        subset = text;
        invalidateFilter();
    }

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

class GoogleFontsWidget::Private
{
public:
    void setup_ui(GoogleFontsWidget* widget)
    {
        widget->resize(736, 566);
        auto grid = new QGridLayout(widget);
        grid->setColumnStretch(0, 20);
        grid->setColumnStretch(1, 5);
        grid->setColumnStretch(2, 5);
        auto make_label = [&](const char* name) {
            auto label = new QLabel(widget);
            label->setObjectName(name);
            return label;
        };
        label = make_label("label");
        label_2 = make_label("label_2");
        label_3 = make_label("label_3");
        grid->addWidget(label, 0, 0);
        grid->addWidget(label_2, 0, 1);
        grid->addWidget(label_3, 0, 2);
        edit_family = new QLineEdit(widget);
        edit_family->setObjectName("edit_family");
        grid->addWidget(edit_family, 2, 0);
        view_google_fonts = new QTableView(widget);
        view_google_fonts->setObjectName("view_google_fonts");
        view_google_fonts->setAlternatingRowColors(true);
        view_google_fonts->setSelectionMode(QAbstractItemView::SingleSelection);
        view_google_fonts->setSelectionBehavior(QAbstractItemView::SelectRows);
        view_google_fonts->setShowGrid(false);
        view_google_fonts->setSortingEnabled(true);
        grid->addWidget(view_google_fonts, 3, 0);

        auto vertical = new QVBoxLayout();
        vertical->setObjectName("verticalLayout");
        view_style = new QListWidget(widget);
        view_style->setObjectName("view_style");
        vertical->addWidget(view_style);
        groupBox = new QGroupBox(widget);
        groupBox->setObjectName("groupBox");
        auto form = new QFormLayout(groupBox);
        form->setObjectName("formLayout");
        label_4 = make_label("label_4");
        combo_system = new QComboBox(groupBox);
        combo_system->setObjectName("combo_system");
        combo_system->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        form->addRow(label_4, combo_system);
        label_5 = make_label("label_5");
        combo_category = new QComboBox(groupBox);
        combo_category->setObjectName("combo_category");
        form->addRow(label_5, combo_category);
        vertical->addWidget(groupBox);
        grid->addLayout(vertical, 2, 1, 2, 1);

        size_widget = new FontSizeWidget(widget);
        size_widget->setObjectName("size_widget");
        grid->addWidget(size_widget, 1, 2, 3, 1);

        auto status = new QHBoxLayout();
        status->setObjectName("horizontalLayout_2");
        label_google_error = make_label("label_google_error");
        google_fonts_progress = new QProgressBar(widget);
        google_fonts_progress->setObjectName("google_fonts_progress");
        button_google_refresh = new QToolButton(widget);
        button_google_refresh->setObjectName("button_google_refresh");
        button_google_refresh->setIcon(QIcon::fromTheme("view-refresh"));
        status->addWidget(label_google_error);
        status->addWidget(google_fonts_progress);
        status->addWidget(button_google_refresh);
        grid->addLayout(status, 4, 0, 1, 3);
        retranslate();
    }

    void retranslate()
    {
        label->setText(GoogleFontsWidget::tr("Font"));
        label_2->setText(GoogleFontsWidget::tr("Font Style"));
        label_3->setText(GoogleFontsWidget::tr("Size"));
        groupBox->setTitle(GoogleFontsWidget::tr("Filters"));
        label_4->setText(GoogleFontsWidget::tr("Writing System"));
        label_5->setText(GoogleFontsWidget::tr("Category"));
        button_google_refresh->setText(GoogleFontsWidget::tr("Reload"));
    }

    void fill_styles(const GoogleFont* family)
    {
        view_style->clear();
        const GoogleFont::Style* kept = nullptr;
        int best = 0;
        for ( const auto& style : family->styles )
        {
            view_style->addItem(style.font.style_name());
            int score = (style.italic == italic ? 1100 : 1000) - std::abs(weight - style.weight);
            if ( score > best )
            {
                best = score;
                kept = &style;
            }
        }
        if ( kept )
        {
            weight = kept->weight;
            italic = kept->italic;
            view_style->setCurrentRow(int(kept - family->styles.data()));
        }
        font.setFamily(family->family);
        font.setWeight(QFont::Weight(io::svg::WeightConverter::css_to_qt(weight)));
        font.setStyle(italic ? QFont::StyleItalic : QFont::StyleNormal);
        Q_EMIT parent->font_changed(font);
    }

    void family_clicked(const QModelIndex& index)
    {
        int row = proxy.mapToSource(index).row();
        const GoogleFont* family = model.font(row);
        view_style->clear();
        if ( !family )
            return;
        if ( family->status == GoogleFont::Broken || family->status == GoogleFont::Available )
        {
            model.download_font(row);
            return;
        }
        fill_styles(family);
    }

    GoogleFontsWidget* parent = nullptr;
    QLabel* label = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_3 = nullptr;
    QLineEdit* edit_family = nullptr;
    QTableView* view_google_fonts = nullptr;
    QListWidget* view_style = nullptr;
    QGroupBox* groupBox = nullptr;
    QLabel* label_4 = nullptr;
    QComboBox* combo_system = nullptr;
    QLabel* label_5 = nullptr;
    QComboBox* combo_category = nullptr;
    FontSizeWidget* size_widget = nullptr;
    QLabel* label_google_error = nullptr;
    QProgressBar* google_fonts_progress = nullptr;
    QToolButton* button_google_refresh = nullptr;

    GoogleFontsModel model;
    SortFilterGoogleFont proxy;
    QFont font;
    int weight = 400;
    bool italic = false;
};

GoogleFontsWidget::GoogleFontsWidget(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>())
{
    d->parent = this;
    d->setup_ui(this);
    d->proxy.setSourceModel(&d->model);
    d->view_google_fonts->setModel(&d->proxy);
    d->view_google_fonts->verticalHeader()->hide();
    auto header = d->view_google_fonts->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(3, QHeaderView::Stretch);
    d->proxy.setSortRole(Qt::UserRole);
    d->view_google_fonts->setSortingEnabled(true);
    d->view_google_fonts->sortByColumn(2, Qt::AscendingOrder);

    connect(&d->model, &GoogleFontsModel::max_progress_changed, this, [this](int max) {
        d->google_fonts_progress->setMaximum(max);
        d->google_fonts_progress->setVisible(max != 0);
        d->button_google_refresh->setEnabled(max == 0);
        if ( max == 0 )
            d->label_google_error->clear();
    });
    connect(&d->model, &GoogleFontsModel::progress_changed, d->google_fonts_progress, &QProgressBar::setValue);
    connect(d->button_google_refresh, &QToolButton::clicked, this, [this] {
        d->model.refresh();
        d->label_google_error->clear();
    });
    connect(&d->model, &GoogleFontsModel::error, d->label_google_error, &QLabel::setText);
    connect(&d->model, &GoogleFontsModel::download_finished, this, [this](int row) {
        if ( const GoogleFont* family = d->model.font(row) )
            d->fill_styles(family);
    });
    connect(d->view_google_fonts, &QTableView::clicked, this, [this](const QModelIndex& index) { d->family_clicked(index); });
    connect(d->view_style->selectionModel(), &QItemSelectionModel::currentChanged, this, &GoogleFontsWidget::change_style);
    connect(&d->model, &GoogleFontsModel::refresh_finished, this, [this] {
        QString current = d->combo_system->currentText();
        d->combo_system->clear();
        d->combo_system->addItem(QString());
        for ( const QString& subset : d->model.subsets() )
            d->combo_system->addItem(subset);
        int index = d->combo_system->findText(current);
        if ( index != -1 )
            d->combo_system->setCurrentIndex(index);
    });
    connect(d->combo_system, &QComboBox::currentTextChanged, this, [this](const QString& text) { d->proxy.set_subset(text); });
    connect(d->edit_family, &QLineEdit::textChanged, this, [this](const QString& text) { d->proxy.set_search(text); });

    for ( auto category : {GoogleFont::Any, GoogleFont::Serif, GoogleFont::SansSerif, GoogleFont::Monospace,
                           GoogleFont::Display, GoogleFont::Handwriting} )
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
    if ( !index.isValid() )
        return;
    d->font.setStyleName(index.data().toString());
    Q_EMIT font_changed(d->font);
}

void GoogleFontsWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if ( d->model.has_token() && d->model.rowCount() == 0 )
        d->model.refresh();
}

void GoogleFontsWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if ( event->type() == QEvent::LanguageChange )
        d->retranslate();
}

} // namespace kelvane::gui::font
