// kelvane.utils.bezier: editable Bezier paths for scripts.

#include <cstdint>

#include "editor/core/math/bezier/bezier.hpp"
#include "editor/python/module_builders.hpp"

namespace py = pybind11;
using kelvane::math::bezier::Bezier;
using kelvane::math::bezier::Point;
using kelvane::math::bezier::PointType;

namespace kelvane::python {

namespace {

// Indices wrap around the path: the signed index is read as an unsigned 64-bit number and
// reduced modulo the size. An empty path has no point to give.
int wrapped_index(const Bezier& bezier, int index)
{
    // Besides reporting the error to the script as IndexError, this keeps the modulo below from
    // dividing by zero.
    if ( bezier.empty() )
        throw py::index_error("Bezier is empty");
    // Index 5 on a path of three points gives 5 % 3 = 2. Both operands are made unsigned so that
    // the remainder can't be negative, and it is below the size, so it fits an int again.
    return int(std::uint64_t(std::int64_t(index)) % std::uint64_t(bezier.size()));
}

void bind_point(py::module_& bezier)
{
    // The enum has to be registered before Point: pybind11 converts the default PointType::Corner
    // to a Python object while the constructor is being bound, and that fails for an unknown type.
    py::enum_<PointType>(bezier, "PointType")
        .value("Corner", PointType::Corner)
        .value("Smooth", PointType::Smooth)
        .value("Symmetrical", PointType::Symmetrical);

    // The getters for the tangents and the type return copies, and their setters go through the
    // Point methods instead of writing the fields, so the point can apply its own rules. pos is
    // returned by reference, with the Point kept alive for as long as that reference is.
    py::class_<Point>(bezier, "Point")
        .def(py::init<const QPointF&>())
        .def(py::init<const QPointF&, const QPointF&, const QPointF&, PointType>(), py::arg("pos"),
             py::arg("tan_in"), py::arg("tan_out"), py::arg("type") = PointType::Corner)
        .def_property(
            "pos", [](Point& p) -> QPointF& { return p.pos; },
            [](Point& p, const QPointF& pos) { p.pos = pos; },
            py::return_value_policy::reference_internal)
        .def_property(
            "tan_in", [](const Point& p) { return p.tan_in; }, &Point::drag_tan_in)
        .def_property(
            "tan_out", [](const Point& p) { return p.tan_out; }, &Point::drag_tan_out)
        .def_property(
            "type", [](const Point& p) { return p.type; }, &Point::set_point_type)
        .def("translate", &Point::translate)
        .def("translate_to", &Point::translate_to);
}

// Methods that return the path use reference_internal, so Python gets a reference to the same path
// and not a copy, and calls can be chained. Indexing returns a copy of the point. bounding_box
// gives an empty rectangle at the origin for fewer than two points.
void bind_path(py::module_& bezier)
{
    py::class_<Bezier>(bezier, "Bezier")
        .def(py::init<>())
        .def("__len__", &Bezier::size)
        .def_property_readonly("empty", &Bezier::empty)
        .def("clear",
             [](Bezier& b) {
                 b.points().clear();
                 // Emptying the points doesn't reset the flag, so without this a path refilled
                 // after clear could still be closed.
                 b.set_closed(false);
             })
        .def("__getitem__", [](const Bezier& b, int index) { return b[wrapped_index(b, index)]; })
        .def_property("closed", &Bezier::closed, &Bezier::set_closed)
        .def("insert_point", &Bezier::insert_point, py::return_value_policy::reference_internal)
        .def(
            "add_point",
            [](Bezier& b, const QPointF& p, const QPointF& in, const QPointF& out) -> Bezier& {
                return b.add_point(p, in, out);
            },
            py::return_value_policy::reference_internal)
        .def("add_smooth_point", &Bezier::add_smooth_point,
             py::return_value_policy::reference_internal)
        .def(
            "close",
            [](Bezier& b) -> Bezier& {
                // The path is returned explicitly, so close can stand at the end of a chain of
                // calls.
                b.close();
                return b;
            },
            py::return_value_policy::reference_internal)
        .def("line_to", &Bezier::line_to, py::return_value_policy::reference_internal)
        .def("quadratic_to", &Bezier::quadratic_to, py::return_value_policy::reference_internal)
        .def("cubic_to", &Bezier::cubic_to, py::return_value_policy::reference_internal)
        .def("reverse", &Bezier::reverse)
        .def("bounding_box",
             [](const Bezier& b) { return b.size() < 2 ? QRectF(0, 0, 0, 0) : b.bounding_box(); })
        .def("split_segment", &Bezier::split_segment)
        .def("split_segment_point", &Bezier::split_segment_point)
        .def("remove_point",
             [](Bezier& b, int index) {
                 // Unlike indexing, removal doesn't wrap: on three points, 3 or -1 removes nothing
                 // and raises no error.
                 if ( index >= 0 && index < b.size() )
                     b.remove_point(index);
             })
        .def("lerp", &Bezier::lerp)
        .def(
            "__iter__", [](Bezier& b) { return py::make_iterator(b.begin(), b.end()); },
            py::keep_alive<0, 1>());
    py::detail::type_caster<QVariant>::add_custom_type<Bezier>();
}

} // namespace

void define_bezier(py::module_& utils)
{
    py::module_ bezier = utils.def_submodule("bezier", "");
    // Points are bound first because pybind11 writes out a method's signature as it is bound, and
    // Bezier's methods can then show Point under its Python name.
    bind_point(bezier);
    bind_path(bezier);
}

} // namespace kelvane::python
