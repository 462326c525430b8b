/*
 * Links plugin actions to the editor's menu. Enabling an action files it in a sorted registry,
 * whose signals tell listeners what to add or remove, and triggering its menu entry runs the
 * script through the plugin. The registry holds plain pointers and finds them by binary search, so
 * an action's plugin, plugin identifier and label must not change while it is registered.
 */
#include "editor/core/plugin/action_service.hpp"

#include <QAction>

#include "editor/core/plugin/plugin.hpp"
#include "editor/core/plugin/plugin_registry.hpp"

namespace kelvane::plugin {

namespace {

// An empty name or a missing file falls back to the plugin's icon. "theme:edit-copy" looks up
// "edit-copy" in the icon theme, and other names are files in the plugin's folder.
QIcon resolve_service_icon(const ActionService* action)
{
    const Plugin* plugin = action->plugin;
    QIcon fallback = plugin ? plugin->icon() : QIcon();
    if ( action->icon.isEmpty() )
        return fallback;
    if ( action->icon.startsWith("theme:") )
        return QIcon::fromTheme(action->icon.mid(6));
    if ( plugin && plugin->data().dir.exists(action->icon) )
        return QIcon(plugin->data().dir.absoluteFilePath(action->icon));
    return fallback;
}

} // namespace

void ActionService::enable()
{
    PluginActionRegistry::instance().add_action(this);
}

void ActionService::disable()
{
    // Listeners hear of the removal before disabled() schedules the deletion of the menu actions,
    // so those still exist while action_removed is handled.
    PluginActionRegistry::instance().remove_action(this);
    emit disabled();
}

QIcon ActionService::service_icon() const
{
    return resolve_service_icon(this);
}

void ActionService::trigger() const
{
    if ( !plugin )
        return;
    QVariantMap values;
    // Without the window's dialogs the settings cannot be asked for, and the script would
    // run with values the user never chose.
    if ( !script.settings.empty() && (!ask_settings || !ask_settings(*plugin, script, values)) )
        return;
    const auto& registry = PluginRegistry::instance();
    // The script receives its arguments by position: window, document, settings. The map stays
    // empty when it declares no settings.
    plugin->run_script(script, {registry.global_parameter("window"),
                                registry.global_parameter("document"), QVariant(values)});
}

PluginActionRegistry& PluginActionRegistry::instance()
{
    static PluginActionRegistry registry;
    return registry;
}

bool PluginActionRegistry::compare(const ActionService* a, const ActionService* b)
{
    QString id_a = a->plugin ? a->plugin->data().id : QString();
    QString id_b = b->plugin ? b->plugin->data().id : QString();
    if ( int order = QString::compare(id_a, id_b, Qt::CaseSensitive) )
        return order < 0;
    if ( int order = QString::compare(a->label, b->label, Qt::CaseSensitive) )
        return order < 0;
    // The address breaks ties, so two actions with the same plugin and label remain distinct and
    // find() reaches exactly the one asked for.
    return std::less<const ActionService*>()(a, b);
}

std::vector<ActionService*>::iterator PluginActionRegistry::find(const ActionService* action)
{
    // Yields the first entry not ordered before the action: the action itself if registered,
    // otherwise the place to insert it. Callers must compare the result.
    return std::lower_bound(enabled_.begin(), enabled_.end(), action,
                            &PluginActionRegistry::compare);
}

void PluginActionRegistry::add_action(ActionService* action)
{
    auto pos = find(action);
    if ( pos != enabled_.end() && *pos == action )
        return;
    // Read before the insertion, which invalidates pos. Adding "B" between "A" and "C" of one
    // plugin reports "C"; null means the action goes last.
    ActionService* sibling = pos == enabled_.end() ? nullptr : *pos;
    enabled_.insert(pos, action);
    emit action_added(action, sibling);
}

void PluginActionRegistry::remove_action(ActionService* action)
{
    auto pos = find(action);
    if ( pos == enabled_.end() || *pos != action )
        return;
    enabled_.erase(pos);
    emit action_removed(action);
}

QString PluginActionRegistry::action_object_name(const ActionService* action)
{
    QString plugin_name = action->plugin ? action->plugin->data().name : QString();
    // Plugin "Tools" with label "Blur" gives "action_plugin_tools_blur".
    return "action_plugin_" + plugin_name.toLower() + "_" + action->label.toLower();
}

QAction* PluginActionRegistry::make_qaction(ActionService* action)
{
    auto* qaction = new QAction();
    qaction->setIcon(resolve_service_icon(action));
    QString text = action->label;
    if ( text.isEmpty() && action->plugin )
        text = action->plugin->data().name;
    qaction->setText(text);
    qaction->setToolTip(action->tooltip);
    connect(qaction, &QAction::triggered, action, &ActionService::trigger);
    // Deferred deletion lets a menu action survive until control returns to the event loop, even
    // if its own script disabled the plugin.
    connect(action, &ActionService::disabled, qaction, &QObject::deleteLater);
    qaction->setData(QVariant::fromValue(action));
    qaction->setObjectName(action_object_name(action));
    return qaction;
}

} // namespace kelvane::plugin
