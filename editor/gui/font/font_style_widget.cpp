/*
 * Builds one QFont from a family table, a style list and a size widget, and announces it after
 * each step. Slots change Private::font first, then refresh the QFontInfo that tells which real
 * font it resolves to, and then rebuild the style list from that. Making a row current in either
 * view runs the matching slot, whether the user or the code moved it, so one action can pass
 * through several slots and signal more than once.
 */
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
#include "ui_font_style_widget.h"

namespace kelvane::gui::font {

class FontStyleWidget::Private
{
public:
    void update_styles()
    {
        // Styles are looked up for the resolved family, which can differ from the one asked for
        // when that is not installed. A matching row becomes current and so runs style_selected,
        // which writes the style name into the font; without a match no style is current.
        QStringList styles = QFontDatabase::styles(info.family());
        style_model.setStringList(styles);
        int row = styles.indexOf(info.styleName());
        ui.view_style->setCurrentIndex(row == -1 ? QModelIndex() : style_model.index(row, 0));
    }

    void update_info() { info = QFontInfo(font); }

    // Changing the filters or the writing system can move or drop rows, so both slots call this
    // afterwards. If the model gives an invalid index, the table has no current row and
    // family_selected leaves the font alone.
    void current_family_row()
    {
        ui.view_family->setCurrentIndex(model.index_for_font(info.family()));
    }

    void emit_changes(FontStyleWidget* widget)
    {
        Q_EMIT widget->font_changed(font);
        Q_EMIT widget->font_edited(font);
    }

    Ui_FontStyleWidget ui;
    FontModel model;
    FontDelegate delegate;
    QFont font;
    // QFontInfo has no default constructor, so it starts from the default font, the same one that
    // font starts with.
    QFontInfo info{QFont()};
    QStringListModel style_model;
};

FontStyleWidget::FontStyleWidget(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>())
{
    d->ui.setupUi(this);
    // textEdited fires for typing only, so the setText calls in set_font and family_selected do
    // not come back through family_edited.
    connect(d->ui.edit_family, &QLineEdit::textEdited, this, &FontStyleWidget::family_edited);
    // activated fires only when the user picks an entry; filling the box below does not run
    // system_changed.
    connect(d->ui.combo_system, &QComboBox::activated, this, &FontStyleWidget::system_changed);
    connect(d->ui.check_monospace, &QCheckBox::toggled, this,
            &FontStyleWidget::filter_flags_changed);
    connect(d->ui.check_proportional, &QCheckBox::toggled, this,
            &FontStyleWidget::filter_flags_changed);
    connect(d->ui.view_family, &QTableView::clicked, this, &FontStyleWidget::family_clicked);
    d->ui.view_family->setModel(&d->model);
    d->ui.view_family->setItemDelegateForColumn(0, &d->delegate);
    d->ui.view_family->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    d->ui.view_family->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    d->ui.view_style->setModel(&d->style_model);

    // Goes through the writing systems in enum order and stops at the first one without a name.
    // The enum value is stored with the entry, so system_changed need not derive it from the row.
    for ( int value = QFontDatabase::Any; value <= QFontDatabase::Nko; value++ )
    {
        QString name = QFontDatabase::writingSystemName(QFontDatabase::WritingSystem(value));
        if ( name.isEmpty() )
            break;
        d->ui.combo_system->addItem(name, value);
    }

    // Connected after setModel, since a view gets a new selection model along with its model.
    connect(d->ui.view_family->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &FontStyleWidget::family_selected);
    connect(d->ui.view_style->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &FontStyleWidget::style_selected);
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
    // Can run family_selected, which sets the family in d->font; the info is therefore read again
    // before the styles are listed.
    d->current_family_row();
    d->update_info();
    d->update_styles();
    d->ui.size_widget->set_font_size(d->info.pointSizeF());
    Q_EMIT font_changed(d->font);
}

void FontStyleWidget::family_edited(const QString& family)
{
    // Text with no row in the model, such as a half-typed name, changes nothing.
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
    // The current cell may be in the favourite column, while the name is in column 0.
    QString name = index.siblingAtColumn(0).data(Qt::EditRole).toString();
    d->ui.edit_family->setText(name);
    d->font.setFamily(name);
    d->update_info();
    d->update_styles();
    d->update_info();
    d->emit_changes(this);
}

// Only column 1 reacts to a click as such; choosing a family goes through family_selected.
void FontStyleWidget::family_clicked(const QModelIndex& index)
{
    if ( index.column() == 1 )
        d->model.toggle_favourite(index.siblingAtColumn(0).data().toString());
}

// Also reached from update_styles: when a family change finds a matching style, listeners hear
// from here first and then from the slot that changed the family.
void FontStyleWidget::style_selected(const QModelIndex& index)
{
    // A face picked by name is that face: a slant the font asked for before, drawn by slanting
    // an upright face, goes with the face it was drawn from.
    d->font.setStyleName(index.data().toString());
    d->font.setStyle(QFont::StyleNormal);
    d->update_info();
    d->emit_changes(this);
}

void FontStyleWidget::filter_flags_changed()
{
    bool mono = d->ui.check_monospace->isChecked();
    bool proportional = d->ui.check_proportional->isChecked();
    // Exactly one ticked box narrows the list: monospace alone gives 1 | 4 = 5, proportional alone
    // 1 | 8 = 9. Both or neither ask for no pitch and leave 1, the scalable fonts.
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
    d->model.set_writing_system(
        QFontDatabase::WritingSystem(d->ui.combo_system->currentData(Qt::UserRole).toInt()));
    d->current_family_row();
}

void FontStyleWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if ( event->type() == QEvent::LanguageChange )
        d->ui.retranslateUi(this);
}

} // namespace kelvane::gui::font
