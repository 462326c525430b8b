// The main window's class in the script module `kelvane_gui`: its meta-object members, and
// by hand what the meta-object cannot carry.
#include "editor/app/scripting/python/casters.hpp"
#include "editor/app/scripting/python/register_from_meta.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/shape_element.hpp"
#include "editor/gui/settings/kelvane_gui_module.hpp"
#include "editor/gui/settings/plugin_ui_dialog.hpp"
#include "editor/gui/window/kelvane_window.hpp"

namespace py = pybind11;

namespace kelvane::gui {

namespace {

void fill_window_class(py::module_& module)
{
    using namespace app::scripting::python;
    using Nodes = std::vector<model::VisualNode*>;

    auto window = register_from_meta<KelvaneWindow, QObject>(module);
    // Scripts may leave out the title and the folder of the asking methods. The meta-object's
    // forms accept any arguments, so they are replaced rather than overloaded; so is `select`,
    // whose list of nodes the meta-object cannot carry.
    py::delattr(window, "choose_option");
    window.def("choose_option", &KelvaneWindow::choose_option);
    window.def("choose_option",
               [](const KelvaneWindow* self, const QString& label, const QVariantMap& options) {
                   return self->choose_option(label, options, {});
               });
    py::delattr(window, "get_open_image_file");
    window.def("get_open_image_file", &KelvaneWindow::get_open_image_file);
    window.def("get_open_image_file", [](const KelvaneWindow* self, const QString& title) {
        return self->get_open_image_file(title, {});
    });
    py::delattr(window, "select");
    // The script object owns the dialog; should its Qt parent go first, the bridge's watch
    // lets the script object go without a second delete.
    window.def("create_dialog", &KelvaneWindow::create_dialog,
               py::return_value_policy::take_ownership);
    window.def_property_readonly(
        "cleaned_selection", [](const KelvaneWindow* self) { return self->cleaned_selection(); },
        py::return_value_policy::reference);
    window.def("select", [](KelvaneWindow* self, const Nodes& nodes) { self->select(nodes); });
    window.def_property(
        "size", [](const KelvaneWindow* self) { return self->size(); },
        [](KelvaneWindow* self, const QSize& size) { self->resize(size); });
    window.def("resize",
               [](KelvaneWindow* self, int width, int height) { self->resize(width, height); });
}

const bool registered = [] {
    add_kelvane_gui_filler(fill_window_class);
    return true;
}();

} // namespace

} // namespace kelvane::gui
