#include "editor/gui/settings/keychain/secret_service_store.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace kelvane::gui::settings {

namespace {

const QString secret_service = QStringLiteral("org.freedesktop.secrets");
constexpr int job_time_limit_ms = 10000;

QString service_name()
{
    QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("kelvane") : name;
}

/**
 * Runs the job to its end or the time limit and hands the finished job to `on_finished`;
 * false when it did not finish in time. The job deletes itself once finished, so one that
 * ends after the limit goes away on its own.
 */
template <class JobType, class Callback>
bool run_job(JobType* job, Callback on_finished)
{
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job*) {
        finished = true;
        on_finished(*job);
        loop.quit();
    });
    QTimer::singleShot(job_time_limit_ms, &loop, &QEventLoop::quit);
    job->setAutoDelete(true);
    job->start();
    if ( !finished )
        loop.exec();
    return finished;
}

} // namespace

SecretServiceStore::SecretServiceStore()
{
    // Without a session bus the connection fails at once; asking the bus daemon for its
    // names answers quickly too, unlike a call to a keyring that is absent.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if ( !bus.isConnected() || !bus.interface() )
        return;
    auto registered = bus.interface()->isServiceRegistered(secret_service);
    if ( registered.isValid() && registered.value() )
    {
        has_service = true;
        return;
    }
    auto activatable = bus.interface()->activatableServiceNames();
    has_service = activatable.isValid() && activatable.value().contains(secret_service);
}

std::optional<QString> SecretServiceStore::read(const QString& name)
{
    if ( !has_service )
        return std::nullopt;
    auto job = new QKeychain::ReadPasswordJob(service_name());
    job->setKey(name);
    std::optional<QString> result;
    run_job(job, [&result](QKeychain::ReadPasswordJob& done) {
        if ( done.error() == QKeychain::NoError )
            result = done.textData();
    });
    return result;
}

bool SecretServiceStore::write(const QString& name, const QString& value)
{
    if ( !has_service )
        return false;
    auto job = new QKeychain::WritePasswordJob(service_name());
    job->setKey(name);
    job->setTextData(value);
    bool written = false;
    run_job(job, [&written](QKeychain::WritePasswordJob& done) {
        written = done.error() == QKeychain::NoError;
    });
    return written;
}

} // namespace kelvane::gui::settings
