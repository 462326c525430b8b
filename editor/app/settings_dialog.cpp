/*
 * Fills a list and a stack of pages from the settings store, adding one row and one page for each
 * visible group in the store's order. The constructor builds them once; a language change walks
 * the store again and renews only the window title and the row labels. Both walks must skip the
 * same groups, or labels would land on the wrong rows.
 */
#include "editor/app/settings_dialog.hpp"

#include <QEvent>

#include "editor/app/no_close_on_enter.hpp"
#include "editor/app/settings/settings.hpp"
#include "ui_settings_dialog.h"

namespace kelvane::app {

class SettingsDialog::Private
{
public:
    ::app::Ui_SettingsDialog ui;
    widgets::NoCloseOnEnter enter_filter;
};

namespace {

// The list shows icons at 64 pixels: an icon that only has smaller images is drawn anew at
// that size instead of being shown small.
QIcon list_icon(const QIcon& icon, const QSize& size)
{
    // Only the width is compared. An icon that reports no sizes, as a scalable one may, also goes
    // on to be drawn as a pixmap.
    for ( const QSize& available : icon.availableSizes(QIcon::Normal, QIcon::Off) )
        if ( available.width() >= size.width() )
            return icon;
    return QIcon(icon.pixmap(size, QIcon::Normal, QIcon::Off));
}

} // namespace

SettingsDialog::SettingsDialog(QWidget* parent) : QDialog(parent), d(std::make_unique<Private>())
{
    d->ui.setupUi(this);
    installEventFilter(&d->enter_filter);

    QSize icon_size = d->ui.list_widget->iconSize();
    for ( const auto& group : settings::Settings::instance() )
    {
        if ( !group->has_visible_settings() )
            continue;
        new QListWidgetItem(list_icon(group->icon(), icon_size), group->label(), d->ui.list_widget);
        d->ui.stacked_widget->addWidget(group->make_widget(d->ui.stacked_widget));
    }
    d->ui.list_widget->setCurrentRow(0);
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if ( event->type() != QEvent::LanguageChange )
        return;

    setWindowTitle(QCoreApplication::translate("app::SettingsDialog", "Settings"));
    int row = 0;
    for ( const auto& group : settings::Settings::instance() )
    {
        if ( !group->has_visible_settings() )
            continue;
        // There is no item when a visible group was registered after the dialog was built.
        if ( auto* item = d->ui.list_widget->item(row) )
            item->setData(Qt::DisplayRole, group->label());
        ++row;
    }
}

} // namespace kelvane::app
