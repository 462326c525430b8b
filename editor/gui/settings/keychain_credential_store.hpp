#pragma once

#include "editor/gui/settings/credential_store.hpp"

namespace kelvane::gui::settings {

/**
 * Entries in the desktop keyring (the Secret Service on D-Bus), filed under the application's
 * name. The keyring's library lives in the program's keychain module, loaded when a store
 * is first used in a session that names a bus; without a bus, or without the module, there
 * is no keyring.
 */
class KeychainCredentialStore : public CredentialStore
{
public:
    KeychainCredentialStore();
    ~KeychainCredentialStore() override;

    /// Whether this session names a bus at all; without one, asking for the session bus
    /// could make the D-Bus library try to launch a daemon.
    static bool session_names_bus();

    /// On first use asks the session bus whether a Secret Service is there or can be started.
    bool available() const override { return keyring() != nullptr; }
    std::optional<QString> read(const QString& name) override;
    bool write(const QString& name, const QString& value) override;

private:
    /// The module's store when it has a keyring service, else null; asked for once.
    CredentialStore* keyring() const;

    mutable std::unique_ptr<CredentialStore> store;
    mutable bool asked = false;
};

} // namespace kelvane::gui::settings
