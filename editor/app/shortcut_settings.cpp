/*
 * Keeps the shortcut entries by name and carries them between the settings file and the live
 * actions. Loading only fills entries; the stored sequence reaches an action when add_action
 * registers one under the same name. Saving writes the overridden entries and drops the stored
 * keys of the others. Adding and removing an action are bracketed by the begin and end signals, so
 * a listener can rebuild its view around the change. Groups hold plain pointers into the entry
 * map, so an entry must leave its group before it is erased.
 */
#include "editor/app/shortcut_settings.hpp"

#include <algorithm>
#include <stdexcept>

#include <QSettings>

namespace kelvane::app::settings {

ShortcutSettings::ShortcutSettings() = default;

ShortcutSettings::~ShortcutSettings() = default;

QString ShortcutSettings::slug() const
{
    return "shortcuts";
}

QString ShortcutSettings::label() const
{
    return QObject::tr("Keyboard Shortcuts");
}

QIcon ShortcutSettings::icon() const
{
    return QIcon::fromTheme("input-keyboard");
}

void ShortcutSettings::load(QSettings& settings)
{
    // Every key of the group, also those holding a "/" (action names made from plugin menu
    // labels), which the settings file keeps as subgroups.
    for ( const QString& key : settings.allKeys() )
    {
        // Creates the entry when no action of that name has registered, so a stored shortcut for
        // an absent plugin survives the next save.
        ShortcutAction* entry = action(key);
        entry->overridden = true;
        entry->shortcut = QKeySequence(settings.value(key).toString(), QKeySequence::PortableText);
    }
}

void ShortcutSettings::save(QSettings& settings)
{
    for ( const auto& [name, entry] : actions )
    {
        // An entry put back to its default must also lose the key stored earlier, or the next load
        // would mark it overridden again.
        if ( entry.overridden )
            settings.setValue(name, entry.shortcut.toString(QKeySequence::PortableText));
        else
            settings.remove(name);
    }
}

ShortcutAction* ShortcutSettings::add_action(QAction* action, const QString& prefix)
{
    Q_EMIT begin_actions_change();
    QString name = prefix + action->objectName();
    ShortcutAction* entry = &actions[name];
    entry->icon = action->icon();
    entry->label = action->iconText();
    // Read before setShortcut below, which would otherwise make the user's sequence pass for the
    // default.
    entry->default_shortcut = action->shortcut();
    if ( entry->overridden )
        action->setShortcut(entry->shortcut);
    else
        entry->shortcut = action->shortcut();
    entry->action = action;

    // The entry is looked up again on each change: it may have been removed while the
    // action lives on.
    connect(action, &QAction::changed, this, [this, name, action] {
        auto found = actions.find(name);
        // A second action registered under the same name takes over the entry; changes of the
        // first one are then ignored.
        if ( found == actions.end() || found->second.action != action )
            return;
        found->second.icon = action->icon();
        found->second.label = action->iconText();
    });
    Q_EMIT end_actions_change();
    return entry;
}

ShortcutGroup* ShortcutSettings::add_group(const QString& label)
{
    // Growing the list may move the groups, which ends earlier group pointers; the entries they
    // point to stay put.
    groups.push_back({label, {}});
    return &groups.back();
}

ShortcutGroup* ShortcutSettings::find_group(const QString& label)
{
    for ( ShortcutGroup& group : groups )
        if ( group.label == label )
            return &group;
    return nullptr;
}

void ShortcutSettings::remove_action(ShortcutAction* entry)
{
    Q_EMIT begin_actions_change();
    for ( ShortcutGroup& group : groups )
    {
        auto found = std::find(group.actions.begin(), group.actions.end(), entry);
        if ( found != group.actions.end() )
        {
            group.actions.erase(found);
            break;
        }
    }

    // Erased by identity: the entry's action may already be gone, and with it its name.
    auto found = std::find_if(actions.begin(), actions.end(),
                              [entry](const auto& item) { return &item.second == entry; });
    if ( found != actions.end() )
        actions.erase(found);
    Q_EMIT end_actions_change();
}

ShortcutAction* ShortcutSettings::action(const QString& name)
{
    return &actions[name];
}

const QKeySequence& ShortcutSettings::get_shortcut(const QString& name) const
{
    return actions.at(name).shortcut;
}

const QList<ShortcutGroup>& ShortcutSettings::get_groups() const
{
    return groups;
}

const std::unordered_map<QString, ShortcutAction>& ShortcutSettings::get_actions() const
{
    return actions;
}

} // namespace kelvane::app::settings
