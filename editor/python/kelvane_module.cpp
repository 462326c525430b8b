// The embedded module `kelvane`, appended to the interpreter's built-in modules before
// main runs and built when a script first imports it.

#include <cstring>

#include "editor/app/info/app_info.hpp"
#include "editor/app/scripting/model/model_classes.hpp"
#include "editor/core/io/base.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/assets/embedded_font.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/document_node.hpp"
#include "editor/core/model/animation/animatable.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/python/module_builders.hpp"

namespace py = pybind11;

namespace kelvane::python {

namespace {

// Pointer and enum types that reach scripts only inside variants must be known to Qt's
// type system before the first conversion.
void force_type_registrations()
{
    static const QList<int> foo = {
        qMetaTypeId<model::DocumentNode*>(),
        qMetaTypeId<model::NamedColor*>(),
        qMetaTypeId<model::Bitmap*>(),
        qMetaTypeId<model::Gradient*>(),
        qMetaTypeId<model::EmbeddedFont*>(),
        qMetaTypeId<io::ImportExport::Direction>(),
        // The formats' in-memory save and load take these: without them the methods
        // could not be bound.
        qRegisterMetaType<model::Composition*>("::kelvane::model::Composition*"),
        qRegisterMetaType<model::Document*>("::kelvane::model::Document*"),
    };
    (void)foo;
}

/// A script's write to a model property meets the same checks as one made in the editor.
QString model_refusal(const QObject* object, const char* property, const QVariant& value)
{
    if ( auto animatable = qobject_cast<const model::AnimatableBase*>(object) )
    {
        if ( std::strcmp(property, "value") == 0 && !animatable->valid_value(value) )
            return "Invalid value for property " + animatable->name();
        return {};
    }
    if ( auto owner = qobject_cast<const model::Object*>(object) )
    {
        const model::BaseProperty* found = owner->get_property(QString::fromUtf8(property));
        if ( found && !found->valid_value(value) )
            return "Invalid value for property " + found->name();
    }
    return {};
}

} // namespace

void register_py_module(py::module_& m)
{
    m.attr("__version__") = py::cast(AppInfo::instance().version());
    define_utils(m);
    define_log(m);
    py::module_ detail = define_detail(m);
    define_environment(m);
    force_type_registrations();
    app::scripting::python::set_property_write_check(&model_refusal);

    py::module_ model = m.def_submodule("model");
    py::module_ shapes = model.def_submodule("shapes", "");
    py::module_ assets = model.def_submodule("assets", "");
    py::class_<kelvane::model::Object, QObject>(model, "Object");
    py::class_<kelvane::model::AssetBase>(assets, "AssetBase");
    py::module_ io = m.def_submodule("io");
    app::scripting::python::register_model_classes({model, shapes, assets, io, detail});
    define_io(io);
    define_keyframes(model);
    define_animated_properties(detail);
    define_model(model, shapes, assets);
}

} // namespace kelvane::python

PYBIND11_EMBEDDED_MODULE(kelvane, m)
{
    kelvane::python::register_py_module(m);
}
