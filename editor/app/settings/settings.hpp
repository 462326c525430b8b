#pragma once

#include <memory>
#include <vector>

#include <QSettings>
#include <QString>
#include <QVariant>

#include "editor/app/settings/custom_settings_group_base.hpp"
#include "editor/app/settings/setting.hpp"
#include "editor/app/settings/translated_string.hpp"

namespace kelvane::app::settings {

/**
 * The process-wide settings store: the registered groups, in registration order, each
 * loaded from and saved to the INI group named by its slug.
 *
 * Lookups by slug reach the first group registered with it; a second group with the same
 * slug is still loaded and saved, into the same INI group. Used on the GUI thread only.
 */
class Settings
{
public:
    using Groups = std::vector<std::unique_ptr<CustomSettingsGroupBase>>;

    static Settings& instance();

    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    void add_group(std::unique_ptr<CustomSettingsGroupBase> group);
    /// Registers a plain group built from its declarations.
    void add_group(QString slug, utils::TranslatedString label, const QString& icon, std::vector<Setting> settings);

    /// The key's current value; invalid for an unregistered group.
    QVariant get_value(const QString& group, const QString& key) const;
    /// The key's default; invalid for an unregistered group.
    QVariant get_default(const QString& group, const QString& key) const;
    /// False for an unregistered group or a value the group refuses.
    bool set_value(const QString& group, const QString& key, const QVariant& value);
    /// The key's current value, declaring the key when the group needs it;
    /// `default_value` for an unregistered group (which stays unregistered).
    QVariant define(const QString& group, const QString& key, const QVariant& default_value);

    /// Loads every group, in registration order, from the INI group named by its slug.
    void load(QSettings& file);
    /// Saves every group, in registration order, into the INI group named by its slug.
    /// Keys and INI groups that no group writes are left as they are.
    void save(QSettings& file);

    Groups::const_iterator begin() const;
    Groups::const_iterator end() const;

private:
    Settings();
    ~Settings();
    CustomSettingsGroupBase* find(const QString& slug) const;

    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::app::settings
