#include "editor/gui/font/font_style_widget.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QTableView>
#include <QVBoxLayout>

#include "editor/gui/font/font_delegate.hpp"
#include "editor/gui/font/font_model.hpp"
#include "editor/gui/font/font_size_widget.hpp"

namespace kelvane::gui::font {

class FontStyleWidget::Private
{
public:
    struct Ui
    {
        QLabel* label = nullptr;
        QLabel* label_2 = nullptr;
        QLabel* label_3 = nullptr;
        QLineEdit* edit_family = nullptr;
        QListView* view_style = nullptr;
        QGroupBox* groupBox = nullptr;
        QLabel* label_4 = nullptr;
        QComboBox* combo_system = nullptr;
        QLabel* label_5 = nullptr;
        QCheckBox* check_monospace = nullptr;
        QLabel* label_6 = nullptr;
        QCheckBox* check_proportional = nullptr;
        FontSizeWidget* size_widget = nullptr;
        QTableView* view_family = nullptr;

        void setup(FontStyleWidget* widget)
        {
            if ( widget->objectName().isEmpty() )
                widget->setObjectName("kelvane__gui__font__FontStyleWidget");
            widget->resize(704, 480);
            auto grid = new QGridLayout(widget);
            grid->setObjectName("gridLayout");
            grid->setColumnStretch(0, 20);
            grid->setColumnStretch(1, 5);
            grid->setColumnStretch(2, 5);
            auto make_label = [&](const char* name, QWidget* parent) {
                auto result = new QLabel(parent);
                result->setObjectName(name);
                return result;
            };
            label = make_label("label", widget);
            label_2 = make_label("label_2", widget);
            label_3 = make_label("label_3", widget);
            grid->addWidget(label, 0, 0);
            grid->addWidget(label_2, 0, 1);
            grid->addWidget(label_3, 0, 2);
            edit_family = new QLineEdit(widget);
            edit_family->setObjectName("edit_family");
            grid->addWidget(edit_family, 1, 0);

            auto vertical = new QVBoxLayout();
            vertical->setObjectName("verticalLayout");
            view_style = new QListView(widget);
            view_style->setObjectName("view_style");
            vertical->addWidget(view_style);
            groupBox = new QGroupBox(widget);
            groupBox->setObjectName("groupBox");
            auto form = new QFormLayout(groupBox);
            form->setObjectName("formLayout");
            label_4 = make_label("label_4", groupBox);
            combo_system = new QComboBox(groupBox);
            combo_system->setObjectName("combo_system");
            combo_system->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            form->addRow(label_4, combo_system);
            label_5 = make_label("label_5", groupBox);
            check_monospace = new QCheckBox(groupBox);
            check_monospace->setObjectName("check_monospace");
            check_monospace->setChecked(true);
            form->addRow(label_5, check_monospace);
            label_6 = make_label("label_6", groupBox);
            check_proportional = new QCheckBox(groupBox);
            check_proportional->setObjectName("check_proportional");
            check_proportional->setChecked(true);
            form->addRow(label_6, check_proportional);
            vertical->addWidget(groupBox);
            grid->addLayout(vertical, 1, 1, 2, 1);

            size_widget = new FontSizeWidget(widget);
            size_widget->setObjectName("size_widget");
            size_widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            grid->addWidget(size_widget, 1, 2, 2, 1);

            view_family = new QTableView(widget);
            view_family->setObjectName("view_family");
            view_family->setSelectionMode(QAbstractItemView::SingleSelection);
            view_family->setSelectionBehavior(QAbstractItemView::SelectRows);
            view_family->setShowGrid(false);
            view_family->horizontalHeader()->hide();
            view_family->verticalHeader()->hide();
            grid->addWidget(view_family, 2, 0);

            QWidget::setTabOrder(edit_family, view_family);
            QWidget::setTabOrder(view_family, view_style);
            QWidget::setTabOrder(view_style, combo_system);
            QWidget::setTabOrder(combo_system, check_monospace);
            QWidget::setTabOrder(check_monospace, check_proportional);

            connect(edit_family, &QLineEdit::textEdited, widget, &FontStyleWidget::family_edited);
            connect(combo_system, &QComboBox::activated, widget, &FontStyleWidget::system_changed);
            connect(check_monospace, &QCheckBox::toggled, widget, &FontStyleWidget::filter_flags_changed);
            connect(check_proportional, &QCheckBox::toggled, widget, &FontStyleWidget::filter_flags_changed);
            connect(view_family, &QTableView::clicked, widget, &FontStyleWidget::family_clicked);
            retranslate();
        }

