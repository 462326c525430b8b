#pragma once

#include "editor/app/settings/custom_settings_group_base.hpp"

namespace kelvane::gui::settings {

/// The look of the main window's toolbars, process-wide so that it applies before a window exists.
class ToolbarSettingsGroup : public app::settings::CustomSettingsGroupBase
{
public:
    QString slug() const override { return QStringLiteral("toolbars"); }
    QString label() const override;
    QIcon icon() const override;
    void load(QSettings& settings) override;
    void save(QSettings& settings) override;

    /// Gives every open main window these sizes and this button style.
    static void apply();

    static int icon_size_extent;
    static int tool_icon_size_extent;
    /// A Qt::ToolButtonStyle.
    static int button_style;
};

} // namespace kelvane::gui::settings
