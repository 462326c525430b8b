// The embedded module `bridge_test` that the Python test files import: minimal script
// classes for the Qt value types, the instrumented test objects registered from their
// meta-objects, and helpers that build values on the native side.

#include <QBrush>
#include <QTimeZone>

#include "editor/app/log/logger.hpp"
#include "editor/app/scripting/python/casters.hpp"
#include "editor/app/scripting/python/qdebug_string.hpp"
#include "editor/app/scripting/python/register_from_meta.hpp"
#include "editor/core/math/bezier/bezier.hpp"

#include "call_host.hpp"
#include "value_host.hpp"

namespace py = pybind11;
using namespace kelvane::app::scripting::python;
using namespace kelvane::app::scripting::python::test;
using kelvane::math::bezier::Bezier;

namespace {

// The messages logged since the list was last cleared, shared by the whole process. The first call
// connects to the logger, so earlier messages are missed; the flag stops later calls from
// connecting again, which would record each message twice.
QStringList& captured_log()
{
    static QStringList lines;
    static bool connected = false;
    if ( !connected )
    {
        connected = true;
        // The connection names no receiver, so it lasts as long as the logger does. The lambda
        // needs no capture because the list is static.
        QObject::connect(
            &kelvane::app::log::Logger::instance(), &kelvane::app::log::Logger::logged,
            [](const kelvane::app::log::LogLine& line) { lines.push_back(line.message); });
    }
    return lines;
}

// T has to be named by the caller, since only Class can be deduced. The text is what qDebug prints
// for the value, and equality is the type's own C++ operator.
template <class T, class Class>
void add_repr(Class& cls)
{
    cls.def("__repr__", [](const T& value) { return detail::qdebug_operator_to_string(value); });
    cls.def("__eq__", [](const T& a, const T& b) { return a == b; });
}

// Runs at each import of the module, so once for each new interpreter that uses it; everything
// here must bear being repeated within one process.
void bind_values(py::module_& m)
{
    py::class_<QColor> color(m, "Color");
    color
        .def(py::init<int, int, int, int>(), py::arg("r"), py::arg("g"), py::arg("b"),
             py::arg("a") = 255)
        .def_property_readonly("red", &QColor::red)
        .def_property_readonly("alpha", &QColor::alpha)
        .def_property_readonly("name", [](const QColor& c) { return c.name(QColor::HexArgb); });
    add_repr<QColor>(color);

    py::class_<QPointF> point(m, "Point");
    point.def(py::init<double, double>())
        .def_property_readonly("x", &QPointF::x)
        .def_property_readonly("y", &QPointF::y);
    add_repr<QPointF>(point);

    py::class_<QSizeF> size(m, "Size");
    size.def(py::init<double, double>()).def_property_readonly("width", &QSizeF::width);
    add_repr<QSizeF>(size);

    py::class_<QSize> int_size(m, "IntSize");
    int_size.def(py::init<int, int>()).def_property_readonly("width", &QSize::width);
    add_repr<QSize>(int_size);

    py::class_<QVector2D> vector(m, "Vector2D");
    vector.def(py::init<float, float>()).def_property_readonly("x", &QVector2D::x);
    // Indexes like a sequence without a length: 0 and 1 give the coordinates, others None.
    vector.def("__getitem__", [](const QVector2D& v, int index) -> py::object {
        // All other indexes, -1 included, fall through to None and raise no IndexError, so code
        // that waits for one to find the end never gets it.
        if ( index == 0 || index == 1 )
            return py::float_(v[index]);
        return py::none();
    });
    add_repr<QVector2D>(vector);

    py::class_<QRectF> rect(m, "Rect");
    rect.def(py::init<double, double, double, double>())
        .def_property_readonly("width", &QRectF::width);
    add_repr<QRectF>(rect);

    py::class_<kelvane::math::bezier::Point>(m, "BezierPoint")
        .def_readonly("pos", &kelvane::math::bezier::Point::pos);

    py::class_<Bezier>(m, "Bezier")
        .def(py::init([](const std::vector<QPointF>& points) {
            Bezier bezier;
            for ( const auto& p : points )
                bezier.points().push_back(kelvane::math::bezier::Point(p));
            return bezier;
        }))
        .def("__len__", &Bezier::size)
        .def("__getitem__",
             [](const Bezier& bezier, int index) {
                 // The IndexError at the end is what lets Python iterate over a Bezier, as the
                 // class defines no __iter__. Negative indexes are refused and do not count from
                 // the end.
                 if ( index < 0 || index >= bezier.size() )
                     throw py::index_error();
                 return bezier[index];
             })
        .def("append", [](Bezier& bezier, const QPointF& p) {
            bezier.points().push_back(kelvane::math::bezier::Point(p));
        });
    // Lets a QVariant carry a Bezier to and from Python. A repeated registration keeps a single
    // entry, so importing the module again does no harm.
    py::detail::type_caster<QVariant>::add_custom_type<Bezier>();
}

// Builds the named value in C++, so that a script sees only the conversion from QVariant to
// Python. An unknown name raises ValueError.
QVariant native_value(const std::string& kind)
{
    // A valid variant that holds a null pointer, unlike the next kind, which has no type at all.
    if ( kind == "null_object" )
        return QVariant::fromValue<QObject*>(nullptr);
    if ( kind == "invalid" )
        return QVariant();
    if ( kind == "url" )
        return QUrl("https://example.org/");
    if ( kind == "enum" )
        return QVariant::fromValue(CallHost::Done);
    if ( kind == "utc_date_time" )
        return QDateTime(QDate(2024, 2, 29), QTime(23, 59, 1, 250), Qt::UTC);
    // The variant itself is valid and of type QDate; only the date inside it is not.
    if ( kind == "invalid_date" )
        return QDate();
    if ( kind == "invalid_time" )
        return QTime();
    if ( kind == "gradient" )
        return QVariant::fromValue(QGradientStops{{0.0, Qt::red}, {0.5, QColor(0, 0, 255, 128)}});
    if ( kind == "bezier" )
        return QVariant::fromValue(Bezier({kelvane::math::bezier::Point(QPointF(1, 2))}));
    if ( kind == "argb_image" )
    {
        // Four bytes a pixel make rows of 12 bytes, which need no padding; compare the RGB image
        // below.
        QImage image(3, 2, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(10, 20, 30));
        return image;
    }
    if ( kind == "rgb_image" )
    {
        // Three bytes a pixel make 15 bytes a row, which QImage pads to 16, so a reader that
        // ignores the row stride gets shifted pixels. Each pixel has its own colour to show this:
        // the last one, (4, 2), is (160, 160, 7).
        QImage image(5, 3, QImage::Format_RGB888);
        for ( int y = 0; y < 3; y++ )
            for ( int x = 0; x < 5; x++ )
                image.setPixelColor(x, y, QColor(x * 40, y * 80, 7));
        return image;
    }
    if ( kind == "null_image" )
        return QImage();
    if ( kind == "null_uuid" )
        return QUuid();
    // Would come out as -1 if it were read as a signed 16-bit number.
    if ( kind == "ushort_max" )
        return QVariant::fromValue<ushort>(65535);
    // All bits set, which is more than a signed 64-bit integer can hold.
    if ( kind == "ulonglong_max" )
        return QVariant::fromValue<qulonglong>(~0ull);
    if ( kind == "longlong_min" )
        return QVariant::fromValue<qlonglong>(std::numeric_limits<qlonglong>::min());
    if ( kind == "float" )
        return QVariant::fromValue<float>(0.5f);
    if ( kind == "strings" )
        return QStringList{"a", "b"};
    // QVariantMap sorts its keys, so "a" comes before "b" whatever the order here. The inner map
    // tests nested conversion.
    if ( kind == "map" )
        return QVariantMap{{"b", 2}, {"a", QVariantMap{{"x", 1}}}};
    throw py::value_error("unknown kind " + kind);
}

// The pixel must lie inside the image, so callers keep null images away. The text has the form
// #aarrggbb.
QString pixel_text(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y).name(QColor::HexArgb);
}

} // namespace

