// kelvane.utils.trace and kelvane.utils.quantize: bitmap tracing and colour quantisation.

#include "editor/core/math/bezier/bezier.hpp"
#include "editor/core/utils/quantize.hpp"
#include "editor/core/utils/trace.hpp"
#include "editor/python/module_builders.hpp"

namespace py = pybind11;

namespace kelvane::python {

namespace {

using math::bezier::Bezier;
using math::bezier::MultiBezier;
using utils::trace::TraceOptions;
namespace quantize = utils::quantize;

/// A copy of the options and image given to a script tracer, with its pixel selection.
struct ScriptTracer
{
    // QImage shares its pixels until one side writes, so this copy is cheap and later changes to
    // the script's image do not reach it.
    QImage image;
    double smoothness = 0;
    int min_area = 0;
    // Selects which of the fields below count: threshold and invert for Alpha, color and tolerance
    // for Color. Until a set_target method is called, alpha is traced with threshold 128, not
    // inverted.
    enum
    {
        Alpha,
        Color
    } target = Alpha;
    int threshold = 128;
    bool invert = false;
    QColor color;
    int tolerance = 0;
};

void apply_options(TraceOptions& options, const ScriptTracer& tracer)
{
    options.set_smoothness(tracer.smoothness);
    options.set_min_area(tracer.min_area);
}

// Expects the pixel selection to be set on the tracer already. The curves are copied out because
// the local MultiBezier ends with the call.
std::vector<Bezier> beziers(utils::trace::Tracer& tracer)
{
    MultiBezier out;
    tracer.trace(out);
    return std::vector<Bezier>(out.beziers().begin(), out.beziers().end());
}

// Builds a new Tracer on each call from the stored copies, so a script can switch the target and
// trace again with the same object.
std::vector<Bezier> trace_selected(const ScriptTracer& script)
{
    TraceOptions options;
    apply_options(options, script);
    utils::trace::Tracer tracer(script.image, options);
    if ( script.target == ScriptTracer::Alpha )
        tracer.set_target_alpha(script.threshold, script.invert);
    else
        tracer.set_target_color(script.color, script.tolerance);
    return beziers(tracer);
}

// Traces one list of curves per palette colour: entry i of the result belongs to colors[i]. A
// palette of 256 uses the indices 0 to 255 and passes; one of 257 raises ValueError before the
// image is touched.
std::vector<std::vector<Bezier>> quantize_and_trace(const QImage& image,
                                                    const TraceOptions& options,
                                                    const std::vector<QColor>& colors)
{
    // Palette indices are 8-bit: more colours would alias each other.
    if ( colors.size() > 256 )
        throw py::value_error("At most 256 colors can be traced");
    std::vector<QRgb> palette;
    // rgba() keeps the alpha of the colour, where rgb() would make the entry opaque.
    for ( const QColor& color : colors )
        palette.push_back(color.rgba());
    QImage indexed = quantize::quantize(image, palette);
    // One tracer serves the whole palette: the image is quantized once, and the loop changes just
    // the target index between traces.
    utils::trace::Tracer tracer(indexed, options);
    std::vector<std::vector<Bezier>> result;
    for ( int i = 0; i < int(colors.size()); i++ )
    {
        tracer.set_target_index(i);
        result.push_back(beziers(tracer));
    }
    return result;
}

// fromRgba keeps the alpha byte, which the QColor(QRgb) constructor ignores. For example,
// 0x80ff0000 becomes red with alpha 128.
std::vector<QColor> to_colors(const std::vector<QRgb>& rgba)
{
    std::vector<QColor> colors;
    for ( QRgb value : rgba )
        colors.push_back(QColor::fromRgba(value));
    return colors;
}

void bind_trace(py::module_& utils)
{
    py::module_ trace = utils.def_submodule("trace", "Bitmap tracing functionality");
    py::class_<TraceOptions>(trace, "TraceOptions")
        .def(py::init<>())
        .def_property("smoothness", &TraceOptions::smoothness, &TraceOptions::set_smoothness)
        .def_property("min_area", &TraceOptions::min_area, &TraceOptions::set_min_area);

    py::class_<ScriptTracer>(trace, "Tracer")
        .def(py::init([](const QImage& image, const TraceOptions& options) {
            // The option values are copied, so changing the TraceOptions object afterwards has no
            // effect on this tracer.
            ScriptTracer tracer;
            tracer.image = image;
            tracer.smoothness = options.smoothness();
            tracer.min_area = options.min_area();
            return tracer;
        }))
        .def_property_readonly_static(
            "potrace_version",
            [](const py::object&) { return utils::trace::Tracer::potrace_version(); })
        .def(
            "set_target_alpha",
            [](ScriptTracer& t, int threshold, bool invert) {
                // The last set_target call wins. Colour settings from an earlier call stay stored
                // but are not read while the target is Alpha.
                t.target = ScriptTracer::Alpha;
                t.threshold = threshold;
                t.invert = invert;
            },
            py::arg("threshold"), py::arg("invert"))
        .def(
            "set_target_color",
            [](ScriptTracer& t, const QColor& color, int tolerance) {
                t.target = ScriptTracer::Color;
                t.color = color;
                t.tolerance = tolerance;
            },
            py::arg("color"), py::arg("tolerance"))
        .def("trace", &trace_selected);
    // Bound without argument names, so scripts pass image, options and colors by position.
    trace.def("quantize_and_trace", &quantize_and_trace);
}

void bind_quantize(py::module_& utils)
{
    py::module_ q = utils.def_submodule("quantize", "Bitmap color quantization");
    // Must be registered before k_means, whose default for match is a value of this enum: pybind11
    // converts default arguments while the function is being defined and fails on a type it does
    // not know.
    py::enum_<quantize::KMeansMatch>(q, "MatchType")
        .value("Centroid", quantize::Centroid)
        .value("Closest", quantize::Closest)
        .value("MostFrequent", quantize::MostFrequent);
    // Bound directly, so the colours come back as raw QRgb numbers; the functions below go through
    // to_colors and return Color objects.
    q.def("color_frequencies", &quantize::color_frequencies, py::arg("image"),
          py::arg("alpha_threshold") = 128,
          "Counts pixel values and returns a list of (rgba, count) pairs.");
    q.def(
        "k_modes",
        [](const QImage& image, int k) { return to_colors(quantize::k_modes(image, k)); },
        py::arg("image"), py::arg("k"),
        "Returns the k colors that appear most frequently in image.");
    q.def(
        "k_means",
        [](const QImage& image, int k, int max_iterations, quantize::KMeansMatch match) {
            return to_colors(quantize::k_means(image, k, max_iterations, match));
        },
        py::arg("image"), py::arg("k"), py::arg("max_iterations") = 100,
        py::arg("match") = quantize::MostFrequent,
        "Returns the k colors that are at the center of clusters.");
    q.def(
        "octree", [](const QImage& image, int k) { return to_colors(quantize::octree(image, k)); },
        py::arg("image"), py::arg("k"), "Returns the k best colors.");
    q.def(
        "edge_exclusion_modes",
        [](const QImage& image, int max_colors, double min_frequency) {
            return to_colors(quantize::edge_exclusion_modes(image, max_colors, min_frequency));
        },
        py::arg("image"), py::arg("max_colors"), py::arg("min_frequency") = 0.0005,
        "Returns up to max_colors, has the best results for flat-colored images.");
}

} // namespace

// The two submodules meet in scripts: the colour list from quantize.k_means or quantize.octree can
// be passed as the palette of trace.quantize_and_trace.
void define_trace(py::module_& utils)
{
    bind_trace(utils);
    bind_quantize(utils);
}

} // namespace kelvane::python
