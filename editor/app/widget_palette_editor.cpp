#include "editor/app/widget_palette_editor.hpp"

#include <QEvent>
#include <QInputDialog>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleFactory>

#include "compat/color_widgets/color_delegate.hpp"
#include "editor/app/palette_settings.hpp"
#include "ui_widget_palette_editor.h"

namespace kelvane::app::settings {

class WidgetPaletteEditor::Private
{
public:
    /// Stores the working palette as a new theme of the user's and makes it current.
    void add_palette(QString name);
    void fill_table();
    /// Protected themes (the system default and the built-in ones) are never changed.
    bool current_is_protected() const { return ui.combo_saved->currentData().toBool(); }
    void set_preview_style(QStyle* style);

    PaletteSettings* settings = nullptr;
    Ui_WidgetPaletteEditor ui;
    color_widgets::ColorDelegate delegate;
    QPalette palette;
    QStyle* preview_style = nullptr;
};

void WidgetPaletteEditor::Private::add_palette(QString name)
{
    if ( name.isEmpty() )
        name = "Custom";
    QString candidate = name;
    for ( int counter = 1; settings->palettes.contains(candidate); ++counter )
        candidate = QString("%1 %2").arg(name).arg(counter);
    settings->palettes[candidate] = PaletteSettings::Palette(palette);
    ui.combo_saved->addItem(candidate);
    ui.combo_saved->setCurrentText(candidate);
}

void WidgetPaletteEditor::Private::fill_table()
{
    QSignalBlocker blocker(ui.palette_view);
    const auto& roles = PaletteSettings::roles();
    ui.palette_view->clearContents();
    ui.palette_view->setRowCount(int(roles.size()));
    int row = 0;
    for ( const auto& [name, role] : roles )
    {
        ui.palette_view->setVerticalHeaderItem(row, new QTableWidgetItem(name));
        int column = 0;
        for ( QPalette::ColorGroup group : {QPalette::Active, QPalette::Disabled} )
        {
            auto* item = new QTableWidgetItem();
            item->setData(Qt::DisplayRole, palette.brush(group, role).color());
            item->setData(Qt::UserRole, int(role));
            item->setData(Qt::UserRole + 1, int(group));
            ui.palette_view->setItem(row, column++, item);
        }
        ++row;
    }
}

void WidgetPaletteEditor::Private::set_preview_style(QStyle* style)
{
    ui.preview_widget->setStyle(style);
    for ( QWidget* child : ui.preview_widget->findChildren<QWidget*>() )
        child->setStyle(style);
}

WidgetPaletteEditor::WidgetPaletteEditor(PaletteSettings* settings, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    d->settings = settings;
    d->ui.setupUi(this);
    connect(d->ui.combo_saved, &QComboBox::currentIndexChanged, this,
            [this] { select_palette(d->ui.combo_saved->currentText()); });

    d->ui.palette_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    d->ui.palette_view->setItemDelegateForColumn(0, &d->delegate);
    d->ui.palette_view->setItemDelegateForColumn(1, &d->delegate);
    d->palette = settings->default_palette;
    d->fill_table();

    {
        QSignalBlocker blocker(d->ui.combo_saved);
        d->ui.combo_saved->setItemData(0, true);
        for ( auto it = settings->palettes.begin(); it != settings->palettes.end(); ++it )
            d->ui.combo_saved->addItem(it.key(), it->built_in);
    }
    if ( settings->palettes.contains(settings->selected) )
        d->ui.combo_saved->setCurrentText(settings->selected);

    d->ui.combo_style->addItems(QStyleFactory::keys());
    if ( !settings->style.isEmpty() )
        d->ui.combo_style->setCurrentText(settings->style);
    connect(d->ui.combo_style, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        QStyle* old = d->preview_style;
        d->preview_style = QStyleFactory::create(name);
        d->set_preview_style(d->preview_style);
        delete old;
    });
}

WidgetPaletteEditor::~WidgetPaletteEditor()
{
    // The sample widgets outlive the private data: they go back to the application's style
    // before the preview style is deleted.
    if ( d->preview_style )
    {
        d->set_preview_style(nullptr);
        delete d->preview_style;
    }
}

void WidgetPaletteEditor::select_palette(const QString& name)
{
    if ( d->ui.combo_saved->currentIndex() != 0 )
        d->palette = d->settings->palettes.value(name);
    else
        d->palette = d->settings->default_palette;
    d->fill_table();
    d->ui.preview_widget->setPalette(d->palette);
}

void WidgetPaletteEditor::update_color(int row, int column)
{
    QTableWidgetItem* item = d->ui.palette_view->item(row, column);
    if ( !item )
        return;
    auto group = QPalette::ColorGroup(item->data(Qt::UserRole + 1).toInt());
    auto role = QPalette::ColorRole(item->data(Qt::UserRole).toInt());
    QBrush brush(item->data(Qt::DisplayRole).value<QColor>(), Qt::SolidPattern);
    d->palette.setBrush(group, role, brush);
    if ( group == QPalette::Active )
        d->palette.setBrush(QPalette::Inactive, role, brush);
    d->ui.preview_widget->setPalette(d->palette);
    if ( d->current_is_protected() )
        d->add_palette({});
}

void WidgetPaletteEditor::add_palette()
{
    QString suggested = d->ui.combo_saved->currentText();
    if ( d->ui.combo_saved->currentIndex() == 0 || suggested.isEmpty() )
        suggested = "Custom";
    bool ok = false;
    QString name =
        QInputDialog::getText(this, QCoreApplication::translate("WidgetPaletteEditor", "Add Theme"),
                              QCoreApplication::translate("WidgetPaletteEditor", "Name"),
                              QLineEdit::Normal, suggested, &ok);
    if ( ok )
        d->add_palette(name);
}

void WidgetPaletteEditor::remove_palette()
{
    if ( d->current_is_protected() )
        return;
    d->settings->palettes.remove(d->ui.combo_saved->currentText());
    d->ui.combo_saved->removeItem(d->ui.combo_saved->currentIndex());
}

void WidgetPaletteEditor::apply_palette()
{
    if ( d->ui.combo_saved->currentIndex() != 0 )
    {
        QString name = d->ui.combo_saved->currentText();
        auto& stored = d->settings->palettes[name];
        stored = PaletteSettings::Palette(d->palette, stored.built_in);
        d->settings->set_selected(name);
    }
    else
    {
        d->settings->set_selected({});
    }
    d->settings->set_style(d->ui.combo_style->currentText());
}

void WidgetPaletteEditor::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if ( event->type() == QEvent::LanguageChange )
        d->ui.retranslateUi(this);
}

} // namespace kelvane::app::settings
