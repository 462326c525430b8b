/*
 * Runs plugin scripts from the command line and turns their output and errors into console
 * messages. The constructor fills the globals and registers the executor through the start-up
 * hook; the first execute() builds the contexts from those globals, and later calls reuse them.
 * Script errors are caught here, so callers see them as a printed message and a false result.
 */
#include "editor/gui/entry/cli_plugin_executor.hpp"

#include <QCoreApplication>

#include "editor/app/cli_parser.hpp"
#include "editor/app/scripting/script_engine.hpp"
#include "editor/app/scripting/script_engine_factory.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/gui/entry/startup_hooks.hpp"

namespace kelvane::gui {

namespace {

void print_error(const QString& text)
{
    app::cli::show_message(text, true);
}

} // namespace

CliPluginExecutor::CliPluginExecutor(model::Document* document)
{
    // The variant holds a bare QObject pointer and owns nothing, so the document must outlive
    // every script run.
    globals["document"] = QVariant::fromValue(static_cast<QObject*>(document));
    globals["window"] = QVariant();

    if ( const auto& hook = StartupHooks::instance().set_plugin_executor )
        hook(this);
}

void CliPluginExecutor::start_contexts()
{
    if ( started )
        return;
    // Set before the loop, so an engine that gives no context or fails its set-up is not tried
    // again.
    started = true;
    for ( const auto& engine : app::scripting::ScriptEngineFactory::instance().engines() )
    {
        auto context = engine->create_context();
        if ( !context )
            continue;
        // Connected before the modules load, so that lines emitted during loading are printed too.
        QObject::connect(context.get(), &app::scripting::ScriptExecutionContext::stdout_line,
                         [](const QString& line) { app::cli::show_message(line, false); });
        QObject::connect(context.get(), &app::scripting::ScriptExecutionContext::stderr_line,
                         [](const QString& line) { app::cli::show_message(line, true); });
        try
        {
            context->app_module("kelvane");
            context->app_module("kelvane_gui");
            context->expose("document", globals["document"]);
            context->expose("window", globals["window"]);
        }
        catch ( const app::scripting::ScriptError& error )
        {
            print_error(QString::fromUtf8(error.what()));
        }
        // Kept even after a ScriptError: if loading kelvane_gui throws, neither global is exposed,
        // yet execute() can still pick this context.
        contexts.push_back(std::move(context));
    }
}

CliPluginExecutor::~CliPluginExecutor()
{
    if ( const auto& hook = StartupHooks::instance().set_plugin_executor )
        hook(nullptr);
}

bool CliPluginExecutor::execute(const QString& engine_slug, const QDir& plugin_folder,
                                const QString& module, const QString& function,
                                const QVariantList& arguments)
{
    start_contexts();
    for ( const auto& context : contexts )
    {
        if ( context->engine()->slug() != engine_slug )
            continue;
        try
        {
            if ( context->run_from_module(plugin_folder, module, function, arguments) )
                return true;
            print_error(QCoreApplication::translate("QApplication", "Could not run the plugin"));
        }
        catch ( const app::scripting::ScriptError& error )
        {
            print_error(QString::fromUtf8(error.what()));
        }
        // The first context with a matching slug decides; after a failure no other is tried.
        return false;
    }
    print_error(QCoreApplication::translate("QApplication", "Could not find an interpreter"));
    return false;
}

QVariant CliPluginExecutor::get_global(const QString& name) const
{
    return globals.value(name);
}

} // namespace kelvane::gui
