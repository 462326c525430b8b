#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QUrl>

#include "editor/app/settings/custom_settings_group_base.hpp"

namespace kelvane::gui::settings {

class CredentialStore;

/**
 * The credentials of outside web APIs, asked for as "API name/credential name". Values live
 * in the platform's protected store; where there is none, in the settings file.
 */
class ApiCredentials : public app::settings::CustomSettingsGroupBase
{
public:
    struct Credential
    {
        QString name;
        QString value;
        QString default_value;
    };

    struct Api
    {
        QUrl help_url;
        std::vector<Credential> credentials;

        /// The value, or the default when the value is empty; null for an unknown name.
        QString credential(const QString& name) const;
    };

    /// `store` null or not available: the settings file keeps the values.
    explicit ApiCredentials(std::unique_ptr<CredentialStore> store);
    ~ApiCredentials() override;

    QString slug() const override { return QStringLiteral("api_credentials"); }
    QString label() const override;
    QIcon icon() const override;
    void load(QSettings& settings) override;
    void save(QSettings& settings) override;
    /// The settings page, made by the widgets' code.
    QWidget* make_page(QWidget* parent);
    bool has_visible_settings() const override { return !apis.empty(); }
    /// Throws std::out_of_range for an API name that is not known.
    QVariant get_variant(const QString& key) const override;

    /// Whether the values are kept in the protected store rather than the settings file.
    bool protected_storage() const;

    std::map<QString, Api> apis;

private:
    /// Takes the values the protected store holds, over those of the settings file, once
    /// after each load().
    void read_stored_values();

    std::unique_ptr<CredentialStore> store;
    bool stored_values_read = false;
};

} // namespace kelvane::gui::settings
