#pragma once

#include <QIcon>
#include <QSettings>
#include <QString>
#include <QVariant>

class QWidget;

namespace kelvane::app::settings {

/**
 * A group of settings kept in one INI group of the settings file (named by its slug)
 * and shown as one page of the settings dialog.
 *
 * The value operations default to a group that keeps its data to itself: nothing is
 * readable or writable through the settings store.
 */
class CustomSettingsGroupBase
{
public:
    virtual ~CustomSettingsGroupBase();

    virtual QString slug() const = 0;
    virtual QString label() const = 0;
    virtual QIcon icon() const = 0;
    /// `settings` is already inside the group's INI group.
    virtual void load(QSettings& settings) = 0;
    /// `settings` is already inside the group's INI group.
    virtual void save(QSettings& settings) = 0;
    /// A new settings page for the group.
    virtual QWidget* make_widget(QWidget* parent) = 0;
    virtual bool has_visible_settings() const;
    virtual QVariant get_variant(const QString& key) const;
    virtual bool set_variant(const QString& key, const QVariant& value);
    virtual QVariant get_default(const QString& key) const;
    /// Declares `key` when needed and returns its current value.
    virtual QVariant define(const QString& key, const QVariant& default_value);
};

} // namespace kelvane::app::settings
