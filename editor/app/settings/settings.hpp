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
 * What the running application object gives the store: a new handle on the settings file
 * for each load and each save.
 */
class SettingsFileProvider
{
public:
    virtual ~SettingsFileProvider();
    virtual QSettings qsettings() const = 0;
};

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
    void add_group(QString slug, utils::TranslatedString label, const QString& icon,
                   std::vector<Setting> settings);

    /// The key's current value; invalid for an unregistered group.
    QVariant get_value(const QString& group, const QString& key) const;
    /// The key's default; invalid for an unregistered group.
    QVariant get_default(const QString& group, const QString& key) const;
    /// False for an unregistered group or a value the group refuses.
    bool set_value(const QString& group, const QString& key, const QVariant& value);
    /// The key's current value, declaring the key when the group needs it;
    /// `default_value` for an unregistered group (which stays unregistered).
    QVariant define(const QString& group, const QString& key, const QVariant& default_value);

    /// Loads every group from the settings file of the running application object; does
    /// nothing while there is no application object that provides one.
    void load();
    /// Saves every group into the settings file of the running application object.
    void save();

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

/// The key's current value as T; `T()` when there is none or it does not convert.
template <class T>
T get(const QString& group, const QString& key)
{
    return Settings::instance().get_value(group, key).value<T>();
}

/// The key's current value as T when its type converts, else `default_value`.
template <class T>
T get(const QString& group, const QString& key, const T& default_value)
{
    QVariant value = Settings::instance().get_value(group, key);
    if ( value.canConvert<T>() )
        return value.value<T>();
    return default_value;
}

/// The key's declared default as T.
template <class T>
T get_default(const QString& group, const QString& key)
{
    return Settings::instance().get_default(group, key).value<T>();
}

/// Declares the key with `default_value` when its group needs it; its current value as T.
template <class T>
T define(const QString& group, const QString& key, const T& default_value)
{
    QVariant value = Settings::instance().define(group, key, QVariant::fromValue(default_value));
    if ( value.canConvert<T>() )
        return value.value<T>();
    return default_value;
}

template <class T>
bool set(const QString& group, const QString& key, const T& value)
{
    return Settings::instance().set_value(group, key, QVariant::fromValue(value));
}

} // namespace kelvane::app::settings