        void retranslate()
        {
            label->setText(FontStyleWidget::tr("Font"));
            label_2->setText(FontStyleWidget::tr("Font Style"));
            label_3->setText(FontStyleWidget::tr("Size"));
            groupBox->setTitle(FontStyleWidget::tr("Filters"));
            label_4->setText(FontStyleWidget::tr("Writing System"));
            label_5->setText(FontStyleWidget::tr("Monospace"));
            label_6->setText(FontStyleWidget::tr("Proportional"));
        }
    };

    void update_styles()
    {
        QStringList styles = QFontDatabase::styles(info.family());
        style_model.setStringList(styles);
        int row = styles.indexOf(info.styleName());
        ui.view_style->setCurrentIndex(row == -1 ? QModelIndex() : style_model.index(row, 0));
    }

    void update_info() { info = QFontInfo(font); }

    void current_family_row()
    {
        ui.view_family->setCurrentIndex(model.index_for_font(info.family()));
    }

    void emit_changes(FontStyleWidget* widget)
    {
        Q_EMIT widget->font_changed(font);
        Q_EMIT widget->font_edited(font);
    }

    Ui ui;
    FontModel model;
    FontDelegate delegate;
    QFont font;
    QFontInfo info{QFont()};
    QStringListModel style_model;
};

FontStyleWidget::FontStyleWidget(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>())
{
    d->ui.setup(this);
    d->ui.view_family->setModel(&d->model);
    d->ui.view_family->setItemDelegateForColumn(0, &d->delegate);
    d->ui.view_family->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    d->ui.view_family->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    d->ui.view_style->setModel(&d->style_model);

    for ( int value = QFontDatabase::Any; value <= QFontDatabase::Nko; value++ )
    {
        QString name = QFontDatabase::writingSystemName(QFontDatabase::WritingSystem(value));
        if ( name.isEmpty() )
            break;
        d->ui.combo_system->addItem(name, value);
    }

    connect(d->ui.view_family->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &FontStyleWidget::family_selected);
    connect(d->ui.view_style->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &FontStyleWidget::style_selected);
    connect(d->ui.size_widget, &FontSizeWidget::font_size_changed, this, [this](double size) {
        d->font.setPointSizeF(size);
        d->update_info();
        d->emit_changes(this);
    });
}

FontStyleWidget::~FontStyleWidget() = default;

FontModel* FontStyleWidget::model()
{
    return &d->model;
}

const QFont& FontStyleWidget::selected_font() const
{
    return d->font;
}

void FontStyleWidget::set_font(const QFont& font)
{
    d->font = font;
    d->update_info();
    d->ui.edit_family->setText(d->info.family());
    d->current_family_row();
    d->update_info();
    d->update_styles();
    d->ui.size_widget->set_font_size(d->info.pointSizeF());
    Q_EMIT font_changed(d->font);
}

void FontStyleWidget::family_edited(const QString& family)
{
    QModelIndex index = d->model.index_for_font(family);
    if ( !index.isValid() )
        return;
    {
        QSignalBlocker blocker(d->ui.view_family);
        d->ui.view_family->setCurrentIndex(index);
    }
    d->font.setFamily(family);
    d->update_info();
    d->update_styles();
    d->update_info();
    d->emit_changes(this);
}

void FontStyleWidget::family_selected(const QModelIndex& index)
{
    // An invalid index (no current row) names no family; the font stays as it is.
    if ( !index.isValid() )
        return;
    QString name = index.siblingAtColumn(0).data(Qt::EditRole).toString();
    d->ui.edit_family->setText(name);
    d->font.setFamily(name);
    d->update_info();
    d->update_styles();
    d->update_info();
    d->emit_changes(this);
}

void FontStyleWidget::family_clicked(const QModelIndex& index)
{
    if ( index.column() == 1 )
        d->model.toggle_favourite(index.siblingAtColumn(0).data().toString());
}

void FontStyleWidget::style_selected(const QModelIndex& index)
{
    d->font.setStyleName(index.data().toString());
    d->update_info();
    d->emit_changes(this);
}

void FontStyleWidget::filter_flags_changed()
{
    bool mono = d->ui.check_monospace->isChecked();
    bool proportional = d->ui.check_proportional->isChecked();
    FontModel::FontFilters filters = FontModel::ScalableFonts;
    if ( mono && !proportional )
        filters |= FontModel::MonospacedFonts;
    else if ( proportional && !mono )
        filters |= FontModel::ProportionalFonts;
    d->model.set_font_filters(filters);
    d->current_family_row();
}

void FontStyleWidget::system_changed(int)
{
    d->model.set_writing_system(QFontDatabase::WritingSystem(d->ui.combo_system->currentData(Qt::UserRole).toInt()));
    d->current_family_row();
}

void FontStyleWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if ( event->type() == QEvent::LanguageChange )
        d->ui.retranslate();
}

} // namespace kelvane::gui::font
