// kelvane.io: the format registry, clipboard serializers and frame renders for scripts.
// The format classes themselves are registered from their meta-objects with the model.

#include <QPainter>

#include "editor/core/io/io_registry.hpp"
#include "editor/core/io/mime/mime_serializer.hpp"
#include "editor/core/io/native/kelvane_format.hpp"
#include "editor/core/io/mime/raster_mime.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/visual_node.hpp"
#include "editor/core/plugin/io_service.hpp"
#include "editor/app/scripting/python/register_from_meta.hpp"
#include "editor/python/module_builders.hpp"

namespace py = pybind11;

namespace kelvane::python {

namespace {

using io::ImportExport;
using io::IoRegistry;
using io::mime::MimeSerializer;
using io::raster::RasterMime;
using Nodes = std::vector<model::DocumentNode*>;

// For a returned pointer this policy means a plain reference. pybind11's default would take
// ownership, and Python would then delete formats and serializers that the registry still uses.
constexpr auto no_own = py::return_value_policy::automatic_reference;

/// None entries of a node list never reach the renders.
Nodes without_none(Nodes nodes)
{
    // The parameter is a copy, so the caller's list keeps its null entries.
    std::erase(nodes, nullptr);
    return nodes;
}

// A null composition gives a null image. Otherwise the composition is rendered as a list of one
// node.
QImage doc_to_image(model::Composition* composition)
{
    if ( !composition )
        return {};
    return RasterMime::to_image({composition});
}

/// Lookups by direction find nothing for a direction that is neither import nor export.
bool valid(ImportExport::Direction direction)
{
    return direction == ImportExport::Import || direction == ImportExport::Export;
}

void bind_serializers(py::module_& io)
{
    // MimeSerializer comes before RasterMime, which names it as its base: pybind11 refuses a class
    // whose base isn't registered yet.
    py::class_<MimeSerializer>(io, "MimeSerializer")
        .def_property_readonly("slug", &MimeSerializer::slug)
        .def_property_readonly("name", &MimeSerializer::name)
        .def_property_readonly("mime_types", &MimeSerializer::mime_types)
        .def("serialize", [](const MimeSerializer& s, const Nodes& nodes) {
            QByteArray data = s.serialize(without_none(nodes));
            // The explicit length keeps zero bytes inside the data, and Python gets its own copy,
            // as the local array ends with the call.
            return py::bytes(data.constData(), data.size());
        });

    // pybind11 tries overloads in the order they are bound: a list of nodes, a single composition,
    // then a node with a frame. None isn't a sequence, so render_frame(None) falls through to
    // doc_to_image and gives a null image.
    py::class_<RasterMime, MimeSerializer>(io, "RasterMime")
        .def_static(
            "render_frame",
            [](const Nodes& nodes) { return RasterMime::to_image(without_none(nodes)); },
            "Renders the current frame to an image")
        .def_static("render_frame", &doc_to_image, "Renders the current frame to an image")
        .def_static(
            "render_frame",
            [](const model::VisualNode* node, double frame) {
                return node ? RasterMime::frame_to_image(node, frame) : QImage();
            },
            py::arg("node"), py::arg("frame"), "Renders the given frame to image");
}

// The registry is a single C++ object that scripts only refer to. The nodelete holder keeps Python
// from destroying it, and with no constructor bound, scripts can't make another.
void bind_registry(py::module_& io)
{
    py::class_<IoRegistry, std::unique_ptr<IoRegistry, py::nodelete>>(io, "IoRegistry")
        .def("importers", &IoRegistry::importers, no_own)
        .def("exporters", &IoRegistry::exporters, no_own)
        .def(
            "from_extension",
            [](const IoRegistry& r, const QString& extension, ImportExport::Direction direction) {
                // A null result, from an invalid direction here or a null returned by the lookup,
                // reaches the script as None.
                return valid(direction) ? r.from_extension(extension, direction) : nullptr;
            },
            no_own)
        .def(
            "from_filename",
            [](const IoRegistry& r, const QString& filename, ImportExport::Direction direction) {
                return valid(direction) ? r.from_filename(filename, direction) : nullptr;
            },
            no_own)
        .def("from_slug", &IoRegistry::from_slug, no_own)
        .def("__getitem__", &IoRegistry::from_slug, no_own)
        .def("serializers", &IoRegistry::serializers, no_own)
        .def("serializer_from_slug", &IoRegistry::serializer_from_slug, no_own);
    // Has to follow the class binding above, since the cast needs a registered type. The reference
    // policy shares the instance instead of copying it.
    io.attr("registry") = py::cast(&IoRegistry::instance(), py::return_value_policy::reference);
}

} // namespace

// Expects ImportExport and KelvaneFormat to be in the module already. Reading a missing attribute
// raises a Python error, so the classes made from meta-objects have to be registered before this
// runs.
void define_io(py::module_& io)
{
    io.attr("__doc__") = "Input/Output utilities";
    bind_serializers(io);
    bind_registry(io);

    auto import_export = py::reinterpret_borrow<py::class_<ImportExport>>(io.attr("ImportExport"));
    // These let a script emit the format's Qt signals, so a format written in Python can report
    // its progress to whatever is connected.
    import_export
        .def("progress_max_changed",
             [](ImportExport& f, int max) { emit f.progress_max_changed(max); })
        .def("progress", [](ImportExport& f, int value) { emit f.progress(value); });
    // An alias: io.Direction and io.ImportExport.Direction are the same Python object.
    io.attr("Direction") = import_export.attr("Direction");

    // Shares the format object that autoreg registered, without handing it to Python, so scripts
    // work with the same instance as the program.
    io.attr("KelvaneFormat").attr("instance") = py::cast(
        io::kelvane::KelvaneFormat::autoreg.registered, py::return_value_policy::reference);
    auto formats = app::scripting::python::declare_from_meta<plugin::IoFormat, ImportExport>(io);
    app::scripting::python::register_from_meta(formats);
}

} // namespace kelvane::python
