#include "editor/app/settings/settings_group.hpp"
#include "editor/app/settings/settings_group_widget.hpp"

namespace kelvane::app::settings {

QWidget* SettingsGroup::make_widget(QWidget* parent)
{
    return new SettingsGroupWidget(this, parent);
}

} // namespace kelvane::app::settings
