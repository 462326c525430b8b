// The settings groups of this library join the application's settings schema at start-up.
#include "editor/gui/entry/startup_hooks.hpp"
#include "editor/gui/settings/api_credentials.hpp"
#include "editor/gui/settings/clipboard_settings.hpp"
#include "editor/gui/settings/credential_store.hpp"
#include "editor/gui/settings/plugin_settings_group.hpp"
#include "editor/gui/settings/toolbar_settings_group.hpp"

namespace kelvane::gui::settings {

namespace {

// Initialising this constant runs the lambda when the library is loaded, which fills in the hooks
// as a side effect. They hold factories, so no settings group is built at this point.
const bool registered = [] {
    auto& hooks = StartupHooks::instance();
    hooks.toolbar_settings = [] { return std::make_unique<ToolbarSettingsGroup>(); };
    hooks.plugin_settings = [](const QStringList& default_enabled) {
        return std::make_unique<PluginSettingsGroup>(default_enabled);
    };
    hooks.clipboard_settings = [] { return std::make_unique<ClipboardSettings>(); };
    // The credential store is created together with its group, when the hook is called, and handed
    // over to it.
    hooks.api_credentials = [] {
        return std::make_unique<ApiCredentials>(make_platform_credential_store());
    };
    return true;
}();

} // namespace

} // namespace kelvane::gui::settings
