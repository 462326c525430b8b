#pragma once

#include <QString>

namespace kelvane::network {

struct NetworkModule;

/// The network module, loaded by the first caller from any thread; null, with the reason in
/// `error`, when it cannot be loaded.
const NetworkModule* loaded_network_module(QString& error);

} // namespace kelvane::network
