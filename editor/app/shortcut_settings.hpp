#pragma once

#include <unordered_map>
#include <vector>

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

#include "editor/app/settings/custom_settings_group_base.hpp"

class QMenu;

namespace kelvane::app::settings {

/// One configurable shortcut: the action's own key sequence and the one in force.
struct ShortcutAction
{
    QIcon icon;
    QString label;
    QKeySequence shortcut;
    QKeySequence default_shortcut;
    /// The user chose `shortcut`; only such entries are stored.
    bool overridden = false;
    QPointer<QAction> action;
};

/// The entries of one menu.
struct ShortcutGroup
{
    QString label;
    std::vector<ShortcutAction*> actions;
};

/**
 * The registry of keyboard shortcuts: one group per registered menu, one entry per named
 * action, and the user's changed key sequences kept in the "shortcuts" group of the settings.
 *
 * Stored changes are loaded before any action registers and are applied when the action of
 * that name registers. Entries keep their address while they exist.
 */
class ShortcutSettings : public QObject, public CustomSettingsGroupBase
{
    Q_OBJECT

public:
    ShortcutSettings();
    ~ShortcutSettings() override;

    QString slug() const override;
    QString label() const override;
    QIcon icon() const override;
    void load(QSettings& settings) override;
    void save(QSettings& settings) override;

    /// Registers a menu as a group with its named actions (not those of its submenus).
    void add_menu(QMenu* menu, const QString& prefix = {});
    /// Registers one action, in no group.
    ShortcutAction* add_action(QAction* action, const QString& prefix = {});
    /// The group stays, but the pointer is good only until the next group is added.
    ShortcutGroup* add_group(const QString& label);
    ShortcutGroup* find_group(const QString& label);
    /// Removes the entry from its group and from the registry; the pointer is gone afterwards.
    void remove_action(ShortcutAction* entry);
    /// The entry of that name, created empty when there is none.
    ShortcutAction* action(const QString& name);
    /// Throws std::out_of_range for a name without entry.
    const QKeySequence& get_shortcut(const QString& name) const;

    const QList<ShortcutGroup>& get_groups() const;
    const std::unordered_map<QString, ShortcutAction>& get_actions() const;

Q_SIGNALS:
    void begin_actions_change();
    void end_actions_change();

private:
    QList<ShortcutGroup> groups;
    std::unordered_map<QString, ShortcutAction> actions;
};

} // namespace kelvane::app::settings
