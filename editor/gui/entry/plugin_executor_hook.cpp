// Joins the program only when the plugin system is part of the build: a window-less run
// then lends its script executor to the plugin registry, so that plugin formats open and
// save from the command line as they do in the window.
#include <memory>

#include "editor/app/scripting/script_engine.hpp"
#include "editor/core/plugin/executor.hpp"
#include "editor/core/plugin/plugin.hpp"
#include "editor/core/plugin/plugin_registry.hpp"
#include "editor/gui/entry/cli_plugin_executor.hpp"
#include "editor/gui/entry/startup_hooks.hpp"

namespace kelvane::gui {

namespace {

/// The registry's executor interface over the executor of a window-less run.
class CliExecutor final : public plugin::Executor
{
public:
    explicit CliExecutor(CliPluginExecutor* executor) : executor(executor) {}

    bool execute(const plugin::Plugin& plugin, const plugin::PluginScript& script,
                 const QVariantList& args) override
    {
        const plugin::PluginData& data = plugin.data();
        QString slug = data.engine ? data.engine->slug() : QString();
        return executor->execute(slug, data.dir, script.module, script.function, args);
    }

    QVariant get_global(const QString& name) override { return executor->get_global(name); }

private:
    CliPluginExecutor* executor;
};

std::unique_ptr<CliExecutor> installed;

void set_plugin_executor(CliPluginExecutor* executor)
{
    plugin::PluginRegistry& registry = plugin::PluginRegistry::instance();
    // Another host (the window) may hold the registry: only ours is withdrawn.
    if ( installed && registry.executor() == installed.get() )
        registry.set_executor(nullptr);
    installed.reset();
    if ( !executor )
        return;
    installed = std::make_unique<CliExecutor>(executor);
    registry.set_executor(installed.get());
}

const bool registered = [] {
    StartupHooks::instance().set_plugin_executor = set_plugin_executor;
    return true;
}();

} // namespace

} // namespace kelvane::gui
