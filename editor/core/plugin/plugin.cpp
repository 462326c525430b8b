/*
 * Switches a plugin's services on and off as a group and passes its scripts to the executor. The
 * constructor gives the services their way back to the plugin, which they use to run scripts and
 * find icons.
 */
#include "editor/core/plugin/plugin.hpp"

#include "editor/app/log/log.hpp"
#include "editor/core/plugin/executor.hpp"
#include "editor/core/plugin/plugin_registry.hpp"

namespace kelvane::plugin {

namespace {

QIcon resolve_icon(const PluginData& data)
{
    QIcon icon = QIcon::fromTheme("libreoffice-extension");
    if ( data.icon.isEmpty() )
        return icon;
    if ( data.icon.startsWith("theme:") )
        return QIcon::fromTheme(data.icon.mid(6));
    if ( data.dir.exists(data.icon) )
        return QIcon(data.dir.absoluteFilePath(data.icon));
    return icon;
}

} // namespace

Plugin::Plugin(PluginData data, bool user_installed)
    : data_(std::move(data)), user_installed_(user_installed), icon_(resolve_icon(data_))
{
    // The pointer stays valid because a plugin cannot be copied or moved and owns these services.
    for ( const auto& service : data_.services )
        service->plugin = this;
}

Plugin::~Plugin() = default;

void Plugin::enable()
{
    // Without an engine enabled_ stays false, so a later disable() does not touch services that
    // were never enabled.
    if ( enabled_ || !data_.engine )
        return;
    for ( const auto& service : data_.services )
        service->enable();
    enabled_ = true;
}

void Plugin::disable()
{
    if ( !enabled_ )
        return;
    for ( const auto& service : data_.services )
        service->disable();
    enabled_ = false;
}

bool Plugin::run_script(const PluginScript& script, const QVariantList& args) const
{
    app::log::Log log("Plugins", data_.name);
    if ( !data_.engine )
    {
        log.log("Can't run script from a plugin with no engine", app::log::Error);
        return false;
    }
    // Looked up at each run, so a script uses whichever executor the registry has at that moment.
    Executor* executor = PluginRegistry::instance().executor();
    if ( !executor )
    {
        log.log("No script executor", app::log::Error);
        return false;
    }
    return executor->execute(*this, script, args);
}

} // namespace kelvane::plugin
