#pragma once

#include "editor/gui/settings/credential_store.hpp"

namespace kelvane::gui::settings {

/**
 * Entries in the desktop keyring (the Secret Service on D-Bus), filed under the application's
 * name. Its jobs are asynchronous; each call waits for its job in a local event loop, with a
 * time limit so that a keyring that does not answer cannot stall start-up or exit. Made only
 * when the session names a bus: otherwise the D-Bus library could try to launch a daemon.
 */
class SecretServiceStore : public CredentialStore
{
public:
    /// Asks the session bus once whether a Secret Service is there or can be started.
    SecretServiceStore();

    bool available() const override { return has_service; }
    std::optional<QString> read(const QString& name) override;
    bool write(const QString& name, const QString& value) override;

private:
    bool has_service = false;
};

} // namespace kelvane::gui::settings
