#pragma once

#include <exception>

#include <QCoreApplication>
#include <QDir>
#include <QList>
#include <QSettings>
#include <QStringList>

#include "editor/app/settings/settings.hpp"

class QEvent;

namespace kelvane::app {

/**
 * The editor's application logic, apart from the Qt application object that carries it:
 * data files searched over the user's data folders and the program's own `share` folders,
 * the settings file, the start-up sequence and event delivery that survives a standard
 * exception thrown by an event handler. A run without a window carries it on a
 * QGuiApplication, so that it never loads the widget library; the window on a QApplication.
 */
class ApplicationCore : public settings::SettingsFileProvider
{
public:
    ApplicationCore();
    ~ApplicationCore() override;
    ApplicationCore(const ApplicationCore&) = delete;
    ApplicationCore& operator=(const ApplicationCore&) = delete;

    /// The running application's logic, or null when there is none.
    static ApplicationCore* instance();

    /// Runs the three start-up hooks in order, then loads every settings group.
    void initialize();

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

    /// What `deliver` returns; a standard exception thrown on the way is logged (source
    /// "Event") and the event counts as not handled.
    template <class Deliver>
    static bool deliver_guarded(QEvent* event, Deliver&& deliver)
    {
        try
        {
            return deliver();
        }
        catch ( const std::exception& exception )
        {
            log_event_exception(event, exception);
            return false;
        }
    }

    /// Seen by the application object before Qt handles an event sent to it.
    virtual void application_event(QEvent* event);

protected:
    virtual void on_initialize();
    /// Starts the translation service with the default language "en".
    virtual void on_initialize_translations();
    /// Subclasses register their settings groups here.
    virtual void on_initialize_settings();

private:
    static void log_event_exception(QEvent* event, const std::exception& exception);
};

/**
 * The Qt application class `QtApp` carrying the application logic `Core`: events are
 * delivered through the logic's guard, and those sent to the application are shown to it.
 */
template <class QtApp, class Core>
class QtApplicationWith : public QtApp, public Core
{
public:
    QtApplicationWith(int& argc, char** argv) : QtApp(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override
    {
        return Core::deliver_guarded(event, [&] { return QtApp::notify(receiver, event); });
    }

protected:
    bool event(QEvent* event) override
    {
        Core::application_event(event);
        return QtApp::event(event);
    }
};

} // namespace kelvane::app
