/*
 * Loads the network module once per run and gives every caller the same result, a module or the
 * reason there is none.
 */
#include "editor/core/network/loaded_module.hpp"

#include "editor/app/log/log.hpp"
#include "editor/core/network/network_module.hpp"
#include "editor/core/utils/program_module.hpp"

namespace kelvane::network {

namespace {

struct Loaded
{
    const NetworkModule* module = nullptr;
    QString error;
};

Loaded load()
{
    Loaded loaded;
    loaded.module = utils::load_program_module<NetworkModule>(
        network_module_path, network_module_entry, network_module_abi, loaded.error);
    if ( !loaded.module )
        app::log::Log("Network").log(QStringLiteral("The network module could not be loaded: ") +
                                         loaded.error,
                                     app::log::Error);
    return loaded;
}

} // namespace

const NetworkModule* loaded_network_module(QString& error)
{
    // The static's initialisation runs load() once even if several threads arrive together. A
    // failure is kept as well: it is logged once and not tried again, while each caller still
    // receives the error text.
    static const Loaded loaded = load();
    if ( !loaded.module )
        error = loaded.error;
    return loaded.module;
}

} // namespace kelvane::network
