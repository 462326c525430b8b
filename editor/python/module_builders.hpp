#pragma once

#include "editor/app/scripting/python/casters.hpp"

// The builders of the submodules of `kelvane`, each called once per interpreter when a
// script first imports the module.
namespace kelvane::python {

using app::scripting::python::require_gui_thread;

/// Builds the whole `kelvane` tree into the given module.
void register_py_module(pybind11::module_& m);

void define_utils(pybind11::module_& m);
void define_bezier(pybind11::module_& utils);
void define_trace(pybind11::module_& utils);
void define_log(pybind11::module_& m);
/// Returns the `__detail` submodule, which holds `__QObject`.
pybind11::module_ define_detail(pybind11::module_& m);
void define_environment(pybind11::module_& m);
/// Fills the `io` submodule, whose format classes the model registration declared.
void define_io(pybind11::module_& io);
/// Keyframes, transitions and the keyframe members of `AnimatableBase` in `model`.
void define_keyframes(pybind11::module_& model);
/// Binds the classes of the animated properties of each value type into `__detail`.
void define_animated_properties(pybind11::module_& detail);
/// Binds the hand-written members of the model classes of `model` and its submodules.
void define_model(pybind11::module_& model, pybind11::module_& shapes, pybind11::module_& assets);

} // namespace kelvane::python
