// kelvane.utils: the script forms of Qt's colour and geometry value types.

#include <cmath>
#include <limits>

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QVector2D>

#include "editor/app/scripting/python/qdebug_string.hpp"
#include "editor/core/math/math.hpp"
#include "editor/python/module_builders.hpp"

namespace py = pybind11;
using kelvane::app::scripting::python::detail::qdebug_operator_to_string;

namespace kelvane::python {

namespace {

// T is named by the caller and Class is deduced from the argument. The text is what Qt's debug
// stream prints for the value.
template <class T, class Class>
void add_repr(Class& cls)
{
    cls.def("__repr__", [](const T& value) { return qdebug_operator_to_string(value); });
}

// Sum, difference, scaling and comparison shared by the point-like classes.
template <class T, class Class>
void add_arithmetic(Class& cls)
{
    // The in-place operators change the left operand and return it by reference, so after a += b
    // the name a still refers to the same Python object. Under pybind11's default policy the
    // returned reference would be copied, and a would be bound to a new object. The plain
    // operators build a new T and leave both operands alone.
    cls.def(
           "__iadd__", [](T& a, const T& b) -> T& { return a += b; },
           py::return_value_policy::reference_internal)
        .def("__add__", [](const T& a, const T& b) { return T(a + b); })
        .def(
            "__isub__", [](T& a, const T& b) -> T& { return a -= b; },
            py::return_value_policy::reference_internal)
        .def("__sub__", [](const T& a, const T& b) { return T(a - b); })
        .def("__mul__", [](const T& a, double f) { return T(a * f); })
        .def(
            "__imul__", [](T& a, double f) -> T& { return a *= f; },
            py::return_value_policy::reference_internal)
        .def("__truediv__", [](const T& a, double f) { return T(a / f); })
        .def(
            "__itruediv__", [](T& a, double f) -> T& { return a /= f; },
            py::return_value_policy::reference_internal)
        .def("__eq__", [](const T& a, const T& b) { return a == b; })
        .def("__ne__", [](const T& a, const T& b) { return a != b; });
}

// Integer sizes divided by zero have no integer value: give the largest one instead of
// rounding an infinity, which is undefined.
QSize divide(const QSize& size, double divisor)
{
    // Handles one side of the size. Halves round away from zero: 7 / 2 is 3.5 and gives 4, and -7
    // / 2 gives -4.
    auto part = [divisor](int v) {
        double q = v / divisor;
        // Catches results that do not fit an int before lround sees them. 5 / 0 is infinity and
        // gives the largest int, -5 / 0 gives the smallest, and 0 / 0 is NaN, for which q < 0 is
        // false, so it gives the largest. A finite 1 / 1e-10 is also over the limit and gives the
        // largest.
        if ( !std::isfinite(q) || std::abs(q) > std::numeric_limits<int>::max() )
            return q < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
        return int(std::lround(q));
    };
    // The sides are divided independently, so one can hit the limit while the other stays an
    // ordinary number.
    return QSize(part(size.width()), part(size.height()));
}

void bind_color(py::module_& utils)
{
    py::class_<QColor> color(utils, "Color");
    // A name that Qt does not recognise produces an invalid colour instead of an exception. The
    // name property and str() use the #rrggbb form, which has no alpha: Color(255, 0, 0, 128)
    // prints as #ff0000.
    color
        .def(py::init<int, int, int, int>(), py::arg("r"), py::arg("g"), py::arg("b"),
             py::arg("a") = 255)
        .def(py::init<>())
        .def(py::init([](const QString& name) { return QColor::fromString(name); }))
        .def_property("red", &QColor::red, &QColor::setRed, "Red component between 0 and 255")
        .def_property("green", &QColor::green, &QColor::setGreen,
                      "Green component between 0 and 255")
        .def_property("blue", &QColor::blue, &QColor::setBlue, "Blue component between 0 and 255")
        .def_property("alpha", &QColor::alpha, &QColor::setAlpha,
                      "Transparency component between 0 and 255")
        .def_property(
            "name", [](const QColor& c) { return c.name(QColor::HexRgb); },
            [](QColor& c, const QString& name) { c = QColor::fromString(name); })
        .def_static(
            "from_hsv", [](int h, int s, int v, int a) { return QColor::fromHsv(h, s, v, a); },
            py::arg("h"), py::arg("s"), py::arg("v"), py::arg("a") = 255)
        .def_property("hue", &QColor::hue,
                      [](QColor& c, int h) { c.setHsv(h, c.saturation(), c.value()); })
        .def_property("saturation", &QColor::saturation,
                      [](QColor& c, int s) { c.setHsv(c.hue(), s, c.value()); })
        .def_property("value", &QColor::value,
                      [](QColor& c, int v) { c.setHsv(c.hue(), c.saturation(), v); })
        .def("__str__", [](const QColor& c) { return c.name(QColor::HexRgb); });
    add_repr<QColor>(color);
    // QColor equality compares the colour model as well as the components. Color.from_hsv(0, 255,
    // 255) reads as red 255, green 0, blue 0, yet it is not equal to Color(255, 0, 0), because one
    // is stored as HSV and the other as RGB.
    color.def("__eq__", [](const QColor& a, const QColor& b) { return a == b; })
        .def("__ne__", [](const QColor& a, const QColor& b) { return a != b; });
}

void bind_point_and_sizes(py::module_& utils)
{
    py::class_<QPointF> point(utils, "Point");
    point.def(py::init<>())
        .def(py::init<double, double>())
        .def_property("x", &QPointF::x, &QPointF::setX)
        .def_property("y", &QPointF::y, &QPointF::setY);
    add_arithmetic<QPointF>(point);
    // A property here, so scripts write point.length, whereas Vector2D binds length as a method
    // and needs vector.length().
    point.def_property_readonly("length", [](const QPointF& p) { return math::length(p); });
    add_repr<QPointF>(point);

    py::class_<QSizeF> size(utils, "Size");
    size.def(py::init<>())
        .def(py::init<double, double>())
        .def_property("width", &QSizeF::width, &QSizeF::setWidth)
        .def_property("height", &QSizeF::height, &QSizeF::setHeight);
    add_arithmetic<QSizeF>(size);
    size.def("to_point", [](const QSizeF& s) { return QPointF(s.width(), s.height()); });
    add_repr<QSizeF>(size);

    // Spells its operators out instead of calling add_arithmetic, because both division operators
    // must go through divide(). Multiplication uses QSize's own operator, which rounds each side
    // to an integer, so scaling down and up again can change a size: 7 / 2 gives 4, and 4 * 2
    // gives 8.
    py::class_<QSize> int_size(utils, "IntSize");
    int_size.def(py::init<>())
        .def(py::init<int, int>())
        .def_property("width", &QSize::width, &QSize::setWidth)
        .def_property("height", &QSize::height, &QSize::setHeight)
        .def(
            "__iadd__", [](QSize& a, const QSize& b) -> QSize& { return a += b; },
            py::return_value_policy::reference_internal)
        .def("__add__", [](const QSize& a, const QSize& b) { return a + b; })
        .def(
            "__isub__", [](QSize& a, const QSize& b) -> QSize& { return a -= b; },
            py::return_value_policy::reference_internal)
        .def("__sub__", [](const QSize& a, const QSize& b) { return a - b; })
        .def("__mul__", [](const QSize& a, double f) { return a * f; })
        .def(
            "__imul__", [](QSize& a, double f) -> QSize& { return a *= f; },
            py::return_value_policy::reference_internal)
        .def("__truediv__", [](const QSize& a, double f) { return divide(a, f); })
        .def(
            "__itruediv__", [](QSize& a, double f) -> QSize& { return a = divide(a, f); },
            py::return_value_policy::reference_internal)
        .def("__eq__", [](const QSize& a, const QSize& b) { return a == b; })
        .def("__ne__", [](const QSize& a, const QSize& b) { return a != b; })
        .def("to_point", [](const QSize& s) { return QPointF(s.width(), s.height()); });
    add_repr<QSize>(int_size);
}

void bind_vector(py::module_& utils)
{
    // QVector2D stores floats, while Python numbers are doubles: a coordinate set to 0.1 reads
    // back as about 0.100000001. normalize changes the vector in place and returns nothing, and
    // normalized returns a new one.
    py::class_<QVector2D> vector(utils, "Vector2D");
    vector.def(py::init<>())
        .def(py::init<float, float>())
        .def_property("x", &QVector2D::x, &QVector2D::setX)
        .def_property("y", &QVector2D::y, &QVector2D::setY);
    add_arithmetic<QVector2D>(vector);
    // Only the two coordinates: IndexError past them ends iteration by index.
    vector
        .def("__getitem__",
             [](const QVector2D& v, int index) {
                 // Negative indices are refused too, so v[-1] raises IndexError instead of giving
                 // y. Python's fallback iteration asks for 0, 1, 2 and so on until that error,
                 // which makes x, y = v work.
                 if ( index != 0 && index != 1 )
                     throw py::index_error("Vector2D index out of range");
                 return v[index];
             })
        .def("normalize", &QVector2D::normalize)
        .def("normalized", &QVector2D::normalized)
        .def("to_point", &QVector2D::toPointF)
        .def("length", &QVector2D::length)
        .def("length_squared", &QVector2D::lengthSquared);
    add_repr<QVector2D>(vector);
}

void bind_rect(py::module_& utils)
{
    // The second constructor argument decides how a rectangle is read: Rect(Point(1, 2), Point(5,
    // 8)) ends at (5, 8) and measures 4 by 6, while Rect(Point(1, 2), Size(5, 8)) measures 5 by 8.
    // Setting an edge or corner resizes and keeps the opposite side: with Rect(0, 0, 10, 20), left
    // = 4 leaves right at 10 and the width at 6. Setting center moves the rectangle without
    // resizing it. The getters return copies, so a changed center must be assigned back.
    py::class_<QRectF>(utils, "Rect")
        .def(py::init<>())
        .def(py::init<double, double, double, double>())
        .def(py::init<const QPointF&, const QPointF&>())
        .def(py::init<const QPointF&, const QSizeF&>())
        .def_property("left", &QRectF::left, &QRectF::setLeft)
        .def_property("right", &QRectF::right, &QRectF::setRight)
        .def_property("top", &QRectF::top, &QRectF::setTop)
        .def_property("bottom", &QRectF::bottom, &QRectF::setBottom)
        .def_property("center", &QRectF::center, &QRectF::moveCenter)
        .def_property("top_left", &QRectF::topLeft, &QRectF::setTopLeft)
        .def_property("top_right", &QRectF::topRight, &QRectF::setTopRight)
        .def_property("bottom_right", &QRectF::bottomRight, &QRectF::setBottomRight)
        .def_property("bottom_left", &QRectF::bottomLeft, &QRectF::setBottomLeft)
        .def_property("size", &QRectF::size, &QRectF::setSize);
}

} // namespace

void define_utils(py::module_& m)
{
    py::module_ utils = m.def_submodule("utils", "");
    // The colour and geometry classes are registered ahead of the builders whose signatures
    // mention them. pybind11 writes a signature when the function is defined, and a type it does
    // not know yet appears there under its C++ name.
    bind_color(utils);
    bind_point_and_sizes(utils);
    bind_vector(utils);
    bind_rect(utils);
    define_bezier(utils);
    define_trace(utils);
}

} // namespace kelvane::python
