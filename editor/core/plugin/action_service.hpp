#pragma once

#include "editor/core/plugin/plugin_data.hpp"

class QAction;

namespace kelvane::plugin {

/// A plugin command of the editor's plugin menu.
class ActionService : public PluginService
{
    Q_OBJECT

public:
    int type() const override { return 0; }
    QString name() const override { return label; }
    void enable() override;
    void disable() override;
    QIcon service_icon() const override;

    /// Asks for the values of the declared settings; false when the user cancels. Set by
    /// the window's code, which has the dialogs.
    static inline bool (*ask_settings)(const Plugin& plugin, const PluginScript& script,
                                       QVariantMap& values) = nullptr;

    QString label;
    QString tooltip;
    QString icon;
    PluginScript script;

signals:
    void disabled();

public slots:
    /// Asks for the script's settings when it declares any, then runs the script with the
    /// window, the document and the chosen settings.
    void trigger() const;
};

/**
 * The enabled plugin actions, ordered by plugin identifier, label and address; the main
 * window follows its signals to keep its plugin menu.
 */
class PluginActionRegistry : public QObject
{
    Q_OBJECT

public:
    static PluginActionRegistry& instance();

    const std::vector<ActionService*>& enabled() const { return enabled_; }
    void add_action(ActionService* action);
    void remove_action(ActionService* action);
    /// A new menu action for the service; the caller owns it.
    QAction* make_qaction(ActionService* action);

    static bool compare(const ActionService* a, const ActionService* b);
    std::vector<ActionService*>::iterator find(const ActionService* action);

    /// The object name of the menu action, which also keys its keyboard shortcut.
    static QString action_object_name(const ActionService* action);

signals:
    void action_added(kelvane::plugin::ActionService* action,
                      kelvane::plugin::ActionService* sibling_before);
    void action_removed(kelvane::plugin::ActionService* action);

private:
    PluginActionRegistry() = default;
    std::vector<ActionService*> enabled_;
};

} // namespace kelvane::plugin

Q_DECLARE_METATYPE(kelvane::plugin::ActionService*)
