/*
 * Registers two names during static initialisation, alpha first by definition order.
 */
#include "probe_registry.hpp"

namespace {
probe::Registrar alpha("alpha");
probe::Registrar beta("beta");
} // namespace
