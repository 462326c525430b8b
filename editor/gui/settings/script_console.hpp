#pragma once

#include <memory>

#include <QVariant>
#include <QWidget>

class QIODevice;

#include "editor/core/plugin/executor.hpp"

namespace kelvane::gui {

class PluginUiDialog;

/**
 * The script console: typed lines and snippets run in the embedded interpreters, their
 * output shown; it is also the executor of plugin scripts, and builds the dialogs that
 * those scripts ask for while they run.
 *
 * Every new interpreter context receives the named globals ("window", "document"); live
 * contexts keep the values they were given, so callers clear the contexts when a global
 * changes meaning.
 */
class ScriptConsole : public QWidget, public plugin::Executor
{
    Q_OBJECT

public:
    explicit ScriptConsole(QWidget* parent = nullptr);
    ~ScriptConsole() override;

    bool execute(const plugin::Plugin& plugin, const plugin::PluginScript& script,
                 const QVariantList& args) override;
    QVariant get_global(const QString& name) override;

    void set_global(const QString& name, const QVariant& value);
    /// Drops every interpreter context; the next run makes new ones.
    void clear_contexts();
    /// Clears the output unless the user asked for it to persist.
    void clear_output();
    /// Stores the newest part of the command history in the settings.
    void save_settings();
    /// A dialog from a form in the folder of the plugin that is running; null otherwise.
    PluginUiDialog* create_dialog(const QString& ui_file) const;

    /// Makes a plugin's dialog from its form. The script module installs it: only scripts
    /// ask for such dialogs, and the form loader comes with them.
    using DialogMaker = PluginUiDialog* (*)(QIODevice& form, const plugin::Plugin& plugin,
                                            QWidget* parent);
    static void set_dialog_maker(DialogMaker maker);

public Q_SLOTS:
    void run_snippet(const QString& code);
    void console_commit(const QString& line);
    void console_clear();

Q_SIGNALS:
    void error(const QString& plugin, const QString& message);

protected:
    void changeEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui
