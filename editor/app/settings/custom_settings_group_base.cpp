#include "editor/app/settings/custom_settings_group_base.hpp"

namespace kelvane::app::settings {

CustomSettingsGroupBase::~CustomSettingsGroupBase() = default;

bool CustomSettingsGroupBase::has_visible_settings() const
{
    return true;
}

QVariant CustomSettingsGroupBase::get_variant(const QString&) const
{
    return {};
}

bool CustomSettingsGroupBase::set_variant(const QString&, const QVariant&)
{
    return false;
}

QVariant CustomSettingsGroupBase::get_default(const QString&) const
{
    return {};
}

QVariant CustomSettingsGroupBase::define(const QString&, const QVariant&)
{
    return {};
}

} // namespace kelvane::app::settings
