#pragma once

#include <QStringList>

#include "editor/app/settings/custom_settings_group_base.hpp"

namespace kelvane::plugin {
class Plugin;
} // namespace kelvane::plugin

namespace kelvane::gui::settings {

/// Which plugins are enabled; loading it is when the editor discovers its plugins.
class PluginSettingsGroup : public app::settings::CustomSettingsGroupBase
{
public:
    explicit PluginSettingsGroup(QStringList default_enabled);

    QString slug() const override { return QStringLiteral("plugins"); }
    QString label() const override;
    QIcon icon() const override;
    void load(QSettings& settings) override;
    void save(QSettings& settings) override;

    const QStringList& enabled() const { return enabled_plugins; }

private:
    QStringList enabled_plugins;
};

} // namespace kelvane::gui::settings
