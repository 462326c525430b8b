/*
 * Checks for a session bus before constructing anything, so without one no keychain object is
 * made.
 */
#include "editor/gui/settings/credential_store.hpp"

#include "editor/gui/settings/keychain_credential_store.hpp"

namespace kelvane::gui::settings {

std::unique_ptr<CredentialStore> make_platform_credential_store()
{
    if ( !KeychainCredentialStore::session_names_bus() )
        return nullptr;
    return std::make_unique<KeychainCredentialStore>();
}

} // namespace kelvane::gui::settings
