/*
 * Passes each call on to the bindings in turn, and does nothing when there are none.
 */
#include "editor/app/settings/widget_setting.hpp"

namespace kelvane::app::settings {

// Takes ownership. The pointer must not be null, since the loops call through every entry.
void WidgetSettingGroup::add(std::unique_ptr<WidgetSettingBase> setting)
{
    settings.push_back(std::move(setting));
}

void WidgetSettingGroup::define()
{
    for ( auto& setting : settings )
        setting->define();
}

void WidgetSettingGroup::load()
{
    for ( auto& setting : settings )
        setting->load();
}

void WidgetSettingGroup::save()
{
    for ( auto& setting : settings )
        setting->save();
}

void WidgetSettingGroup::reset()
{
    for ( auto& setting : settings )
        setting->reset();
}

} // namespace kelvane::app::settings
