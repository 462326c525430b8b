#include "editor/gui/settings/credential_store.hpp"

#include "editor/gui/settings/keychain_credential_store.hpp"

namespace kelvane::gui::settings {

std::unique_ptr<CredentialStore> make_platform_credential_store()
{
    auto store = std::make_unique<KeychainCredentialStore>();
    if ( !store->available() )
        return nullptr;
    return store;
}

} // namespace kelvane::gui::settings
