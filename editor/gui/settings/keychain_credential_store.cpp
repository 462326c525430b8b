/*
 * Answers credential reads and writes through a store that comes from a loadable module. Both go
 * through keyring(), which on its first call checks for a session bus, loads the module and keeps
 * the store only if it reports a service. Later calls return that first answer, so a missing
 * keyring costs no further probing; reads then give nullopt and writes false.
 */
#include "editor/gui/settings/keychain_credential_store.hpp"

#include <QFileInfo>

#include "editor/app/log/log.hpp"
#include "editor/core/utils/program_module.hpp"
#include "editor/gui/settings/keychain_module.hpp"

namespace kelvane::gui::settings {

namespace {

/// The keychain module, loaded by the first caller; null when it cannot be loaded.
const KeychainModule* keychain_module()
{
    // A failed load is kept as well: the static is set once per process, so the warning is logged
    // once, however many stores ask.
    static const KeychainModule* const loaded = [] {
        QString error;
        const KeychainModule* module = utils::load_program_module<KeychainModule>(
            keychain_module_path, keychain_module_entry, keychain_module_abi, error);
        if ( !module )
            app::log::Log("Keychain")
                .log(QStringLiteral("The keyring cannot be used: ") + error, app::log::Warning);
        return module;
    }();
    return loaded;
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore() = default;
KeychainCredentialStore::~KeychainCredentialStore() = default;

bool KeychainCredentialStore::session_names_bus()
{
    if ( !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") )
        return true;
    // With XDG_RUNTIME_DIR=/run/user/1000 this looks for /run/user/1000/bus.
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo(runtime + QStringLiteral("/bus")).exists();
}

CredentialStore* KeychainCredentialStore::keyring() const
{
    if ( asked )
        return store.get();
    // Set before the checks, so that each early return below also counts as the final answer.
    asked = true;
    if ( !session_names_bus() )
        return nullptr;
    const KeychainModule* module = keychain_module();
    if ( !module )
        return nullptr;
    store.reset(module->create_store());
    if ( !store->available() )
        store.reset();
    return store.get();
}

std::optional<QString> KeychainCredentialStore::read(const QString& name)
{
    CredentialStore* found = keyring();
    return found ? found->read(name) : std::nullopt;
}

bool KeychainCredentialStore::write(const QString& name, const QString& value)
{
    CredentialStore* found = keyring();
    return found && found->write(name, value);
}

} // namespace kelvane::gui::settings
