#pragma once

#include <memory>

#include <QWidget>

class QListWidgetItem;

namespace kelvane::plugin {
class Plugin;
} // namespace kelvane::plugin

namespace kelvane::gui {

namespace Ui {
class PluginSettingsWidget;
} // namespace Ui

/// The settings page of the plugins: the list with a check box each, the current plugin's
/// details and services, and buttons that reload, enable and disable.
class PluginSettingsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PluginSettingsWidget(QWidget* parent = nullptr);
    ~PluginSettingsWidget() override;

    void update_entries();
    void clear_selection();

public Q_SLOTS:
    void refresh_plugins();
    void enable_current();
    void disable_current();
    /// Installing and uninstalling plugins from the page is not offered.
    void install_dialog() {}
    void uninstall_current() {}
    void current_changed(QListWidgetItem* item);

protected:
    void changeEvent(QEvent* event) override;

private:
    void show_details(const plugin::Plugin& plugin);

    std::unique_ptr<Ui::PluginSettingsWidget> ui;
    plugin::Plugin* current_plugin = nullptr;
};

} // namespace kelvane::gui
