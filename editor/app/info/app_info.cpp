/*
 * Supplies the program's identity from one shared constant object and copies it into Qt's
 * application-wide settings.
 */
#include "editor/app/info/app_info.hpp"

#include <QCoreApplication>
#include <QGuiApplication>

#include "app_info_version.hpp"

namespace kelvane {

const AppInfo& AppInfo::instance()
{
    // Built on the first call; C++ makes that initialisation happen once even when threads race
    // for it.
    static const AppInfo singleton;
    return singleton;
}

QString AppInfo::name() const
{
    // Looked up on each call, so the result follows the translators installed at that moment.
    return QCoreApplication::translate("QObject", "Kelvane");
}

QString AppInfo::slug() const
{
    return QStringLiteral("kelvane");
}

QString AppInfo::version() const
{
    return QStringLiteral(KV_APP_VERSION);
}

QString AppInfo::organization() const
{
    return QStringLiteral("kelvane");
}

QString AppInfo::description() const
{
    return QStringLiteral("Simple vector animation program");
}

QUrl AppInfo::url_docs() const
{
    return QUrl(QStringLiteral(KV_URL_DOCS), QUrl::TolerantMode);
}

QUrl AppInfo::url_issues() const
{
    return QUrl(QStringLiteral(KV_URL_ISSUES), QUrl::TolerantMode);
}

QUrl AppInfo::url_donate() const
{
    return QUrl(QStringLiteral(KV_URL_DONATE), QUrl::TolerantMode);
}

void AppInfo::init_qapplication() const
{
    // The application name is the untranslated slug, so it stays the same in every language; only
    // the display name set below is translated.
    QCoreApplication::setApplicationName(slug());
    QCoreApplication::setApplicationVersion(version());
    QCoreApplication::setOrganizationName(organization());
    QGuiApplication::setApplicationDisplayName(name());
}

} // namespace kelvane
