#pragma once

namespace kelvane::gui::settings {

class CredentialStore;

/**
 * What the program's loadable keychain module offers: the desktop keyring as a
 * CredentialStore. Only the module links the keyring's library, so that a run that never
 * asks for a credential does not load it.
 */
struct KeychainModule
{
    int abi;
    /// A new store of the keyring, which may find no keyring service; the caller owns it.
    CredentialStore* (*create_store)();
};

inline constexpr int keychain_module_abi = 1;
/// The name of the module's one exported function, which returns its KeychainModule.
inline constexpr char keychain_module_entry[] = "kelvane_keychain_module";
/// Where the module lies, relative to the program's folder.
inline constexpr char keychain_module_path[] = "../lib/kelvane/kelvane_keychain.so";

} // namespace kelvane::gui::settings
