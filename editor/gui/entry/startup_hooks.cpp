/*
 * Builds the one table of hooks on the first call, so static initialisers can fill it in whatever
 * order they run.
 */
#include "editor/gui/entry/startup_hooks.hpp"

namespace kelvane::gui {

StartupHooks& StartupHooks::instance()
{
    static StartupHooks hooks;
    return hooks;
}

} // namespace kelvane::gui
