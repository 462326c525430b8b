#include "editor/gui/settings/api_credentials.hpp"

#include <stdexcept>

#include "editor/gui/settings/credential_store.hpp"

namespace kelvane::gui::settings {

namespace {

QString slugify(const QString& text)
{
    return text.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
}

QString storage_key(const QString& api, const QString& credential)
{
    return slugify(api) + QLatin1Char('_') + slugify(credential);
}

} // namespace

QString ApiCredentials::Api::credential(const QString& name) const
{
    for ( const auto& entry : credentials )
        if ( entry.name == name )
            return entry.value.isEmpty() ? entry.default_value : entry.value;
    return {};
}

ApiCredentials::ApiCredentials(std::unique_ptr<CredentialStore> store) : store(std::move(store))
{
    apis[QStringLiteral("Google Fonts")] = Api{
        QUrl(QStringLiteral("https://console.cloud.google.com/apis/credentials")),
        {
            {QStringLiteral("Token"), {}, {}},
            {QStringLiteral("URL"),
             QStringLiteral("https://www.googleapis.com/webfonts/v1/webfonts"),
             {}},
        },
    };
}

ApiCredentials::~ApiCredentials() = default;

QString ApiCredentials::label() const
{
    return QObject::tr("API Credentials");
}

QIcon ApiCredentials::icon() const
{
    return QIcon::fromTheme(QStringLiteral("dialog-password"));
}

void ApiCredentials::load(QSettings& settings)
{
    for ( auto& [api_name, api] : apis )
    {
        for ( auto& credential : api.credentials )
        {
            QString key = storage_key(api_name, credential.name);
            if ( settings.contains(key) )
                credential.value = settings.value(key).toString();
        }
    }
    // The protected store is read when a value is first wanted: most runs read the settings
    // and want no credential (none without the window), and the keyring is a library, a bus
    // and a service away.
    stored_values_read = false;
}

void ApiCredentials::read_stored_values()
{
    if ( stored_values_read )
        return;
    stored_values_read = true;
    if ( !protected_storage() )
        return;
    for ( auto& [api_name, api] : apis )
        for ( auto& credential : api.credentials )
            if ( auto stored = store->read(slug() + QLatin1Char('/') +
                                           storage_key(api_name, credential.name)) )
                credential.value = *stored;
}

bool ApiCredentials::protected_storage() const
{
    return store && store->available();
}

void ApiCredentials::save(QSettings& settings)
{
    read_stored_values();
    for ( const auto& [api_name, api] : apis )
    {
        for ( const auto& credential : api.credentials )
        {
            if ( credential.value.isEmpty() )
                continue;
            QString key = storage_key(api_name, credential.name);
            // A value the keyring refused stays in the settings file rather than being lost.
            if ( protected_storage() &&
                 store->write(slug() + QLatin1Char('/') + key, credential.value) )
                settings.remove(key);
            else
                settings.setValue(key, credential.value);
        }
    }
}

QVariant ApiCredentials::get_variant(const QString& key) const
{
    QStringList parts = key.split(QLatin1Char('/'));
    if ( parts.size() < 2 )
        return QString();
    // Reading the stored values fills in what the group holds, not what it means.
    const_cast<ApiCredentials*>(this)->read_stored_values();
    return apis.at(parts[0]).credential(parts[1]);
}

} // namespace kelvane::gui::settings
