/*
 * Keeps at most one plugin per identifier, with index_ mapping the identifier to its slot in
 * plugins_. A scan passes each manifest path to load_plugin(), which asks accepts() about
 * duplicates before reading the services and calls take() once the plugin is complete. Both
 * containers must change together, as lookups use the stored slot unchecked.
 */
#include "editor/core/plugin/plugin_registry.hpp"

#include <QDirIterator>
#include <QFileInfo>

#include "editor/app/application_core.hpp"
#include "editor/core/plugin/executor.hpp"

namespace kelvane::plugin {

PluginRegistry& PluginRegistry::instance()
{
    static PluginRegistry registry;
    return registry;
}

PluginRegistry::PluginRegistry() : logger_("Plugins") {}

PluginRegistry::~PluginRegistry() = default;

void PluginRegistry::load()
{
    auto* app = app::ApplicationCore::instance();
    // Without an application object nothing is scanned, yet loaded() is still emitted.
    if ( app )
    {
        QString writable = app->writable_data_path("plugins");
        for ( const QString& folder : app->data_paths("plugins") )
        {
            bool user_installed = folder == writable;
            QDir dir(folder);
            const auto entries = dir.entryInfoList(
                QDir::Dirs | QDir::Readable | QDir::NoDotAndDotDot, QDir::Unsorted);
            for ( const QFileInfo& entry : entries )
            {
                QDir plugin_dir(entry.absoluteFilePath());
                if ( plugin_dir.exists("plugin.json") )
                    load_plugin(plugin_dir.absoluteFilePath("plugin.json"), user_installed);
            }
        }
    }
    emit loaded();
}

Plugin* PluginRegistry::plugin(const QString& id) const
{
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : plugins_[*it].get();
}

QVariant PluginRegistry::global_parameter(const QString& name) const
{
    return executor_ ? executor_->get_global(name) : QVariant();
}

// Held version 3 refuses 3 and 2, so on a tie the folder scanned first wins. A higher version is
// taken only while the held plugin is disabled.
bool PluginRegistry::accepts(const QString& id, int version) const
{
    Plugin* held = plugin(id);
    if ( !held )
        return true;
    if ( held->data().version >= version )
    {
        app::log::LogStream(logger_, app::log::Info) << "Skipping Plugin (newer version exists)";
        return false;
    }
    if ( held->enabled() )
    {
        app::log::LogStream(logger_, app::log::Info)
            << "Skipping Plugin (older version is currently enabled)";
        return false;
    }
    return true;
}

void PluginRegistry::take(std::unique_ptr<Plugin> plugin)
{
    auto it = index_.find(plugin->data().id);
    if ( it != index_.end() )
    {
        // Reuses the slot, so index_ stays valid, but destroys the old plugin and invalidates
        // pointers to it.
        plugins_[*it] = std::move(plugin);
        return;
    }
    // size() is the new slot only before the push_back, and the identifier must be read before the
    // move.
    index_.insert(plugin->data().id, int(plugins_.size()));
    plugins_.push_back(std::move(plugin));
}

void PluginRegistry::warn(const QString& message) const
{
    logger_.log(message, app::log::Warning);
}

} // namespace kelvane::plugin