PYBIND11_EMBEDDED_MODULE(bridge_test, m)
{
    // Each interpreter imports the module anew: its log starts with what this import says.
    captured_log().clear();
    // A base class must be bound before a class that derives from it: QObject first, then the
    // hosts, and CallHost before DerivedCallHost.
    py::class_<QObject>(m, "__QObject");
    bind_values(m);

    auto value_host = declare_from_meta<ValueHost, QObject>(m);
    register_from_meta(value_host);
    value_host.def(py::init<>());

    auto call_host = register_from_meta<CallHost, QObject>(m, enums<CallHost::Mode>{});
    call_host.def(py::init<>());
    auto derived = register_from_meta<DerivedCallHost, CallHost>(m);
    derived.def(py::init<>());

    // The child belongs to its C++ parent, so the reference policy keeps Python from deleting it
    // too. Its real class has no script class of its own, and the declared result is only QObject.
    m.def(
        "unbound_child", [](CallHost* parent) -> QObject* { return new UnboundCallHost(parent); },
        py::return_value_policy::reference);
    // Ends the C++ object while the script still holds its own reference to it.
    m.def("delete_object", [](QObject* object) { delete live_object(object); });
    // The value passes through both conversions: Python to QVariant for the argument, and back for
    // the result.
    m.def("roundtrip", [](const QVariant& value) { return value; });
    m.def("variant_type", [](const QVariant& value) -> std::string {
        return value.isValid() ? value.metaType().name() : "invalid";
    });
    // An invalid variant gives False here, so a typed null pointer can be told from no value.
    m.def("variant_is_null_object", [](const QVariant& value) {
        return value.metaType().id() == QMetaType::QObjectStar && !value.value<QObject*>();
    });
    m.def("native", &native_value);
    // The last value is the colour of the bottom right pixel, the one most displaced by a wrong
    // row stride; for the "rgb_image" kind it is #ffa0a007. A null image has no pixels, so it
    // gives empty text.
    m.def("image_info", [](const QImage& image) {
        return py::make_tuple(
            int(image.format()), image.width(), image.height(),
            image.isNull() ? QString() : pixel_text(image, image.width() - 1, image.height() - 1));
    });
    m.def("bytes_of", [](const QByteArray& bytes) { return bytes.toHex().toStdString(); });
    m.def("text_of", [](const QString& text) { return text; });
    m.def("uuid_text", [](const QUuid& uuid) { return uuid.toString(); });
    m.def("date_text", [](const QDate& date) { return date.toString(Qt::ISODate); });
    m.def("time_text", [](const QTime& time) { return time.toString("HH:mm:ss.zzz"); });
    m.def("date_time_text", [](const QDateTime& dt) {
        return dt.toString("yyyy-MM-ddTHH:mm:ss.zzz") +
               (dt.timeSpec() == Qt::LocalTime ? " local" : " other");
    });
    // Copies the list before clearing it, because captured_log() returns a reference to the one
    // static list.
    m.def("take_log", []() {
        QStringList lines = captured_log();
        captured_log().clear();
        return lines;
    });
    // -1 marks a variant that is no Bezier, which keeps it apart from an empty Bezier with size 0.
    m.def("bezier_points", [](const QVariant& value) {
        return value.canConvert<Bezier>() ? qvariant_cast<Bezier>(value).size() : -1;
    });
}
