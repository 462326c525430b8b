#pragma once

#include "editor/core/plugin/plugin_data.hpp"

namespace kelvane::plugin {

/// One loaded plugin; it owns its services and enables them together.
class Plugin
{
public:
    Plugin(PluginData data, bool user_installed);
    ~Plugin();

    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    const PluginData& data() const { return data_; }
    bool enabled() const { return enabled_; }
    bool user_installed() const { return user_installed_; }
    const QIcon& icon() const { return icon_; }

    /// Enables every service, unless the plugin is enabled already or has no engine.
    void enable();
    void disable();

    /// Hands the script and its arguments to the installed executor.
    bool run_script(const PluginScript& script, const QVariantList& args) const;

private:
    PluginData data_;
    bool enabled_ = false;
    bool user_installed_;
    QIcon icon_;
};

} // namespace kelvane::plugin
