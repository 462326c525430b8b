/*
 * Keeps the toolbar settings in static members, so every group object and the rest of the program
 * share one set of values, which load() and save() exchange with the settings file.
 */
#include "editor/gui/settings/toolbar_settings_group.hpp"

namespace kelvane::gui::settings {

int ToolbarSettingsGroup::icon_size_extent = 22;
int ToolbarSettingsGroup::tool_icon_size_extent = 32;
int ToolbarSettingsGroup::button_style = 0;

QString ToolbarSettingsGroup::label() const
{
    return QObject::tr("Toolbars");
}

QIcon ToolbarSettingsGroup::icon() const
{
    return QIcon::fromTheme(QStringLiteral("configure-toolbars"));
}

void ToolbarSettingsGroup::load(QSettings& settings)
{
    // The current value is the fallback, so a missing key changes nothing. A stored text such as
    // "big" is not missing and turns into 0.
    icon_size_extent = settings.value(QStringLiteral("icon_size"), icon_size_extent).toInt();
    tool_icon_size_extent =
        settings.value(QStringLiteral("tool_icon_size"), tool_icon_size_extent).toInt();
    button_style = settings.value(QStringLiteral("button_style"), button_style).toInt();
}

void ToolbarSettingsGroup::save(QSettings& settings)
{
    settings.setValue(QStringLiteral("icon_size"), icon_size_extent);
    settings.setValue(QStringLiteral("tool_icon_size"), tool_icon_size_extent);
    settings.setValue(QStringLiteral("button_style"), button_style);
}

} // namespace kelvane::gui::settings
