// The loadable keychain module's entry: built apart from the program so that the keyring's
// library is loaded only by a run that asks for a credential.
#include "editor/gui/settings/keychain/secret_service_store.hpp"
#include "editor/gui/settings/keychain_module.hpp"
#include "editor/core/utils/program_module.hpp"

namespace {

using namespace kelvane::gui::settings;

CredentialStore* create_store()
{
    return new SecretServiceStore();
}

const KeychainModule module = {
    keychain_module_abi,
    &create_store,
};

} // namespace

KV_PROGRAM_MODULE_ENTRY(kelvane::gui::settings::KeychainModule, kelvane_keychain_module)
{
    return &module;
}
