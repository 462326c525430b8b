/*
 * Links settings groups to page makers through one table keyed by type, and supplies the default
 * behaviour of a group that exposes no values. A page request goes from make_widget to a lookup by
 * the group's dynamic type, so a maker must be registered before the page is asked for.
 */
#include "editor/app/settings/custom_settings_group_base.hpp"

#include <typeindex>
#include <unordered_map>

namespace kelvane::app::settings {

namespace {

std::unordered_map<std::type_index, SettingsPageMaker>& page_makers()
{
    // Built on first use, so registering from another file's static initializer works whatever the
    // initialization order.
    static std::unordered_map<std::type_index, SettingsPageMaker> makers;
    return makers;
}

} // namespace

bool register_settings_page(const std::type_info& kind, SettingsPageMaker maker)
{
    // A second registration for the same kind replaces the first.
    page_makers()[std::type_index(kind)] = std::move(maker);
    return true;
}

QWidget* make_settings_page(CustomSettingsGroupBase& group, QWidget* parent)
{
    // The match is exact: a group derived from a registered kind does not find its base's maker.
    auto found = page_makers().find(std::type_index(typeid(group)));
    return found == page_makers().end() ? nullptr : found->second(group, parent);
}

CustomSettingsGroupBase::~CustomSettingsGroupBase() = default;

QWidget* CustomSettingsGroupBase::make_widget(QWidget* parent)
{
    return make_settings_page(*this, parent);
}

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
