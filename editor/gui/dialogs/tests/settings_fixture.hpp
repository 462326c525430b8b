/*
 * Registers the settings groups that dialogs look up, with fixed defaults, so a test can build a
 * dialog without the rest of the editor.
 */
#pragma once

#include <QStringList>

#include "editor/app/settings/settings.hpp"

namespace kelvane::gui::test {

/// The groups of the editor's settings schema that the dialogs read, declared once a run.
inline void declare_editor_settings()
{
    // The settings object is shared by the whole process, so the flag lets several tests call this
    // without adding the groups twice.
    static bool declared = false;
    if ( declared )
        return;
    declared = true;
    using app::settings::Setting;
    auto& settings = app::settings::Settings::instance();
    settings.add_group("ui", "User Interface", {},
                       {Setting("startup_dialog", "Show startup dialog", "", true)});
    // The defaults agree with make_document: 512 by 512 at 60 fps, and 3 seconds are its 180
    // frames.
    settings.add_group(
        "defaults", "New Animation Defaults", {},
        {
            Setting("width", "", "", 512, 0, 1000000),
            Setting("height", "", "", 512, 0, 1000000),
            Setting("fps", "FPS", "Frames per second", 60.f, 0.f, 1000.f),
            Setting("duration", "Duration", "Duration in seconds", 3.f, 0.f, 90000.f),
        });
    settings.add_group("open_save", "Open / Save", {},
                       {
                           Setting("import_path", "", "", ""),
                           Setting("recent_files", "", "", Setting::Internal, QStringList{}),
                       });
    settings.add_group("internal", app::utils::TranslatedString(""), {}, {});
}

} // namespace kelvane::gui::test
