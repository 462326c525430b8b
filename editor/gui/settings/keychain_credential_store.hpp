#pragma once

#include "editor/gui/settings/credential_store.hpp"

namespace kelvane::gui::settings {

/**
 * Entries in the desktop keyring (the Secret Service on D-Bus), filed under the application's
 * name. The keyring's library lives in the program's keychain module, loaded by the first
 * store made in a session that names a bus; without a bus, or without the module, there is
 * no keyring.
 */
class KeychainCredentialStore : public CredentialStore
{
public:
    /// Asks the session bus once whether a Secret Service is there or can be started.
    KeychainCredentialStore();
    ~KeychainCredentialStore() override;

    bool available() const override { return store != nullptr; }
    std::optional<QString> read(const QString& name) override;
    bool write(const QString& name, const QString& value) override;

private:
    /// The module's store, while it has a keyring service.
    std::unique_ptr<CredentialStore> store;
};

} // namespace kelvane::gui::settings
