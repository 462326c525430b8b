#include "editor/app/application.hpp"

#include <exception>

#include <QMetaEnum>
#include <QStandardPaths>

#include "editor/app/log/log.hpp"
#include "editor/app/translation_service.hpp"

namespace kelvane::app {

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

Application::~Application() = default;

Application* Application::instance()
{
    return qobject_cast<Application*>(QCoreApplication::instance());
}

void Application::initialize()
{
    on_initialize();
    on_initialize_translations();
    on_initialize_settings();
    settings::Settings::instance().load();
}

void Application::on_initialize()
{
}

void Application::on_initialize_translations()
{
    TranslationService::instance().initialize("en");
}

void Application::on_initialize_settings()
{
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try
    {
        return QApplication::notify(receiver, event);
    }
    catch ( const std::exception& exception )
    {
        const QMetaObject& meta = QEvent::staticMetaObject;
        QMetaEnum types = meta.enumerator(meta.indexOfEnumerator("Type"));
        const char* type_name = types.valueToKey(event->type());
        log::LogStream("Event", type_name ? QString::fromLatin1(type_name) : QString(), log::Error)
            << "Exception:" << QString::fromUtf8(exception.what());
        return false;
    }
}

QList<QDir> Application::data_roots() const
{
    QList<QDir> roots;
    for ( const QString& path : QStandardPaths::standardLocations(QStandardPaths::AppDataLocation) )
        roots.push_back(QDir(path));

    QDir program(QCoreApplication::applicationDirPath());
    QString share = QString("share/%1/%2").arg(organizationName()).arg(applicationName());
    roots.push_back(QDir(program.filePath(share)));
    program.cdUp();
    roots.push_back(QDir(program.filePath(share)));
    return roots;
}

QStringList Application::data_paths(const QString& name) const
{
    QStringList paths;
    for ( const QDir& root : data_roots() )
        if ( root.exists(name) )
            paths.push_back(QDir::cleanPath(root.absoluteFilePath(name)));
    paths.removeDuplicates();
    return paths;
}

QStringList Application::data_paths_unchecked(const QString& name) const
{
    QStringList paths;
    for ( const QDir& root : data_roots() )
        paths.push_back(QDir::cleanPath(root.absoluteFilePath(name)));
    paths.removeDuplicates();
    return paths;
}

QString Application::data_file(const QString& name) const
{
    for ( const QDir& root : data_roots() )
        if ( root.exists(name) )
            return QDir::cleanPath(root.absoluteFilePath(name));
    return {};
}

QString Application::writable_data_path(const QString& name) const
{
    QString location = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if ( location.isEmpty() )
        return {};
    return QDir::cleanPath(QDir(location).absoluteFilePath(name));
}

QSettings Application::qsettings() const
{
    return QSettings(writable_data_path("settings.ini"), QSettings::IniFormat);
}

} // namespace kelvane::app
