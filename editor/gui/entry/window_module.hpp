#pragma once

namespace kelvane::gui {

class KelvaneAppCore;

/**
 * What the program's window module offers: the application object of a run that shows the
 * window. The module holds the window and everything built on the widget library, which the
 * runs without a window never load; it joins start-up through the start-up hooks as it
 * loads. It takes the editor's own code from the program, so only a module of the same build
 * fits; `abi` tells them apart.
 */
struct WindowModule
{
    int abi;
    /// A new application object on a QApplication; the caller owns it.
    KelvaneAppCore* (*make_application)(int& argc, char** argv);
};

inline constexpr int window_module_abi = 1;
/// The name of the module's one exported function, which returns its WindowModule.
inline constexpr char window_module_entry[] = "kelvane_window_module";
/// Where the module lies, relative to the program's folder.
inline constexpr char window_module_path[] = "../lib/kelvane/kelvane_window.so";

} // namespace kelvane::gui
