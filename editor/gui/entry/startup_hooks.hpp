#pragma once

#include <functional>
#include <memory>

#include <QStringList>

#include "editor/app/settings/custom_settings_group_base.hpp"

class QIODevice;

namespace kelvane::app::cli {
struct ParsedArguments;
} // namespace kelvane::app::cli

namespace kelvane::model {
class Composition;
} // namespace kelvane::model

namespace kelvane::gui {

class CliPluginExecutor;
class KelvaneAppCore;

/**
 * What start-up needs from libraries above this one: the main window, the settings groups of
 * the settings pages, the plugin system and the SVG writer. Each of those libraries fills its
 * member from a static initialiser; an empty member means the piece is not part of this build
 * and start-up goes on without it.
 */
struct StartupHooks
{
    using GroupMaker = std::function<std::unique_ptr<app::settings::CustomSettingsGroupBase>()>;

    static StartupHooks& instance();

    /// The settings groups declared after the plain ones, each made when the schema is declared.
    GroupMaker toolbar_settings;
    /// Receives the plugin names enabled when the settings file names none.
    std::function<std::unique_ptr<app::settings::CustomSettingsGroupBase>(
        const QStringList& default_enabled)>
        plugin_settings;
    GroupMaker clipboard_settings;
    GroupMaker api_credentials;

    /// Hands the plugin system the executor of a window-less run; null when it goes away.
    std::function<void(CliPluginExecutor* executor)> set_plugin_executor;

    /// Writes one frame of the composition as a still SVG document; false when it could not.
    std::function<bool(model::Composition* composition, float time, QIODevice& file)>
        render_svg_still;

    /**
     * The window part of start-up, after the application is initialised: extra debug formats,
     * the main window built from the command line, its event loop. Returns the loop's result.
     */
    std::function<int(KelvaneAppCore& app, const app::cli::ParsedArguments& args)> run_window;
};

} // namespace kelvane::gui
