#pragma once

#include <QApplication>
#include <QDir>
#include <QList>
#include <QSettings>
#include <QStringList>

#include "editor/app/settings/settings.hpp"

namespace kelvane::app {

/**
 * The editor's Qt application: data files searched over the user's data folders and the
 * program's own `share` folders, the settings file, the start-up sequence and event delivery
 * that survives a standard exception thrown by an event handler.
 */
class Application : public QApplication, public settings::SettingsFileProvider
{
    Q_OBJECT

public:
    Application(int& argc, char** argv);
    ~Application() override;

    /// The running application object, or null when there is none (or another kind).
    static Application* instance();

    /// Runs the three start-up hooks in order, then loads every settings group.
    void initialize();

    /// Delivers the event; a standard exception thrown on the way is logged (source "Event")
    /// and the event counts as not handled.
    bool notify(QObject* receiver, QEvent* event) override;

    /// The data roots in search order, built anew on every call: the user's data folders,
    /// then share/ORGANISATION/APPLICATION beside the program and in the folder above it.
    QList<QDir> data_roots() const;
    /// The existing paths of `name`, one per root holding it, without duplicates.
    QStringList data_paths(const QString& name) const;
    /// The paths of `name` under every root, existing or not, without duplicates.
    QStringList data_paths_unchecked(const QString& name) const;
    /// The first existing path of `name`; a null string when no root holds it.
    virtual QString data_file(const QString& name) const;
    /// The path of `name` in the writable data folder; a null string when there is none.
    QString writable_data_path(const QString& name) const;
    /// A new handle on settings.ini in the writable data folder.
    QSettings qsettings() const override;

Q_SIGNALS:
    void icon_theme_changed(const QString& theme_name);

protected:
    virtual void on_initialize();
    /// Starts the translation service with the default language "en".
    virtual void on_initialize_translations();
    /// Subclasses register their settings groups here.
    virtual void on_initialize_settings();
};

} // namespace kelvane::app
