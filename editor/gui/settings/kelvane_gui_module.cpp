// The script module `kelvane_gui`: what plugin scripts use of the editor's interface.
// Appended to the interpreter's built-in modules by a static initialiser.
#include "editor/app/scripting/python/casters.hpp"
#include "editor/app/scripting/python/register_from_meta.hpp"
#include "editor/gui/settings/plugin_ui_dialog.hpp"

namespace py = pybind11;

PYBIND11_EMBEDDED_MODULE(kelvane_gui, m)
{
    using kelvane::gui::PluginUiDialog;
    using namespace kelvane::app::scripting::python;

    // The QObject base class of the bridge is declared by the application module.
    py::module_::import("kelvane");
    // The dialog belongs to the console's widget tree: scripts only ever borrow it.
    auto dialog = register_from_meta<PluginUiDialog, QObject>(m);
    dialog.def("exec", [](PluginUiDialog* self) { return self->exec(); });
}
