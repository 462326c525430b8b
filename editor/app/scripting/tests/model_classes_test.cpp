// The editor's classes registered from their meta-objects, checked from Python.

#include "editor/app/scripting/model/model_classes.hpp"
#include "editor/app/scripting/python/casters.hpp"
#include "editor/core/model/assets/asset_base.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/object.hpp"
#include "editor/core/model/styles/fill.hpp"

#include "script_test_support.hpp"

namespace py = pybind11;

PYBIND11_EMBEDDED_MODULE(model_test, m)
{
    // The hand-bound bases that the registered classes derive from.
    py::class_<QObject>(m, "__QObject");
    py::module_ model = m.def_submodule("model");
    py::class_<kelvane::model::Object, QObject>(model, "Object");
    py::module_ assets = model.def_submodule("assets");
    py::class_<kelvane::model::AssetBase>(assets, "AssetBase");
    kelvane::app::scripting::python::register_model_classes({model, model.def_submodule("shapes"),
                                                             assets, m.def_submodule("io"),
                                                             m.def_submodule("__detail")});

    // A document with one fill, owned natively; kept until the process ends, as the
    // application that the model needs ends before static objects are destroyed.
    m.def("document_with_fill", []() {
        static auto* document = new kelvane::model::Document;
        static auto* fill = new kelvane::model::Fill(document);
        return py::make_tuple(py::cast(document, py::return_value_policy::reference),
                              py::cast(fill, py::return_value_policy::reference));
    });
    m.def("undo_count",
          [](kelvane::model::Document* document) { return document->undo_stack().count(); });
    m.def("undo", [](kelvane::model::Document* document) { document->undo_stack().undo(); });
}

namespace {

TEST(ModelClasses, RegisteredFromTheirMetaObjects)
{
    kelvane::app::scripting::test::run_python_test_file("model_classes_test");
}

} // namespace
