/*
 * Lists the registry's plugins with a check mark each and shows the details of the current one.
 * The buttons, a reload and a language change all lead to update_entries(), which rebuilds the
 * list, finds the earlier entry by plugin id and hands it to current_changed(). That method brings
 * the plugin in line with the check mark and fills the details page. current_plugin is a borrowed
 * pointer, looked up again by id after a rebuild.
 */
#include "editor/gui/settings/plugin_settings_widget.hpp"

#include <QEvent>
#include <QSignalBlocker>

#include "editor/core/plugin/plugin_registry.hpp"
#include "ui_plugin_settings_widget.h"

namespace kelvane::gui {

namespace {

QListWidgetItem* make_entry(const plugin::Plugin& plugin)
{
    const auto& data = plugin.data();
    auto item = new QListWidgetItem(plugin.icon(), data.name);
    item->setToolTip(data.description);
    item->setCheckState(plugin.enabled() ? Qt::Checked : Qt::Unchecked);
    // The id, not a pointer, ties the entry to its plugin, so the plugin can be looked up again
    // after a reload.
    item->setData(Qt::UserRole, data.id);
    // Without an engine the plugin cannot be switched on here, so its entry is neither enabled nor
    // checkable.
    if ( data.engine )
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    else
        item->setFlags(Qt::ItemIsSelectable);
    return item;
}

QString service_kind(int type)
{
    switch ( type )
    {
        case 0:
            return PluginSettingsWidget::tr("Menu Action");
        case 1:
            return PluginSettingsWidget::tr("File Format");
        default:
            return PluginSettingsWidget::tr("Unknown");
    }
}

} // namespace

PluginSettingsWidget::PluginSettingsWidget(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::PluginSettingsWidget>())
{
    ui->setupUi(this);
    ui->list_services->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    update_entries();
}

PluginSettingsWidget::~PluginSettingsWidget() = default;

void PluginSettingsWidget::clear_selection()
{
    current_plugin = nullptr;
    ui->stacked_widget->setCurrentWidget(ui->page_noplugin);
}

void PluginSettingsWidget::refresh_plugins()
{
    // The pointer is dropped before the registry reloads, so none from before the reload is used
    // afterwards.
    clear_selection();
    plugin::PluginRegistry::instance().load();
    update_entries();
}

void PluginSettingsWidget::enable_current()
{
    if ( !current_plugin )
        return;
    current_plugin->enable();
    update_entries();
}

void PluginSettingsWidget::disable_current()
{
    if ( !current_plugin )
        return;
    current_plugin->disable();
    update_entries();
}

void PluginSettingsWidget::update_entries()
{
    clear_selection();

    QListWidgetItem* current = ui->list_plugins->currentItem();
    // The id is copied out before clear(), which deletes the items.
    QString current_id = current ? current->data(Qt::UserRole).toString() : QString();
    QListWidgetItem* matched = nullptr;

    {
        // clear() and setCurrentItem() change the current item; with the list's signals blocked,
        // no slot runs on a half-built list. current_changed() is called once by hand afterwards.
        QSignalBlocker block(ui->list_plugins);
        ui->list_plugins->clear();
        for ( const auto& plugin : plugin::PluginRegistry::instance().plugins() )
        {
            QListWidgetItem* item = make_entry(*plugin);
            ui->list_plugins->addItem(item);
            if ( current && plugin->data().id == current_id )
            {
                ui->list_plugins->setCurrentItem(item);
                matched = item;
            }
        }
        if ( !matched )
            matched = ui->list_plugins->currentItem();
    }

    current_changed(matched);
}

void PluginSettingsWidget::current_changed(QListWidgetItem* item)
{
    ui->stacked_widget->setCurrentWidget(ui->page_noplugin);
    if ( !item )
        return;

    current_plugin = plugin::PluginRegistry::instance().plugin(item->data(Qt::UserRole).toString());
    if ( !current_plugin )
        return;

    bool checked = item->checkState() == Qt::Checked;
    // The plugin follows the check mark. After a rebuild the two already agree, since make_entry()
    // took the mark from the plugin, so nothing is switched.
    if ( checked && !current_plugin->enabled() )
        current_plugin->enable();
    else if ( !checked && current_plugin->enabled() )
        current_plugin->disable();

    show_details(*current_plugin);
    ui->stacked_widget->setCurrentWidget(ui->page_plugin);
}

void PluginSettingsWidget::show_details(const plugin::Plugin& plugin)
{
    const auto& data = plugin.data();
    ui->widget_plugin->setTitle(data.name);
    ui->line_plugin_path->setText(data.dir.absolutePath());
    ui->line_version->setText(QString::number(data.version));
    ui->line_author->setText(data.author);
    ui->btn_disable->setEnabled(plugin.enabled());
    // Enabling needs an engine, as in make_entry(). A disabled plugin without one leaves both
    // buttons inactive.
    ui->btn_enable->setEnabled(!plugin.enabled() && data.engine);
    ui->btn_uninstall->setEnabled(plugin.user_installed());
    ui->description->setPlainText(data.description);

    ui->list_services->clearContents();
    // Rows must exist before setItem() fills them; the table then owns the items.
    ui->list_services->setRowCount(int(data.services.size()));
    int row = 0;
    for ( const auto& service : data.services )
    {
        auto type = new QTableWidgetItem(service->service_icon(), service_kind(service->type()));
        type->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        auto name = new QTableWidgetItem(service->name());
        name->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        ui->list_services->setItem(row, 0, type);
        ui->list_services->setItem(row, 1, name);
        row++;
    }
}

void PluginSettingsWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if ( event->type() == QEvent::LanguageChange )
    {
        ui->retranslateUi(this);
        // Service kinds and the plugin's title are set in code, which retranslateUi() does not
        // cover; the rebuild fetches them again.
        update_entries();
    }
}

} // namespace kelvane::gui
