/*
 * Keeps the ids of enabled plugins in the settings. load() has the registry load its plugins, then
 * enables each one whose id is listed; save() rebuilds the list from what the registry has enabled
 * at that moment, so changes made elsewhere are stored too.
 */
#include "editor/gui/settings/plugin_settings_group.hpp"

#include "editor/core/plugin/plugin_registry.hpp"

namespace kelvane::gui::settings {

PluginSettingsGroup::PluginSettingsGroup(QStringList default_enabled)
    : enabled_plugins(std::move(default_enabled))
{}

QString PluginSettingsGroup::label() const
{
    return QObject::tr("Plugins");
}

QIcon PluginSettingsGroup::icon() const
{
    return QIcon::fromTheme(QStringLiteral("system-software-install"));
}

void PluginSettingsGroup::load(QSettings& settings)
{
    auto& registry = plugin::PluginRegistry::instance();
    registry.load();
    // The current list is the fallback, so on a first load with nothing stored the constructor's
    // defaults apply.
    enabled_plugins = settings.value(QStringLiteral("enabled"), enabled_plugins).toStringList();
    for ( const auto& plugin : registry.plugins() )
        if ( enabled_plugins.contains(plugin->data().id, Qt::CaseSensitive) )
            plugin->enable();
}

void PluginSettingsGroup::save(QSettings& settings)
{
    enabled_plugins.clear();
    for ( const auto& plugin : plugin::PluginRegistry::instance().plugins() )
        if ( plugin->enabled() )
            enabled_plugins.push_back(plugin->data().id);
    settings.setValue(QStringLiteral("enabled"), enabled_plugins);
}

} // namespace kelvane::gui::settings
