#pragma once

#include <memory>
#include <vector>

#include <QDir>
#include <QVariantList>
#include <QVariantMap>

#include "editor/app/scripting/script_execution_context.hpp"

namespace kelvane::model {
class Document;
} // namespace kelvane::model

namespace kelvane::gui {

/**
 * Runs plugin scripts while no main window exists: one script context per script engine,
 * each with the application modules loaded and the globals "document" and "window" exposed.
 * The contexts are made when the first script runs: starting an interpreter is most of a
 * small conversion's time, and most runs use no plugin.
 * While it lives, the plugin system holds it (through the start-up hooks); it withdraws
 * itself when destroyed, so no script ever reaches a destroyed executor.
 */
class CliPluginExecutor
{
public:
    explicit CliPluginExecutor(model::Document* document);
    ~CliPluginExecutor();
    CliPluginExecutor(const CliPluginExecutor&) = delete;
    CliPluginExecutor& operator=(const CliPluginExecutor&) = delete;

    /// Runs module.function(*arguments) from the plugin's folder in the context of the engine
    /// `engine_slug`; prints the reason and returns false when it did not run.
    bool execute(const QString& engine_slug, const QDir& plugin_folder, const QString& module,
                 const QString& function, const QVariantList& arguments);
    /// The global of that name, or an invalid variant.
    QVariant get_global(const QString& name) const;

private:
    void start_contexts();

    QVariantMap globals;
    bool started = false;
    std::vector<std::unique_ptr<app::scripting::ScriptExecutionContext>> contexts;
};

} // namespace kelvane::gui
