#pragma once

#include <QGuiApplication>
#include <QVariant>
#include <QVariantMap>

#include "editor/app/application_core.hpp"

class QMimeData;

namespace kelvane::app::log {
class ListenerStore;
} // namespace kelvane::app::log

namespace kelvane::app::settings {
class ShortcutSettings;
} // namespace kelvane::app::settings

namespace kelvane::gui {

/**
 * The editor's application logic: log listeners, icon themes, the backup and temporary
 * folders, the default language and the complete settings schema. Runs without a window
 * carry it on a KelvaneGuiApp, the window on a KelvaneApp.
 */
class KelvaneAppCore : public app::ApplicationCore
{
public:
    KelvaneAppCore();
    ~KelvaneAppCore() override;

    /// The running application's logic, or null when there is none (or another kind).
    static KelvaneAppCore* instance();

    /// The keyboard-shortcut group with which every action registers; null before the schema.
    app::settings::ShortcutSettings* shortcuts() const;
    /// The in-memory log lines kept since start-up; null before initialisation.
    app::log::ListenerStore* log_store() const;

    /// Hands the data to the system clipboard, which takes ownership.
    void set_clipboard_data(QMimeData* data);
    const QMimeData* get_clipboard_data() const;

    /**
     * The editor's temporary folder, created when missing; an empty text when it cannot be
     * created or belongs to someone else (another user could otherwise plant files there).
     */
    QString temp_path() const;
    /// The backup folder with name appended; creates nothing.
    QString backup_path(const QString& name = {}) const;

    /// "icons-dark" when the palette's button colour is dark (HSV value 99 or less), else "icons".
    static QString automatic_icon_theme();

    void application_event(QEvent* event) override;

protected:
    /// Whether the application shows windows: the icons are theirs.
    virtual bool shows_windows() const { return true; }

    void on_initialize() override;
    void on_initialize_translations() override;
    void on_initialize_settings() override;

private:
    /// The program's icon, the icon themes and their search paths.
    void initialize_icons();

    app::log::ListenerStore* log_store_ = nullptr;
    app::settings::ShortcutSettings* shortcuts_ = nullptr;
};

/// The application object of the runs without a window: nothing in it needs the widgets.
class KelvaneGuiApp : public app::QtApplicationWith<QGuiApplication, KelvaneAppCore>
{
public:
    KelvaneGuiApp(int& argc, char** argv);
    ~KelvaneGuiApp() override;

    static KelvaneAppCore* instance() { return KelvaneAppCore::instance(); }

protected:
    /// Its runs export, render and list, and leave the icons alone: looking up the themes
    /// reads the metadata of the icon plugins and a dozen folders at each start.
    bool shows_windows() const override { return false; }
};

/// Change callback of the language setting: the language code as text.
void set_language(const QVariant& value);
/// Change callback of the icon theme setting; empty means the automatic theme.
void set_icon_theme(const QVariant& value);
/// Display name to language code.
QVariantMap avail_languages();
/// Display name to theme name; the built-in theme is the empty name.
QVariantMap avail_icon_themes();

/// Installs the standard-error log listener once per process; later calls do nothing.
void install_stderr_listener();

} // namespace kelvane::gui
