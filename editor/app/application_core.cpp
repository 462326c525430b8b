/*
 * Runs the start-up sequence, finds data files and logs exceptions caught during event delivery.
 * The constructor registers the object in running, which is how instance() finds it. The lookups
 * by name walk data_roots() in order, whereas writable_data_path and qsettings use the single
 * writable location. The folders depend on the organisation and application names, so these have
 * to be set before paths are asked for.
 */
#include "editor/app/application_core.hpp"

#include <QEvent>
#include <QMetaEnum>
#include <QStandardPaths>

#include "editor/app/log/log.hpp"
#include "editor/app/translation_service.hpp"

namespace kelvane::app {

namespace {

// Not owned; the object constructed last takes the place.
ApplicationCore* running = nullptr;

} // namespace

ApplicationCore::ApplicationCore()
{
    running = this;
}

ApplicationCore::~ApplicationCore()
{
    // An older object destroyed after a newer one was built must not clear the newer one's
    // registration.
    if ( running == this )
        running = nullptr;
}

ApplicationCore* ApplicationCore::instance()
{
    return running;
}

// Call this on the finished object: hooks called from the base constructor would not reach the
// subclass overrides. Loading comes last because the groups are registered in
// on_initialize_settings.
void ApplicationCore::initialize()
{
    on_initialize();
    on_initialize_translations();
    on_initialize_settings();
    settings::Settings::instance().load();
}

void ApplicationCore::on_initialize() {}

void ApplicationCore::on_initialize_translations()
{
    TranslationService::instance().initialize("en");
}

void ApplicationCore::on_initialize_settings() {}

void ApplicationCore::application_event(QEvent*) {}

void ApplicationCore::log_event_exception(QEvent* event, const std::exception& exception)
{
    const QMetaObject& meta = QEvent::staticMetaObject;
    QMetaEnum types = meta.enumerator(meta.indexOfEnumerator("Type"));
    // valueToKey gives null for a number without an enumerator, such as a custom event type; the
    // log source name is then a null string.
    const char* type_name = types.valueToKey(event->type());
    log::LogStream("Event", type_name ? QString::fromLatin1(type_name) : QString(), log::Error)
        << "Exception:" << QString::fromUtf8(exception.what());
}

QList<QDir> ApplicationCore::data_roots() const
{
    QList<QDir> roots;
    for ( const QString& path : QStandardPaths::standardLocations(QStandardPaths::AppDataLocation) )
        roots.push_back(QDir(path));

    QDir program(QCoreApplication::applicationDirPath());
    QString share = QString("share/%1/%2")
                        .arg(QCoreApplication::organizationName())
                        .arg(QCoreApplication::applicationName());
    roots.push_back(QDir(program.filePath(share)));
    // For a program in /opt/k/bin, the root above is under /opt/k/bin/share and the next one under
    // /opt/k/share.
    program.cdUp();
    roots.push_back(QDir(program.filePath(share)));
    return roots;
}

QStringList ApplicationCore::data_paths(const QString& name) const
{
    QStringList paths;
    for ( const QDir& root : data_roots() )
        if ( root.exists(name) )
            paths.push_back(QDir::cleanPath(root.absoluteFilePath(name)));
    paths.removeDuplicates();
    return paths;
}

QStringList ApplicationCore::data_paths_unchecked(const QString& name) const
{
    QStringList paths;
    for ( const QDir& root : data_roots() )
        paths.push_back(QDir::cleanPath(root.absoluteFilePath(name)));
    paths.removeDuplicates();
    return paths;
}

QString ApplicationCore::data_file(const QString& name) const
{
    // The first hit wins, so a file in the user's folder hides one of the same name shipped with
    // the program.
    for ( const QDir& root : data_roots() )
        if ( root.exists(name) )
            return QDir::cleanPath(root.absoluteFilePath(name));
    return {};
}

QString ApplicationCore::writable_data_path(const QString& name) const
{
    QString location = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Without this check an empty location would make QDir stand for the current directory.
    if ( location.isEmpty() )
        return {};
    return QDir::cleanPath(QDir(location).absoluteFilePath(name));
}

QSettings ApplicationCore::qsettings() const
{
    return QSettings(writable_data_path("settings.ini"), QSettings::IniFormat);
}

} // namespace kelvane::app
