// The script module `kelvane_gui`: what plugin scripts use of the editor's interface.
// Appended to the interpreter's built-in modules by a static initialiser.
#include "editor/gui/settings/kelvane_gui_module.hpp"

#include <vector>

#include "editor/app/scripting/python/casters.hpp"
#include "editor/app/scripting/python/register_from_meta.hpp"
#include "editor/gui/settings/plugin_ui_dialog.hpp"
#include "editor/gui/settings/script_console.hpp"

namespace py = pybind11;

namespace kelvane::gui {

namespace {

std::vector<std::function<void(py::module_&)>>& fillers()
{
    static std::vector<std::function<void(py::module_&)>> list;
    return list;
}

PluginUiDialog* make_dialog(QIODevice& form, const plugin::Plugin& plugin, QWidget* parent)
{
    return new PluginUiDialog(form, plugin, parent);
}

const bool dialogs_installed = [] {
    ScriptConsole::set_dialog_maker(&make_dialog);
    return true;
}();

} // namespace

void add_kelvane_gui_filler(std::function<void(py::module_& module)> filler)
{
    fillers().push_back(std::move(filler));
}

} // namespace kelvane::gui

PYBIND11_EMBEDDED_MODULE(kelvane_gui, m)
{
    using kelvane::gui::PluginUiDialog;
    using namespace kelvane::app::scripting::python;

    // The QObject base class of the bridge is declared by the application module.
    py::module_::import("kelvane");
    // A dialog is watched like every bridged object: when its Qt parent deletes it first,
    // the script object that owns it lets go instead of deleting it again.
    auto dialog = register_from_meta<PluginUiDialog, QObject>(m);
    dialog.def("exec", [](PluginUiDialog* self) { return self->exec(); });

    for ( const auto& filler : kelvane::gui::fillers() )
        filler(m);
}
