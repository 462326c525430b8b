/*
 * Runs typed lines, snippets and plugin scripts in a shared set of interpreter contexts and shows
 * their output in one text view. The contexts are made on the first run that needs them, receive
 * the stored globals, and live until clear_contexts() drops them. Typed lines and snippets go to
 * the context chosen in the language box, while plugin scripts go to the one whose engine matches
 * the plugin. During a plugin run the current plugin is remembered, so that the script can ask for
 * dialogs built from forms in the plugin's folder.
 */
#include "editor/gui/settings/script_console.hpp"

#include <map>
#include <vector>

#include <QEvent>
#include <QFile>

#include "editor/app/log/log.hpp"
#include "editor/app/scripting/script_engine.hpp"
#include "editor/app/scripting/script_engine_factory.hpp"
#include "editor/app/scripting/script_execution_context.hpp"
#include "editor/app/settings/settings.hpp"
#include "editor/core/plugin/plugin.hpp"
#include "ui_script_console.h"

namespace kelvane::gui {

using app::scripting::ScriptError;
using app::scripting::ScriptExecutionContext;

namespace {

// Shared by all consoles and null until set_dialog_maker() is called; until then create_dialog()
// logs an error and returns null.
ScriptConsole::DialogMaker dialog_maker = nullptr;

} // namespace

class ScriptConsole::Private : public Ui_ScriptConsole
{
public:
    std::vector<std::unique_ptr<ScriptExecutionContext>> contexts;
    // Not owned. Set by execute() for the length of a script run and reset on a normal return and
    // on a ScriptError; create_dialog() returns null without it.
    const plugin::Plugin* current_plugin = nullptr;
    ScriptConsole* parent = nullptr;
    std::map<QString, QVariant> globals;

    QColor text_color() const { return parent->palette().color(QPalette::Text); }

    void append(const QString& text, const QColor& color)
    {
        // The colour applies to text added afterwards, so it has to be set before the append.
        console_output->setTextColor(color);
        console_output->append(text);
    }

    void console_error(const ScriptError& error)
    {
        append(QString::fromUtf8(error.what()), Qt::red);
    }

    void create_script_context()
    {
        for ( const auto& engine : app::scripting::ScriptEngineFactory::instance().engines() )
        {
            auto context = engine->create_context();
            if ( !context )
                continue;

            // Direct delivery shows a line while the script is still running, ahead of the result
            // that evaluate() appends afterwards. The context is sender and receiver at once, so
            // dropping it ends the connection. Connecting before the modules and globals are set
            // up lets output from those steps through as well.
            QObject::connect(
                context.get(), &ScriptExecutionContext::stdout_line, context.get(),
                [this](const QString& line) { append(line, text_color()); }, Qt::DirectConnection);
            QObject::connect(
                context.get(), &ScriptExecutionContext::stderr_line, context.get(),
                [this](const QString& line) { append(line, Qt::red); }, Qt::DirectConnection);

            context->app_module(QStringLiteral("kelvane"));
            context->app_module(QStringLiteral("kelvane_gui"));

            // A failure is shown but the context is kept, without the globals that were still to
            // come. The map is sorted by name, so if "document" throws, "window" is not exposed
            // either.
            try
            {
                for ( const auto& [name, value] : globals )
                    context->expose(name, value);
            }
            catch ( const ScriptError& error )
            {
                console_error(error);
            }
            contexts.push_back(std::move(context));
        }
    }

    // False when no engine could provide a context. The list then stays empty, so the next call
    // tries again.
    bool ensure_contexts()
    {
        if ( contexts.empty() )
            create_script_context();
        return !contexts.empty();
    }

    ScriptExecutionContext* current_context() const
    {
        // Needs at least one context, so callers go through ensure_contexts() first. With two
        // contexts, index 1 picks the second, while -1 (nothing chosen) or 2 falls back to the
        // first.
        int index = console_language->currentIndex();
        if ( index < 0 || index >= int(contexts.size()) )
            return contexts.front().get();
        return contexts[index].get();
    }

    /// Runs code in the context of the chosen language, showing its result or its error.
    void evaluate(const QString& code)
    {
        try
        {
            QString result = current_context()->eval_to_string(code);
            if ( !result.isEmpty() )
                append(result, text_color());
        }
        catch ( const ScriptError& error )
        {
            console_error(error);
        }
    }

    void scroll_to_end(QTextCursor cursor)
    {
        // Callers take the cursor before they add output. Placing it at the end brings the newest
        // line into view and drops whatever selection the user had.
        cursor.clearSelection();
        cursor.movePosition(QTextCursor::End);
        console_output->setTextCursor(cursor);
    }

