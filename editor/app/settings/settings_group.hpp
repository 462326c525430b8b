#pragma once

#include <vector>

#include <QVariantMap>

#include "editor/app/settings/custom_settings_group_base.hpp"
#include "editor/app/settings/setting.hpp"
#include "editor/app/settings/translated_string.hpp"

namespace kelvane::app::settings {

/**
 * A group built from setting declarations and the current values keyed by their slugs.
 *
 * Preference groups have a slug (their INI group), a label and an icon; the option groups
 * of file formats and plugins have declarations only. Lookups by slug take the first
 * declaration with that slug. `values` may also hold keys read from the file that nobody
 * declared, so that a later `define` finds them.
 */
class SettingsGroup : public CustomSettingsGroupBase
{
public:
    SettingsGroup(QString slug, utils::TranslatedString label, const QString& icon,
                  std::vector<Setting> settings);
    explicit SettingsGroup(std::vector<Setting> settings);
    ~SettingsGroup() override;

    QString slug() const override;
    QString label() const override;
    QIcon icon() const override;
    void load(QSettings& settings) override;
    void save(QSettings& settings) override;
    bool has_visible_settings() const override;
    QVariant get_variant(const QString& slug) const override;
    bool set_variant(const QString& slug, const QVariant& value) override;
    QVariant get_default(const QString& slug) const override;
    QVariant define(const QString& slug, const QVariant& default_value) override;

    const std::vector<Setting>& settings() const { return settings_; }
    /// The current values by slug; the generated page edits them in place.
    QVariantMap& values() { return values_; }
    const QVariantMap& values() const { return values_; }
    const QString& icon_name() const { return icon_; }

private:
    const Setting* find(const QString& slug) const;

    QString slug_;
    utils::TranslatedString label_;
    QString icon_;
    std::vector<Setting> settings_;
    QVariantMap values_;
};

} // namespace kelvane::app::settings
