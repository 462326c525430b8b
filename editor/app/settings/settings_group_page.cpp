// The generated page of a plain settings group.
#include "editor/app/settings/settings_group.hpp"
#include "editor/app/settings/settings_group_widget.hpp"

namespace kelvane::app::settings {

namespace {

const bool registered =
    register_settings_page<SettingsGroup>([](SettingsGroup& group, QWidget* parent) -> QWidget* {
        return new SettingsGroupWidget(&group, parent);
    });

} // namespace

} // namespace kelvane::app::settings