    PluginUiDialog* create_dialog(const QString& name) const
    {
        if ( !current_plugin )
            return nullptr;

        const auto& data = current_plugin->data();
        if ( !data.dir.exists(name) )
        {
            app::log::Log("Plugins", data.name)
                .log(QStringLiteral("UI file not found: ") + name, app::log::Error);
            return nullptr;
        }
        QFile file(data.dir.absoluteFilePath(name));
        if ( !file.open(QIODevice::ReadOnly) )
        {
            app::log::Log("Plugins", data.name)
                .log(QStringLiteral("Could not open UI file: ") + name, app::log::Error);
            return nullptr;
        }
        if ( !dialog_maker )
        {
            app::log::Log("Plugins", data.name)
                .log(QStringLiteral("Could not load UI: no form loader"), app::log::Error);
            return nullptr;
        }
        // The file closes when this function returns, so the maker must read the whole form during
        // the call, as PluginUiDialog does in its constructor.
        return dialog_maker(file, *current_plugin, parent);
    }
};

ScriptConsole::ScriptConsole(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>())
{
    d->setupUi(this);
    d->parent = this;

    d->console_input->setHistory(app::settings::get<QStringList>("scripting", "history"));

    // Languages are added in the order in which the contexts are created, because
    // current_context() uses the box's index to pick one. Python is preselected: added second, it
    // gets index 2 - 1 = 1. Without it the first language stays current.
    for ( const auto& engine : app::scripting::ScriptEngineFactory::instance().engines() )
    {
        d->console_language->addItem(engine->label());
        if ( engine->slug() == QLatin1String("python") )
            d->console_language->setCurrentIndex(d->console_language->count() - 1);
    }

    connect(d->btn_reload, &QToolButton::clicked, this, &ScriptConsole::clear_contexts);
}

// Defined here because the unique_ptr needs the complete Private type to delete it.
ScriptConsole::~ScriptConsole() = default;

void ScriptConsole::console_commit(const QString& typed)
{
    if ( typed.isEmpty() )
        return;

    // The echo and the evaluation both use a single line, so pasted "a\nb" is run as "a b".
    // run_snippet() keeps line breaks and echoes nothing.
    QString line = typed;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));

    if ( d->ensure_contexts() )
    {
        QTextCursor cursor = d->console_output->textCursor();
        d->append(QStringLiteral("> ") + line, d->text_color());
        d->evaluate(line);
        d->scroll_to_end(cursor);
    }

    d->console_input->setText(QString());
}

void ScriptConsole::run_snippet(const QString& code)
{
    if ( !d->ensure_contexts() )
        return;
    QTextCursor cursor = d->console_output->textCursor();
    d->evaluate(code);
    d->scroll_to_end(cursor);
}

bool ScriptConsole::execute(const plugin::Plugin& plugin, const plugin::PluginScript& script,
                            const QVariantList& args)
{
    if ( !d->ensure_contexts() )
        return false;

    const auto& data = plugin.data();
    ScriptExecutionContext* context = nullptr;
    for ( const auto& candidate : d->contexts )
    {
        if ( candidate->engine() == data.engine )
        {
            context = candidate.get();
            break;
        }
    }
    if ( !context )
    {
        Q_EMIT error(data.name, tr("Could not find an interpreter"));
        return false;
    }

    // Must be set before the run, since the script may call create_dialog() from inside it. It is
    // reset before an error is emitted, so receivers of the signal no longer see a running plugin.
    d->current_plugin = &plugin;
    try
    {
        bool ran = context->run_from_module(data.dir, script.module, script.function, args);
        d->current_plugin = nullptr;
        if ( !ran )
        {
            Q_EMIT error(data.name, tr("Could not run the plugin"));
            return false;
        }
        return true;
    }
    catch ( const ScriptError& script_error )
    {
        d->current_plugin = nullptr;
        d->console_error(script_error);
        Q_EMIT error(data.name, tr("Plugin raised an exception"));
        return false;
    }
}

QVariant ScriptConsole::get_global(const QString& name)
{
    // Looks up with find() because operator[] would insert an empty value, which new contexts
    // would then receive as a global.
    auto found = d->globals.find(name);
    return found == d->globals.end() ? QVariant() : found->second;
}

void ScriptConsole::set_global(const QString& name, const QVariant& value)
{
    d->globals[name] = value;
}

void ScriptConsole::set_dialog_maker(DialogMaker maker)
{
    dialog_maker = maker;
}

PluginUiDialog* ScriptConsole::create_dialog(const QString& ui_file) const
{
    return d->create_dialog(ui_file);
}

void ScriptConsole::clear_contexts()
{
    // The globals are kept, so the contexts made by the next run receive them again.
    d->contexts.clear();
}

void ScriptConsole::console_clear()
{
    // Clears even when the persist box is checked, unlike clear_output().
    d->console_output->clear();
}

void ScriptConsole::clear_output()
{
    if ( !d->check_persist->isChecked() )
        d->console_output->clear();
}

void ScriptConsole::save_settings()
{
    QStringList history = d->console_input->history();
    int max_history = app::settings::get<int>("scripting", "max_history");
    // A negative limit keeps nothing rather than reaching past the start of the list.
    int keep = qBound(0, max_history, int(history.size()));
    // Drops the oldest entries: with 5 lines and a limit of 3, mid(2) leaves the last three.
    if ( history.size() > keep )
        history = history.mid(history.size() - keep);
    app::settings::Settings::instance().set_value("scripting", "history", history);
}

void ScriptConsole::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if ( event->type() == QEvent::LanguageChange )
    {
        d->btn_clear_console->setToolTip(tr("Clear Output"));
        d->btn_clear_console->setText(tr("Clear"));
        d->check_persist->setToolTip(tr("Persist Logs"));
        d->check_persist->setText(tr("Persist"));
        d->btn_reload->setToolTip(tr("Reload Script Modules"));
        d->btn_reload->setText(tr("Reload"));
    }
}

} // namespace kelvane::gui
