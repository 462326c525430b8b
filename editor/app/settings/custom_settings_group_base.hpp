#pragma once

#include <functional>
#include <typeinfo>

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
    /// A new settings page for the group, from the page maker registered for its kind
    /// (make_settings_page); null when the program has none.
    virtual QWidget* make_widget(QWidget* parent);
    virtual bool has_visible_settings() const;
    virtual QVariant get_variant(const QString& key) const;
    virtual bool set_variant(const QString& key, const QVariant& value);
    virtual QVariant get_default(const QString& key) const;
    /// Declares `key` when needed and returns its current value.
    virtual QVariant define(const QString& key, const QVariant& default_value);
};

/**
 * Makes the settings page of a group of one kind. The pages are built on the widget
 * library, which the runs without a window never load: the groups' code leaves them to the
 * page makers that the widgets' code registers for each kind of group.
 */
using SettingsPageMaker = std::function<QWidget*(CustomSettingsGroupBase& group, QWidget* parent)>;

/// Registers the page maker of the groups whose dynamic type is `kind`; returns true.
bool register_settings_page(const std::type_info& kind, SettingsPageMaker maker);

/// Registers `make(Group&, QWidget* parent)` as the page maker of `Group`; returns true.
template <class Group, class Make>
bool register_settings_page(Make make)
{
    return register_settings_page(typeid(Group),
                                  [make](CustomSettingsGroupBase& group, QWidget* parent) {
                                      return make(static_cast<Group&>(group), parent);
                                  });
}

/// A new page for `group` from the page maker of its kind; null when the program has none.
QWidget* make_settings_page(CustomSettingsGroupBase& group, QWidget* parent);

} // namespace kelvane::app::settings
