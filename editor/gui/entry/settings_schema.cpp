// The editor's settings schema: every group kept in settings.ini, in the order of the pages
// of the settings dialog.
#include <QDir>
#include <QSettings>

#include "editor/app/palette_settings.hpp"
#include "editor/app/settings/settings.hpp"
#include "editor/app/shortcut_settings.hpp"
#include "editor/app/translation_service.hpp"
#include "editor/gui/entry/kelvane_app_core.hpp"
#include "editor/gui/entry/startup_hooks.hpp"

namespace kelvane::gui {

namespace {

using app::settings::Setting;

// The label and description stay empty and the type is Internal, so such a setting carries only
// its slug and its default, which also fixes the kind of value kept under it.
Setting hidden(const QString& slug, const QVariant& default_value)
{
    return Setting(slug, {}, {}, Setting::Internal, default_value);
}

/// The icon theme is the windows' alone: without them its choices are not listed nor the
/// chosen one applied, either of which looks up the icon plugins and the theme folders.
std::vector<Setting> ui_settings(bool with_windows)
{
    // Stays an empty function in a window-less run. The icon_theme setting itself is declared in
    // both cases, so a value already stored under that slug still has a setting to belong to.
    Setting::SideEffect apply_icon_theme;
    if ( with_windows )
        apply_icon_theme = &set_icon_theme;
    // Read once, here: the language current when the schema is declared becomes the default, and a
    // later change of language does not alter it.
    QString language = app::TranslationService::instance().current_language_code();
    return {
        Setting("language", "Language", "Interface Language", Setting::String, language,
                avail_languages(), &set_language),
        Setting("icon_theme", "Icon Theme", {}, Setting::String, QString(),
                with_windows ? avail_icon_themes() : QVariantMap(), apply_icon_theme),
        Setting("startup_dialog", "Show startup dialog", {}, true),
        Setting("timeline_scroll_horizontal", "Horizontal Timeline Scroll",
                "If enabled, the timeline will scroll horizontally by default and vertically with "
                "Shift or Alt",
                false),
        hidden("layout", 0),
        hidden("window_state", QByteArray()),
        hidden("window_geometry", QByteArray()),
        hidden("timeline_splitter", QByteArray()),
    };
}

// The numbers after each description are the default, the least and the greatest value: a new
// animation starts at 60 frames per second and the setting ranges from 0 to 1000.
std::vector<Setting> default_settings()
{
    return {
        Setting("width", "Width", {}, 512, 0, 1000000),
        Setting("height", "Height", {}, 512, 0, 1000000),
        Setting("fps", "FPS", "Frames per second", 60.f, 0.f, 1000.f),
        Setting("duration", "Duration", "Duration in seconds", 3.f, 0.f, 90000.f),
    };
}

// Settings with a label are mixed with hidden ones that only remember state between runs, such as
// the last paths and the recent files.
std::vector<Setting> open_save_settings()
{
    return {
        Setting("max_recent_files", "Max Recent Files", {}, 5, 0, 16),
        hidden("path", QString()),
        hidden("recent_files", QStringList()),
        Setting("backup_frequency", "Backup Frequency",
                "How often to save a backup copy (in minutes)", 5, 0, 60),
        hidden("render_path", QString()),
        hidden("import_path", QString()),
        Setting("native_dialog", "Use system file dialog", {}, true),
    };
}

std::vector<Setting> scripting_settings()
{
    return {
        hidden("history", QStringList()),
        hidden("max_history", 100),
    };
}

// All of these are hidden. Colours are kept as text and the Qt cap and join styles as plain
// integers, so code reading them back has to cast to the Qt enums again.
std::vector<Setting> tool_settings()
{
    return {
        hidden("shape_group", true),
        hidden("shape_fill", true),
        hidden("shape_stroke", true),
        hidden("edit_mask", false),
        hidden("color_main", QString("#ffffff")),
        hidden("color_secondary", QString("#000000")),
        hidden("stroke_width", 1.0),
        hidden("stroke_cap", int(Qt::RoundCap)),
        hidden("stroke_join", int(Qt::RoundJoin)),
        hidden("stroke_miter", 4.0),
        hidden("star_type", 1),
        hidden("star_ratio", 0.5),
        hidden("star_points", 5),
    };
}

// An empty maker is skipped. The group is made and added within the call, so its place among the
// groups is the place of the call in on_initialize_settings.
void add_made_group(const StartupHooks::GroupMaker& maker)
{
    if ( maker )
        app::settings::Settings::instance().add_group(maker());
}

std::unique_ptr<app::settings::PaletteSettings> theme_palettes(const app::ApplicationCore& app)
{
    // Folders are taken in the order data_paths gives them and files by name without regard to
    // case, so the same folders load in the same order on each run. A missing folder has no
    // entries and adds nothing.
    auto palettes = std::make_unique<app::settings::PaletteSettings>();
    for ( const QString& path : app.data_paths("themes") )
    {
        QDir dir(path);
        const auto entries = dir.entryInfoList({"*.ini"}, QDir::Files | QDir::Readable,
                                               QDir::Name | QDir::IgnoreCase);
        for ( const QFileInfo& entry : entries )
        {
            // Naming the file and the format makes QSettings read this theme file instead of the
            // program's own stored settings.
            QSettings theme(entry.absoluteFilePath(), QSettings::IniFormat);
            palettes->load_palette(theme, true);
        }
    }
    return palettes;
}

} // namespace

// The order of the add_group calls is the order of the groups, so moving one moves its page. The
// hooks are read here, which needs the static initialisers that fill them to have run already.
void KelvaneAppCore::on_initialize_settings()
{
    auto& settings = app::settings::Settings::instance();
    settings.add_group("ui", "User Interface", "preferences-desktop-theme",
                       ui_settings(shows_windows()));
    settings.add_group("defaults", "New Animation Defaults", "video-webm", default_settings());
    // Translated once, at declaration.
    settings.add_group("open_save",
                       app::utils::TranslatedString(
                           QCoreApplication::translate("kelvane::gui::KelvaneApp", "Open / Save")),
                       "kfloppy", open_save_settings());
    settings.add_group("scripting", "Scripting", "utilities-terminal", scripting_settings());
    settings.add_group("tools", "Tools", "tools", tool_settings());
    settings.add_group("internal", app::utils::TranslatedString(""), QString(), {});

    // The plugin hook is tested by hand below because it takes the list of plugins enabled by
    // default, which add_made_group has no way to pass on.
    const auto& hooks = StartupHooks::instance();
    add_made_group(hooks.toolbar_settings);
    // No plugin is enabled without the user's consent: the project ships none, and a folder
    // that merely carries a familiar name in a data root is no plugin of ours.
    if ( hooks.plugin_settings )
        settings.add_group(hooks.plugin_settings({}));
    add_made_group(hooks.clipboard_settings);
    settings.add_group(theme_palettes(*this));
    auto shortcuts = std::make_unique<app::settings::ShortcutSettings>();
    // The plain pointer has to be taken before the move, which leaves the unique pointer null. The
    // settings own the group from then on; shortcuts_ only refers to it and must not delete it.
    shortcuts_ = shortcuts.get();
    settings.add_group(std::move(shortcuts));
    add_made_group(hooks.api_credentials);
}

} // namespace kelvane::gui
