#pragma once

#include <functional>

namespace pybind11 {
class module_;
} // namespace pybind11

namespace kelvane::gui {

/**
 * Fills the script module `kelvane_gui` further with classes of libraries above this one
 * (the main window): each library adds its filler from a static initialiser, and the module
 * runs the fillers in that order after binding its own classes.
 */
void add_kelvane_gui_filler(std::function<void(pybind11::module_& module)> filler);

} // namespace kelvane::gui
