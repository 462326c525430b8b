#pragma once

#include <memory>
#include <optional>

#include <QString>

namespace kelvane::gui::settings {

/// The platform's protected store of secrets: one text entry per name.
class CredentialStore
{
public:
    // Defined here: the keychain module makes stores without linking the program's code.
    virtual ~CredentialStore() = default;

    /// False when the platform offers no such store in this session.
    virtual bool available() const = 0;
    /// The entry's text; nothing when there is no such entry.
    virtual std::optional<QString> read(const QString& name) = 0;
    virtual bool write(const QString& name, const QString& value) = 0;
};

/// The desktop keyring's store when this session names a bus, else null. Whether a keyring
/// answers is asked when the store is first used: until then nothing of it is loaded.
std::unique_ptr<CredentialStore> make_platform_credential_store();

} // namespace kelvane::gui::settings
